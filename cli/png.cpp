// PNG files through libspng: made for exactly this (an 8-bit RGB picture to
// and from memory), it keeps quorvane-cli free of Qt's image machinery.
// Compression is set for speed: zlib level 1 and the "sub" filter alone,
// which on our pictures beats trying every filter per row for time by six
// and loses less than half in size (a 384 x 280 picture: about 3.5 ms and
// 78 KB, against 22 ms and 54 KB at the defaults). Readers see a PNG like
// any other.
#include "cli/png.h"

#include "picture/display.h"
#include "platform/platform.h"

#include <spng.h>

#include <cstdlib>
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

bool CliWritePlanePng(const char* path, const unsigned char* plane, std::string* err) {
    std::vector<unsigned char> rgb(static_cast<size_t>(PLANESIZE));
    for (long i = 0; i < PLANESIZE; i += 3) {
        rgb[static_cast<size_t>(i)] = plane[i + 2];
        rgb[static_cast<size_t>(i) + 1] = plane[i + 1];
        rgb[static_cast<size_t>(i) + 2] = plane[i];
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) {
        *err = "out of memory";
        return false;
    }
    spng_ihdr ihdr{};
    ihdr.width = PLANEWIDTH;
    ihdr.height = PLANEHEIGHT;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    int rc = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    if (rc == 0) rc = spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    if (rc == 0) rc = spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    if (rc == 0) rc = spng_set_ihdr(ctx, &ihdr);
    if (rc == 0)
        rc = spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void* png = rc == 0 ? spng_get_png_buffer(ctx, &size, &rc) : nullptr;
    spng_ctx_free(ctx);
    if (!png) {
        *err = std::string("cannot make the PNG: ") + spng_strerror(rc);
        return false;
    }
    const bool saved = PlatExportFile(path, png, static_cast<long>(size)) == 0;
    std::free(png);
    if (!saved) *err = "cannot write the file";
    return saved;
}
