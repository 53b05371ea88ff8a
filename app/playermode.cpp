// SPDX-License-Identifier: GPL-3.0-or-later
// Player mode in the desktop program (playermode.h).
#include "app/playermode.h"

#include "app/keptchoice.h"
#include "playback/playbk.h"
#include "playback/player.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"

namespace {

const char* const PLAYERKEY = "playback/player";
bool on = false;

// The pointer over the CD-i display as the title's commands set it.
void PointerChanged() {
    if (!cdidispwnd) return;
    PLAYERPOINTER p;
    PlayerTakePointer(&p);
    if (p.changed)
        PlatSetPointerImage(cdidispwnd, p.bgra.empty() ? nullptr : p.bgra.data(), p.width,
                            p.height);
    if (p.moved) PlatSetPointerPos(cdidispwnd, p.x, p.y);
}

} // namespace

void ShellPlayerInit(WindowHandle hwnd) {
    on = KeptChoiceRead(hwnd, PLAYERKEY, false, IDM_PLAYER);
    pbpointerchanged = PointerChanged;
}

void ShellPlayerToggle(WindowHandle hwnd) {
    on = KeptChoiceFlip(hwnd, PLAYERKEY, IDM_PLAYER, on);
}

bool ShellPlayerOn() {
    return on;
}

void ShellPlayerApply() {
    // A pointer changed by the last playback goes back to the arrow.
    if (cdidispwnd) PlatSetPointerImage(cdidispwnd, nullptr, 0, 0);
    pbplayer = on ? 1 : 0;
}
