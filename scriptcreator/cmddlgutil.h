// SPDX-License-Identifier: GPL-3.0-or-later
// What every command dialog shares: reading and writing the edit line in
// the text forms, the file boxes with their Browse buttons, the radio groups
// kept by hand, and leaving by OK or the close box.
#pragma once

#include "platform/platform.h"
#include "project/prefs.h"
#include "scriptcreator/cmddlg.h"
#include "scriptcreator/editor.h"

#include <cstddef>

// A box is read as at most this many characters.
constexpr int DLGBOXCHARS = 127;
// The Text dialog's text must fit the filename slot with its two carets.
constexpr int DLGTEXTCHARS = static_cast<int>(sizeof(SCRIPTLINE::filename)) - 3;

enum DlgForm { FORM_ASIS, FORM_NUMBER, FORM_TIMECODE, FORM_LETTER, FORM_VALUE };

// A field of the edit line with its slot size, for the calls below.
#define DLGFIELD(name) dlgeditline->name, sizeof dlgeditline->name

extern void* cmdhinst; // the instance GetCommand was given

// The edit line's whole first parameter, which spans its filepath slot and
// the filename slot behind it (SEFIRSTPARAMSIZE bytes).
inline char* DlgFirst() {
    return FirstParam(dlgeditline);
}
// Sets the first parameter; the filename slot is left a valid empty text
// when the parameter fits the filepath slot alone.
void DlgSetFirst(const char* text);
// The first parameter from box id, as typed.
void DlgStoreFirst(WindowHandle dlg, int id);

bool DlgKeywordIs(int kw);
void DlgSetKeyword(int kw);
void DlgEmpty(char* field, size_t size);
void DlgRewrite(char* field, size_t size, int form);

// Sets every edit box of the dialog to the box capacity.
void DlgLimitBoxes(WindowHandle dlg);
void DlgLimit(WindowHandle dlg, int id, int chars);
void DlgReadBox(WindowHandle dlg, int id, char* out, size_t outsize);
void DlgShow(WindowHandle dlg, int id, const char* text);
// Rewrites the field in its form in the edit line, then shows it.
void DlgShowForm(WindowHandle dlg, int id, char* field, size_t size, int form);
// Reads the box, brings it into its form and stores it in the field.
void DlgStore(WindowHandle dlg, int id, char* field, size_t size, int form);
// A pair field: when it reads as a pair it is rewritten in pair form and its
// numbers shown in the two boxes; otherwise both show "0".
void DlgShowPair(WindowHandle dlg, int firstid, int secondid, char* field, size_t size);
void DlgStorePair(WindowHandle dlg, int firstid, int secondid, char* field, size_t size);

// The default directory of a media kind from the preferences in use ("" when
// there are none).
const char* DlgPrefDir(char* PREFSTR::*dir);
// The file box shows filepath, or defdir (when given) for an empty filepath.
void DlgShowFile(WindowHandle dlg, int boxid, const char* defdir);
// Runs the open-file dialog in the PC directory of prefdir; on a chosen file
// that maps to a target path, writes it (last element lower-cased) to out
// and returns 0; -1 when cancelled or unmapped.
int DlgBrowseTarget(WindowHandle dlg, const char* prefdir, char* out, size_t outsize);
// The Browse button of a file box: filepath takes the chosen file, and the
// box shows filepath either way.
void DlgBrowse(WindowHandle dlg, int boxid, const char* prefdir);

// A radio group kept by hand.
void DlgSelectRadio(WindowHandle dlg, const int* ids, int count, int id);
int DlgCheckedIndex(WindowHandle dlg, const int* ids, int count); // -1 when none

// The close box and Escape end the dialog without writing; true when msg was
// one of them.
bool DlgLeave(WindowHandle dlg, unsigned msg, WParam wparam);
void DlgEndOk(WindowHandle dlg);

inline int DlgCommandId(WParam wparam) {
    return static_cast<int>(LoWord(wparam));
}

// True for a click on button id.
inline bool DlgClicked(WParam wparam, int id) {
    return DlgCommandId(wparam) == id && HiWord(wparam) == BN_CLICKED;
}

// The shape of the dialogs that take one file and nothing else: the box,
// its Browse from dir (shown for an empty file when showdefault is set), and
// OK writing the keyword with empty parameters.
LResult DlgFileOnly(WindowHandle dlg, unsigned msg, WParam wparam, char* PREFSTR::*dir,
                    bool showdefault, int kw);

// The shape of the dialogs with an "On" and an "Off" button and nothing
// else: "Off" unless the line holds kwon; OK writes the keyword alone.
LResult DlgOnOff(WindowHandle dlg, unsigned msg, WParam wparam, int kwon, int kwoff);

// A file box whose text becomes the line's first parameter takes only what
// the stored line can keep (see FirstParamFits): typing that would make it
// longer than that is undone, so no name is cut later. DlgFitBox starts
// watching a box with what it shows; DlgKeepFit, given every WM_COMMAND,
// undoes such a change and returns true when it did.
void DlgFitBox(WindowHandle dlg, int id);
bool DlgKeepFit(WindowHandle dlg, WParam wparam);
