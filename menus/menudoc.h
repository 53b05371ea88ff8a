// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's menu as a document: the one place where the menu in
// memory changes. Every edit is one step of an edit history of whole
// snapshots, which Undo and Redo walk; menualtered is written here only.
// The design's NewMMenu, LoadMMenu and SaveMMenu report to it what they did.
#pragma once

#include "platform/platform.h"

// An edit: name it, change the menu, commit. `always` marks the menu
// altered even when nothing changed (the mouse and the stacking buttons do,
// the dialogs only for a change); a commit that changed nothing is no step.
void MenuDocBegin(const char* label);
void MenuDocCommit(bool always);

// Undo and Redo restore the hotspots, the picture's and timeout's names and
// the selected hotspot, and repaint. Landing on the content last loaded or
// saved clears menualtered; any other sets it. 0, or -1 for nothing to do.
int MenuDocUndo();
int MenuDocRedo();
bool MenuDocCanUndo();
bool MenuDocCanRedo();
const char* MenuDocUndoLabel(); // "Draw Hotspot"; "" when there is none
const char* MenuDocRedoLabel();
// Called whenever what Undo and Redo would do has changed.
extern void (*menudochook)();

// The menu in memory is what was just loaded or made new (no history, not
// altered), or what was just written to its file.
void MenuDocFresh();
void MenuDocSaved();
// Work that would be lost with the menu: menualtered, or content that is
// not what was last opened or saved (Cut and the dialogs leave menualtered
// alone, but their changes are no less the user's).
bool MenuDocUnsaved();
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
