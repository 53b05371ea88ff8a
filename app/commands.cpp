// SPDX-License-Identifier: GPL-3.0-or-later
// What every command of the menu, the accelerators and the Control Panel
// buttons does in each mode (the mode switches are in mainwnd.cpp).
#include "app/shell.h"

#include "app/modes.h"
#include "app/preview.h"
#include "app/print.h"
#include "app/sound.h"

#include "analysis/analysis.h"
#include "app/state/appstate.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "project/prefdialog.h"
#include "project/prefs.h"
#include "quorvane_version.h"
#include "resources/app_res.h"
#include "scriptcreator/editor.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned WARN = MB_OK | MB_ICONEXCLAMATION;

// A file dialog starting in the PC directory of a default target directory.
bool ChooseFile(WindowHandle hwnd, const char* targetdir, const char* kind, bool save, char* name,
                int namesize) {
    char dir[PATHBUFSIZE];
    BrowseStartDir(targetdir, dir, sizeof dir);
    char filter[64];
    FormatField(filter, sizeof filter, "%s|*.*|", kind);
    name[0] = '\0';
    return BrowseforFile(hwnd, hInstance, dir, filter, name, namesize, save ? 1 : 0) != 0;
}

void CheckCompressed(WindowHandle hwnd) {
    PlatCheckMenuItem(hwnd, IDM_COMPRESSED, iscompressed != 0);
}

// Before the script is replaced: Yes saves it under a new name, and only a
// script that was saved (or given up with No) may go.
bool MayReplaceScript(WindowHandle hwnd) {
    if (!scriptaltered) return true;
    const int answer = PlatMessageBox(nullptr, "Current script has been altered, save it now?",
                                      "Warning", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDNO) return true;
    if (answer != IDYES) return false;
    char name[256];
    if (!ChooseFile(hwnd, theprefs.scrptpath, "Scripts", true, name, sizeof name)) return false;
    if (SaveScript(name, reinterpret_cast<const char*>(scriptbuffer), scriptlinemax) != 0)
        return false;
    scriptaltered = 0;
    CopyField(scriptname, sizeof scriptname, name);
    return true;
}

// Opens the named script after the user agreed to replace the current one;
// 0, or -1 when it was not opened (the reason told).
int OpenScriptFile(WindowHandle hwnd, const char* name) {
    // Read into a scratch buffer: a failed read keeps the script and its name.
    SCRIPTLINE* scratch = new (std::nothrow) SCRIPTLINE[SCRIPTRECORDS]();
    if (!scratch) {
        PlatMessageBox(nullptr, "Not enough memory to open the script", "Warning", WARN);
        return -1;
    }
    // The name is kept for Save: cut, it would save over some other file.
    if (std::strlen(name) >= sizeof scriptname) {
        PlatPathTooLong(name, sizeof scriptname - 1);
        delete[] scratch;
        return -1;
    }
    const int wascompressed = iscompressed;
    SCRIPTREAD read{};
    const int r = LoadScriptRead(name, reinterpret_cast<char*>(scratch), SCRIPTBUFSIZE, &read);
    if (r != 0 || scriptcut) {
        if (r == 0)
            PlatMessageBox(nullptr, "Script has more than 200 lines and can't be edited here",
                           "Warning", WARN);
        iscompressed = wascompressed;
        delete[] scratch;
        return -1;
    }
    std::memcpy(scriptbuffer, scratch, sizeof(SCRIPTLINE) * SCRIPTRECORDS);
    delete[] scratch;
    scriptlinemax = CountScriptLines(reinterpret_cast<const char*>(scriptbuffer));
    scriptaltered = scriptlinenum = scriptlinecur = 0;
    CorrectTimesByDuration();
    UpdateScriptWindow();
    CopyField(scriptname, sizeof scriptname, name);
    PlatInvalidateRect(hwnd, nullptr, true);
    CheckCompressed(hwnd);
    // What was read stays; the user is told what was not, and the first
    // save over the file asks before it drops those lines.
    ScriptOpenedInPart(name, &read);
    return 0;
}

void OpenScript(WindowHandle hwnd) {
    if (!MayReplaceScript(hwnd)) return;
    char name[256];
    if (!ChooseFile(hwnd, theprefs.scrptpath, "Scripts", false, name, sizeof name)) return;
    OpenScriptFile(hwnd, name);
}

int OpenMenuFile(const char* name) {
    const int rc = LoadMMenu(name, MENUFILEMAX);
    PlatInvalidateRect(cdidispwnd, nullptr, false);
    return rc;
}

