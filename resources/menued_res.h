// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates of the Menu Creator: "MEMAIN" (hotspot properties) and
// "METIME" (the menu's timeout script), with their control ids.
#pragma once

#include "platform/platform.h"

// "MEMAIN"
constexpr int IDC_MEXPOS = 105;
constexpr int IDC_MEYPOS = 106;
constexpr int IDC_MEWIDTH = 107;
constexpr int IDC_MEHEIGHT = 108;
constexpr int IDC_MELBUTTONUP = 109;
constexpr int IDC_MELBUTTONDOWN = 110;
constexpr int IDC_MERBUTTONUP = 112;
constexpr int IDC_MEBRANCH = 113;
constexpr int IDC_MEBROWSE = 114;
constexpr int IDC_MERETURN = 115;
constexpr int IDC_METRANSPARENT = 116;
constexpr int IDC_MERBUTTONDOWN = 117;
constexpr int IDC_MEFILLBRANCH = 99; // sent by the dialog to itself on opening

// "METIME"
constexpr int IDC_METIMEFILE = 104;
constexpr int IDC_METIMEBROWSE = 105;
constexpr int IDC_METIMERETURN = 106;

extern const PlatDialogTemplate MEMAINtemplate;
extern const PlatDialogTemplate METIMEtemplate;
