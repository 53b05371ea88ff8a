// SPDX-License-Identifier: GPL-3.0-or-later
// The bar a document shows when its file changed on disk while it held
// unsaved work ("FILE changed on disk" with Reload and Keep mine), or was
// deleted: along the Script Creator's title for the script, and in the same
// place for the menu in the Menu Creator; each document's bar shows in its
// own mode.
#pragma once

#include "platform/platform.h"

void ShellDiskBarInit(WindowHandle hwnd); // the hidden controls; hears the documents
// Shows or hides the bar for the mode's document.
void ShellDiskBarUpdate();
// A click on the bar's buttons: true when id was one of them.
bool ShellDiskBarCommand(int id);
// What the bar says now, "" while hidden (for the tests and the shell).
const char* ShellDiskBarText();
