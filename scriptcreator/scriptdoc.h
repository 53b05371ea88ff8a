// SPDX-License-Identifier: GPL-3.0-or-later
// The script being edited as a document: the one place where the Script
// Creator's script changes. Opening, a new script, every edit, saving and the
// guard over a file read in part go through here; each edit is one step of the
// document's record (document/document.h), which Undo and Redo walk and which
// alone writes scriptaltered. The comment lines of the script's file are kept here,
// beside the records, since a 700-byte record has no room for them.
#pragma once

#include "document/diskwatch.h"
#include "document/document.h"
#include "platform/platform.h"
#include "script/script.h"

// An edit: name it, change the records (through the line moves below where
// lines come and go), commit. Every edit of the script marks it altered, as
// the grid's rules want, but one that changed nothing is no step to undo.
void ScriptDocBegin(const char* label);
void ScriptDocCommit();
// The grid's rules mark the script altered where nothing changed (leaving a
// start or duration box, a choice in the Command dialog's list).
void ScriptDocTouch();

// Lines that come and go carry their comments with them: a line inserted at
// `at` (its record emptied) has none; a removed line's comments go with it.
void ScriptDocInsertLine(int at);
void ScriptDocRemoveLine(int at);
// The clipboard (scriptcopyline) and its comments: a cut takes the line's
// comments along, Paste puts them back before the pasted line, so a line
// moved by Cut and Paste keeps them. A copy takes none: pasting a copy adds
// no second set. Inside an edit (ScriptDocBegin) for the cut and the paste.
void ScriptDocCutLine(int at);
void ScriptDocCopyLine(int at);
// Fills line `at` (a line just inserted) from the clipboard.
void ScriptDocPasteLine(int at);
// The comment lines kept before line `line`, one per text line; "" for none.
const char* ScriptDocLineComment(int line);

// The script's record: Undo and Redo (Walk) restore the content, the
// current line and the scroll position, and refill the grid; its labels name
// the edits ("Cut Line"); its hook hears of every change to what they would
// do; Unsaved is work that would be lost with the script.
DocRecord& ScriptDocRecord();
// The script's file, watched from Open or Save As on: a change on disk
// reloads a script without unsaved work at once (a step named "Reload"),
// and is offered otherwise.
DocDiskWatch& ScriptDocDisk();

// The file commands of the Script Creator. New and Open first offer to save
// an altered script ("Current script has been altered, save it now?"). Each
// returns 0 when it did its work, -1 when it was cancelled or failed (with
// the reason shown).
int ScriptDocNew(WindowHandle hwnd);
int ScriptDocOpen(WindowHandle hwnd); // through the Open dialog
// A named file, with no question asked: ScriptDocMayReplace first.
int ScriptDocOpenFile(WindowHandle hwnd, const char* name);
// Before the script is replaced, on unsaved work: false when the user kept it (Cancel, or a
// save that was cancelled or failed).
bool ScriptDocMayReplace(WindowHandle hwnd);
int ScriptDocSave();
int ScriptDocSaveAs(WindowHandle hwnd);
// Writes what the grid holds, as Save would write it, to the file `name`
// without asking and without making it the saved content: playing an
// unsaved script. 0, or -1 when it could not be written.
int ScriptDocWriteCopy(const char* name);
// At start-up: whatever the buffer holds is the unaltered content.
void ScriptDocDiscard();
