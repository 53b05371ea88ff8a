// SPDX-License-Identifier: GPL-3.0-or-later
// Looks inside a CD-i picture file for quorvane-cli info: its chunks, its
// header and palette fields, and what other readers of the format would
// refuse or show differently. A tool, not a module of the running program,
// so it is written in ordinary C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PicChunkInfo {
    std::string id;  // four characters, non-printing ones shown as '?'
    long offset = 0; // of the chunk header in the file
    uint32_t size = 0;
};

struct PicIhdrInfo {
    unsigned width = 0, linesize = 0, height = 0, model = 0, depth = 0;
    unsigned dyuvkind = 0, ystart = 0, ustart = 0, vstart = 0;
};

struct PicInfo {
    std::string container; // "FORM" or "CAT "
    std::vector<PicChunkInfo> chunks;
    std::vector<PicIhdrInfo> headers; // every IHDR, in file order
    bool haveplte = false;
    unsigned pltefirst = 0, pltecount = 0;
    long pltebytes = 0;                // palette bytes after the first-entry and count fields
    std::vector<std::string> notes;    // how the file is laid out, where that is a question
    std::vector<std::string> warnings; // what other readers refuse or show differently
};

// The name of an IHDR coding ("DYUV", "CLUT8", ...), or "unknown".
const char* PicModelName(unsigned model);

// False, with the reason in *error, when data is not a picture file at all
// (no "FORM"/"CAT " container of type "IMAG").
bool ReadPictureInfo(const unsigned char* data, long size, PicInfo* out, std::string* error);

// The part of the plane a picture draws on when loaded at 0,0: its widest
// line size and its tallest height over every IHDR, held to the plane. False
// when it is no picture or has no header with both.
bool PictureDrawnSize(const unsigned char* data, long size, int* width, int* height);
