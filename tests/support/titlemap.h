// SPDX-License-Identifier: GPL-3.0-or-later
// A test title's path table: which target directories (/cd/, /h0/) stand for
// which PC directories.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

// What becomes of the entries a test does not name: left empty, or taken by
// target directories no script names, each standing for a PC directory that
// exists nowhere. An empty entry maps every path, so a title whose PC files
// outside its directories must not convert wants the second.
enum class OtherEntries { Empty, Unreachable };

// Entry 0 on from entries, as (target directory, PC directory); the table
// must have been made (InitPrefs).
void MapTitle(std::initializer_list<std::pair<const char*, std::string>> entries,
              OtherEntries others);
