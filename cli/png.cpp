// PNG output through libspng: made for exactly this (encoding an 8-bit RGB
// picture from memory), it keeps quorvane-cli free of Qt's image machinery.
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
#include <vector>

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
