// SPDX-License-Identifier: GPL-3.0-or-later
// The command dialog framework: GetCommand and the dialogs it opens for the
// line being edited, the command lists of the "Command" dialog, and the text
// forms every dialog writes its parameters in.
#pragma once

#include "platform/platform.h"
#include "script/commands.h"
#include "script/script.h"

#include <array>
#include <cstddef>

// The line the command dialogs read and write while GetCommand runs.
extern SCRIPTLINE* dlgeditline;

// Opens the dialog of the command at list position commid (0 is "<None>") of
// list commtype (CT_VIDEO, CT_AUDIO, CT_COMMAND) over hwndm, modally, on editline.
void GetCommand(WindowHandle hwndm, void* hinst, SCRIPTLINE* editline, int commid, int commtype);

// Entries of one list type in the command table.
constexpr int CommandEntryCount(int commtype) {
    int n = 0;
#define QV_COUNT_ENTRY(type, ...) n += (type == commtype) ? 1 : 0;
    QV_COMMAND_ENTRIES(QV_COUNT_ENTRY)
#undef QV_COUNT_ENTRY
    return n;
}

// The display names of each list: "<None>" first, then the table's rows of
// the type in table order, then an empty entry. The "Command" dialog sorts
// them without regard to case; the sorted position is the commid.
extern const std::array<const char*, CommandEntryCount(CT_VIDEO) + 2> vidcmd;
extern const std::array<const char*, CommandEntryCount(CT_AUDIO) + 2> audcmd;
extern const std::array<const char*, CommandEntryCount(CT_COMMAND) + 2> cmdcmd;
// The names of list commtype in table order, ending with an empty entry; null
// for an unknown type.
const char* const* CommandNames(int commtype);

// The colour names of the two colour dialogs and the entries of the Free and
// Restore lists, each ending with an empty entry.
extern const std::array<const char*, SCRIPTCOLOURCOUNT + 1> rectcols;
extern const std::array<const char*, 5> freerest;
// The keyword of freerest entry i for Free (restore false) or Restore; -1 when
// i is out of range.
int FreeRestKeyword(int index, bool restore);

// The text forms of parameters. Each writes the form of text into out (a slot
// of outsize bytes); text and out may be the same slot.
long FormNumberValue(const char* text); // the leading decimal integer, saturated
void FormNumber(const char* text, char* out, size_t outsize);
void FormTimecode(const char* text, char* out, size_t outsize);
void FormLetter(const char* text, char* out, size_t outsize);
void FormValue(const char* text, char* out, size_t outsize);
// Two numbers as "%ld %ld", each in number form.
void FormPair(const char* first, const char* second, char* out, size_t outsize);
// A field holding a pair: true when its second, third or fourth character is
// a blank; the numbers before and after the first blank go to first, second.
bool ReadPair(const char* field, long* first, long* second);

// Whether a first parameter survives being stored in a line: the editor keeps
// a target path (/xx/...) up to its last '/' in filepath and the rest in
// filename, and any other text whole in filename.
bool FirstParamFits(const char* text);

// The dialog procedures, named after their templates: DLGV_01Proc, ...
// DLGV_05Proc, ..., the template and Proc (every one: docs/generated-names.txt).
#define QV_DECLARE_DIALOG_PROC(type, name, tmpl, ...)                                              \
    LResult tmpl##Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
QV_COMMAND_DIALOGS(QV_DECLARE_DIALOG_PROC)
#undef QV_DECLARE_DIALOG_PROC
