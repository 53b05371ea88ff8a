// SPDX-License-Identifier: GPL-3.0-or-later
// Text set into HTML or XML (the help page, the timeline's SVG).
#pragma once

#include <string>

// s with the characters markup gives a meaning to (& < > ") written as
// entities, fit for an element's text and a quoted attribute's value.
inline std::string PlatEscapeMarkup(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
