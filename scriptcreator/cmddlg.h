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

// The dialog procedures, named after their templates.
LResult DLGV_01Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_02Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_03Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_04Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_05Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_06Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_07Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_08Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_09Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_10Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_11Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_12Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_13Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_14Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_17Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_18Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_19Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_20Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_21Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_22Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_23Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_24Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_25Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGV_26Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGA_01Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGA_02Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGA_03Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGA_04Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGA_06Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_01Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_02Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_03Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_04Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_05Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_06Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_07Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_08Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_09Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_10Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_11Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult DLGC_12Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
