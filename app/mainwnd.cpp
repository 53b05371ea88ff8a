// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its window procedure, its painting, the Control Panel's
// mode-specific buttons and the switching between the three modes.
#include "app/shell.h"

#include "app/diskbar.h"
#include "app/playfrom.h"
#include "app/reload.h"

#include "app/modes.h"
#include "app/playermode.h"
#include "app/preview.h"
#include "app/sound.h"

#include "menus/menued.h"
#include "menus/menukeys.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "scriptcreator/editor.h"
#include "shellstate/appstate.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <vector>

// Turns window messages into mode changes, playback steps, scrolling and opened files. WndProc
// receives them all; WM_CREATE sets the starting state and posts the Script Creator command, which
// returns as WM_COMMAND and reaches ShellSetMode. That function rebuilds the buttons and menu
// state and then sets mulMode, which Paint, the timer and the script box notifications consult.
const char szAppname[] = "QUORVANE";
const char szAppname2[] = "QUORVANE: Playback";
const char szAppname3[] = "QUORVANE: Script Creator";
const char szAppname4[] = "QUORVANE: Menu Creator";
const char cdiWinname[] = "CD-i";
const char cdibranchWinname[] = "Branch Viewer";
const char cdimodeWinname[] = "Control Panel";

// pbhwnd holds the buttons of both Playback and Script Creator, mehwnd those of Menu Creator. A
// null slot has no button.
WindowHandle pbhwnd[MODEBUTTONS];
WindowHandle mehwnd[MODEBUTTONS];

