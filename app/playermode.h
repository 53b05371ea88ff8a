// SPDX-License-Identifier: GPL-3.0-or-later
// Settings, Play as a Player: the choice (kept between runs) that the next
// playback runs in player mode, and the pointer of the CD-i display that
// player mode moves and changes.
#pragma once

#include "platform/platform.h"

// Reads the kept choice and checks the menu item.
void ShellPlayerInit(WindowHandle hwnd);
// The menu item: the choice flips and is kept; a playback under way keeps
// the mode it started in.
void ShellPlayerToggle(WindowHandle hwnd);
bool ShellPlayerOn();
// Before each start: playback takes the choice.
void ShellPlayerApply();
