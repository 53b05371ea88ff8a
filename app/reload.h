// SPDX-License-Identifier: GPL-3.0-or-later
// Reload on change: every file the running title has read (its scripts,
// pictures and menus) is looked at while it plays; when one changed on
// disk, the title is played again to the frame it was at, with the files
// as they are now. A setting of the Settings menu, on by default.
#pragma once

#include "platform/platform.h"

void ShellReloadInit(WindowHandle hwnd); // reads the setting, checks the item
void ShellReloadToggle(WindowHandle hwnd);
bool ShellReloadOn();
// After each timer step: every RELOADSTEPS steps the files are looked at.
constexpr int RELOADSTEPS = 8;
void ShellReloadStep();
// Looks at the files now; replays when one changed. True when it replayed.
bool ShellReloadCheck();
