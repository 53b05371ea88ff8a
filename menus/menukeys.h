// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's keys, beside the mouse: Delete cuts the selected
// hotspot, the arrow keys move it a pixel at a time (ten with Shift), and
// Edit, Duplicate Hotspot (Ctrl+D) copies it.
#pragma once

// Timer of the CD-i display that ends a burst of arrow presses.
constexpr int NUDGETIMER = 7;
// How long after the last arrow press a burst ends by itself.
constexpr unsigned NUDGEIDLEMS = 800;

// A key pressed over the Menu Creator (WM_KEYDOWN's key and modifiers);
// true when it was one of the Menu Creator's. Consecutive arrow presses are
// one edit, "Move Hotspot", ended by MenuEdEndNudge.
bool MenuEdKey(int vk, unsigned mods);
// Ends a burst of arrow presses: the moves become one step to undo. Called
// before anything else reaches the menu (a click, a command, a drop) and by
// the display's NUDGETIMER; does nothing outside a burst.
void MenuEdEndNudge();
// Edit, Duplicate Hotspot: a copy of the selected hotspot eight pixels to
// the right of and below it (kept inside the picture), in front and
// selected.
void MEDuplicateHotspot();
