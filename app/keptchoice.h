// SPDX-License-Identifier: GPL-3.0-or-later
// A Settings menu choice kept between runs (Sound, Play as a Player, Reload
// on Change): its setting's key, the menu item that shows it checked.
#pragma once

#include "platform/platform.h"

// The kept choice (first before anything was kept), its item checked to match.
bool KeptChoiceRead(WindowHandle hwnd, const char* key, bool first, int item);
// The choice flipped from was, kept and checked; returns the new choice.
bool KeptChoiceFlip(WindowHandle hwnd, const char* key, int item, bool was);
