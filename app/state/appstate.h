// SPDX-License-Identifier: GPL-3.0-or-later
// Handles and flags that the application shell owns and the subsystems read:
// the windows they repaint, the mode that decides what the windows draw.
#pragma once

#include "platform/platform.h"

extern void* hInstance;
extern WindowHandle hwndmain;     // the main window; playback's timer lives on it
extern WindowHandle cdidispwnd;   // CD-i display child window
extern WindowHandle cdibranchwnd; // Branch Viewer child window
extern int mulMode;               // 0 Playback, 1 Script Creator, 2 Menu Creator, 3 starting
