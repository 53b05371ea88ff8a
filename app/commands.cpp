// SPDX-License-Identifier: GPL-3.0-or-later
// What every command of the menu, the accelerators and the Control Panel
// buttons does in each mode (the mode switches are in mainwnd.cpp).
#include "app/shell.h"
#include "platform/files.h"

#include "app/modes.h"
#include "app/playermode.h"
#include "app/playfrom.h"
#include "app/preview.h"
#include "app/print.h"
#include "app/reload.h"
#include "app/sound.h"
#include "app/timelinewnd.h"

#include "analysis/analysis.h"
#include "checks/checks.h"
#include "menus/menudoc.h"
#include "menus/menued.h"
#include "menus/menukeys.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "project/prefdialog.h"
#include "project/prefs.h"
#include "project/progdir.h"
#include "quorvane_version.h"
#include "resources/app_res.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Carries out the shell's commands by their id. ShellCommand hands each one to Dispatch, which
// asks CommandWorksIn whether the current mode takes it and then runs a short case or one of the
// helpers above it. Many cases serve the Script Creator and the Menu Creator alike and choose
// between them by the mode read on entry. The helpers test the shared flags playingback,
// scriptaltered and menualtered before they act. ShellUndoItems stands apart from this path: it
// brings the window's modified mark and the Undo and Redo items into line with the document
// records.
constexpr unsigned WARN = MB_OK | MB_ICONEXCLAMATION;

void CheckCompressed(WindowHandle hwnd) {
    PlatCheckMenuItem(hwnd, IDM_COMPRESSED, iscompressed != 0);
}

// With nothing unsaved the program quits without asking. Otherwise any answer but IDOK returns
// before anything has been stopped.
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

// The style is 0 for the whole analysis command, 1 for the single one and 2 for the author checks.
// The first problem found is the one reported: with script and menu both altered, only the script
// is named. All three styles need a script name, even when nothing is altered.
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
    // The author checks read the saved title as the Analysis does.
    if (style == 2)
        AuthorChecksShow(scriptname);
    else
        Analyse(scriptname, style);
}