namespace {

constexpr Colour LIGHT = PlatRGB(240, 240, 240);
constexpr Colour BLACK = PlatRGB(0, 0, 0);
constexpr Colour EDITORGREY = PlatRGB(200, 200, 200);
constexpr Colour DISKBARCOLOUR = PlatRGB(255, 236, 160); // a note, not a title

struct ButtonSpec {
    const char* text;
    int id, x, width;
    const char* tip; // what the button does, shown when the mouse rests on it
};
// The mode-specific buttons, a row at y 41 of the Control Panel.
const ButtonSpec playbackbuttons[] = {
    {"II>", IDB_PLAYPAUSE, 386, 40,
     "Plays the script loaded in the Script Creator, or pauses and resumes it (F5)"},
    {"STOP", IDB_STOP, 428, 64, "Stops playback (Shift+F5)"},
    {"Viewlog", IDB_VIEWLOG, 496, 68, "Shows the log of the last playback, PLAYBK.TXT"}};
const ButtonSpec scriptbuttons[] = {
    {"Compressed", IDM_COMPRESSED, 386, 100,
     "Saves the script compacted, or not (Ctrl+Z; the Mode menu's Compressed)"},
    {"View Analysis", IDB_VIEWANALYSIS, 488, 142,
     "Shows the report of the last analysis, ANALYSIS.TXT"}};
const ButtonSpec menubuttons[] = {
    {"Front", IDB_FRONT, 386, 56, "Brings the selected hotspot to the front"},
    {"Back", IDB_BACK, 442, 56, "Sends the selected hotspot to the back"},
    {"Video", IDB_VIDEO, 498, 56, "Chooses the menu's background picture"},
    {"Timeout", IDB_TIMEOUT, 554, 76,
     "Sets the script the menu names for its timeout, and whether it returns"}};
// 41 + 20 = 61, so the row ends at the panel's bottom line, which Paint draws at y 61.
constexpr int BUTTONY = 41, BUTTONHEIGHT = 20;

// Clears both sets whatever the mode. Nulling each slot makes a second call harmless and keeps a
// shorter row from leaving old handles behind.
void DestroyModeButtons() {
    for (WindowHandle* set : {pbhwnd, mehwnd})
        for (int i = 0; i < MODEBUTTONS; ++i) {
            if (set[i]) PlatDestroyWindow(set[i]);
            set[i] = nullptr;
        }
}

template <size_t N>
void CreateButtons(WindowHandle hwnd, const ButtonSpec (&specs)[N], WindowHandle* into) {
    for (size_t i = 0; i < N && i < MODEBUTTONS; ++i) {
        into[i] = PlatCreateControl(hwnd, PlatControlKind::PushButton, specs[i].id, specs[i].text,
                                    specs[i].x, BUTTONY, specs[i].width, BUTTONHEIGHT,
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        if (into[i]) PlatSetToolTip(into[i], specs[i].tip);
    }
}

void RedrawAll(WindowHandle hwnd) {
    PlatInvalidateRect(hwnd, nullptr, true);
    PlatInvalidateRect(cdidispwnd, nullptr, false);
    PlatInvalidateRect(cdibranchwnd, nullptr, true);
}

// Whether a PC path lies under a PC directory of the path table. An empty
// entry converts every path, which would dress any file up as a target path.
bool UnderAMapping(const char* pcpath) {
    for (int i = 0; i < PREFNUMPATHS; ++i) {
        const char* dir = theprefs.pcpaths[i];
        // A null entry counts as length 0 and is skipped like an empty one. The comparison covers
        // just the first n characters and ignores case.
        const size_t n = dir ? std::strlen(dir) : 0;
        if (n && strncasecmp(pcpath, dir, n) == 0) return true;
    }
    return false;
}

} // namespace

void ShellShownName(const char* pcpath, char* out, size_t outsize) {
    // A file outside every mapping is shown by its PC path.
    char target[PATHBUFSIZE];
    if (UnderAMapping(pcpath) &&
        ParsePathToOS9(pcpath, target, theprefs.quopaths, theprefs.pcpaths) == 0) {
        MakeFilenameLower(target);
        CopyField(out, outsize, target);
    } else {
        CopyField(out, outsize, pcpath);
    }
}

namespace {

void Paint(WindowHandle hwnd) {
    DrawContext* dc = PlatBeginPaint(hwnd);
    if (!dc) return;
    // The layout keeps its size; a window made larger shows the editor's grey
    // around it rather than the bare background.
    PlatRect client;
    PlatGetClientRect(hwnd, &client);
    const PlatRect right{MAINCLIENTWIDTH, 0, client.right, client.bottom};
    const PlatRect below{0, MAINCLIENTHEIGHT, MAINCLIENTWIDTH, client.bottom};
    if (right.right > right.left) PlatFillRect(dc, &right, EDITORGREY);
    if (below.bottom > below.top) PlatFillRect(dc, &below, EDITORGREY);
    const Colour bar =
        PlatGetSysColor(mulMode == MODE_SCRIPT ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    const PlatRect title{0, 300, 632, 320}, editor{0, 320, 632, 434};
    // A file changed on disk: its bar takes the title strip (diskbar.h).
    const bool diskbar = ShellDiskBarText()[0] != '\0';
    PlatFillRect(dc, &title, diskbar ? DISKBARCOLOUR : bar);
    PlatFillRect(dc, &editor, EDITORGREY);
    PlatSelectPen(dc, PenStyle::Solid, 1, LIGHT);
    PlatMoveTo(dc, 0, 319);
    PlatLineTo(dc, 0, 300);
    PlatLineTo(dc, 631, 300);
    PlatSelectPen(dc, PenStyle::Solid, 1, BLACK);
    PlatLineTo(dc, 631, 319);
    PlatLineTo(dc, 0, 319);

    PlatSetTextColor(dc, LIGHT);
    PlatSetBkColor(dc, bar);
    if (!diskbar) {
        PlatTextOut(dc, 4, 301, "Script:", -1);
        if (mulMode == MODE_SCRIPT && scriptname[0]) {
            char shown[PATHBUFSIZE];
            ShellShownName(scriptname, shown, sizeof shown);
            PlatTextOut(dc, 68, 301, shown, -1);
        }
        if (mulMode == MODE_SCRIPT && iscompressed) PlatTextOut(dc, 540, 301, "(compressed)", -1);
    }

    const Colour active = PlatGetSysColor(COLOR_ACTIVECAPTION);
    const PlatRect panel{384, 0, 632, 20};
    PlatFillRect(dc, &panel, active);
    PlatSelectPen(dc, PenStyle::Solid, 1, LIGHT);
    PlatMoveTo(dc, 384, 61);
    PlatLineTo(dc, 384, 0);
    PlatLineTo(dc, 631, 0);
    PlatSelectPen(dc, PenStyle::Solid, 1, BLACK);
    PlatLineTo(dc, 631, 61);
    PlatLineTo(dc, 384, 61);
    PlatMoveTo(dc, 385, 19);
    PlatLineTo(dc, 631, 19);
    PlatSetTextColor(dc, LIGHT);
    PlatSetBkColor(dc, active);
    PlatTextOut(dc, 388, 1, cdimodeWinname, -1);
    PlatEndPaint(hwnd, dc);
}

void OnCreate(WindowHandle hwnd) {
    PlatSetMenu(hwnd, &KZMENU);
    mulMode = MODE_STARTING;
    scriptlinenum = 0;
    iscompressed = 0;
    PlatCheckMenuItem(hwnd, IDM_COMPRESSED, false);
    PlatCheckMenuItem(hwnd, IDM_DYUVNORMAL, true);
    PlatCheckMenuItem(hwnd, IDM_PLAYBACK, true);
    PlatEnableMenuItem(hwnd, IDM_UNDO, false);
    PlatEnableMenuItem(hwnd, IDM_REDO, false);
    ShellSoundInit(hwnd);
    ShellReloadInit(hwnd);
    ShellDiskBarInit(hwnd);
    ShellPlayerInit(hwnd);
    for (int i = 0; i < MODEBUTTONS; ++i)
        pbhwnd[i] = mehwnd[i] = nullptr;
    PlatPostMessage(hwnd, WM_COMMAND, IDM_SCRIPTCREATOR, 0);
    PlatDragAcceptFiles(hwnd, true);
    ShellRecentLoad(hwnd);
}

// A drop opens its files as the command line does.
void OnDropFiles(WindowHandle hwnd, WParam count) {
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        // The first call, without a buffer, asks for the length. For 12 characters the string gets
        // 13 bytes, room for the closing zero, and is then cut back to 12.
        const int n = PlatDroppedFile(i, nullptr, 0);
        if (n < 0) break;
        std::string name(static_cast<size_t>(n) + 1, '\0');
        PlatDroppedFile(i, name.data(), name.size());
        name.resize(static_cast<size_t>(n));
        names.push_back(name);
    }
    // Pointers are collected once names is complete, since a growing vector moves its strings and
    // would invalidate earlier c_str results.
    std::vector<const char*> paths;
    for (const std::string& n : names)
        paths.push_back(n.c_str());
    ShellOpenFiles(hwnd, paths.data(), static_cast<int>(paths.size()));
}

void OnScroll(WParam wparam) {
    switch (LoWord(wparam)) {
    case SB_LINEUP:
        ChangeScriptLine(-1);
        break;
    case SB_LINEDOWN:
        ChangeScriptLine(1);
        break;
    case SB_PAGEUP:
        ChangeScriptLine(-6);
        break;
    case SB_PAGEDOWN:
        ChangeScriptLine(6);
        break;
    case SB_THUMBPOSITION:
        ChangeScriptLine(static_cast<int>(HiWord(wparam)) - scriptlinenum);
        break;
    default:
        break;
    }
}

} // namespace

void ShellSetMode(WindowHandle hwnd, int id) {
    const int mode = id - IDM_PLAYBACK;
    if (mode < 0 || mode >= MODECOUNT) return;
    if (mode != mulMode) {
        if (mode != MODE_PLAYBACK) PlaybkStop();
        for (const MODECOMMAND& c : modecommands)
            if (c.rule != MR_COMMAND) PlatEnableMenuItem(hwnd, c.id, MenuEnabledIn(c.id, mode));
        for (int m = IDM_PLAYBACK; m <= IDM_MENUCREATOR; ++m)
            PlatCheckMenuItem(hwnd, m, m == id);
        const char* titles[MODECOUNT] = {szAppname2, szAppname3, szAppname4};
        PlatSetWindowText(hwnd, titles[mode]);
        DestroyModeButtons();
        if (mode == MODE_PLAYBACK) CreateButtons(hwnd, playbackbuttons, pbhwnd);
        if (mode == MODE_SCRIPT) CreateButtons(hwnd, scriptbuttons, pbhwnd);
        if (mode == MODE_MENU) CreateButtons(hwnd, menubuttons, mehwnd);
        mulMode = mode;
        if (mode == MODE_SCRIPT) UpdateScriptWindow();
    }
    switch (mode) {
    case MODE_PLAYBACK:
        UpdateScriptWindow();
        PlaybkSetTitle("Playback - stopped");
        if (ActualPlane) std::memset(ActualPlane, 0, PLANESIZE);
        break;
    case MODE_SCRIPT: {
        char pic[PATHBUFSIZE];
        FormatField(pic, sizeof pic, "%squor.cl8", defpname);
        if (ActualPlane) DisplayLoad(pic, ActualPlane, 0, 0);
        break;
    }
    default:
        MESetVideo(nullptr);
        UpdateScriptWindow();
        break;
    }
    ShellUndoItems();
    ShellDiskBarUpdate();
    RedrawAll(hwnd);
}

LResult WndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    // Arrow presses on a hotspot are one edit until anything else reaches
    // the menu.
    if (msg == WM_COMMAND || msg == WM_CLOSE || msg == WM_DROPFILES || msg == WM_SHELLOPENSTART)
        MenuEdEndNudge();
    switch (msg) {
    case WM_KEYDOWN: {
        const int vk = static_cast<int>(LoWord(wparam));
        if (mulMode == MODE_MENU) return MenuEdKey(vk, HiWord(wparam)) ? 1 : 0;
        auto* box = reinterpret_cast<WindowHandle>(lparam);
        return box && ScriptBoxKey(box, vk, HiWord(wparam)) ? 1 : 0;
    }
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_CLOSE:
        PlaybkStop();
        if (menualtered || scriptaltered) {
            if (PlatMessageBox(hwnd,
                               "Are you sure you want to exit?\nAny unsaved scripts and menus "
                               "will be lost.",
                               "Warning", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                PlatPostQuitMessage(0);
        } else {
            PlatPostQuitMessage(0);
        }
        return 0;
    case WM_DESTROY:
        PlaybkStop();
        PlatPostQuitMessage(0);
        return 0;
    case WM_TIMER:
        if (wparam == 1 && mulMode == MODE_PLAYBACK) {
            if (Playbkinterrupt() != 0) PlatKillTimer(hwnd, 1);
            ShellShowPlayingLine();
            ShellReloadStep();
            ShellSoundStep();
            PreviewFrame();
        }
        return 0;
    case WM_DROPFILES:
        OnDropFiles(hwnd, wparam);
        return 0;
    case WM_SHELLOPENSTART:
        ShellOpenFiles(hwnd, shellstartfiles, shellstartcount);
        return 0;
    case WM_VSCROLL:
        OnScroll(wparam);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_COMMAND: {
        const int id = static_cast<int>(LoWord(wparam));
        if (id >= SEFIRSTID && id <= SELASTID) {
            if (mulMode == MODE_SCRIPT) ScriptBoxNotify(hwnd, id, HiWord(wparam));
            return 0;
        }
        if (ShellDiskBarCommand(id)) return 0;
        if (id >= IDM_PLAYBACK && id <= IDM_MENUCREATOR)
            ShellSetMode(hwnd, id);
        else
            ShellCommand(hwnd, id);
        return 0;
    }
    default:
        return PlatDefWindowProc(hwnd, msg, wparam, lparam);
    }
}
