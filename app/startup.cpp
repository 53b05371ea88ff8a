// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the message loop and shutdown.
#include "app/shell.h"
#include "platform/fault.h"
#include "platform/files.h"

#include "app/preview.h"
#include "app/timelinewnd.h"

#include "menus/menudoc.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "project/prefdialog.h"
#include "project/prefs.h"
#include "project/progdir.h"
#include "resources/app_res.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Null until ShellStart allocates SCRIPTRECORDS records; ShellShutdown frees them. The entries of
// scriptlinept point into this array, so it must not be replaced or freed without resetting them
// too.
SCRIPTLINE* scriptbuffer = nullptr;

namespace {

// Lets a failing step report and return in one statement: the result is -1 whatever happens to the
// text, which is dropped when why is null or whysize is 0.
int Fail(char* why, size_t whysize, const char* text) {
    if (why && whysize) CopyField(why, whysize, text);
    return -1;
}

} // namespace

// Nonzero makes WinMain post WM_CLOSE to the main window before the message loop runs.
int shellquitafterstart = 0;

void ShellProgramDir(char* out, size_t outsize) {
    // Start-up goes on: a program directory that cannot be seeded only means
    // the start-up picture or the default project is missing, which the
    // steps that need them report.
    if (FindProgramDirectory(out, outsize, nullptr) != 0) ReportProgramDirectoryError("quorvane");
}

namespace {

// The file dialogs' places: home, each directory the project maps a target
// prefix to ("/h0/"), and the installed demo title.
std::vector<std::pair<std::string, std::string>> Places() {
    std::vector<std::pair<std::string, std::string>> out;
    if (const char* home = std::getenv("HOME"); home && home[0]) out.emplace_back("Home", home);
    for (int i = 0; i < PREFNUMPATHS; ++i)
        if (theprefs.quopaths[i] && theprefs.quopaths[i][0] && theprefs.pcpaths[i] &&
            theprefs.pcpaths[i][0])
            out.emplace_back(theprefs.quopaths[i], theprefs.pcpaths[i]);
    char exe[PATHBUFSIZE], data[PATHBUFSIZE];
    PlatExecutableDir(exe, sizeof exe);
    if (FindInstalledData(data, sizeof data, exe) == 0)
        out.emplace_back("Demo title", std::string(data) + PROGDEMODIR);
    return out;
}

} // namespace

