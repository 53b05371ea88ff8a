// SPDX-License-Identifier: GPL-3.0-or-later
// The menu file module under the menu's document: it fills the menu in memory
// from a file and writes it back, and knows nothing of edits or their
// history. The document's StartMMenu, NewMMenu, LoadMMenu and SaveMMenu
// (menued.h) call these and then tell the document's record what happened.
#pragma once

// The hotspot records' block, allocated once, and every field emptied:
// 0, or -1 without memory.
int MenuFileAllocate();
// No picture, no hotspots, no timeout, no name; nothing read in part.
void MenuFileClear();
// Reads a menu file of at most menusize bytes into the menu: 0, or -1 with
// the reason shown and the menu as it was. A file read in part is loaded as
// far as it was read; MenuFileTellPartial then shows what was not. quiet:
// no box, for a read nobody asked for (the file changed on disk).
int MenuFileRead(const char* namept, long menusize, bool quiet = false);
void MenuFileTellPartial();
// Writes the menu to namept (null: to menuname) through a safe save: 0, or
// -1 with the reason shown (a cancelled overwrite of a file read in part).
int MenuFileWrite(const char* namept);
