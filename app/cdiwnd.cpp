// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-i display (ActualPlane under a title bar, the mouse handed to
// playback or the Menu Creator) and the Branch Viewer (the menu in use).
#include "app/shell.h"

#include "app/playfrom.h"

#include "app/preview.h"

#include "menus/menued.h"
#include "menus/menukeys.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "playback/player.h"
#include "playback/seek.h"
#include "shellstate/appstate.h"

// Handles the messages and painting of the CD-i display and the Branch Viewer. cdiWndProc routes
// input by mulMode, to the Playbk functions during playback and to the MenuEd functions in the
// Menu Creator. A mouse move leaves its position in mxpos and mypos, which the title then prints,
// so OnMouseMove stores both before it calls RefreshTitle. Both windows share Frame and
// CaptionColour and keep their top 20 rows for the title, so window y 20 is picture y 0.
uint16_t mxpos = 0, mypos = 0;

namespace {

constexpr Colour LIGHT = PlatRGB(240, 240, 240);
constexpr Colour BLACK = PlatRGB(0, 0, 0);
constexpr Colour WHITE = PlatRGB(255, 255, 255);

// Script Creator mode gives the active caption to the script title bar.
Colour CaptionColour() {
    return PlatGetSysColor(mulMode == MODE_SCRIPT ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION);
}

void TitleText(char* out, size_t outsize) {
    switch (mulMode) {
    case MODE_PLAYBACK:
        CopyField(out, outsize, pbcditext);
        break;
    case MODE_MENU:
        // The position is shown doubled: mxpos 100 and mypos 50 read "X = 200, Y = 100".
        FormatField(out, outsize, "CD-i Display - X = %d, Y = %d", mxpos * 2, mypos * 2);
        break;
    default:
        CopyField(out, outsize, "CD-i Display");
        break;
    }
}

void Frame(DrawContext* dc, int width, int height) {
    PlatSelectPen(dc, PenStyle::Solid, 1, LIGHT);
    PlatMoveTo(dc, 0, height - 1);
    PlatLineTo(dc, 0, 0);
    PlatLineTo(dc, width - 1, 0);
    PlatSelectPen(dc, PenStyle::Solid, 1, BLACK);
    // Goes on from the top right corner, where the light line ended, so the order of these lines
    // matters. Light edges run left and top, black ones right and bottom, and row 19 closes the
    // title strip.
    PlatLineTo(dc, width - 1, height - 1);
    PlatLineTo(dc, 0, height - 1);
    PlatMoveTo(dc, 1, 19);
    PlatLineTo(dc, width - 1, 19);
}

void WriteTitle(DrawContext* dc, const PlatRect* clip) {
    char title[PBTITLESIZE + 64];
    TitleText(title, sizeof title);
    PlatSetTextColor(dc, LIGHT);
    PlatSetBkColor(dc, CaptionColour());
    PlatExtTextOut(dc, 4, 1, clip, false, title, -1);
}

void PaintDisplay(WindowHandle hwnd) {
    DrawContext* dc = PlatBeginPaint(hwnd);
    if (dc) {
        const PlatRect bar{0, 0, CDIWIDTH, 20};
        PlatFillRect(dc, &bar, CaptionColour());
        Frame(dc, CDIWIDTH, CDIHEIGHT);
        WriteTitle(dc, &bar);
        if (ActualPlane)
            PlatDrawBitmap(dc, 0, 20, PLANEWIDTH, PLANEHEIGHT, 0, 0, PlaybkScreenPlane(),
                           PLANEWIDTH, PLANEHEIGHT);
    }
    PlatEndPaint(hwnd, dc);
    // The hotspots come after the bitmap; drawn earlier, the picture would cover them.
    if (mulMode == MODE_MENU) DrawMenuEditorHotspots();
}

// After every mouse move the title is written again, with the position in
// Menu Creator mode.
void RefreshTitle(WindowHandle hwnd) {
    DrawContext* dc = PlatGetDC(hwnd);
    if (!dc) return;
    // Stays inside the lines Frame drew at the edges and at row 19, so a mouse move need not draw
    // the frame again.
    const PlatRect area{1, 1, CDIWIDTH - 1, 19};
    PlatFillRect(dc, &area, CaptionColour());
    WriteTitle(dc, &area);
    PlatReleaseDC(hwnd, dc);
}

void OnMouseMove(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    mxpos = static_cast<uint16_t>(LoWord(static_cast<uintptr_t>(lparam)));
    mypos = static_cast<uint16_t>(HiWord(static_cast<uintptr_t>(lparam)));
    if (mulMode == MODE_PLAYBACK) PlaybkMouseMove(hwnd, msg, wparam, lparam);
    if (mulMode == MODE_MENU) {
        MenuEdMouseMove(hwnd, msg, wparam, lparam);
        // Relative to the picture; above it (a wrap below 0) counts as its top.
        mypos = static_cast<uint16_t>(mypos - 20);
        // With the pointer at window y 120 the picture row is 100. At y 12 the subtraction gives
        // -8, stored as 65528, which this test turns into 0.
        if (mypos > 560) mypos = 0;
    }
    RefreshTitle(hwnd);
}

void PaintBranch(WindowHandle hwnd) {
    DrawContext* dc = PlatBeginPaint(hwnd);
    if (dc) {
        const PlatRect bar{0, 0, BRANCHWIDTH, 20}, info{0, 20, BRANCHWIDTH, BRANCHHEIGHT};
        PlatFillRect(dc, &bar, CaptionColour());
        PlatFillRect(dc, &info, WHITE);
        Frame(dc, BRANCHWIDTH, BRANCHHEIGHT);
        // In Script Creator mode the window keeps its frame and empty white area, with no heading
        // or hotspot information.
        if (mulMode == MODE_PLAYBACK || mulMode == MODE_MENU) {
            PlatSetTextColor(dc, LIGHT);
            PlatSetBkColor(dc, CaptionColour());
            PlatTextOut(dc, 4, 1, "Menu Information", -1);
            if (mulMode == MODE_PLAYBACK)
                PlaybkRenderHotspotInfo(dc);
            else
                MERenderHotspotInfo(dc);
        }
    }
    PlatEndPaint(hwnd, dc);
}

} // namespace