int ShellCreateWindows() {
    static const PlatWindowClass mainclass = {szAppname, WndProc, false, true,
                                              PlatRGB(255, 255, 255)};
    static const PlatWindowClass cdiclass = {cdiWinname, cdiWndProc, true, false, 0};
    static const PlatWindowClass branchclass = {cdibranchWinname, cdibranchWndProc, false, true,
                                                PlatRGB(255, 255, 255)};
    if (PlatRegisterClass(&mainclass) != 0 || PlatRegisterClass(&cdiclass) != 0 ||
        PlatRegisterClass(&branchclass) != 0)
        return -1;
    PlatSetAppIcon(ICON_1, ICON1SIZE);
    int sw = 0, sh = 0;
    PlatGetScreenSize(&sw, &sh);
    hwndmain = PlatCreateWindow(szAppname, szAppname2, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                sw / 2 - MAINWIDTH / 2, sh / 2 - MAINHEIGHT / 2, MAINCLIENTWIDTH,
                                MAINCLIENTHEIGHT, nullptr, 0);
    if (!hwndmain) return -1;
    PlatSetAccelerators(hwndmain, &QUORACCEL);
    PlatSetPlacesProvider(Places);
    PlatEnableMenuItem(hwndmain, IDM_STOPRECORDING, false); // until a recording runs
    ScriptDocRecord().SetHook(ShellUndoItems);
    MenuDocRecord().SetHook(ShellUndoItems);
    cdidispwnd =
        PlatCreateWindow(cdiWinname, cdiWinname, WS_CHILD, 0, 0, CDIWIDTH, CDIHEIGHT, hwndmain, 1);
    cdibranchwnd = PlatCreateWindow(cdibranchWinname, cdibranchWinname, WS_CHILD, BRANCHX, BRANCHY,
                                    BRANCHWIDTH, BRANCHHEIGHT, hwndmain, 2);
    if (!cdidispwnd || !cdibranchwnd) return -1;
    // Its window text is the class's; the caption it paints names it.
    PlatSetAccessibleName(cdidispwnd, "CD-i Display");
    static const struct {
        const char* text;
        int id, x;
        const char* tip;
    } modes[] = {
        {"Playback", IDM_PLAYBACK, 386, "Playback mode: plays the script against the frame clock"},
        {"Script Cr.", IDM_SCRIPTCREATOR, 468, "Script Creator mode: edits the script in the grid"},
        {"Menu Cr.", IDM_MENUCREATOR, 550,
         "Menu Creator mode: draws the menu's hotspots over its picture"}};
    for (const auto& m : modes) {
        WindowHandle b = PlatCreateControl(hwndmain, PlatControlKind::PushButton, m.id, m.text, m.x,
                                           21, 80, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        if (!b) return -1;
        PlatSetToolTip(b, m.tip);
    }
    return 0;
}

void ShellShowWindows() {
    PlatShowWindow(hwndmain, true);
    PlatShowWindow(cdidispwnd, true);
    PlatShowWindow(cdibranchwnd, true);
    PlatUpdateWindow(hwndmain);
    PlatUpdateWindow(cdidispwnd);
    PlatUpdateWindow(cdibranchwnd);
}

int ShellStart(char* why, size_t whysize) {
    if (ShellCreateWindows() != 0) return Fail(why, whysize, "the main window cannot be made");

    if (AllocPlanes() != 0) return Fail(why, whysize, "no memory for the picture planes");

    if (!scriptbuffer) scriptbuffer = PlatNewArray<SCRIPTLINE>(SCRIPTRECORDS);
    if (!scriptbuffer) return Fail(why, whysize, "no memory for the script buffer");
    for (int i = 0; i < SCRIPTMAXLINES; ++i)
        scriptlinept[i] = &scriptbuffer[i];

    if (CreateScriptWindow(hwndmain, scriptbuffer) != 0)
        return Fail(why, whysize, "the script editor cannot be made");
    ScriptDocDiscard(); // whatever an earlier run left, nothing to ask about
    NewScript(scriptbuffer, hwndmain);

    if (StartMMenu() != 0) return Fail(why, whysize, "no memory for the menu records");
    NewMMenu(hwndmain);

    // The current directory first, as ever; then the program directory, so
    // that the program starts from anywhere.
    char progdir[sizeof defpname];
    ShellProgramDir(progdir, sizeof progdir);
    char pic[PATHBUFSIZE + 16];
    FormatField(pic, sizeof pic, "%sQUOR.CL8", progdir);
    if (DisplayLoad("QUOR.CL8", ActualPlane, 0, 0) != 0 &&
        DisplayLoad(pic, ActualPlane, 0, 0) != 0) {
        char text[PATHBUFSIZE + 128];
        FormatField(text, sizeof text,
                    "the start-up picture QUOR.CL8 is neither in the current directory nor in %s",
                    progdir);
        return Fail(why, whysize, text);
    }

    if (InitPrefs() != 0) return Fail(why, whysize, "no memory for the preferences");
    theprefs.mpegplay = 1;

    CopyField(defpname, sizeof defpname, progdir);
    char prj[PATHBUFSIZE + 32];
    FormatField(prj, sizeof prj, "%sPROJECTS/DEFAULT.PRJ", defpname);
    projectname[0] = '\0'; // a run before this one (the tests) loaded another
    LoadProject(prj, &theprefs);
    prefprojecthook = ShellProjectTaken;

    // Seeks in Playback mode restore the nearest of them.
    PlaybkKeepCheckpoints(true);
    ShellShowWindows();
    return 0;
}

// The main window may already be gone when the message loop ends, hence the check. The handles are
// cleared either way, since null means there is nothing to repaint.
void ShellCloseWindows() {
    if (PlatIsWindow(hwndmain)) PlatDestroyWindow(hwndmain);
    hwndmain = cdidispwnd = cdibranchwnd = nullptr;
    for (WindowHandle& h : edithwnd)
        h = nullptr;
    for (int i = 0; i < MODEBUTTONS; ++i)
        pbhwnd[i] = mehwnd[i] = nullptr;
    scriptcountlineshook = nullptr;
}

int ShellShutdown(int code) {
    PreviewClose();
    TimelineClose();
    ShellCloseWindows();
    for (auto& p : scriptlinept)
        p = nullptr;
    delete[] scriptbuffer;
    scriptbuffer = nullptr;
    FreePlanes();
    FreePrefs();
    EndMMenu();
    return code;
}

// Needs defpname, so it comes after ShellStart. Only a result of 1 stops the program; any other
// lets it go on.
int ShellLockProgramDir() {
    // Two programs on one directory would interleave the log and lose each
    // other's saved variables. Without a lock file (a read-only directory)
    // there is nothing they could share either.
    if (PlatLockDirectory(defpname, false) != 1) return 0;
    char text[PATHBUFSIZE + 64];
    FormatField(text, sizeof text, "Another Quorvane is using %s", defpname);
    PlatMessageBox(nullptr, text, "Error", MB_OK | MB_ICONEXCLAMATION);
    return -1;
}

int WinMain() {
    // Larger than the longest text ShellStart builds (PATHBUFSIZE + 128), so the reason arrives
    // whole.
    char why[PATHBUFSIZE + 160];
    if (ShellStart(why, sizeof why) != 0) {
        std::fprintf(stderr, "quorvane: cannot start: %s\n", why);
        ShellShutdown(-1);
        return -1;
    }
    if (ShellLockProgramDir() != 0) {
        ShellShutdown(-1);
        return -1;
    }
    // Behind the posted Script Creator command, so start-up is complete.
    if (shellstartcount > 0) PlatPostMessage(hwndmain, WM_SHELLOPENSTART, 0, 0);
    if (shellquitafterstart) PlatPostMessage(hwndmain, WM_CLOSE, 0, 0);
    const int code = PlatRunMessageLoop();
    return ShellShutdown(code);
}