void Help(WindowHandle hwnd) {
    char path[PATHBUFSIZE + 16];
    // defpname is joined to the file name with nothing between them, so it has to end in its own
    // separator.
    FormatField(path, sizeof path, "%sqvhelp.hlp", defpname);
    unsigned char* text = nullptr;
    long size = 0;
    bool toolarge = false;
    // The limit is 1 << 20, or 1048576 bytes. Any result but 0 gives the same message, whatever
    // the reason, and leaves before the text is used.
    if (PlatReadWholeFile(path, 1L << 20, &text, &size, &toolarge) != 0) {
        char msg[PATHBUFSIZE + 64];
        FormatField(msg, sizeof msg, "Can't open the help file %s", path);
        PlatMessageBox(nullptr, msg, "Quorvane", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PlatShowHelp(hwnd, "Quorvane Help", reinterpret_cast<const char*>(text),
                 HelpPictureDirs(defpname, nullptr));
    // The block belongs to this function after a good read, and it is released only once
    // PlatShowHelp has returned, since the text handed over points into it.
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
    // The 16 characters beyond PATHBUFSIZE are room for the file name after the directory;
    // ANALYSIS.TXT takes 13 with its terminator. A longer name needs a new look at this size.
    char path[PATHBUFSIZE + 16];
    FormatField(path, sizeof path, "%s%s", defpname, file);
    if (PlatShowTextFile(hwnd, path, file) != 0) {
        char msg[PATHBUFSIZE + 64];
        FormatField(msg, sizeof msg, "Can't read %s", path);
        PlatMessageBox(nullptr, msg, "Quorvane", MB_OK | MB_ICONEXCLAMATION);
    }
}

// One command both starts a playback and works its play and pause. When nothing is playing, the
// script is started first and control then falls through to Playbkpp; when a playback is there,
// Playbkpp is the only call made. PlaybkStart needs a script name, so an empty one is refused
// before it.
void PlayPause(WindowHandle hwnd) {
    if (!playingback) {
        if (!scriptname[0]) {
            PlatMessageBox(nullptr,
                           "Couldn't start playback\nYou need to load the script to start on "
                           "into ScriptCreator first",
                           "Warning", WARN);
            return;
        }
        ShellPlayerApply();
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
    // Goes through the whole table instead of stopping at the match, because the other four items
    // must lose their check marks. IDM_DYUVGREY leaves only the second item checked and sets
    // dyuvstyle to DYUVSTYLE_GREYSCALE. An id outside the table would clear all the marks and
    // leave the style as it was.
    for (const auto& s : styles) {
        PlatCheckMenuItem(hwnd, s.id, s.id == id);
        if (s.id == id) dyuvstyle = s.style;
    }
}

} // namespace

void ShellUndoItems() {
    if (!hwndmain) return;
    // The window shows that a script or a menu holds unsaved work.
    PlatSetWindowModified(hwndmain, ScriptDocRecord().Unsaved() || MenuDocRecord().Unsaved());
    // Playback has no document to undo in, so doc is null there. The tests of doc in the table
    // below then give a false and an empty label, and both items show their plain verb, greyed.
    const DocRecord* doc = mulMode == MODE_SCRIPT ? &ScriptDocRecord()
                           : mulMode == MODE_MENU ? &MenuDocRecord()
                                                  : nullptr;
    const struct {
        int id;
        const char* verb;
        const char* key;
        bool can;
        const char* label;
    } items[] = {
        {IDM_UNDO, "&Undo", "Alt+Backspace", doc && doc->CanUndo(), doc ? doc->UndoLabel() : ""},
        {IDM_REDO, "&Redo", "Ctrl+Y", doc && doc->CanRedo(), doc ? doc->RedoLabel() : ""},
    };
    for (const auto& it : items) {
        char text[96];
        // A label goes between verb and key: "Compressed" gives "Undo Compressed" with
        // Alt+Backspace after the tab. A label is left out while the item is greyed, so it cannot
        // name a step that is not there to take.
        if (it.can && it.label[0])
            FormatField(text, sizeof text, "%s %s\t%s", it.verb, it.label, it.key);
        else
            FormatField(text, sizeof text, "%s\t%s", it.verb, it.key);
        PlatSetMenuItemText(hwndmain, it.id, text);
        PlatEnableMenuItem(hwndmain, it.id, it.can);
    }
}

static void Dispatch(WindowHandle hwnd, int id);

void ShellCommand(WindowHandle hwnd, int id) {
    // The playing line is refreshed after the command has run, since it has to show the state the
    // command left. This happens for a refused command too.
    Dispatch(hwnd, id);
    // Play, stop and the mode switches change what the grid shows of a
    // playback.
    ShellShowPlayingLine();
}

static void Dispatch(WindowHandle hwnd, int id) {
    // Read once, so that a command which changes mulMode on its way is still judged by the mode it
    // was given in.
    const int mode = mulMode;
    // A command outside its modes does nothing (its menu item is greyed).
    if (!CommandWorksIn(id, mode)) return;
    // The two-way cases below take anything but the Script Creator to be the Menu Creator. They
    // rely on CommandWorksIn to keep a command out of playback; a mode row added there for such a
    // command would make it act on the menu.
    const bool script = mode == MODE_SCRIPT;
    switch (id) {
    case IDM_NEW:
        if (script) {
            NewScript(scriptbuffer, hwnd);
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
    case IDM_NEWTITLE:
        ShellNewTitle(hwnd);
        break;
    case IDM_OPEN:
        // An opened or saved file goes first among the recent files.
        if (script ? ScriptDocOpen(hwnd) == 0 : MenuDocOpen(hwnd) == 0) {
            // scriptname or menuname is read only after the open has returned 0, when it names the
            // file just opened. Any other result leaves the recent files and the project check
            // alone.
            ShellRecentAdd(hwnd, script ? scriptname : menuname);
            ShellCheckProject(hwnd, script ? scriptname : menuname);
        }
        break;
    case IDM_SAVE:
        if (script)
            ScriptDocSave();
        else
            MenuDocSave();
        break;
    case IDM_SAVEAS:
        if (script ? ScriptDocSaveAs(hwnd) == 0 : MenuDocSaveAs(hwnd) == 0)
            ShellRecentAdd(hwnd, script ? scriptname : menuname);
        break;
    // Both share one path: Walk takes true to go back a step and false to go forward. Pending
    // input has to be settled first, in a different way for each editor.
    case IDM_UNDO:
    case IDM_REDO:
        if (script) {
            // A time typed but not yet stored is the first thing Undo takes back.
            ScriptFlushBox();
        } else {
            // A drag under way is no edit yet: it goes first, so that its
            // release cannot apply it over what Undo restored.
            MenuEdCancelDrag();
        }
        (script ? ScriptDocRecord() : MenuDocRecord()).Walk(id == IDM_UNDO);
        break;
    case IDM_PRINT:
        PrintCommand(hwnd, mode);
        break;
    case IDM_PREVIEWWINDOW:
        if (PreviewOpen() != 0)
            PlatMessageBox(hwnd, "The preview window could not be opened.", "Quorvane",
                           MB_OK | MB_ICONWARNING);
        break;
    case IDM_RECORDPREVIEW:
        // While a recording runs the command does nothing, so a second one cannot be chosen over
        // it; IDM_STOPRECORDING has to end the first.
        if (!PreviewRecording()) PreviewChooseRecording();
        break;
    case IDM_STOPRECORDING:
        PreviewStopRecording();
        break;
    case IDM_TIMELINE:
        if (TimelineOpen() != 0)
            PlatMessageBox(hwnd, "The timeline window could not be opened.", "Quorvane",
                           MB_OK | MB_ICONWARNING);
        break;
    case IDM_RELOADONCHANGE:
        ShellReloadToggle(hwnd);
        break;
    case IDM_SOUND:
        ShellSoundToggle(hwnd);
        break;
    case IDM_PLAYER:
        ShellPlayerToggle(hwnd);
        break;
    case IDM_EXIT:
        Exit(hwnd);
        break;
    case IDM_COPY:
        ScriptCopy();
        break;
    case IDM_DUPLICATE:
        MEDuplicateHotspot();
        break;
    case IDM_PASTE:
        ScriptPaste();
        break;
    case IDM_COMPRESSED:
        // It changes what Save writes, so it is an edit like any other.
        ScriptDocBegin("Compressed");
        // The flip stands between Begin and Commit so that the document record takes it in as one
        // step. The check mark follows, as it is set from the new value.
        iscompressed = !iscompressed;
        ScriptDocCommit();
        CheckCompressed(hwnd);
        PlatInvalidateRect(hwnd, nullptr, true);
        break;
    case IDM_PREFERENCES:
        SetPreferences(hwnd, hInstance, &theprefs);
        break;
    case IDM_PLAYFROMLINE:
        ShellPlayFromLine(hwnd);
        break;
    case IDM_ANALYSEALL:
    case IDM_ANALYSEONE:
        AnalyseCmd(id == IDM_ANALYSEALL ? 0 : 1);
        break;
    case IDM_AUTHORCHECKS:
        AnalyseCmd(2);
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
    // The Control Panel button and the menu item have ids of their own, so both are listed to
    // reach the same code.
    case IDB_PLAYPAUSE:
    case IDM_PLAY:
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
        // The menu's picture is set only when a name was chosen; after a refusal name is not read.
        // The display is then marked for painting so that it shows the change.
        if (BrowseFromTarget(hwnd, theprefs.videopath, "Video", false, name, sizeof name)) {
            MESetVideo(name);
            PlatInvalidateRect(cdidispwnd, nullptr, false);
        }
        break;
    }
    case IDB_TIMEOUT:
        MESetTimeout(hwnd);
        break;
    case IDB_VIEWLOG:
    case IDM_VIEWLOG:
        // The log is not opened while a playback is running; the command is then passed over
        // without a message.
        if (!playingback) {
            PlatInvalidateRect(cdidispwnd, nullptr, false);
            ViewText(hwnd, "PLAYBK.TXT");
        }
        break;
    case IDB_STOP:
    case IDM_STOP:
        if (playingback) PlaybkStop();
        break;
    case IDM_RECENT1 + 0:
    case IDM_RECENT1 + 1:
    case IDM_RECENT1 + 2:
    case IDM_RECENT1 + 3:
    case IDM_RECENT1 + 4:
    case IDM_RECENT1 + 5:
    case IDM_RECENT1 + 6:
    case IDM_RECENT1 + 7:
        // A change of RECENTFILES stops the build here until the case list is brought into step.
        // ShellRecentOpen is given the command id itself, not an index from 0 to 7.
        static_assert(RECENTFILES == 8, "one case and one mode row per recent file");
        ShellRecentOpen(hwnd, id);
        break;
    case IDB_VIEWANALYSIS:
    case IDM_VIEWANALYSIS:
        ViewText(hwnd, "ANALYSIS.TXT");
        break;
    default:
        break;
    }
}
