// SPDX-License-Identifier: GPL-3.0-or-later
// The eleven kinds of default directory, one row each:
//     X(key, control, default project's directory)
// key is the word of the project file's DEFAULTPATHS block and of
// quorvane-cli project's output, and names the PREFSTR field key##path;
// control is the Preferences dialog's box for it; the last column is where
// the default project written at build time points the kind
// (data/CMakeLists.txt reads it from this file, one row a line). The rows are
// in PREFSTR field order, which is also the order of the project file and of
// the record's text slices.
#pragma once

#define QV_DEFAULT_KINDS(X)                                                                        \
    X(video, IDC_PREFVIDEO, "/cd/PICS/")                                                           \
    X(audio, IDC_PREFAUDIO, "/cd/AUDIO/")                                                          \
    X(scrpt, IDC_PREFSCRPT, "/h0/SCRIPTS/")                                                        \
    X(menus, IDC_PREFMENUS, "/h0/MENUS/")                                                          \
    X(subrt, IDC_PREFSUBRT, "/h0/CMDS/")                                                           \
    X(anims, IDC_PREFANIMS, "/cd/")                                                                \
    X(texts, IDC_PREFTEXTS, "/cd/")                                                                \
    X(fonts, IDC_PREFFONTS, "/cd/")                                                                \
    X(dmovs, IDC_PREFDMOVS, "/cd/")                                                                \
    X(parts, IDC_PREFPARTS, "/cd/PICS/")                                                           \
    X(curss, IDC_PREFCURSS, "/cd/")
