// SPDX-License-Identifier: GPL-3.0-or-later
// Playback menus and hotspots: playback's own reader of menu files, the Menu,
// Menu_off and Wait commands, the hit test, the mouse handlers of the CD-i
// display in Playback mode and the Branch Viewer's playback panel.
#include "playback/pbmenu.h"
#include "platform/files.h"

#include "hotspot/hotspotinfo.h"
#include "hotspot/menuread.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/compose.h"
#include "project/prefs.h"

#include <cstdlib>
#include <cstring>

int pbnumhotspots = 0;
int pbactivehotspot = -1;
char pbtimeoutname[PBNAMESIZE] = "";
int pbmenufailalloc = 0;

// ---------------------------------------------------------------------------
// Reading a menu file

// The last read, for the note on a menu that was read only in part.
static MENUREAD pbmenuread;

const MENUREAD& PBMenuRead() {
    return pbmenuread;
}

void PBSetMenuRead(const MENUREAD& read) {
    pbmenuread = read;
}

int PBParseMMenu(const unsigned char* data, long size, MMENU* menu, int* numhotspots, char* timeout,
                 size_t timeoutsize) {
    if (!data || size < 0 || !menu || !numhotspots) return -1;
    MENUREAD& r = pbmenuread;
    r.stop = MENUREAD_WHOLE;
    if (MenuRead(reinterpret_cast<const char*>(data), size, &MENURULES_PLAYBACK, &r, menu,
                 MAXHOTSPOTS) != 0)
        return -1;
    if (timeout && timeoutsize) CopyField(timeout, timeoutsize, r.timeout);
    *numhotspots = r.count;
    return 0;
}

const MENUREAD* PBLastMenuRead() {
    return &pbmenuread;
}

int PBLoadMMenu(const char* mnuname) {
    if (!pbmenu || !mnuname) return -1;
    PlaybkNoteFileRead(mnuname);
    PlatFile* f = PlatOpenRead(mnuname);
    if (!f) return -1;
    const long size = PlatFileSize(f);
    if (size < 0 || size > PBMENUBUFSIZE) {
        PlatClose(f);
        return -1;
    }
    unsigned char* data = nullptr;
    if (pbmenufailalloc == 0)
        data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 64));
    if (!data) {
        PlatMessageBox(nullptr, "Out of memory", "Warning", MB_OK);
        PlatClose(f);
        return -1;
    }
    const long got = size > 0 ? PlatRead(f, data, size) : 0;
    PlatClose(f);
    if (got != size) {
        std::free(data);
        return -1;
    }
    const int r =
        PBParseMMenu(data, size, pbmenu, &pbnumhotspots, pbtimeoutname, sizeof pbtimeoutname);
    std::free(data);
    if (r != 0) return -1;
    pbactivehotspot = -1;
    return 0;
}

// ---------------------------------------------------------------------------
// The menu commands

void PBMenuCommand(const SCRIPTLINE* line, const char* name) {
    (void)line;
    pbmenuname[0] = '\0';
    if (PBLoadMMenu(name) != 0) {
        PlaybkLog("Error loading menu %s\n", name ? name : "");
    } else {
        CopyField(pbmenuname, sizeof pbmenuname, name);
        // Told as a script read in part is: the menu plays with what was read.
        char note[PBNAMESIZE + 128];
        MenuReadNote(&pbmenuread, name, note, sizeof note);
        if (note[0]) PlaybkLog("%s\n", note);
    }
    PlaybkRepaintBranch();
}

void PBMenuOffCommand(const SCRIPTLINE* line) {
    (void)line;
    pbmenuname[0] = '\0';
    PlaybkRepaintBranch();
}

void PBWaitCommand(const SCRIPTLINE* line, const char* name) {
    pbmenuname[0] = '\0';
    if (!line || line->filename[0] == '\0') {
        // The hotspots of the last menu are forgotten too, so nothing under
        // the pointer highlights while the user is asked only to continue.
        // A transparent hotspot lit at this moment could then never be put
        // out by the pointer, so the picture is composed afresh instead.
        const bool lit = pbmenu && pbactivehotspot >= 0 && pbactivehotspot < pbnumhotspots &&
                         pbactivehotspot < MAXHOTSPOTS && pbmenu[pbactivehotspot].transparent != 0;
        CopyField(pbmenuname, sizeof pbmenuname, PBWAITTEXT);
        playingstate = PBSTATE_WAITING;
        pbactivehotspot = -1;
        pbnumhotspots = 0;
        if (lit) PlaybkRealiseDisplay();
    } else if (PBLoadMMenu(name) == 0) {
        CopyField(pbmenuname, sizeof pbmenuname, name);
        playingstate = PBSTATE_WAITING;
    } else {
        PlaybkLog("Error loading menu %s\n", name ? name : "");
    }
    PlaybkRepaintBranch();
}

// ---------------------------------------------------------------------------
// Hotspots and the mouse

