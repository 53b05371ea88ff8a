// SPDX-License-Identifier: GPL-3.0-or-later
// Module DISPLAY: decodes CD-i picture files (IFF "FORM"/"CAT " of type
// "IMAG") straight into a 384 x 280 picture plane. Every read stays inside the
// bytes of the file and every write inside the plane: pixels that fall off the
// plane are dropped, never wrapped into the neighbouring row.
#include "picture/display.h"
#include "platform/files.h"

#include "platform/textutil.h"

#include <cmath>
#include <cstring>
#include <vector>

int dyuvstyle = 0;
int dyuverrc = 236;
unsigned char dyuvytable[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

static unsigned char cdiplte[768]; // red, green, blue per entry

// The IHDR in force for the chunk being decoded.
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

// Later chunks of a file paint over earlier ones, and a file may hold
// millions of chunks that each cover the whole plane with a few bytes of
// runs. So the chunks are painted from the last to the first, and every
// pixel painted is claimed: an earlier chunk leaves a claimed pixel alone,
// and a run skips a claimed stretch in one step. Each pixel is then painted
// once at most, and a decode costs the file's bytes plus the plane, whatever
// the chunks hold. Within one chunk no pixel is painted twice (its rows go
// to distinct plane rows, and a row only moves right), so the order inside
// a chunk does not matter.
//
// claimnext[y][x] is x for a free pixel; for a claimed one it is a column
// further right with only claimed pixels in between (a union-find over the
// row's columns; column PLANEWIDTH is the end and always free). A row is
// made afresh by the first chunk that touches it in a decode.
static uint16_t claimnext[PLANEHEIGHT][PLANEWIDTH + 1];
static uint32_t claimrowgen[PLANEHEIGHT];
static int claimrowcount[PLANEHEIGHT];
static uint32_t claimgen;
static long claimtotal;
// False when the file has a single chunk that draws: it paints straight.
static bool claiming;

static uint16_t* ClaimRow(long long y) {
    uint16_t* n = claimnext[y];
    if (claimrowgen[y] != claimgen) {
        for (int c = 0; c <= PLANEWIDTH; ++c)
            n[c] = static_cast<uint16_t>(c);
        claimrowgen[y] = claimgen;
        claimrowcount[y] = 0;
    }
    return n;
}

static long long FirstFree(uint16_t* n, long long c) {
    while (n[c] != c) {
        n[c] = n[n[c]];
        c = n[c];
    }
    return c;
}

// The part of a picture row that lands on the plane: pixels [cfirst, cend) of
// the row are drawn, pixel c at plane column xoff + c. rowp is null when the
// row is above or below the plane; free is the row's claims while claiming.
struct DrawRow {
    unsigned char* rowp;
    long long xoff;
    long long cfirst;
    long long cend;
    long long y;
    uint16_t* free;
};

// Claims plane columns [a, b) of the row, all of them free until now.
static void Claim(const DrawRow& d, long long a, long long b) {
    for (long long x = a; x < b; ++x)
        d.free[x] = static_cast<uint16_t>(b);
    claimrowcount[d.y] += static_cast<int>(b - a);
    claimtotal += static_cast<long>(b - a);
}

static DrawRow RowAt(unsigned char* dest, long long xoff, long long yoff, long r, long long ncols) {
    DrawRow d{nullptr, xoff, 0, 0, 0, nullptr};
    long long y = yoff + r;
    if (y < 0 || y >= PLANEHEIGHT) return d;
    long long first = xoff < 0 ? -xoff : 0;
    long long end = PLANEWIDTH - xoff;
    if (end > ncols) end = ncols;
    if (first >= end) return d;
    d.rowp = dest + y * PLANEROWBYTES;
    d.cfirst = first;
    d.cend = end;
    d.y = y;
    if (claiming) d.free = ClaimRow(y);
    return d;
}

// Where a CLUT or DYUV row is decoded: straight into the plane when no later
// chunk painted any of the row, into a scratch row when one painted a part
// of it (whose free pixels are then copied), nowhere when all of it is
// taken. Its bytes are passed over in every case.
static unsigned char scratchrow[PLANEROWBYTES];

static DrawRow RowTarget(const DrawRow& d) {
    DrawRow t = d;
    if (!d.rowp || !d.free) return t;
    if (claimrowcount[d.y] == 0) return t;
    if (FirstFree(d.free, d.xoff + d.cfirst) >= d.xoff + d.cend)
        t.rowp = nullptr;
    else
        t.rowp = scratchrow;
    return t;
}

static void RowDone(const DrawRow& d, const DrawRow& t) {
    if (!d.free || !t.rowp) return;
    const long long x0 = d.xoff + d.cfirst, x1 = d.xoff + d.cend;
    if (t.rowp == d.rowp) {
        Claim(d, x0, x1);
        return;
    }
    for (long long c = FirstFree(d.free, x0); c < x1; c = FirstFree(d.free, c)) {
        long long e = c;
        while (e < x1 && d.free[e] == e)
            ++e;
        std::memcpy(d.rowp + c * 3, scratchrow + c * 3, static_cast<size_t>(e - c) * 3);
        Claim(d, c, e);
    }
}

// The palette in plane byte order (blue, green, red), made again whenever a
// PLTE chunk changes it (not per IDAT: a file may hold millions of tiny
// ones), so the inner loops copy three bytes straight.
static unsigned char planepal[256][3];

static void MakePlanePalette() {
    for (int i = 0; i < 256; ++i) {
        planepal[i][0] = cdiplte[i * 3 + 2];
        planepal[i][1] = cdiplte[i * 3 + 1];
        planepal[i][2] = cdiplte[i * 3];
    }
}

static inline void PutPalette(unsigned char* px, unsigned index) {
    const unsigned char* e = planepal[index];
    px[0] = e[0];
    px[1] = e[1];
    px[2] = e[2];
}

// Paints pixels [from, to) of the row in palette entry index, clipped; while
// claiming, only the free ones.
static void FillPalette(const DrawRow& d, long long from, long long to, unsigned index) {
    if (!d.rowp) return;
    if (from < d.cfirst) from = d.cfirst;
    if (to > d.cend) to = d.cend;
    if (from >= to) return;
    if (!d.free) {
        unsigned char* px = d.rowp + (d.xoff + from) * 3;
        for (long long c = from; c < to; ++c, px += 3)
            PutPalette(px, index);
        return;
    }
    const long long x1 = d.xoff + to;
    for (long long x = FirstFree(d.free, d.xoff + from); x < x1; x = FirstFree(d.free, x)) {
        long long e = x;
        for (unsigned char* px = d.rowp + x * 3; e < x1 && d.free[e] == e; ++e, px += 3)
            PutPalette(px, index);
        Claim(d, x, e);
    }
}

// CLUT8, CLUT7 (the whole byte) and CLUT4 (the high nibble).
static void DecodeClut(const unsigned char* p, long len, unsigned char* dest, long long xoff,
                       long long yoff, bool nibble) {
    const unsigned shift = nibble ? 4 : 0;
    long pos = 0;
    for (long r = 0; r < hdrh && pos < len; ++r) {
        if (yoff + r >= PLANEHEIGHT) return;
        long avail = len - pos < hdrbpr ? len - pos : hdrbpr;
        DrawRow d = RowAt(dest, xoff, yoff, r, avail);
        DrawRow t = RowTarget(d);
        if (t.rowp) {
            const unsigned char* src = p + pos + t.cfirst;
            const unsigned char* srcend = p + pos + t.cend;
            unsigned char* px = t.rowp + (t.xoff + t.cfirst) * 3;
            for (; src < srcend; ++src, px += 3)
                PutPalette(px, *src >> shift);
            RowDone(d, t);
        }
        pos += avail;
    }
}

// RL7 (7-bit indices, a two-byte run) and RL3 (3-bit indices, the run length
// in the low nibble of the same byte). A run of 0 reaches the row end; a
// counted run is drawn whole even past the line size, and ends the row.
static void DecodeRun(const unsigned char* p, long len, unsigned char* dest, long long xoff,
                      long long yoff, bool rl3) {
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
                if (d.rowp && drawn >= d.cfirst && drawn < d.cend) {
                    const long long x = d.xoff + drawn;
                    if (!d.free) {
                        PutPalette(d.rowp + x * 3, index);
                    } else if (d.free[x] == x) {
                        PutPalette(d.rowp + x * 3, index);
                        Claim(d, x, x + 1);
                    }
                }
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

static inline int Signed8(unsigned char b) {
    return b < 128 ? b : b - 256;
}

// The colour conversion, tabulated. Blue depends only on Y and U' and red
// only on Y and V' (their 0.0 terms add a signed zero, which changes no
// sum), so they are whole byte tables. Green keeps its two roundings in
// order: the table holds y - 0.34414 * u, and 0.71414 * v is subtracted per
// pixel. Every stored byte is the one the double-precision formula gives;
// the tests check all 2^24 inputs.
static unsigned char dyuvblue[256 * 256];
static unsigned char dyuvred[256 * 256];
static double dyuvgreenyu[256 * 256];
static double dyuvgreenv[256];
static bool dyuvtablesmade;

static void MakeDyuvTables() {
    if (dyuvtablesmade) return;
    for (int Y = 0; Y < 256; ++Y) {
        const double y = Signed8(static_cast<unsigned char>(Y));
        for (int C = 0; C < 256; ++C) {
            const double c = Signed8(static_cast<unsigned char>(C));
            const double zero = 0.0;
            dyuvblue[Y << 8 | C] = Trunc8(1.0 * y + 0.0 * zero + 1.772 * c);
            dyuvred[Y << 8 | C] = Trunc8(1.0 * y + 1.402 * c + 0.0 * zero);
            dyuvgreenyu[Y << 8 | C] = 1.0 * y - 0.34414 * c;
        }
        dyuvgreenv[Y] = 0.71414 * y;
    }
    dyuvtablesmade = true;
}

// Conversion, the style's shift and the wrap repair of one pixel. Most
// pixels pass no threshold at all; one test lets them skip the four steps.
__attribute__((always_inline)) static inline void
DyuvConvert(unsigned yu, unsigned yv, unsigned shift, int errc, unsigned char* px) {
    const int e = errc;
    const int l = 255 - errc;
    int b = (dyuvblue[yu] + shift) & 0xFF;
    int g = (Trunc8(dyuvgreenyu[yu] - dyuvgreenv[yv & 0xFF]) + shift) & 0xFF;
    int r = (dyuvred[yv] + shift) & 0xFF;
    if ((b > e - 20) | (g > e) | (r > e)) {
        if (b > e - 20 && g < l && r < l) b = 0;
        if (g > e && r < l && b < l) g = 0;
        if (r > e && b < l && g < l) r = 0;
        if (b > e && r > e && g < l) {
            b = 0;
            r = 0;
        }
    }
    px[0] = static_cast<unsigned char>(b);
    px[1] = static_cast<unsigned char>(g);
    px[2] = static_cast<unsigned char>(r);
}

// Inlined at call sites with constant settings, so the usual ones compile to
// straight code.
__attribute__((always_inline)) static inline void DyuvConvertRow(const unsigned short* yu,
                                                                 const unsigned short* yv,
                                                                 long long n, unsigned shift,
                                                                 int errc, unsigned char* px) {
    for (long long i = 0; i < n; ++i, px += 3)
        DyuvConvert(yu[i], yv[i], shift, errc, px);
}

static unsigned StyleShift(int style) {
    return style == DYUVSTYLE_LIGHT ? 236u : style == DYUVSTYLE_DARK ? 20u : 0u;
}

// The accurate style: the pixel as a CD-i player shows it. What the video
// chip does is taken from the public emulator model of it (MAME's mcd212
// device, src/mame/philips/mcd212.cpp, and the changes that matched its
// DYUV output to hardware screenshots of a validation disc: mamedev/mame
// pull requests 13127 and 13511, issue 13438):
// - Y is used as it stands (the earlier model's brightness error of 16/256
//   was corrected), U and V are offset by 128, and each component is
//   clamped to 0..255; nothing wraps.
// - Pixels come in pairs: the even pixel carries the U delta and the odd
//   one the V delta. The even pixel shows its own Y with the pair's U and V
//   (both already updated); the odd pixel shows its own Y with the chroma
//   halfway between this pair and the next, rounded down.
// The matrix is the player's: R = Y + 1.371 (V - 128), B = Y + 1.733
// (U - 128), G = (Y - 0.299 R - 0.114 B) / 0.587. At the end of a row
// there is no next pair, so the last pair's chroma is held.
static inline unsigned char Clamp8(double v) {
    const long r = std::lround(v);
    return static_cast<unsigned char>(r < 0 ? 0 : r > 255 ? 255 : r);
}

static inline void PlayerMatrix(unsigned Y, unsigned U, unsigned V, unsigned char* px) {
    const double y = Y;
    const double r = y + 1.371 * (static_cast<double>(V) - 128.0);
    const double b = y + 1.733 * (static_cast<double>(U) - 128.0);
    const double g = (y - 0.299 * r - 0.114 * b) / 0.587;
    px[0] = Clamp8(b);
    px[1] = Clamp8(g);
    px[2] = Clamp8(r);
}

// One row in the accurate style: len bytes of the row are in the data, of
// which pixels [d.cfirst, d.cend) are drawn.
static void DyuvAccurateRow(const unsigned char* row, long long len, const DrawRow& d) {
    unsigned Y = hdrystrt, U = hdrustrt, V = hdrvstrt;
    auto dy = [](unsigned b) { return dyuvytable[b & 0x0F]; };
    auto dc = [](unsigned b) { return dyuvytable[b >> 4]; };
    for (long long c = 0; c < d.cend; c += 2) {
        const unsigned ye = (Y + dy(row[c])) & 0xFF;
        U = (U + dc(row[c])) & 0xFF;
        Y = ye;
        const bool haveodd = c + 1 < len;
        if (haveodd) {
            Y = (Y + dy(row[c + 1])) & 0xFF;
            V = (V + dc(row[c + 1])) & 0xFF;
        }
        if (c >= d.cfirst) PlayerMatrix(ye, U, V, d.rowp + (d.xoff + c) * 3);
        if (!haveodd || c + 1 >= d.cend || c + 1 < d.cfirst) continue;
        const unsigned un = c + 2 < len ? (U + dc(row[c + 2])) & 0xFF : U;
        const unsigned vn = c + 3 < len ? (V + dc(row[c + 3])) & 0xFF : V;
        PlayerMatrix(Y, (U + un) >> 1, (V + vn) >> 1, d.rowp + (d.xoff + c + 1) * 3);
    }
}

void DyuvPixel(unsigned char y, unsigned char u, unsigned char v, int style, unsigned char* bgr) {
    if (style == DYUVSTYLE_ACCURATE) {
        PlayerMatrix(y, (u + 128u) & 0xFF, (v + 128u) & 0xFF, bgr);
        return;
    }
    if (style == DYUVSTYLE_GREYSCALE) {
        bgr[0] = bgr[1] = bgr[2] = y;
        return;
    }
    MakeDyuvTables();
    DyuvConvert(static_cast<unsigned>(y << 8 | u), static_cast<unsigned>(y << 8 | v),
                StyleShift(style), dyuverrc, bgr);
}

static void DecodeDyuv(const unsigned char* p, long len, unsigned char* dest, long long xoff,
                       long long yoff) {
    const int style = dyuvstyle;
    const unsigned shift = StyleShift(style);
    const int errc = dyuverrc;
    MakeDyuvTables();
    // The running values of a row first (a short serial loop), then the
    // conversion of the visible pixels, which are independent of each other.
    unsigned short yu[PLANEWIDTH], yv[PLANEWIDTH];
    long pos = 0;
    for (long r = 0; r < hdrh && pos < len; ++r) {
        if (yoff + r >= PLANEHEIGHT) return;
        long avail = len - pos < hdrbpr ? len - pos : hdrbpr;
        const DrawRow drow = RowAt(dest, xoff, yoff, r, avail);
        const DrawRow d = RowTarget(drow);
        if (d.rowp && style == DYUVSTYLE_ACCURATE) {
            DyuvAccurateRow(p + pos, avail, d);
        } else if (d.rowp) {
            const unsigned char* row = p + pos;
            unsigned Y = hdrystrt;
            unsigned U = (hdrustrt + 128u) & 0xFF;
            unsigned V = (hdrvstrt + 128u) & 0xFF;
            // Pixels left of the plane still move the running values.
            for (long long c = 0; c < d.cend; ++c) {
                unsigned b = row[c];
                Y = (Y + dyuvytable[b & 0x0F]) & 0xFF;
                if (c & 1)
                    V = (V + dyuvytable[b >> 4]) & 0xFF;
                else
                    U = (U + dyuvytable[b >> 4]) & 0xFF;
                if (c >= d.cfirst) {
                    yu[c - d.cfirst] = static_cast<unsigned short>(Y << 8 | U);
                    yv[c - d.cfirst] = static_cast<unsigned short>(Y << 8 | V);
                }
            }
            const long long n = d.cend - d.cfirst;
            unsigned char* px = d.rowp + (d.xoff + d.cfirst) * 3;
            if (style == DYUVSTYLE_GREYSCALE) {
                for (long long i = 0; i < n; ++i, px += 3)
                    px[0] = px[1] = px[2] = static_cast<unsigned char>(yu[i] >> 8);
            } else {
                if (errc == 236 && shift == 0)
                    DyuvConvertRow(yu, yv, n, 0, 236, px);
                else if (errc == 236 && shift == 20)
                    DyuvConvertRow(yu, yv, n, 20, 236, px);
                else if (errc == 236 && shift == 236)
                    DyuvConvertRow(yu, yv, n, 236, 236, px);
                else
                    DyuvConvertRow(yu, yv, n, shift, errc, px);
            }
        }
        RowDone(drow, d);
        pos += avail;
    }
}

// A row of line size 0 consumes no data and draws nothing, so such a header
// costs nothing however many rows it claims. Every other row consumes at
// least one byte, which bounds a decode by the file's size.
static void DecodeIdat(const unsigned char* p, long len, unsigned char* dest, long long xoff,
                       long long yoff) {
    switch (hdrtype) {
    case 3:
        DecodeDyuv(p, len, dest, xoff, yoff);
        break;
    case 4:
    case 5:
        DecodeClut(p, len, dest, xoff, yoff, false);
        break;
    case 6:
        DecodeClut(p, len, dest, xoff, yoff, true);
        break;
    case 8:
        DecodeRun(p, len, dest, xoff, yoff, false);
        break;
    case 9:
        DecodeRun(p, len, dest, xoff, yoff, true);
        break;
    default:
        break;
    }
}

struct PicHeader {
    long bpr;
    long h;
    int type;
    unsigned char ystrt, ustrt, vstrt;
};

// Where the walk over the chunks stands: the next chunk, and the PLTE chunk
// (its offset, -1 for none) and the IHDR values in force there.
struct ChunkWalk {
    long pos;
    long plte;
    bool havehdr;
    PicHeader hdr;
};

// An IDAT chunk that may draw, with what is in force for it.
struct IdatAt {
    long start;
    long len;
    long plte;
    PicHeader hdr;
};

static bool Draws(const PicHeader& h, long len, long long xoff, long long yoff) {
    if (len <= 0 || h.bpr <= 0 || h.h <= 0) return false;
    if (yoff >= PLANEHEIGHT || yoff + h.h <= 0 || xoff >= PLANEWIDTH) return false;
    return h.type == 3 || h.type == 4 || h.type == 5 || h.type == 6 || h.type == 8 || h.type == 9;
}

static constexpr uint32_t ChunkId(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

// Reads the chunk at w.pos and moves past it. Returns WALK_END when no chunk
// is left, WALK_IDAT (with *idat set) for an IDAT chunk that may draw.
enum { WALK_END, WALK_CHUNK, WALK_IDAT };

__attribute__((always_inline)) static inline int WalkChunk(const unsigned char* data, long size,
                                                           long long xoff, long long yoff,
                                                           ChunkWalk& w, IdatAt* idat) {
    const long pos = w.pos;
    // A chunk header cut by the end of the file cannot be read: the walk ends.
    if (!(pos < size && size - pos >= 8)) return WALK_END;
    const unsigned char* chunk = data + pos;
    const uint32_t s = byteswaplp(chunk + 4);
    const long start = pos + 8;
    long avail = size - start;
    if (static_cast<unsigned long>(avail) > s) avail = static_cast<long>(s);
    w.pos = static_cast<unsigned long>(size - start) <= s ? size : start + static_cast<long>(s);
    const uint32_t id = byteswaplp(chunk);
    if (id == ChunkId("IDAT")) {
        if (!w.havehdr || !Draws(w.hdr, avail, xoff, yoff)) return WALK_CHUNK;
        *idat = IdatAt{start, avail, w.plte, w.hdr};
        return WALK_IDAT;
    }
    if (id == ChunkId("PLTE")) {
        w.plte = pos;
    } else if (id == ChunkId("IHDR")) {
        // Fourteen bytes are read whatever the chunk's size says, as far
        // as the file goes; missing ones count as 0.
        unsigned char h[14] = {};
        long n = size - start < 14 ? size - start : 14;
        std::memcpy(h, data + start, static_cast<size_t>(n));
        w.hdr.bpr = byteswapsp(h + 2);
        w.hdr.h = byteswapsp(h + 4);
        w.hdr.type = byteswapsp(h + 6);
        w.hdr.ystrt = h[11];
        w.hdr.ustrt = h[12];
        w.hdr.vstrt = h[13];
        w.havehdr = true;
    }
    return WALK_CHUNK;
}

// The palette of the PLTE chunk at offset plte (-1: none, all black).
static void LoadPalette(const unsigned char* data, long size, long plte) {
    std::memset(cdiplte, 0, sizeof cdiplte);
    if (plte >= 0) {
        uint32_t s = byteswaplp(data + plte + 4);
        long avail = size - (plte + 8);
        if (static_cast<unsigned long>(avail) > s) avail = static_cast<long>(s);
        if (avail > 4) {
            long n = avail - 4 > 768 ? 768 : avail - 4;
            std::memcpy(cdiplte, data + plte + 12, static_cast<size_t>(n));
        }
    }
    MakePlanePalette();
}

// The chunks are painted last first in batches: one walk notes where each
// batch of IDATBATCH drawing chunks starts, then each batch, from the last,
// is walked again and painted backwards. Memory stays small for any number
// of chunks, and the walk is done twice.
static constexpr int IDATBATCH = 1024;
static IdatAt idatbatch[IDATBATCH];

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

    const ChunkWalk first{pos, -1, false, PicHeader{}};
    std::vector<ChunkWalk> batches;
    ChunkWalk w = first;
    long drawing = 0;
    for (;;) {
        const long at = w.pos;
        IdatAt idat;
        const int step = WalkChunk(data, size, xoff, yoff, w, &idat);
        if (step == WALK_END) break;
        if (step != WALK_IDAT) continue;
        // An IDAT changes nothing of what is in force.
        if (drawing % IDATBATCH == 0) {
            batches.push_back(w);
            batches.back().pos = at;
        }
        ++drawing;
    }
    if (drawing == 0) return 0;

    if (++claimgen == 0) {
        std::memset(claimrowgen, 0, sizeof claimrowgen);
        claimgen = 1;
    }
    claimtotal = 0;
    // A single chunk has nothing to keep off its pixels.
    claiming = drawing > 1;
    long palette = -2; // none made yet
    for (size_t b = batches.size(); b-- > 0;) {
        w = batches[b];
        int n = 0;
        int step = WALK_CHUNK;
        while (n < IDATBATCH && step != WALK_END) {
            step = WalkChunk(data, size, xoff, yoff, w, &idatbatch[n]);
            if (step == WALK_IDAT) ++n;
        }
        for (int i = n; i-- > 0;) {
            const IdatAt& e = idatbatch[i];
            if (e.plte != palette) {
                LoadPalette(data, size, e.plte);
                palette = e.plte;
            }
            hdrbpr = e.hdr.bpr;
            hdrh = e.hdr.h;
            hdrtype = e.hdr.type;
            hdrystrt = e.hdr.ystrt;
            hdrustrt = e.hdr.ustrt;
            hdrvstrt = e.hdr.vstrt;
            DecodeIdat(data + e.start, e.len, destpt, xoff, yoff);
            // Once every pixel is taken, earlier chunks can change nothing.
            if (claimtotal >= static_cast<long>(PLANEWIDTH) * PLANEHEIGHT) return 0;
        }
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
    if (std::strcmp(ext, "mmm") == 0 || std::strcmp(ext, "MMM") == 0 ||
        std::strcmp(ext, "qhy") == 0 || std::strcmp(ext, "QHY") == 0)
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
