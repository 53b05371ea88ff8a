// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-i picture loader and its DYUV settings.
#pragma once

#include "platform/plane.h"

#include <cstdint>

// Largest picture file we read into memory. Real pictures are a few hundred
// kilobytes; anything far past that is not a picture, and refusing it keeps a
// stray multi-gigabyte file from taking the process's memory.
constexpr long MAXPICTUREFILE = 64L * 1024 * 1024;

// Draws the picture file at PC path namept into the plane destpt with its top
// left corner at plane pixel (xoff, yoff). Returns 0, or -1 when the file
// cannot be read or is not a picture.
int DisplayLoad(const char* namept, unsigned char* destpt, int xoff, int yoff);

// Decodes a picture file's bytes already in memory (the part of DisplayLoad
// after the read); same results.
int DisplayDecode(const unsigned char* data, long size, unsigned char* destpt, int xoff, int yoff);

uint32_t byteswaplp(const unsigned char* p);
uint16_t byteswapsp(const unsigned char* p);

// The DYUV styles of the Settings menu. Accurate shows a pixel as a CD-i
// player does (its own matrix, clamping, interpolated chroma); the other
// four are the program's own conversion.
constexpr int DYUVSTYLE_NORMAL = 0;
constexpr int DYUVSTYLE_GREYSCALE = 1;
constexpr int DYUVSTYLE_LIGHT = 2;
constexpr int DYUVSTYLE_DARK = 3;
constexpr int DYUVSTYLE_ACCURATE = 4;

extern int dyuvstyle; // one of DYUVSTYLE_*
extern int dyuverrc;  // 236
extern unsigned char dyuvytable[16];

// One DYUV pixel exactly as the decoder stores it (blue, green, red) from the
// running Y, U' and V' bytes under the given style; the encoder aims at it.
// For DYUVSTYLE_ACCURATE it is the player's matrix alone: the chroma
// interpolation between pixels is the decoder's, not this function's.
void DyuvPixel(unsigned char y, unsigned char u, unsigned char v, int style, unsigned char* bgr);

// The three picture planes, allocated at start-up (AllocPlanes) and freed at
// shutdown. ActualPlane is what the CD-i display shows.
extern unsigned char* FrontPlane;
extern unsigned char* BackPlane;
extern unsigned char* ActualPlane;
int AllocPlanes(); // zero-filled; 0 or -1
void FreePlanes();
