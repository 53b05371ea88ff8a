// SPDX-License-Identifier: GPL-3.0-or-later
// PNG input through libspng: made for exactly this (any PNG to 8-bit RGB in
// memory), it keeps quorvane-cli encode free of Qt's image machinery for
// the common case.
#include "cli/png.h"

#include "picture/display.h"

#include <libdeflate.h>
#include <spng.h>

#include <cctype>
#include <cstdint>

#include <cstring>
#include <vector>

namespace {

const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

bool CliIsPng(const unsigned char* data, long size) {
    return data && size >= 8 && std::memcmp(data, signature, 8) == 0;
}

// A reader that skips the CRCs (as some do, for speed or by leniency) would
// take a damaged file for a picture; a picture encoded from it would carry
// the damage onto the disc.
bool CliCheckPngChunks(const unsigned char* data, long size, std::string* why) {
    long at = 8;
    while (at < size) {
        char id[5] = {};
        if (size - at >= 8)
            for (int k = 0; k < 4; ++k) {
                const unsigned char c = data[at + 4 + k];
                id[k] = std::isalpha(c) ? char(c) : '?';
            }
        const std::string name =
            std::string("chunk ") + (id[0] ? id : "?") + " at offset " + std::to_string(at);
        if (size - at < 12 || Be32(data + at) > uint32_t(size - at - 12)) {
            *why = name + ": cut short";
            return false;
        }
        const long len = long(Be32(data + at));
        const uint32_t crc = uint32_t(libdeflate_crc32(0, data + at + 4, size_t(len) + 4));
        if (crc != Be32(data + at + 8 + len)) {
            *why = name + ": wrong CRC";
            return false;
        }
        at += 12 + len;
        if (std::memcmp(id, "IEND", 4) == 0) return true;
    }
    *why = "no IEND chunk";
    return false;
}

int CliReadPng(const unsigned char* data, long size, int maxw, int maxh, RgbImage* out) {
    if (!CliIsPng(data, size)) return 0;
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return -1;
    int result = -1;
    spng_ihdr ihdr{};
    size_t need = 0;
    if (spng_set_png_buffer(ctx, data, static_cast<size_t>(size)) == 0 &&
        spng_get_ihdr(ctx, &ihdr) == 0) {
        out->width = static_cast<int>(ihdr.width);
        out->height = static_cast<int>(ihdr.height);
        out->rgb.clear();
        result = 1;
        // Too large a picture is only measured: the encoder says why it
        // cannot take it, and nothing of its size is allocated.
        if (ihdr.width <= static_cast<uint32_t>(maxw) &&
            ihdr.height <= static_cast<uint32_t>(maxh)) {
            if (spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &need) != 0) {
                result = -1;
            } else {
                out->rgb.resize(need);
                if (spng_decode_image(ctx, out->rgb.data(), need, SPNG_FMT_RGB8,
                                      SPNG_DECODE_TRNS) != 0)
                    result = -1;
            }
        }
    }
    spng_ctx_free(ctx);
    return result;
}
