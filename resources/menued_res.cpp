// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's dialog templates as data; positions in dialog units.
#include "resources/menued_res.h"

namespace {

constexpr unsigned kTab = WS_TABSTOP;
using K = PlatControlKind;

// Each row gives kind, id and text, then x, y, width and height, then style bits. Labels and rules
// share the id -1, so that id cannot single one out. The combo box is 107 units high and seems to
// cover the rows from y 5 to 112, because Windows counts the opened list in the height of a
// drop-down combo. IDC_MEFILLBRANCH has no row, as it is not a control.
const PlatDialogItem memainitems[] = {
    {K::Static, -1, "Branch", 7, 8, 29, 11, 0},
    {K::ComboDropDown, IDC_MEBRANCH, "", 37, 5, 164, 107, kTab},
    // Wider than the design's 48 units, which cut the word off at our font;
    // "Return" still starts where it did.
    {K::AutoCheckBox, IDC_METRANSPARENT, "Transparent", 14, 22, 60, 13, kTab},
    {K::AutoCheckBox, IDC_MERETURN, "Return", 90, 22, 48, 13, kTab},
    {K::PushButton, IDC_MEBROWSE, "Browse", 150, 21, 50, 14, kTab},
    {K::BlackFrame, -1, "", 4, 38, 200, 3, 0},
    {K::Static, -1, "X Position", 6, 47, 35, 9, 0},
    {K::Edit, IDC_MEXPOS, "", 46, 45, 50, 11, kTab | WS_BORDER},
    {K::Static, -1, "Width", 106, 47, 24, 9, 0},
    {K::Edit, IDC_MEWIDTH, "", 136, 45, 65, 11, kTab | WS_BORDER},
    {K::Static, -1, "Y Position", 6, 60, 37, 9, 0},
    {K::Edit, IDC_MEYPOS, "", 46, 59, 50, 11, kTab | WS_BORDER},
    {K::Static, -1, "Height", 107, 60, 24, 9, 0},
    {K::Edit, IDC_MEHEIGHT, "", 136, 59, 65, 11, kTab | WS_BORDER},
    {K::BlackFrame, -1, "", 4, 73, 200, 3, 0},
    {K::Static, -1, "Hotspot activated on:", 11, 80, 187, 11, 0},
    {K::AutoCheckBox, IDC_MELBUTTONUP, "Left Button up", 14, 94, 68, 11, kTab},
    {K::AutoCheckBox, IDC_MERBUTTONUP, "Right button up", 105, 94, 68, 11, kTab},
    {K::AutoCheckBox, IDC_MELBUTTONDOWN, "Left button down", 14, 107, 80, 11, kTab},
    {K::AutoCheckBox, IDC_MERBUTTONDOWN, "Right button down", 105, 107, 80, 11, kTab},
    {K::DefPushButton, IDOK, "OK", 150, 125, 50, 14, kTab},
};

// Ids are unique within one dialog only: 105 is the Browse button here and the X position box in
// "MEMAIN". ES_AUTOHSCROLL lets a file name grow past the 128-unit box.
const PlatDialogItem metimeitems[] = {
    {K::Static, -1, "File", 7, 7, 19, 9, 0},
    {K::Edit, IDC_METIMEFILE, "", 38, 5, 128, 12, kTab | WS_BORDER | ES_AUTOHSCROLL},
    {K::PushButton, IDC_METIMEBROWSE, "Browse", 170, 4, 29, 14, kTab},
    {K::AutoCheckBox, IDC_METIMERETURN, "Return after Timeout", 14, 24, 117, 12, kTab},
    {K::DefPushButton, IDOK, "OK", 149, 23, 50, 14, kTab},
};

} // namespace

// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what lets other files link to it.
const PlatDialogTemplate MEMAINtemplate = {
    "MEMAIN",
    "Hotspot properties",
    20,
    20,
    207,
    145,
    "MS Sans Serif",
    8,
    memainitems,
    static_cast<int>(sizeof memainitems / sizeof memainitems[0]),
};

// The item count follows the array but the height does not: the lowest row ends at 23 + 14 = 37 of
// 42 units, so another row needs a taller dialog.
const PlatDialogTemplate METIMEtemplate = {
    "METIME",
    "Timeout",
    20,
    20,
    207,
    42,
    "MS Sans Serif",
    8,
    metimeitems,
    static_cast<int>(sizeof metimeitems / sizeof metimeitems[0]),
};
