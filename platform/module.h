// SPDX-License-Identifier: GPL-3.0-or-later
// Our private modules (the recording encoder, the desktop audio output),
// loaded with dlopen when first needed so that no program pays for their
// libraries at start-up.
#pragma once

#include <string>

struct PlatModule {
    const char* name;     // the file's name, for the message when it is missing
    const char* frombin;  // its installed path relative to the program directory
    const char* built;    // where this build made it
    const char* builddir; // the build tree, with a trailing '/'
    const char* entry;    // the exported function to find in it
    const char* kind;     // "recording", for "... is not a recording module"
};

// The module's entry point, the module loaded for the life of the program:
// where it is installed relative to the program, else where this build made
// it. Null with *why set when neither loads.
void* PlatLoadModule(const PlatModule& module, std::string* why);
