// SPDX-License-Identifier: GPL-3.0-or-later
// Menu Creator editing over the CD-i display: drawing a new hotspot with the
// left button, selecting by a click, resizing the selected hotspot by a
// corner, the stacking order (Front, Back), Cut, and drawing the hotspots.
#include "menus/menudoc.h"
#include "menus/menued.h"

#include "picture/display.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/menued_res.h"
#include "shellstate/appstate.h"

#include <algorithm>
#include <cstring>

static void MERepaint(bool display, bool branchviewer) {
    if (display && cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
    if (branchviewer && cdibranchwnd) PlatInvalidateRect(cdibranchwnd, nullptr, false);
}

static bool MEHasSelection() {
    return activehotspot >= 0 && activehotspot < numhotspots;
}

// Window pixels to a menu coordinate. The fields are 16 bits wide: a box
// released above the picture or outside the window would wrap, so it is held
// to the range instead.
static uint16_t METoMenu(int windowcoord, int offset, long most) {
    long v = 2L * windowcoord - offset;
    return static_cast<uint16_t>(std::clamp(v, 0L, most));
}

// Shift and a drag from inside the selected hotspot moves it whole: where
// the mouse went down, and the hotspot's outline in window pixels then.
static int movinghotspot = 0;
static int movex, movey;
static MEDRAGRECT moverect;
// The selection when the drag began: a drag given up gives it back.
static int dragselection = -1;

LResult MenuEdLButtonDown(WindowHandle /*hwnd*/, unsigned /*msg*/, WParam wparam, LParam lparam) {
    int mx = GetXLParam(lparam);
    int my = GetYLParam(lparam);
    MERepaint(false, true);
    if (my < 20) return 0;
    dragselection = activehotspot;
    if (MEHasSelection()) {
        const MMENU* r = mmenulinept[activehotspot];
        const int x1 = r->xpos1 / 2, x2 = r->xpos2 / 2;
        const int y1 = r->ypos1 / 2 + 20, y2 = r->ypos2 / 2 + 20;
        // Each corner with the corner diagonally opposite it, in test order.
        const int corners[4][4] = {
            {x1, y1, x2, y2}, {x2, y1, x1, y2}, {x1, y2, x2, y1}, {x2, y2, x1, y1}};
        for (const auto& c : corners) {
            if (c[0] - 8 < mx && mx < c[0] + 8 && c[1] - 8 < my && my < c[1] + 8) {
                // The whole drag is one edit, whatever the mouse does on the way.
                MenuDocBegin("Resize Hotspot");
                dragboxrect = {c[2], c[3], mx, my};
                draggingbox = 1;
                return 0;
            }
        }
    }
    movinghotspot = 0;
    if ((wparam & MK_SHIFT) && MEHasSelection()) {
        const MMENU* r = mmenulinept[activehotspot];
        const int left = std::min(r->xpos1, r->xpos2) / 2, right = std::max(r->xpos1, r->xpos2) / 2;
        const int top = std::min(r->ypos1, r->ypos2) / 2 + 20;
        const int bottom = std::max(r->ypos1, r->ypos2) / 2 + 20;
        if (left < mx && mx < right && top < my && my < bottom) {
            MenuDocBegin("Move Hotspot");
            movinghotspot = 1;
            movex = mx;
            movey = my;
            moverect = {left, top, right, bottom};
            dragboxrect = moverect;
            draggingbox = 1;
            return 0;
        }
    }
    MenuDocBegin("Draw Hotspot");
    dragboxrect = {mx, my, mx, my};
    draggingbox = 1;
    activehotspot = -1;
    return 0;
}

static void MEDrawDragBox(DrawContext* dc) {
    PlatRectangle(dc, std::min(dragboxrect.left, dragboxrect.right),
                  std::min(dragboxrect.top, dragboxrect.bottom),
                  std::max(dragboxrect.left, dragboxrect.right),
                  std::max(dragboxrect.top, dragboxrect.bottom));
}

LResult MenuEdMouseMove(WindowHandle hwnd, unsigned /*msg*/, WParam /*wparam*/, LParam lparam) {
    int mx = GetXLParam(lparam);
    int my = GetYLParam(lparam);
    if (draggingbox != 1 || my < 20) return 0;
    DrawContext* dc = PlatGetDC(hwnd);
    if (!dc) return 0;
    // Inverting twice restores the pixels, so redrawing the old outline
    // erases it without a repaint of the picture.
    RasterOp oldrop = PlatSetROP2(dc, RasterOp::Not);
    PlatSelectNullBrush(dc);
    MEDrawDragBox(dc);
    if (movinghotspot) {
        dragboxrect = {moverect.left + mx - movex, moverect.top + my - movey,
                       moverect.right + mx - movex, moverect.bottom + my - movey};
    } else {
        dragboxrect.right = mx;
        dragboxrect.bottom = my;
    }
    MEDrawDragBox(dc);
    PlatSetROP2(dc, oldrop);
    PlatReleaseDC(hwnd, dc);
    return 0;
}

// The selected hotspot moved by (dx, dy) window pixels, kept whole inside
// the picture; a move shorter than a click's is none.
static void MEMoveHotspot(int dx, int dy) {
    MMENU* r = MEHasSelection() ? mmenulinept[activehotspot] : nullptr;
    if (r && (dx < -8 || dx > 7 || dy < -8 || dy > 7)) {
        const long x1 = std::min(r->xpos1, r->xpos2), x2 = std::max(r->xpos1, r->xpos2);
        const long y1 = std::min(r->ypos1, r->ypos2), y2 = std::max(r->ypos1, r->ypos2);
        const long nx = std::clamp(x1 + 2L * dx, 0L, std::max(0L, 767 - (x2 - x1)));
        const long ny = std::clamp(y1 + 2L * dy, 0L, std::max(0L, 559 - (y2 - y1)));
        r->xpos1 = static_cast<uint16_t>(nx);
        r->xpos2 = static_cast<uint16_t>(nx + x2 - x1);
        r->ypos1 = static_cast<uint16_t>(ny);
        r->ypos2 = static_cast<uint16_t>(ny + y2 - y1);
        MenuDocCommit(true);
    }
    MERepaint(true, true);
}

void MenuEdCancelDrag() {
    if (draggingbox == 0) return;
    // The edit begun at the button's press is never committed; the next
    // Begin starts afresh. The outline goes with a repaint.
    draggingbox = 0;
    movinghotspot = 0;
    activehotspot = dragselection;
    MERepaint(true, true);
}

LResult MenuEdLButtonUp(WindowHandle /*hwnd*/, unsigned /*msg*/, WParam /*wparam*/, LParam lparam) {
    MERepaint(false, true);
    if (draggingbox == 0) return 0;
    draggingbox = 0;
    if (movinghotspot) {
        movinghotspot = 0;
        MEMoveHotspot(GetXLParam(lparam) - movex, GetYLParam(lparam) - movey);
        return 0;
    }
    dragboxrect.right = GetXLParam(lparam);
    dragboxrect.bottom = GetYLParam(lparam);

    const long dx = static_cast<long>(dragboxrect.right) - dragboxrect.left;
    const long dy = static_cast<long>(dragboxrect.bottom) - dragboxrect.top;
    if ((dx >= -8 && dx <= 7) || (dy >= -8 && dy <= 7)) {
        const long px = 2L * dragboxrect.right;
        const long py = 2L * dragboxrect.bottom - 40;
        for (int i = 0; i < numhotspots; ++i) {
            const MMENU* r = mmenulinept[i];
            if (r->xpos1 < px && px < r->xpos2 && r->ypos1 < py && py < r->ypos2) {
                activehotspot = i;
                break;
            }
        }
        MERepaint(true, false);
        return 0;
    }

    // A box that reaches past the picture ends at its edge, as the
    // properties dialog holds the right edge to 767 and the bottom to 559.
    const uint16_t x1 = METoMenu(std::min(dragboxrect.left, dragboxrect.right), 0, 767);
    const uint16_t x2 = METoMenu(std::max(dragboxrect.left, dragboxrect.right), 0, 767);
    const uint16_t y1 = METoMenu(std::min(dragboxrect.top, dragboxrect.bottom), 40, 559);
    const uint16_t y2 = METoMenu(std::max(dragboxrect.top, dragboxrect.bottom), 40, 559);
    if (MEHasSelection()) {
        MMENU* r = mmenulinept[activehotspot];
        r->xpos1 = x1;
        r->xpos2 = x2;
        r->ypos1 = y1;
        r->ypos2 = y2;
        MenuDocCommit(true);
        MERepaint(true, false);
        return 0;
    }
    if (numhotspots >= MAXHOTSPOTS) {
        // Making room would push the last hotspot out of the table.
        MERepaint(true, false);
        PlatMessageBox(nullptr, "Menu is full (256 hotspots)", "Menu Creator", MB_OK);
        return 0;
    }
    for (int i = numhotspots; i > 0; --i)
        std::memcpy(mmenulinept[i], mmenulinept[i - 1], sizeof(MMENU));
    MMENU* r = mmenulinept[0];
    std::memset(r, 0, sizeof *r);
    r->xpos1 = x1;
    r->xpos2 = x2;
    r->ypos1 = y1;
    r->ypos2 = y2;
    r->transparent = 0;
    r->activator = ACT_LDOWN | ACT_RDOWN;
    r->returner = 0;
    CopyField(r->menubranchto, sizeof r->menubranchto,
              theprefs.scrptpath ? theprefs.scrptpath : "");
    ++numhotspots;
    activehotspot = 0;
    MenuDocCommit(true);
    MERepaint(true, false);
    return 0;
}

LResult MenuEdDoubleClick(WindowHandle hwnd, unsigned /*msg*/, WParam /*wparam*/, LParam lparam) {
    int mx = GetXLParam(lparam);
    int my = GetYLParam(lparam);
    if (!MEHasSelection() || numhotspots < 1) return 0;
    const MMENU* r = mmenulinept[activehotspot];
    if (!(r->xpos1 / 2 < mx && mx < r->xpos2 / 2 && r->ypos1 / 2 + 20 < my &&
          my < r->ypos2 / 2 + 20))
        return 0;
    // OK and Browse both change the hotspot: the dialog is one edit.
    MenuDocBegin("Hotspot Properties");
    PlatDialogBox(hInstance, &MEMAINtemplate, hwnd, MEMainProc, 0);
    MenuDocCommit(false);
    MERepaint(true, true);
    return 0;
}

// Copies the picture back over the inside of a hotspot's outline, held to
// the plane: a hotspot may reach past the picture.
static void MERestoreInside(DrawContext* dc, int left, int top, int right, int bottom) {
    if (!ActualPlane) return;
    int sx = left + 1, sy = top - 19;
    int w = right - left - 2, h = bottom - top - 2;
    int dx = left + 1, dy = top + 1;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    w = std::min(w, PLANEWIDTH - sx);
    h = std::min(h, PLANEHEIGHT - sy);
    if (w <= 0 || h <= 0) return;
    PlatDrawBitmap(dc, dx, dy, w, h, sx, sy, ActualPlane, PLANEWIDTH, PLANEHEIGHT);
}

void DrawMenuEditorHotspots() {
    if (!cdidispwnd) return;
    DrawContext* dc = PlatGetDC(cdidispwnd);
    if (!dc) return;
    RasterOp oldrop = PlatSetROP2(dc, RasterOp::CopyPen);
    PlatSelectPen(dc, PenStyle::Dot, 1, PlatRGB(0, 0, 0));
    PlatSelectNullBrush(dc);
    // Back to front, each inside repainted from the picture, so a nearer
    // hotspot hides the outlines of those behind it.
    for (int i = numhotspots - 1; i >= 0; --i) {
        const MMENU* r = mmenulinept[i];
        const int left = std::min(r->xpos1, r->xpos2) / 2;
        const int right = std::max(r->xpos1, r->xpos2) / 2;
        const int top = std::min(r->ypos1, r->ypos2) / 2 + 20;
        const int bottom = std::max(r->ypos1, r->ypos2) / 2 + 20;
        PlatRectangle(dc, left, top, right, bottom);
        MERestoreInside(dc, left, top, right, bottom);
        if (i == activehotspot) {
            const int cs[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
            for (const auto& c : cs)
                PlatRectangle(dc, c[0] - 4, c[1] - 4, c[0] + 4, c[1] + 4);
        }
    }
    PlatSetROP2(dc, oldrop);
    PlatReleaseDC(cdidispwnd, dc);
}

void MEHotspotFront() {
    if (activehotspot < 1 || activehotspot >= numhotspots) return;
    MenuDocBegin("Front");
    std::memcpy(&clipmmenu, mmenulinept[activehotspot], sizeof clipmmenu);
    for (int i = activehotspot; i > 0; --i)
        std::memcpy(mmenulinept[i], mmenulinept[i - 1], sizeof(MMENU));
    std::memcpy(mmenulinept[0], &clipmmenu, sizeof clipmmenu);
    activehotspot = 0;
    MenuDocCommit(true);
    MERepaint(true, false);
}

void MEHotspotBack() {
    if (!MEHasSelection() || numhotspots < 2) return;
    MenuDocBegin("Back");
    std::memcpy(&clipmmenu, mmenulinept[activehotspot], sizeof clipmmenu);
    for (int i = activehotspot; i < numhotspots - 1; ++i)
        std::memcpy(mmenulinept[i], mmenulinept[i + 1], sizeof(MMENU));
    std::memcpy(mmenulinept[numhotspots - 1], &clipmmenu, sizeof clipmmenu);
    activehotspot = numhotspots - 1;
    MenuDocCommit(true);
    MERepaint(true, false);
}

void MECutHotspot() {
    if (!MEHasSelection() || numhotspots == 0) return;
    MenuDocBegin("Cut Hotspot");
    for (int i = activehotspot; i < numhotspots - 1; ++i)
        std::memcpy(mmenulinept[i], mmenulinept[i + 1], sizeof(MMENU));
    --numhotspots;
    activehotspot = -1;
    // A hotspot gone is a change to save like any other: unmarked, File New
    // or Exit would drop it without asking.
    MenuDocCommit(true);
    MERepaint(true, true);
}
