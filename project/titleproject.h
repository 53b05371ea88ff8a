// SPDX-License-Identifier: GPL-3.0-or-later
// Which project a file belongs to: whether the current path table maps it,
// and the project file of the title it lies in. Opening a title's file
// through the wrong project resolves its /h0/ and /cd/ paths into another
// title without a word, so the shell asks.
#pragma once

#include "project/prefs.h"

#include <cstddef>

// True when one of the table's entries with a target prefix maps a PC
// directory that holds pcpath (compared without regard to case).
bool ProjectMapsFile(const PREFSTR* prefpt, const char* pcpath);

// The project of the title pcpath lies in: a project file (*.prj, any case)
// in one of the four directories above the file, nearest first, whose path
// table maps the file. 0 with its path in out, or -1 when there is none.
int FindTitleProject(const char* pcpath, char* out, size_t outsize);
