// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog: edits the live preferences record and the default
// duration of new script lines, and loads and saves project files.
#pragma once

#include "platform/platform.h"
#include "project/prefs.h"

// Runs "DLG_PREF" modally over passprefpt (which becomes qvioprefpt).
void SetPreferences(WindowHandle hwndm, void* hinst, PREFSTR* passprefpt);
LResult DLG_PREFProc(WindowHandle hwndDlg, unsigned msg, WParam wparam, LParam lparam);
// Called with the project file's path after Load or Save as made it the
// current project (the shell's repaint and recent files); null for none.
extern void (*prefprojecthook)(const char* path);
// Stores the dialog's boxes into qvioprefpt and scriptdefdur.
void GetPrefVals(WindowHandle hwndDlg);
