// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the platform layer: names resolved without regard to case through
// listings of their directories, each read once and kept while the directory
// is unchanged (platform/dirindex.cpp).
#pragma once

#include <string>

enum class DirLookup { Found, Missing, Several };

// Resolves each component of path in turn: the exact name where the
// directory holds it, else the one entry equal to it without regard to case;
// two or more such entries are not guessed between. *real gets the name as
// the file system spells it; *type, when asked for, the kind of entry the
// listing told (a d_type value, DT_UNKNOWN when none did).
DirLookup DirIndexResolve(const char* path, std::string* real, unsigned char* type = nullptr);
