// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog template "DLG_PREF" and its control ids.
#pragma once

#include "platform/platform.h"

// The path table: entries 0 and 1 have fixed prefixes, 2 and 3 editable ones.
constexpr int IDC_PREFPC0 = 103;
constexpr int IDC_PREFPC1 = 105;
constexpr int IDC_PREFQUO2 = 111;
constexpr int IDC_PREFPC2 = 107;
constexpr int IDC_PREFQUO3 = 112;
constexpr int IDC_PREFPC3 = 109;
// Default directories by media kind: the control column of the kinds table
// (project/defaultkinds.h) names these, one box a kind.
constexpr int IDC_PREFVIDEO = 114;
constexpr int IDC_PREFANIMS = 115;
constexpr int IDC_PREFAUDIO = 116;
constexpr int IDC_PREFTEXTS = 117;
constexpr int IDC_PREFSCRPT = 118;
constexpr int IDC_PREFFONTS = 119;
constexpr int IDC_PREFMENUS = 120;
constexpr int IDC_PREFDMOVS = 121;
constexpr int IDC_PREFSUBRT = 122;
constexpr int IDC_PREFPARTS = 123;
constexpr int IDC_PREFCURSS = 125;
constexpr int IDC_PREFDURATION = 104;
constexpr int IDC_PREFMPEG = 124;
constexpr int IDC_PREFSAVEDEF = 101;
constexpr int IDC_PREFSAVEAS = 102;
constexpr int IDC_PREFLOAD = 113;

extern const PlatDialogTemplate DLG_PREFtemplate;
