// SPDX-License-Identifier: GPL-3.0-or-later
// The size of a picture plane, the one unit every layer shares: the picture
// loader and playback draw into planes of this size, the windows show them,
// the recorder and its encoding module take them as frames and the printout
// prints them. Header only, with no dependency, so that even the recording
// module, which links nothing of ours, may include it.
#pragma once

constexpr int PLANEWIDTH = 384;
constexpr int PLANEHEIGHT = 280;
constexpr int PLANEROWBYTES = PLANEWIDTH * 3;                              // blue, green, red
constexpr long PLANESIZE = static_cast<long>(PLANEROWBYTES) * PLANEHEIGHT; // rows top to bottom
static_assert(PLANEROWBYTES == 1152 && PLANESIZE == 322560);
