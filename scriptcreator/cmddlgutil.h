// SPDX-License-Identifier: GPL-3.0-or-later
// What every command dialog shares: reading and writing the edit line in
// the text forms, the file boxes with their Browse buttons, the radio groups
// kept by hand, and leaving by OK or the close box.
#pragma once

#include "platform/platform.h"
#include "project/prefs.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlg.h"
#include "scriptcreator/editor.h"

#include <cstddef>

// A box is read as at most this many characters.
constexpr int DLGBOXCHARS = 127;
// The Text dialog's text must fit the filename slot with its two carets.
constexpr int DLGTEXTCHARS = static_cast<int>(sizeof(SCRIPTLINE::filename)) - 3;

// FORM_PAIR binds two boxes to one field (see DlgShowPair).
enum DlgForm { FORM_ASIS, FORM_NUMBER, FORM_TIMECODE, FORM_LETTER, FORM_VALUE, FORM_PAIR };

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

// Fills the drop-down list id with names (up to the first empty one) and
// returns it.
WindowHandle DlgFillList(WindowHandle dlg, int id, const char* const* names);

// Two radio buttons and a check box that pick one of four keywords,
// kw[second radio checked][box checked] (Curtain, Branch).
struct DLGGRID {
    int radio[2];
    int check;
    int kw[2][2];
};
void DlgShowGrid(WindowHandle dlg, const DLGGRID& grid);
int DlgGridKeyword(WindowHandle dlg, const DLGGRID& grid);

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

// A file box whose text becomes the line's first parameter takes only what
// the stored line can keep (see FirstParamFits): typing that would make it
// longer than that is undone, so no name is cut later. DlgFitBox starts
// watching a box with what it shows; DlgKeepFit, given every WM_COMMAND,
// undoes such a change and returns true when it did.
void DlgFitBox(WindowHandle dlg, int id);
bool DlgKeepFit(WindowHandle dlg, WParam wparam);

// ---------------------------------------------------------------------------
// A command dialog as data. Most dialogs show some fields of the line in
// boxes, store them back on OK, browse for a file and write one of a few
// keywords according to their buttons; DlgRun runs any dialog so described.
// What a dialog does beyond that comes as hooks, called after the table's
// part of the same step.

// A parameter field of the line (param1 or param2).
using DlgParam = char (SCRIPTLINE::*)[sizeof(SCRIPTLINE::param1)];
static_assert(sizeof(SCRIPTLINE::param1) == sizeof(SCRIPTLINE::param2));
constexpr DlgParam PARAM1 = &SCRIPTLINE::param1;
constexpr DlgParam PARAM2 = &SCRIPTLINE::param2;

// A box showing field in form; a FORM_PAIR field shows in id and id2.
struct DLGBOX {
    int id = 0;
    DlgParam field = nullptr;
    int form = FORM_ASIS;
    int id2 = 0;
};

// A keyword the dialog writes, and the buttons checked for it (0: none). The
// dialog opens with the buttons of the line's keyword checked (of the first
// row's when the line holds none of them) and the other rows' buttons clear;
// OK writes the keyword of the last row whose buttons are all checked, or of
// the first row.
struct DLGVARIANT {
    int kw = -1;
    int on[2] = {};
};

struct DLGDESC {
    // The box of the first parameter: it shows the line's file, the
    // preferences' directory for an empty one when showdefault is set, and
    // Browse (IDC_CMDBROWSE) fills it from browsedir. Without one, OK leaves
    // the first parameter empty.
    int fileid = 0;
    char* PREFSTR::*browsedir = nullptr;
    bool showdefault = false;
    // The parameter boxes; a field no box stores is left empty by OK.
    DLGBOX boxes[2] = {};
    DLGVARIANT variants[6] = {};
    // The variants' buttons are radio buttons kept by hand.
    bool handradio = false;
    // The boxes show the line only when it holds one of the variants'
    // keywords.
    bool ownonly = false;
    // Logic of the dialog's own; every hook may be null.
    void (*init)(WindowHandle dlg) = nullptr;
    // A WM_COMMAND the dialog answers itself: true when it did.
    bool (*command)(WindowHandle dlg, WParam wparam) = nullptr;
    // The keyword OK writes, in place of the variants' rule.
    int (*keyword)(WindowHandle dlg) = nullptr;
    // Called by OK after the table's fields are stored.
    void (*ok)(WindowHandle dlg) = nullptr;
};

// The dialog procedure of every command dialog, run over its description.
// What a box of the form takes ("timecode: mm:ss or mm:ss:ff, ..."), for
// its tip.
const char* DlgFormTip(int form);
// tmplname names the template, whose every box gets a tip saying what it
// takes (a hook's init may set a tip of its own first).
LResult DlgRun(const DLGDESC& desc, WindowHandle dlg, unsigned msg, WParam wparam,
               const char* tmplname);

// Each dialog's description, TEMPLATEdesc (DLGV_01desc, ... DLGV_05desc, ...),
// defined beside its hooks in the *dlgs.cpp files (every one: docs/generated-names.txt).
#define QV_DECLARE_DIALOG_DESC(type, name, tmpl, ...) extern const DLGDESC tmpl##desc;
QV_COMMAND_DIALOGS(QV_DECLARE_DIALOG_DESC)
#undef QV_DECLARE_DIALOG_DESC

// The dialogs that take one file and nothing else: OK writes kw with empty
// parameters.
constexpr DLGDESC DlgFileDesc(char* PREFSTR::*dir, bool showdefault, int kw) {
    DLGDESC desc = {.fileid = IDC_CMDFILE, .variants = {{kw}}};
    desc.browsedir = dir;
    desc.showdefault = showdefault;
    return desc;
}

// The dialogs with an "On" and an "Off" button and nothing else: "Off"
// unless the line holds kwon; OK writes the keyword alone.
constexpr DLGDESC DlgOnOffDesc(int kwon, int kwoff) {
    DLGDESC desc = {.variants = {{kwoff, {IDC_OFF}}, {kwon, {IDC_ON}}}};
    return desc;
}
