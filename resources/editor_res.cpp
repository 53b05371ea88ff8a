// SPDX-License-Identifier: GPL-3.0-or-later
// The "Command" dialog template as data; positions in dialog units. The list
// is three 128-pixel columns wide and nine rows high, so the longest list
// (the video commands) fits without scrolling.
#include "resources/editor_res.h"

namespace {

constexpr unsigned kTab = WS_TABSTOP;
constexpr unsigned kBox = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
using K = PlatControlKind;

const PlatDialogItem dialog1items[] = {
    {K::RadioButton, IDC_SCVIDEO, "Video", 8, 6, 50, 10, kTab},
    {K::RadioButton, IDC_SCAUDIO, "Audio", 64, 6, 50, 10, kTab},
    {K::RadioButton, IDC_SCCOMMAND, "Command", 120, 6, 60, 10, kTab},
    {K::Static, -1, "Commands", 8, 20, 60, 8, 0},
    {K::ListBox, IDC_SCLIST, "Commands", 8, 30, 260, 92,
     kTab | WS_BORDER | LBS_SORT | LBS_NOTIFY | LBS_MULTICOLUMN},
    {K::Static, -1, "Command", 8, 130, 44, 8, 0},
    {K::Edit, IDC_SCCOMMANDBOX, "", 56, 128, 100, 12, kBox},
    {K::Static, -1, "File name", 8, 146, 44, 8, 0},
    {K::Edit, IDC_SCFILENAME, "", 56, 144, 212, 12, kBox},
    {K::Static, -1, "Param 1", 8, 162, 44, 8, 0},
    {K::Edit, IDC_SCPARAM1, "", 56, 160, 212, 12, kBox},
    {K::Static, -1, "Param 2", 8, 178, 44, 8, 0},
    {K::Edit, IDC_SCPARAM2, "", 56, 176, 212, 12, kBox},
    {K::DefPushButton, IDOK, "OK", 162, 196, 50, 14, kTab},
    {K::PushButton, IDCANCEL, "Cancel", 218, 196, 50, 14, kTab},
};

} // namespace

const PlatDialogTemplate DIALOG_1template = {
    "DIALOG_1",
    "Command",
    20,
    20,
    276,
    216,
    "MS Sans Serif",
    8,
    dialog1items,
    static_cast<int>(sizeof dialog1items / sizeof dialog1items[0])};
