// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/paramname.h"

#include <cctype>

// Turns case text into a test name: "--a b!" becomes "a_b", and text without a letter or digit
// becomes "_", since a name must not be empty.
std::string ParamName(const std::string& text) {
    std::string n;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            n += c;
        else if (!n.empty() && n.back() != '_')
            n += '_';
    }
    while (!n.empty() && n.back() == '_')
        n.pop_back();
    return n.empty() ? "_" : n;
}
