// SPDX-License-Identifier: GPL-3.0-or-later
// The picture encoder behind quorvane-cli encode: turns a 24-bit picture into
// a CD-i picture file that DisplayLoad draws back. A tool, not a module of the
// running program, so it is written in ordinary C++.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PicEncoding { Clut8, Clut7, Clut4, Rl7, Rl3, Dyuv };

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // red, green, blue per pixel, rows top to bottom
};

using PaletteEntry = std::array<uint8_t, 3>; // red, green, blue

// "clut8", "clut7", "clut4", "rl7", "rl3" or "dyuv".
bool ParsePicEncoding(std::string_view name, PicEncoding* out);
// Number of palette entries the coding holds (0 for DYUV).
int PicEncodingColours(PicEncoding coding);

// At most maxcolours entries: the picture's own colours when it has no more,
// otherwise median cut refined by k-means.
std::vector<PaletteEntry> ChoosePalette(const RgbImage& img, int maxcolours);

// How CLUT4 and RL3 pixels are laid out. The program's loader draws one
// pixel per byte from its upper bits (an RL3 run's length in the low nibble
// of the same byte); the format, other tools and the player pack two pixels
// into each byte, high nibble first, and an RL3 run byte is followed by its
// length in pixel pairs, as in RL7. Every other coding is the same in both.
enum class PicLayout { Loader, Standard };

// The whole picture file. False, with the reason in *error, when the picture
// is empty or larger than 384 x 280.
bool EncodePicture(const RgbImage& img, PicEncoding coding, std::vector<uint8_t>* file,
                   std::string* error, PicLayout layout = PicLayout::Loader);

// Whether a DYUV pixel with the running Y, U' and V' bytes decodes to the
// same colour everywhere: its colour lies inside 0..255 before the decoder
// keeps the low eight bits (a Y byte of 128 or more read as itself), and the
// wrap repair leaves it alone. A decoder that clamps then agrees with ours.
bool DyuvPixelTravels(uint8_t y, uint8_t u, uint8_t v);