// Left and Right seek the playback a second back or on, ten with Shift.
static LResult SeekKey(int vk, unsigned mods) {
    if (!playingback || (vk != VK_LEFT && vk != VK_RIGHT)) return 0;
    // Counted in frames, 30 to the second: from frame 1000, Left seeks to 970 and Shift with Right
    // to 1300.
    const long by = (mods & MK_SHIFT) ? 300 : 30;
    PlaybkSeek(playedframestotal + (vk == VK_LEFT ? -by : by));
    ShellShowPlayingLine();
    return 1;
}

LResult cdiWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    switch (msg) {
    case WM_PAINT:
        PaintDisplay(hwnd);
        PreviewDisplayChanged();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, msg, wparam, lparam);
        return 0;
    case WM_LBUTTONDOWN:
        if (mulMode == MODE_PLAYBACK) {
            // Its keys (seeking) go where the title is watched.
            PlatSetFocus(hwnd);
            PlaybkButton(hwnd, msg, wparam, lparam);
        }
        if (mulMode == MODE_MENU) {
            // Ends a nudge still open before the press starts new mouse work; otherwise NUDGETIMER
            // ends it below.
            MenuEdEndNudge();
            // The Menu Creator's keys go where the mouse works.
            PlatSetFocus(hwnd);
            MenuEdLButtonDown(hwnd, msg, wparam, lparam);
        }
        return 0;
    case WM_KEYDOWN:
        if (mulMode == MODE_PLAYBACK)
            return SeekKey(static_cast<int>(LoWord(wparam)), HiWord(wparam));
        // The low word of wparam is the key and the high word its modifiers. Outside playback each
        // key is offered to MenuEdKey, and the result 1 tells the sender that the key was used.
        return MenuEdKey(static_cast<int>(LoWord(wparam)), HiWord(wparam)) ? 1 : 0;
    case WM_TIMER:
        if (wparam == NUDGETIMER) MenuEdEndNudge();
        return 0;
    case WM_LBUTTONUP:
        if (mulMode == MODE_PLAYBACK) PlaybkButton(hwnd, msg, wparam, lparam);
        if (mulMode == MODE_MENU) MenuEdLButtonUp(hwnd, msg, wparam, lparam);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (mulMode == MODE_MENU) MenuEdDoubleClick(hwnd, msg, wparam, lparam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (mulMode == MODE_PLAYBACK) PlaybkButton(hwnd, msg, wparam, lparam);
        return 0;
    // Destroying either this window or the Branch Viewer posts the quit message, so neither can go
    // away while the program carries on.
    case WM_DESTROY:
        PlatPostQuitMessage(0);
        return 0;
    default:
        return PlatDefWindowProc(hwnd, msg, wparam, lparam);
    }
}

LResult cdibranchWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_PAINT:
        PaintBranch(hwnd);
        return 0;
    case WM_DESTROY:
        PlatPostQuitMessage(0);
        return 0;
    default:
        return PlatDefWindowProc(hwnd, msg, wparam, lparam);
    }
}
