// Module DISPLAY: decodes CD-i picture files (IFF "FORM"/"CAT " of type
// "IMAG") straight into a 384 x 280 picture plane. Every read stays inside the
// bytes of the file and every write inside the plane: pixels that fall off the
// plane are dropped, never wrapped into the neighbouring row.
#include "picture/display.h"

#include "platform/platform.h"
#include "platform/textutil.h"

#include <cstring>

int dyuvstyle = 0;
int dyuverrc = 236;
unsigned char dyuvytable[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

// Largest picture file we read into memory. Real pictures are a few hundred
// kilobytes; anything far past that is not a picture, and refusing it keeps a
// stray multi-gigabyte file from taking the process's memory.
static constexpr long MAXPICTUREFILE = 64L * 1024 * 1024;

static unsigned char cdiplte[768]; // red, green, blue per entry

// The most recent IHDR of the file being decoded.
static bool havehdr;
static long hdrbpr;
static long hdrh;
static int hdrtype;
static unsigned char hdrystrt, hdrustrt, hdrvstrt;

uint32_t byteswaplp(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint16_t byteswapsp(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The part of a picture row that lands on the plane: pixels [cfirst, cend) of
// the row are drawn, pixel c at plane column xoff + c. rowp is null when the
// row is above or below the plane.
struct DrawRow {
    unsigned char* rowp;
    long long xoff;
    long long cfirst;
    long long cend;
};

static DrawRow RowAt(unsigned char* dest, long long xoff, long long yoff, long r, long long ncols) {
    DrawRow d{nullptr, xoff, 0, 0};
    long long y = yoff + r;
    if (y < 0 || y >= PLANEHEIGHT) return d;
    long long first = xoff < 0 ? -xoff : 0;
    long long end = PLANEWIDTH - xoff;
    if (end > ncols) end = ncols;
    if (first >= end) return d;
    d.rowp = dest + y * PLANEROWBYTES;
    d.cfirst = first;
    d.cend = end;
    return d;
}

static inline void PutPalette(const DrawRow& d, long long c, unsigned index) {
    unsigned char* px = d.rowp + (d.xoff + c) * 3;
    const unsigned char* e = cdiplte + index * 3;
    px[0] = e[2];
    px[1] = e[1];
    px[2] = e[0];
}

// Paints pixels [from, to) of the row in palette entry index, clipped.
static void FillPalette(const DrawRow& d, long long from, long long to, unsigned index) {
    if (!d.rowp) return;
    if (from < d.cfirst) from = d.cfirst;
    if (to > d.cend) to = d.cend;
    for (long long c = from; c < to; ++c) PutPalette(d, c, index);
}

// CLUT8, CLUT7 (the whole byte) and CLUT4 (the high nibble).
static void DecodeClut(const unsigned char* p, long len, unsigned char* dest, long long xoff, long long yoff,
                       bool nibble) {
    long pos = 0;
    for (long r = 0; r < hdrh && pos < len; ++r) {
        if (yoff + r >= PLANEHEIGHT) return;
        long avail = len - pos < hdrbpr ? len - pos : hdrbpr;
        DrawRow d = RowAt(dest, xoff, yoff, r, avail);
        if (d.rowp) {
            const unsigned char* row = p + pos;
            for (long long c = d.cfirst; c < d.cend; ++c) PutPalette(d, c, nibble ? row[c] >> 4 : row[c]);
        }
        pos += avail;
    }
}

// RL7 (7-bit indices, a two-byte run) and RL3 (3-bit indices, the run length
// in the low nibble of the same byte). A run of 0 reaches the row end; a
// counted run is drawn whole even past the line size, and ends the row.
static void DecodeRun(const unsigned char* p, long len, unsigned char* dest, long long xoff, long long yoff,
                      bool rl3) {
    long pos = 0;
    for (long r = 0; r < hdrh; ++r) {
        if (yoff + r >= PLANEHEIGHT) return;
        // Runs may overshoot the line size by up to 255 pixels.
        DrawRow d = RowAt(dest, xoff, yoff, r, static_cast<long long>(hdrbpr) + 256);
        long long drawn = 0;
        while (drawn < hdrbpr) {
            if (pos >= len) return;
            unsigned b = p[pos++];
            unsigned index = rl3 ? (b >> 4) & 7 : b & 0x7F;
            if (!(b & 0x80)) {
                FillPalette(d, drawn, drawn + 1, index);
                ++drawn;
                continue;
            }
            unsigned n;
            if (rl3) {
                n = b & 0x0F;
            } else {
                if (pos >= len) return;
                n = p[pos++];
            }
            long long end = n == 0 ? hdrbpr : drawn + n;
            FillPalette(d, drawn, end, index);
            drawn = end;
        }
    }
}

static inline unsigned char Trunc8(double v) {
    // |v| stays below 400 for any bytes, so the conversion is always defined.
    return static_cast<unsigned char>(static_cast<int>(v) & 0xFF);
}

static inline int Signed8(unsigned char b) { return b < 128 ? b : b - 256; }

// Colour conversion of one pixel in double precision, then the style's shift
// and the wrap repair.
static inline void DyuvConvert(unsigned char Y, unsigned char U, unsigned char V, int style, int errc,
                               unsigned char* px) {
    double y = Signed8(Y);
    double u = Signed8(U);
    double v = Signed8(V);
    unsigned blue = Trunc8(1.0 * y + 0.0 * v + 1.772 * u);
    unsigned green = Trunc8(1.0 * y - 0.34414 * u - 0.71414 * v);
    unsigned red = Trunc8(1.0 * y + 1.402 * v + 0.0 * u);
    if (style == 2) {
        blue = (blue + 236) & 0xFF;
        green = (green + 236) & 0xFF;
        red = (red + 236) & 0xFF;
    } else if (style == 3) {
        blue = (blue + 20) & 0xFF;
        green = (green + 20) & 0xFF;
        red = (red + 20) & 0xFF;
    }
    const int e = errc;
    const int l = 255 - errc;
    const int b = static_cast<int>(blue), g = static_cast<int>(green), r = static_cast<int>(red);
    int nb = b, ng = g, nr = r;
    if (nb > e - 20 && ng < l && nr < l) nb = 0;
    if (ng > e && nr < l && nb < l) ng = 0;
    if (nr > e && nb < l && ng < l) nr = 0;
    if (nb > e && nr > e && ng < l) {
        nb = 0;
        nr = 0;
    }
    px[0] = static_cast<unsigned char>(nb);
    px[1] = static_cast<unsigned char>(ng);
    px[2] = static_cast<unsigned char>(nr);
}

void DyuvPixel(unsigned char y, unsigned char u, unsigned char v, int style, unsigned char* bgr) {
    if (style == 1)
        bgr[0] = bgr[1] = bgr[2] = y;
    else
        DyuvConvert(y, u, v, style, dyuverrc, bgr);
}

static void DecodeDyuv(const unsigned char* p, long len, unsigned char* dest, long long xoff, long long yoff) {
    const int style = dyuvstyle;
    const int errc = dyuverrc;
    long pos = 0;
    for (long r = 0; r < hdrh && pos < len; ++r) {
        if (yoff + r >= PLANEHEIGHT) return;
        long avail = len - pos < hdrbpr ? len - pos : hdrbpr;
        DrawRow d = RowAt(dest, xoff, yoff, r, avail);
        if (d.rowp) {
            const unsigned char* row = p + pos;
            unsigned char Y = hdrystrt;
            unsigned char U = static_cast<unsigned char>(hdrustrt + 128);
            unsigned char V = static_cast<unsigned char>(hdrvstrt + 128);
            // Pixels left of the plane still move the running values.
            for (long long c = 0; c < d.cend; ++c) {
                unsigned b = row[c];
                Y = static_cast<unsigned char>(Y + dyuvytable[b & 0x0F]);
                if (c & 1)
                    V = static_cast<unsigned char>(V + dyuvytable[b >> 4]);
                else
                    U = static_cast<unsigned char>(U + dyuvytable[b >> 4]);
                if (c < d.cfirst) continue;
                unsigned char* px = d.rowp + (d.xoff + c) * 3;
                if (style == 1) {
                    px[0] = px[1] = px[2] = Y;
                } else {
                    DyuvConvert(Y, U, V, style, errc, px);
                }
            }
        }
        pos += avail;
    }
}

static void DecodeIdat(const unsigned char* p, long len, unsigned char* dest, long long xoff, long long yoff) {
    switch (hdrtype) {
    case 3: DecodeDyuv(p, len, dest, xoff, yoff); break;
    case 4:
    case 5: DecodeClut(p, len, dest, xoff, yoff, false); break;
    case 6: DecodeClut(p, len, dest, xoff, yoff, true); break;
    case 8: DecodeRun(p, len, dest, xoff, yoff, false); break;
    case 9: DecodeRun(p, len, dest, xoff, yoff, true); break;
    default: break;
    }
}

int DisplayDecode(const unsigned char* data, long size, unsigned char* destpt, int xoff, int yoff) {
    if (!data || !destpt || size < 12) return -1;
    long pos;
    if (std::memcmp(data, "FORM", 4) == 0)
        pos = 12;
    else if (std::memcmp(data, "CAT ", 4) == 0)
        pos = 24;
    else
        return -1;
    if (std::memcmp(data + 8, "IMAG", 4) != 0) return -1;

    std::memset(cdiplte, 0, sizeof cdiplte);
    havehdr = false;
    // A chunk header cut by the end of the file cannot be read: the walk ends.
    while (pos < size && size - pos >= 8) {
        const unsigned char* chunk = data + pos;
        uint32_t s = byteswaplp(chunk + 4);
        long start = pos + 8;
        long avail = size - start;
        if (static_cast<unsigned long>(avail) > s) avail = static_cast<long>(s);
        const unsigned char* body = data + start;
        if (std::memcmp(chunk, "PLTE", 4) == 0) {
            std::memset(cdiplte, 0, sizeof cdiplte);
            if (avail > 4) {
                long n = avail - 4 > 768 ? 768 : avail - 4;
                std::memcpy(cdiplte, body + 4, static_cast<size_t>(n));
            }
        } else if (std::memcmp(chunk, "IHDR", 4) == 0) {
            // Fourteen bytes are read whatever the chunk's size says, as far
            // as the file goes; missing ones count as 0.
            unsigned char h[14] = {};
            long n = size - start < 14 ? size - start : 14;
            std::memcpy(h, body, static_cast<size_t>(n));
            hdrbpr = byteswapsp(h + 2);
            hdrh = byteswapsp(h + 4);
            hdrtype = byteswapsp(h + 6);
            hdrystrt = h[11];
            hdrustrt = h[12];
            hdrvstrt = h[13];
            havehdr = true;
        } else if (std::memcmp(chunk, "IDAT", 4) == 0) {
            if (havehdr) DecodeIdat(body, avail, destpt, xoff, yoff);
        }
        if (static_cast<unsigned long>(size - start) <= s) break;
        pos = start + static_cast<long>(s);
    }
    return 0;
}

int DisplayLoad(const char* namept, unsigned char* destpt, int xoff, int yoff) {
    if (!namept || !destpt) return -1;
    char name[256];
    size_t len = strnlen(namept, sizeof name);
    // A longer name would have to be cut, and would then open another file.
    if (len >= sizeof name) return -1;
    CopyField(name, sizeof name, namept);

    long dot = -1;
    for (long i = static_cast<long>(len); i >= 2; --i) {
        if (name[i] == '.') {
            dot = i;
            break;
        }
    }
    if (dot < 0) return -1;
    char* ext = name + dot + 1;
    size_t extsize = sizeof name - static_cast<size_t>(dot) - 1;
    if (std::strcmp(ext, "mmm") == 0 || std::strcmp(ext, "MMM") == 0 || std::strcmp(ext, "qhy") == 0 ||
        std::strcmp(ext, "QHY") == 0)
        CopyField(ext, extsize, "d");
    else if (std::strcmp(ext, "rl3") == 0 || std::strcmp(ext, "RL3") == 0)
        CopyField(ext, extsize, "cl4");

    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(name, MAXPICTUREFILE, &data, &size, &toolarge) != 0) return -1;
    int rc = DisplayDecode(data, size, destpt, xoff, yoff);
    PlatFreeBlock(data);
    return rc;
}
