// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog template as data; positions in dialog units.
#include "resources/pref_res.h"

namespace {

using K = PlatControlKind;
// Makes a control reachable with the Tab key. The labels and the two BlackFrame rules pass 0
// instead, so Tab passes over them. The MPEG check box adds WS_DISABLED to this, so it starts
// greyed and cannot take the focus until it is enabled.
constexpr unsigned kTab = WS_TABSTOP;
// Shared by each edit box here. ES_AUTOHSCROLL lets the text scroll sideways while typing; without
// it a standard edit control stops taking characters once the box is full, which would cut long
// paths short even in the 218-unit boxes.
constexpr unsigned kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// The path boxes are named for screen readers: their labels are the target
// prefixes and "=" signs.
const PlatDialogItem prefitems[] = {
    {K::Static, -1, "/h0/  =", 6, 9, 28, 9, 0},
    {K::Edit, IDC_PREFPC0, "", 36, 7, 218, 12, kEdit, "/h0/ directory on the PC"},
    {K::Static, -1, "/cd/  =", 6, 23, 28, 9, 0},
    {K::Edit, IDC_PREFPC1, "", 36, 21, 218, 12, kEdit, "/cd/ directory on the PC"},
    {K::Edit, IDC_PREFQUO2, "", 6, 35, 24, 12, kEdit, "Third target directory"},
    // The "=" between the boxes takes the whole gap: 4 units cut it off.
    {K::Static, -1, "=", 30, 37, 6, 9, 0},
    {K::Edit, IDC_PREFPC2, "", 36, 35, 218, 12, kEdit, "Third directory on the PC"},
    {K::Edit, IDC_PREFQUO3, "", 6, 49, 24, 12, kEdit, "Fourth target directory"},
    {K::Static, -1, "=", 30, 51, 6, 9, 0},
    {K::Edit, IDC_PREFPC3, "", 36, 49, 218, 12, kEdit, "Fourth directory on the PC"},
    {K::BlackFrame, -1, "", 4, 66, 252, 2, 0},

    {K::Static, -1, "Video", 6, 75, 28, 9, 0},
    {K::Edit, IDC_PREFVIDEO, "", 36, 73, 90, 12, kEdit},
    {K::Static, -1, "Anim", 134, 75, 28, 9, 0},
    {K::Edit, IDC_PREFANIMS, "", 164, 73, 90, 12, kEdit},
    {K::Static, -1, "Audio", 6, 89, 28, 9, 0},
    {K::Edit, IDC_PREFAUDIO, "", 36, 87, 90, 12, kEdit},
    {K::Static, -1, "Text", 134, 89, 28, 9, 0},
    {K::Edit, IDC_PREFTEXTS, "", 164, 87, 90, 12, kEdit},
    {K::Static, -1, "Scripts", 6, 103, 28, 9, 0},
    {K::Edit, IDC_PREFSCRPT, "", 36, 101, 90, 12, kEdit},
    {K::Static, -1, "Fonts", 134, 103, 28, 9, 0},
    {K::Edit, IDC_PREFFONTS, "", 164, 101, 90, 12, kEdit},
    {K::Static, -1, "Menus", 6, 117, 28, 9, 0},
    {K::Edit, IDC_PREFMENUS, "", 36, 115, 90, 12, kEdit},
    {K::Static, -1, "DMs", 134, 117, 28, 9, 0},
    {K::Edit, IDC_PREFDMOVS, "", 164, 115, 90, 12, kEdit},
    {K::Static, -1, "Subrts", 6, 131, 28, 9, 0},
    {K::Edit, IDC_PREFSUBRT, "", 36, 129, 90, 12, kEdit},
    {K::Static, -1, "Prtials", 134, 131, 28, 9, 0},
    {K::Edit, IDC_PREFPARTS, "", 164, 129, 90, 12, kEdit},
    {K::Static, -1, "Crsrs", 6, 145, 28, 9, 0},
    {K::Edit, IDC_PREFCURSS, "", 36, 143, 90, 12, kEdit},
    {K::BlackFrame, -1, "", 4, 160, 252, 2, 0},

    {K::Static, -1, "Default duration", 6, 170, 60, 9, 0},
    {K::Edit, IDC_PREFDURATION, "", 68, 168, 58, 12, kEdit},
    {K::CheckBox, IDC_PREFMPEG, "Play MPEG where .MPG exists", 134, 168, 120, 12,
     kTab | WS_DISABLED},

    {K::DefPushButton, IDOK, "OK", 6, 188, 56, 14, kTab},
    {K::PushButton, IDC_PREFSAVEDEF, "Save default", 70, 188, 56, 14, kTab},
    {K::PushButton, IDC_PREFSAVEAS, "Save as", 134, 188, 56, 14, kTab},
    {K::PushButton, IDC_PREFLOAD, "Load", 198, 188, 56, 14, kTab},
};

} // namespace

// The values fill the structure by position, so their order matters. 260 by 208 is the size the
// items are laid out for: both columns and the Load button end at x = 254 (36 + 218, 164 + 90, 198
// + 56), and the buttons end at y = 202 (188 + 14), which leaves 6 units on each side. A new row
// means moving the items below it and raising the height. The item count comes from the array's
// own size, so it follows added or removed items by itself.
const PlatDialogTemplate DLG_PREFtemplate = {
    "DLG_PREF",
    "Preferences",
    20,
    20,
    260,
    208,
    "MS Sans Serif",
    8,
    prefitems,
    static_cast<int>(sizeof prefitems / sizeof prefitems[0]),
};
