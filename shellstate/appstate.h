// SPDX-License-Identifier: GPL-3.0-or-later
// Handles and flags that the application shell owns and the subsystems read:
// the windows they repaint, the mode that decides what the windows draw.
#pragma once

#include "platform/platform.h"

extern void* hInstance;
extern WindowHandle hwndmain;     // the main window; playback's timer lives on it
extern WindowHandle cdidispwnd;   // CD-i display child window
extern WindowHandle cdibranchwnd; // Branch Viewer child window
// The shell's modes, in the order of their menu items (IDM_PLAYBACK + mode).
enum ShellMode {
    MODE_PLAYBACK = 0,
    MODE_SCRIPT = 1,   // the Script Creator
    MODE_MENU = 2,     // the Menu Creator
    MODE_STARTING = 3, // before the first mode is chosen
};
constexpr int MODECOUNT = 3; // the modes a user can choose
extern int mulMode;          // a ShellMode