void SaveScriptCmd() {
    if (!scriptname[0]) {
        PlatMessageBox(nullptr, "No name for script, use 'Save As'", "Note", MB_OK);
        return;
    }
    if (!scriptbuffer[0].command[0]) {
        PlatMessageBox(nullptr, "Can't save empty script!", "Note", MB_OK);
        return;
    }
    char ask[PATHBUFSIZE + 32];
    FormatField(ask, sizeof ask, "OK to overwrite %s?", scriptname);
    if (PlatMessageBox(nullptr, ask, "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    // Only a written file makes the script unaltered; otherwise Exit must
    // still ask.
    if (SaveScript(scriptname, reinterpret_cast<const char*>(scriptbuffer), scriptlinemax) == 0)
        scriptaltered = 0;
}

void SaveMenuCmd() {
    if (!menuname[0]) {
        PlatMessageBox(nullptr, "No name for menu, use 'Save As'", "Note", MB_OK);
        return;
    }
    char ask[PATHBUFSIZE + 32];
    FormatField(ask, sizeof ask, "OK to overwrite %s?", menuname);
    if (PlatMessageBox(nullptr, ask, "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    if (SaveMMenu(nullptr) == 0) menualtered = 0;
}

void SaveAs(WindowHandle hwnd) {
    char name[256];
    if (mulMode == MODE_SCRIPT) {
        if (!ChooseFile(hwnd, theprefs.scrptpath, "Scripts", true, name, sizeof name)) return;
        if (std::strlen(name) >= sizeof scriptname) {
            PlatPathTooLong(name, sizeof scriptname - 1);
            return;
        }
        if (SaveScript(name, reinterpret_cast<const char*>(scriptbuffer), scriptlinemax) != 0)
            return;
        scriptaltered = 0;
        CopyField(scriptname, sizeof scriptname, name);
        PlatInvalidateRect(hwnd, nullptr, true);
    } else {
        if (!ChooseFile(hwnd, theprefs.menuspath, "Menus", true, name, sizeof name)) return;
        if (SaveMMenu(name) == 0) CopyField(menuname, sizeof menuname, name);
    }
}

void Exit(WindowHandle hwnd) {
    if (menualtered || scriptaltered) {
        if (PlatMessageBox(hwnd,
                           "Are you sure you want to exit?\nAny unsaved scripts and menus will "
                           "be lost.",
                           "Warning", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        PlaybkStop();
    }
    PlatPostQuitMessage(0);
}

void AnalyseCmd(int style) {
    const char* problem = nullptr;
    if (scriptaltered)
        problem = "Must save current script before Analysis";
    else if (menualtered)
        problem = "Must save current menu before Analysis";
    else if (!scriptname[0])
        problem = "Please load script to analyze in Script Creator";
    if (problem) {
        PlatMessageBox(nullptr, problem, "Quorvane", MB_OK | MB_ICONINFORMATION);
        return;
    }
    Analyse(scriptname, style);
}

void Help(WindowHandle hwnd) {
    char path[PATHBUFSIZE + 16];
    FormatField(path, sizeof path, "%sqvhelp.hlp", defpname);
    unsigned char* text = nullptr;
    long size = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(path, 1L << 20, &text, &size, &toolarge) != 0) {
        char msg[PATHBUFSIZE + 64];
        FormatField(msg, sizeof msg, "Can't open the help file %s", path);
        PlatMessageBox(nullptr, msg, "Quorvane", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PlatShowHelp(hwnd, "Quorvane Help", reinterpret_cast<const char*>(text));
    PlatFreeBlock(text);
}

void About(WindowHandle hwnd) {
    char title[64];
    FormatField(title, sizeof title, "About Quorvane V%d.%d", QUORVANE_VERSION_MAJOR,
                QUORVANE_VERSION_MINOR);
    PlatMessageBox(hwnd,
                   "Quorvane " QUORVANE_VERSION "\n\n"
                   "A desktop companion for authors of CD-i titles: it previews a title by "
                   "playing its scripts against the frame clock, edits scripts and hotspot "
                   "menus, and analyses a title for missing files and picture changes that "
                   "come too close.",
                   title, MB_OK | MB_ICONINFORMATION);
}

void ViewText(WindowHandle hwnd, const char* file) {
    char path[PATHBUFSIZE + 16];
    FormatField(path, sizeof path, "%s%s", defpname, file);
    if (PlatShowTextFile(hwnd, path, file) != 0) {
        char msg[PATHBUFSIZE + 64];
        FormatField(msg, sizeof msg, "Can't read %s", path);
        PlatMessageBox(nullptr, msg, "Quorvane", MB_OK | MB_ICONEXCLAMATION);
    }
}

void PlayPause(WindowHandle hwnd) {
    if (!playingback) {
        if (!scriptname[0]) {
            PlatMessageBox(nullptr,
                           "Couldn't start playback\nYou need to load the script to start on "
                           "into ScriptCreator first",
                           "Warning", WARN);
            return;
        }
        if (PlaybkStart(hwnd, scriptname) != 0) {
            PlatMessageBox(nullptr, "Couldn't start playback...", "Warning",
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (scriptaltered || menualtered) {
            PlatMessageBox(nullptr,
                           scriptaltered ? "You must save or get rid of the currently loaded "
                                           "script to run playback."
                                         : "You must save or get rid of the currently loaded "
                                           "menu to run playback.",
                           "Warning", WARN);
            return;
        }
    }
    Playbkpp();
}

void SetDyuv(WindowHandle hwnd, int id) {
    static const struct {
        int id, style;
    } styles[] = {{IDM_DYUVNORMAL, DYUVSTYLE_NORMAL},
                  {IDM_DYUVGREY, DYUVSTYLE_GREYSCALE},
                  {IDM_DYUVLIGHT, DYUVSTYLE_LIGHT},
                  {IDM_DYUVDARK, DYUVSTYLE_DARK},
                  {IDM_DYUVACCURATE, DYUVSTYLE_ACCURATE}};
    for (const auto& s : styles) {
        PlatCheckMenuItem(hwnd, s.id, s.id == id);
        if (s.id == id) dyuvstyle = s.style;
    }
}

} // namespace

void ShellCommand(WindowHandle hwnd, int id) {
    const int mode = mulMode;
    // A command outside its modes does nothing (its menu item is greyed).
    if (!CommandWorksIn(id, mode)) return;
    const bool script = mode == MODE_SCRIPT;
    switch (id) {
    case IDM_NEW:
        if (script) {
            NewScript(scriptbuffer, hwnd);
            ScriptOpenedInPart(nullptr, nullptr); // nothing read in part any more
            CheckCompressed(hwnd);
        } else {
            NewMMenu(hwnd);
        }
        break;
    case IDM_INSERTBLANK:
        ScriptInsertBlank();
        break;
    case IDM_CUT:
        if (script)
            ScriptCut();
        else
            MECutHotspot();
        break;
    case IDM_OPEN:
        if (script) {
            OpenScript(hwnd);
        } else {
            char name[256];
            if (ChooseFile(hwnd, theprefs.menuspath, "Menus", false, name, sizeof name))
                OpenMenuFile(name);
        }
        break;
    case IDM_SAVE:
        if (script)
            SaveScriptCmd();
        else
            SaveMenuCmd();
        break;
    case IDM_SAVEAS:
        SaveAs(hwnd);
        break;
    case IDM_PRINT:
        // Greyed in Playback mode: there is nothing of its own to print.
        if (PlatIsMenuItemEnabled(hwnd, IDM_PRINT)) PrintCommand(hwnd, mode);
        break;
    case IDM_PREVIEWWINDOW:
        if (PreviewOpen() != 0)
            PlatMessageBox(hwnd, "The preview window could not be opened.", "Quorvane",
                           MB_OK | MB_ICONWARNING);
        break;
    case IDM_SOUND:
        ShellSoundToggle(hwnd);
        break;
    case IDM_EXIT:
        Exit(hwnd);
        break;
    case IDM_COPY:
        ScriptCopy();
        break;
    case IDM_PASTE:
        ScriptPaste();
        break;
    case IDM_COMPRESSED:
        iscompressed = !iscompressed;
        CheckCompressed(hwnd);
        PlatInvalidateRect(hwnd, nullptr, true);
        break;
    case IDM_PREFERENCES:
        SetPreferences(hwnd, hInstance, &theprefs);
        break;
    case IDM_ANALYSEALL:
    case IDM_ANALYSEONE:
        AnalyseCmd(id == IDM_ANALYSEALL ? 0 : 1);
        break;
    case IDM_HELP:
        Help(hwnd);
        break;
    case IDM_ABOUT:
        About(hwnd);
        break;
    case IDM_ENTER:
        if (cdidispwnd) PlatSetFocus(cdidispwnd);
        break;
    case IDM_DYUVNORMAL:
    case IDM_DYUVGREY:
    case IDM_DYUVLIGHT:
    case IDM_DYUVDARK:
    case IDM_DYUVACCURATE:
        SetDyuv(hwnd, id);
        break;
    case IDB_PLAYPAUSE:
        PlayPause(hwnd);
        break;
    case IDB_FRONT:
        MEHotspotFront();
        break;
    case IDB_BACK:
        MEHotspotBack();
        break;
    case IDB_VIDEO: {
        char name[256];
        if (ChooseFile(hwnd, theprefs.videopath, "Video", false, name, sizeof name)) {
            MESetVideo(name);
            PlatInvalidateRect(cdidispwnd, nullptr, false);
        }
        break;
    }
    case IDB_TIMEOUT:
        MESetTimeout(hwnd);
        break;
    case IDB_VIEWLOG:
        if (!playingback) {
            PlatInvalidateRect(cdidispwnd, nullptr, false);
            ViewText(hwnd, "PLAYBK.TXT");
        }
        break;
    case IDB_STOP:
        if (playingback) PlaybkStop();
        break;
    case IDB_VIEWANALYSIS:
        ViewText(hwnd, "ANALYSIS.TXT");
        break;
    default:
        break;
    }
}

bool ShellMayReplaceScript(WindowHandle hwnd) {
    return MayReplaceScript(hwnd);
}

int ShellOpenScriptFile(WindowHandle hwnd, const char* name) {
    return OpenScriptFile(hwnd, name);
}

int ShellOpenMenuFile(const char* name) {
    return OpenMenuFile(name);
}
