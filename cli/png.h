// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files of quorvane-cli: a picture plane written as an 8-bit RGB PNG,
// and PNG input read as RGB.
#pragma once

#include "picture/encode.h"

#include <string>

// Writes the 384 x 280 plane (blue, green, red bytes, rows top to bottom)
// to path, whole or not at all (PlatExportFile). False, with the reason in *err, when the
// PNG could not be made or written.
bool CliWritePlanePng(const char* path, const unsigned char* plane, std::string* err);
// The same for a picture of any size (blue, green, red bytes, rows of
// stride bytes); path "-" is standard output.
bool CliWritePng(const char* path, const unsigned char* bgr, int width, int height, long stride,
                 std::string* err);

// Reads PNG file data as 8-bit RGB (alpha dropped, other depths and colour
// types converted), filling out->rgb only when the picture is at most maxw x
// maxh. 1 when read, 0 when the data is not a PNG, -1 when it is a PNG that
// cannot be read.
// Whether data starts with the PNG signature.
bool CliIsPng(const unsigned char* data, long size);
// Every chunk of PNG data whole and with the CRC it carries, up to IEND.
// False with the chunk named in *why ("chunk IDAT at offset 33: wrong CRC").
bool CliCheckPngChunks(const unsigned char* data, long size, std::string* why);
int CliReadPng(const unsigned char* data, long size, int maxw, int maxh, RgbImage* out);
