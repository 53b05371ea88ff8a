// SPDX-License-Identifier: GPL-3.0-or-later
// PNG output: a plane as an 8-bit RGB PNG of one IDAT chunk, compressed in
// one call by libdeflate. A plane is a single small buffer, which is what
// libdeflate is made for: at level 1 it takes half of zlib's time at level 1
// and writes smaller files (a busy 384 x 280 picture: 1.7 ms and 65 KB,
// against 3.6 ms and 74 KB). Every row uses the "sub" filter, which on our
// pictures costs nothing to choose and loses little against trying every
// filter per row. The chunks are the minimal set (IHDR, IDAT, IEND), so
// every PNG reader takes the file.
#include "cli/png.h"

#include "cli/cli.h"
#include "picture/display.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void PutBe32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Closes the chunk whose length field is at p and whose data (len bytes)
// follows its type: fills in the length and appends the CRC of type and
// data. Returns the end of the chunk.
unsigned char* CloseChunk(unsigned char* p, size_t len) {
    PutBe32(p, static_cast<uint32_t>(len));
    PutBe32(p + 8 + len, libdeflate_crc32(0, p + 4, 4 + len));
    return p + 12 + len;
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

} // namespace

bool CliWritePlanePng(const char* path, const unsigned char* plane, std::string* err) {
    return CliWritePng(path, plane, PLANEWIDTH, PLANEHEIGHT, PLANEROWBYTES, err);
}

bool CliWritePng(const char* path, const unsigned char* bgr, int width, int height, long stride,
                 std::string* err) {
    // Each row: the filter type (1, sub), then red, green, blue, less the
    // pixel to its left (PNG arithmetic is modulo 256).
    const size_t rowbytes = 1 + static_cast<size_t>(width) * 3;
    const size_t filteredsize = rowbytes * static_cast<size_t>(height);
    std::unique_ptr<unsigned char[]> filtered(new unsigned char[filteredsize]);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = bgr + static_cast<size_t>(y) * static_cast<size_t>(stride);
        unsigned char* out = filtered.get() + static_cast<size_t>(y) * rowbytes;
        *out++ = 1;
        unsigned char r = 0, g = 0, b = 0;
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = static_cast<unsigned char>(in[2] - r);
            out[1] = static_cast<unsigned char>(in[1] - g);
            out[2] = static_cast<unsigned char>(in[0] - b);
            r = in[2];
            g = in[1];
            b = in[0];
        }
    }

    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
        libdeflate_alloc_compressor(1));
    if (!compressor) {
        *err = "out of memory";
        return false;
    }
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr size_t headsize = sizeof signature + 12 + 13 + 8; // through IDAT's type
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filteredsize);
    // Left uninitialised: only the pages the file fills are ever touched.
    std::unique_ptr<unsigned char[]> png(new unsigned char[headsize + bound + 4 + 12]);
    unsigned char* p = png.get();
    std::memcpy(p, signature, sizeof signature);
    p += sizeof signature;

    std::memcpy(p + 4, "IHDR", 4);
    PutBe32(p + 8, static_cast<uint32_t>(width));
    PutBe32(p + 12, static_cast<uint32_t>(height));
    p[16] = 8; // bits per sample
    p[17] = 2; // truecolour
    p[18] = 0; // deflate
    p[19] = 0; // adaptive filtering
    p[20] = 0; // not interlaced
    p = CloseChunk(p, 13);

    std::memcpy(p + 4, "IDAT", 4);
    const size_t packed =
        libdeflate_zlib_compress(compressor.get(), filtered.get(), filteredsize, p + 8, bound);
    if (packed == 0) {
        *err = "cannot compress the picture";
        return false;
    }
    p = CloseChunk(p, packed);

    std::memcpy(p + 4, "IEND", 4);
    p = CloseChunk(p, 0);

    const long size = static_cast<long>(p - png.get());
    if (!CliWriteOutput(path, png.get(), size)) {
        *err = CliWriteProblem(path);
        return false;
    }
    return true;
}
