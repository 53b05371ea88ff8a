// SPDX-License-Identifier: GPL-3.0-or-later
// Builds CD-i picture files for test fixtures: any coding, any header values,
// with the pixel data given exactly as it is stored in the IDAT chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// IHDR coding numbers.
enum PicCoding {
    PIC_DYUV = 3,
    PIC_CLUT8 = 4,
    PIC_CLUT7 = 5,
    PIC_CLUT4 = 6,
    PIC_RL7 = 8,
    PIC_RL3 = 9
};

struct PicSpec {
    int coding = PIC_CLUT8;
    int width = 0; // IHDR line size (also written as the width)
    int height = 0;
    std::vector<uint8_t> palette; // red, green, blue per entry; empty: no PLTE chunk
    std::vector<uint8_t> data;    // IDAT bytes as stored
    uint8_t ystrt = 16, ustrt = 128, vstrt = 128; // DYUV start values
    bool cat = false; // a "CAT " container holding one form instead of a "FORM"
};

// One chunk: ID, big-endian size, data.
std::string PicChunk(const std::string& id, const std::string& data);
// The 14 data bytes of an IHDR chunk.
std::string PicIhdr(int width, int height, int coding, uint8_t ystrt = 16, uint8_t ustrt = 128,
                    uint8_t vstrt = 128);
// A PLTE chunk's data: four ignored bytes, then the palette bytes.
std::string PicPlte(const std::vector<uint8_t>& rgb);
// A container around already-built chunks ("FORM" or "CAT " with one nested form).
std::string PicContainer(const std::string& chunks, bool cat = false);

// The whole file for spec: PLTE (when there is a palette), IHDR, IDAT.
std::string PicFileBytes(const PicSpec& spec);
void WritePicFile(const std::string& path, const PicSpec& spec);

// A CLUT8 picture of width x height pixels, all palette entry 0 = (r, g, b).
PicSpec PicSolid(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// The colour of plane pixel (x, y) as 0xRRGGBB.
uint32_t PlanePixel(const unsigned char* plane, int x, int y);
