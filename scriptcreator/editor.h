// SPDX-License-Identifier: GPL-3.0-or-later
// The Script Creator's editor grid: seven rows of boxes over the lower part
// of the main window showing seven consecutive lines of the edited script,
// its scroll bar, the line operations of the Edit menu, the "Command" dialog
// and the start of a new script.
#pragma once

#include "platform/platform.h"
#include "script/script.h"

// Grid geometry, in the main window's client coordinates.
constexpr int SEROWS = 7;
constexpr int SECOLUMNS = 6;
constexpr int SETOP = 320;
constexpr int SEROWHEIGHT = 16;
constexpr int SEFIRSTID = 600; // box of column c, row r: 600 + 10 c + r
constexpr int SELASTID = 659;
constexpr int SESCROLLID = 660;
constexpr int SEHANDLES = SEROWS * SECOLUMNS + 1;

// The boxes, six per row in column order, row after row, and the scroll bar
// last; null until CreateScriptWindow.
extern WindowHandle edithwnd[SEHANDLES];

// Creates the grid as children of hwnd; mymempt is the first record of the
// Script Creator's buffer. 0, or -1 when a control could not be made.
int CreateScriptWindow(WindowHandle hwnd, SCRIPTLINE* mymempt);
void UpdateScriptWindow();
// During playback of the grid's script: its rows show again, scrolled so
// that `line` is in view and marked; -1 blanks them as Playback mode does.
// Nothing in the grid can be changed from there.
void ScriptShowPlaying(int line);
int ScriptPlayingLine(); // the line marked, -1 for none
// A line's start moved to frame, as one edit "Change Start" of the script's
// document under the grid's rules (the line before takes the difference as
// its duration; the lines after keep theirs). 0, or -1 for no such line.
int ScriptSetLineStart(int line, long frame);
// Makes line the current one (what Play From Line and the Edit menu take),
// scrolled into view.
void ScriptSelectLine(int line);
void ChangeScriptLine(int linenum);
void EditScript(WindowHandle hwnd, int lineid);
LResult ScriptProc(WindowHandle hdlg, unsigned msg, WParam wparam, LParam lparam);
// Starts an empty script, offering to save an altered one first. Returns 0
// when the new script was started, -1 when the old one was kept (Cancel, or
// the save was cancelled or failed).
int NewScript(SCRIPTLINE* destpt, WindowHandle hwnd);

// Keys of the start and duration boxes, beside Enter: Up and Down move to
// the same box of the line above or below (storing this one as leaving it
// does, and scrolling at the grid's edge), Escape puts back the box's text
// as the script holds it, with no edit. The Menu key and Shift+F10 open the
// grid's context menu at the box (ScriptContextMenu). mods: MK_SHIFT,
// MK_CONTROL held. True when the key was taken.
bool ScriptBoxKey(WindowHandle box, int vk, unsigned mods = 0);

// The grid's context menu under a box of its: Play From Line and the Edit
// menu's commands for lines, as the menu bar has them (texts, keys, greying);
// the one chosen goes to the main window as from its menu. A right-click on
// a row stays what it is (it enters the row's box), so the menu comes from
// the keyboard. Returns the command chosen, or 0.
int ScriptContextMenu(WindowHandle box);

// A start or duration box that holds the focus and a typed text not yet
// stored: stored now, as leaving the box would, so that Undo takes it back.
void ScriptFlushBox();

// A focus notification of box id (600..659) of the main window hwnd.
void ScriptBoxNotify(WindowHandle hwnd, int id, unsigned code);

// The Edit menu's line operations on scriptlinecur.
void ScriptInsertBlank();
void ScriptPaste();
void ScriptCut();
void ScriptCopy();

// The whole first parameter of a line record: its filepath slot and the
// filename slot behind it, as the "Command" dialog and the command dialogs
// see it in the working record.
constexpr int SEFIRSTPARAMSIZE = 240;
char* FirstParam(SCRIPTLINE* rec);