int PlaybkHitTest(LParam lParam) {
    if (!pbmenu) return -1;
    const int px = 2 * static_cast<int>(LoWord(static_cast<uintptr_t>(lParam)));
    const int py = 2 * static_cast<int>(HiWord(static_cast<uintptr_t>(lParam))) - 40;
    const int n = pbnumhotspots < MAXHOTSPOTS ? pbnumhotspots : MAXHOTSPOTS;
    for (int i = 0; i < n; ++i) {
        const MMENU& m = pbmenu[i];
        if (m.xpos1 < px && px < m.xpos2 && m.ypos1 < py && py < m.ypos2) return i;
    }
    return -1;
}

static bool MenuLive() {
    return playingback && playingstate != PBSTATE_PAUSED && pbmenuname[0] != '\0';
}

// Lets the hidden plane show through a transparent hotspot's rectangle.
static void ShowThrough(const MMENU& m) {
    if (!ActualPlane || !pbbplane) return;
    int x1 = m.xpos1 / 2, x2 = m.xpos2 / 2, y1 = m.ypos1 / 2, y2 = m.ypos2 / 2;
    if (x2 > PLANEWIDTH) x2 = PLANEWIDTH;
    if (y2 > PLANEHEIGHT) y2 = PLANEHEIGHT;
    if (x1 >= x2 || y1 >= y2) return;
    const size_t off = static_cast<size_t>(x1) * 3;
    const size_t len = static_cast<size_t>(x2 - x1) * 3;
    for (int y = y1; y < y2; ++y) {
        const size_t row = static_cast<size_t>(y) * PLANEROWBYTES;
        std::memcpy(ActualPlane + row + off, pbbplane + row + off, len);
    }
}

void PlaybkMouseMove(WindowHandle hwnd, unsigned message, WParam wParam, LParam lParam) {
    (void)hwnd;
    (void)message;
    (void)wParam;
    if (!MenuLive()) return;
    const int old = pbactivehotspot;
    pbactivehotspot = PlaybkHitTest(lParam);
    if (pbactivehotspot == old) return;
    if (ActualPlane && pbfplane) std::memcpy(ActualPlane, pbfplane, PLANESIZE);
    if (pbactivehotspot >= 0 && pbmenu[pbactivehotspot].transparent != 0)
        ShowThrough(pbmenu[pbactivehotspot]);
    PlaybkRenderScreen();
    PlaybkRepaintBranch();
}

static uint8_t ActivatorBit(unsigned message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return ACT_LDOWN;
    case WM_LBUTTONUP:
        return ACT_LUP;
    case WM_RBUTTONDOWN:
        return ACT_RDOWN;
    case WM_RBUTTONUP:
        return ACT_RUP;
    default:
        return 0;
    }
}

void PlaybkButton(WindowHandle hwnd, unsigned message, WParam wParam, LParam lParam) {
    (void)hwnd;
    (void)wParam;
    const uint8_t bit = ActivatorBit(message);
    // A click that arrives through the nested loop of a message box shown
    // inside a timer step would switch scripts under the running step.
    if (bit == 0 || !MenuLive() || playingstate == PBSTATE_STEPPING) return;
    if (std::strcmp(pbmenuname, PBWAITTEXT) == 0) {
        pbmenuname[0] = '\0';
        playingstate = PBSTATE_PLAYING;
        PlaybkRepaintBranch();
        return;
    }
    pbactivehotspot = PlaybkHitTest(lParam);
    if (pbactivehotspot < 0) return;
    const MMENU& m = pbmenu[pbactivehotspot];
    if ((m.activator & bit) == 0) return;
    PlaybkLog("Hotspot %s clicked\n", m.menubranchto);
    if (m.menubranchto[0] == '$' || std::strlen(m.menubranchto) < 2) return;
    // A failed branch stops playback and frees the menu buffer, so the
    // target must not be read from it any more.
    char target[sizeof m.menubranchto];
    CopyField(target, sizeof target, m.menubranchto);
    if (pbmenuread.branchcut[pbactivehotspot])
        PlaybkBranchCut(target, m.returner != 0, pbline);
    else
        PlaybkBranch(target, m.returner != 0, pbline);
}

// ---------------------------------------------------------------------------
// Branch Viewer panel

void PlaybkRenderHotspotInfo(DrawContext* hdc) {
    const bool menuactive = pbmenuname[0] != '\0';
    const bool waiting = std::strcmp(pbmenuname, PBWAITTEXT) == 0;
    const bool hotactive = pbmenu && pbactivehotspot >= 0 && pbactivehotspot < pbnumhotspots &&
                           pbactivehotspot < MAXHOTSPOTS;
    char shown[PATHBUFSIZE];
    if (waiting) {
        CopyField(shown, sizeof shown, PBWAITTEXT);
    } else if (menuactive) {
        CopyField(shown, sizeof shown, pbmenuname);
        ParsePathToOS9(pbmenuname, shown, theprefs.quopaths, theprefs.pcpaths);
        shown[127] = '\0';
    } else {
        CopyField(shown, sizeof shown, "no menu active");
    }
    const MMENU* hotspot = hotactive && menuactive && !waiting ? &pbmenu[pbactivehotspot] : nullptr;
    MenuDrawHotspotInfo(hdc, shown, hotspot, pbtimeoutname);
}
