// SPDX-License-Identifier: GPL-3.0-or-later
// PNG input through libspng: made for exactly this (any PNG to 8-bit RGB in
// memory), it keeps quorvane-cli encode free of Qt's image machinery for
// the common case.
#include "cli/png.h"

#include "picture/display.h"

#include <spng.h>

#include <cstring>
#include <vector>

int CliReadPng(const unsigned char* data, long size, int maxw, int maxh, RgbImage* out) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data || size < 8 || std::memcmp(data, signature, 8) != 0) return 0;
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
