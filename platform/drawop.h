// SPDX-License-Identifier: GPL-3.0-or-later
// One recorded drawing operation. A backend that asks for it gets every
// operation on a window recorded beside the rendered image, so tests can
// assert what was drawn as well as the pixels.
#pragma once

#include "platform/platform.h"

#include <string>

struct DrawOp {
    enum Kind { Fill, Line, Rectangle, Text, Bitmap } kind;
    PlatRect rect; // Fill, Rectangle, Bitmap: the area; Line: from (left, top) to (right, bottom);
                   // Text: clip or position
    PenStyle pen;  // Line, Rectangle
    Colour colour; // Fill colour, pen colour, text colour
    Colour bkcolour;  // Text
    RasterOp rop;     // Line, Rectangle
    bool nullbrush;   // Rectangle
    std::string text; // Text
    std::string font; // Text: face name and height, "" for the system font
    int fontheight;
    int x, y;       // Text: the position given
    bool clipped;   // Text: drawn with a clip rectangle (rect)
    bool opaque;    // Text: background filled
    Colour brush;   // Rectangle: the fill when nullbrush is false
    int srcx, srcy; // Bitmap: top-left of the block in the picture
};
