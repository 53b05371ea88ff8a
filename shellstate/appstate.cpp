// SPDX-License-Identifier: GPL-3.0-or-later
// Handles and flags owned by the application shell. They start empty so that
// the subsystems can run (and be tested) without any windows: a null handle
// means "nothing to repaint".
#include "shellstate/appstate.h"

void* hInstance = nullptr;
WindowHandle hwndmain = nullptr;
WindowHandle cdidispwnd = nullptr;
WindowHandle cdibranchwnd = nullptr;
int mulMode = MODE_STARTING;
