// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's menu as a document: the one place where the menu in
// memory changes. Every edit is one step of the document's record
// (document/document.h), which Undo and Redo walk and which alone writes
// menualtered. StartMMenu, NewMMenu, LoadMMenu and SaveMMenu (menued.h) are
// its commands over the menu file module.
#pragma once

#include "document/diskwatch.h"
#include "document/document.h"
#include "platform/platform.h"

// An edit: name it, change the menu, commit. `always` marks the menu
// altered even when nothing changed (the mouse and the stacking buttons do,
// the dialogs only for a change); a commit that changed nothing is no step.
void MenuDocBegin(const char* label);
void MenuDocCommit(bool always);

// The menu's record: Undo and Redo (Walk) restore the hotspots, the
// picture's and timeout's names and the selected hotspot, and repaint; its
// labels name the edits ("Draw Hotspot"); its hook hears of every change to
// what they would do; Unsaved is work that would be lost with the menu.
DocRecord& MenuDocRecord();
// The menu's file, watched from Open or Save As on: a change on disk reloads
// a menu without unsaved work at once (a step named "Reload"), and is
// offered otherwise.
DocDiskWatch& MenuDocDisk();

// Before the menu is replaced (New, and Open from anywhere): on unsaved work
// asks "Current menu has been altered, save it now?". False when the user
// kept the menu (Cancel, or a save that was cancelled or failed).
bool MenuDocMayReplace(WindowHandle hwnd);

// The file commands of the Menu Creator mode; 0 when done, -1 when
// cancelled or failed (with the reason shown). Open asks MenuDocMayReplace
// first; OpenFile reads a named file with no question asked.
int MenuDocOpen(WindowHandle hwnd);
int MenuDocOpenFile(const char* name);
int MenuDocSave();
int MenuDocSaveAs(WindowHandle hwnd);
