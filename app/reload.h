// SPDX-License-Identifier: GPL-3.0-or-later
// Reload on change: every file the running title has read (its scripts,
// pictures and menus) is watched while it plays; when one changed on disk,
// the title is played again to the frame it was at, with the files as they
// are now. A setting of the Settings menu, on by default.
#pragma once

#include "platform/platform.h"

void ShellReloadInit(WindowHandle hwnd); // reads the setting, checks the item
void ShellReloadToggle(WindowHandle hwnd);
bool ShellReloadOn();
// After each timer step: replays when the desktop's watcher told of a
// change, and every RELOADSTEPS steps looks at the watched files itself.
constexpr int RELOADSTEPS = 8;
void ShellReloadStep();
// Looks at the watched files now; replays when one of the title's changed.
// True when it replayed.
bool ShellReloadCheck();
