// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's keys. A hotspot nudged by the arrow keys stays one edit
// for as long as the presses come one after another, so Undo takes back the
// whole move, not one pixel of it.
#include "menus/menukeys.h"

#include "menus/menudoc.h"
#include "menus/menued.h"

#include "platform/platform.h"
#include "shellstate/appstate.h"

#include <algorithm>
#include <cstring>

namespace {

// Menu units are half plane pixels.
constexpr long UNITSPERPIXEL = 2;
// Last menu unit on each axis of the 384 x 280 plane: 384 * 2 - 1 and 280 * 2 - 1.
constexpr long MENURIGHT = 767, MENUBOTTOM = 559;
constexpr long DUPLICATEOFFSET = 8 * UNITSPERPIXEL;

// True from the MenuDocBegin of a burst's first arrow press until MenuEdEndNudge commits it.
bool nudging = false;

bool HasSelection() {
    return activehotspot >= 0 && activehotspot < numhotspots;
}

void Repaint(bool branchviewer) {
    if (cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
    if (branchviewer && cdibranchwnd) PlatInvalidateRect(cdibranchwnd, nullptr, false);
}

// Moves r by (dx, dy) menu units, whole and inside the picture.
void Shift(MMENU* r, long dx, long dy) {
    // The corners may be stored in either order; afterwards corner 1 is the top left.
    const long x1 = std::min(r->xpos1, r->xpos2), x2 = std::max(r->xpos1, r->xpos2);
    const long y1 = std::min(r->ypos1, r->ypos2), y2 = std::max(r->ypos1, r->ypos2);
    // Clamping the left edge against the width keeps the size: x 700..760 moved by 20 stops at
    // 707..767. The inner max keeps clamp's bounds in order for a box wider than the picture,
    // which then starts at 0.
    const long nx = std::clamp(x1 + dx, 0L, std::max(0L, MENURIGHT - (x2 - x1)));
    const long ny = std::clamp(y1 + dy, 0L, std::max(0L, MENUBOTTOM - (y2 - y1)));
    r->xpos1 = static_cast<uint16_t>(nx);
    r->xpos2 = static_cast<uint16_t>(nx + x2 - x1);
    r->ypos1 = static_cast<uint16_t>(ny);
    r->ypos2 = static_cast<uint16_t>(ny + y2 - y1);
}

void Nudge(long dx, long dy) {
    if (!HasSelection()) return;
    // Only the first press opens the edit, before anything moves; later ones join it.
    if (!nudging) {
        MenuDocBegin("Move Hotspot");
        nudging = true;
    }
    Shift(mmenulinept[activehotspot], dx, dy);
    // Set again on each press, so the idle time counts from the last one.
    if (cdidispwnd) PlatSetTimer(cdidispwnd, NUDGETIMER, NUDGEIDLEMS);
    Repaint(false);
}

} // namespace

void MenuEdEndNudge() {
    if (cdidispwnd) PlatKillTimer(cdidispwnd, NUDGETIMER);
    if (!nudging) return;
    nudging = false;
    MenuDocCommit(true);
    Repaint(true);
}

bool MenuEdKey(int vk, unsigned mods) {
    if (mulMode != MODE_MENU || draggingbox) return false;
    const long step = ((mods & MK_SHIFT) ? 10 : 1) * UNITSPERPIXEL;
    switch (vk) {
    case VK_LEFT:
        Nudge(-step, 0);
        return true;
    case VK_RIGHT:
        Nudge(step, 0);
        return true;
    case VK_UP:
        Nudge(0, -step);
        return true;
    case VK_DOWN:
        Nudge(0, step);
        return true;
    case VK_DELETE:
        // Commits a pending move first, so that the cut is not part of it.
        MenuEdEndNudge();
        MECutHotspot();
        return true;
    default:
        return false;
    }
}

void MEDuplicateHotspot() {
    MenuEdEndNudge();
    if (!HasSelection()) return;
    // Tested before MenuDocBegin, so a full menu leaves no edit open.
    if (numhotspots >= MAXHOTSPOTS) {
        PlatMessageBox(nullptr, "Menu is full (256 hotspots)", "Menu Creator", MB_OK);
        return;
    }
    MenuDocBegin("Duplicate Hotspot");
    MMENU copy;
    std::memcpy(&copy, mmenulinept[activehotspot], sizeof copy);
    // Runs from the top down so no record is overwritten before it is copied: with three, 2 goes
    // to 3, 1 to 2, 0 to 1.
    for (int i = numhotspots; i > 0; --i)
        std::memcpy(mmenulinept[i], mmenulinept[i - 1], sizeof(MMENU));
    Shift(&copy, DUPLICATEOFFSET, DUPLICATEOFFSET);
    std::memcpy(mmenulinept[0], &copy, sizeof copy);
    ++numhotspots;
    activehotspot = 0;
    MenuDocCommit(true);
    Repaint(true);
}
