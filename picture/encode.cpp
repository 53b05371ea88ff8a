// SPDX-License-Identifier: GPL-3.0-or-later
// Picture encoder: palette codings (exact or quantised), the run-length
// codings and DYUV, each written as "FORM"/"IMAG" with IHDR, PLTE and IDAT.
#include "picture/encode.h"

#include "picture/display.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

uint32_t Key(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

struct Colour {
    int c[3];
    long count;
};

std::vector<Colour> Histogram(const RgbImage& img) {
    std::unordered_map<uint32_t, long> counts;
    const size_t n = static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
    for (size_t i = 0; i < n; ++i)
        ++counts[Key(&img.rgb[i * 3])];
    std::vector<Colour> out;
    out.reserve(counts.size());
    for (const auto& [k, cnt] : counts)
        out.push_back({{static_cast<int>(k >> 16), static_cast<int>((k >> 8) & 0xFF),
                        static_cast<int>(k & 0xFF)},
                       cnt});
    // A fixed order keeps the output the same from run to run.
    std::sort(out.begin(), out.end(), [](const Colour& a, const Colour& b) {
        return std::lexicographical_compare(a.c, a.c + 3, b.c, b.c + 3);
    });
    return out;
}

long Dist2(const int* a, const int* b) {
    long d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// Median cut: split the box with the widest colour range at the weighted
// median of that axis until there are enough boxes.
std::vector<std::array<double, 3>> MedianCut(std::vector<Colour>& cols, int k) {
    struct Box {
        size_t begin, end;
        int range, axis; // widest channel spread and its channel
    };
    auto make = [&](size_t begin, size_t end) {
        Box box{begin, end, -1, 0};
        for (int a = 0; a < 3; ++a) {
            int lo = 255, hi = 0;
            for (size_t i = begin; i < end; ++i) {
                lo = std::min(lo, cols[i].c[a]);
                hi = std::max(hi, cols[i].c[a]);
            }
            if (hi - lo > box.range) {
                box.range = hi - lo;
                box.axis = a;
            }
        }
        return box;
    };
    std::vector<Box> boxes{make(0, cols.size())};
    while (static_cast<int>(boxes.size()) < k) {
        size_t bestbox = boxes.size();
        int bestrange = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin >= 2 && boxes[i].range > bestrange) {
                bestrange = boxes[i].range;
                bestbox = i;
            }
        }
        if (bestbox == boxes.size()) break;
        Box b = boxes[bestbox];
        const int axis = b.axis;
        std::sort(cols.begin() + static_cast<long>(b.begin),
                  cols.begin() + static_cast<long>(b.end),
                  [axis](const Colour& x, const Colour& y) { return x.c[axis] < y.c[axis]; });
        long total = 0;
        for (size_t i = b.begin; i < b.end; ++i)
            total += cols[i].count;
        long half = 0;
        size_t cut = b.begin + 1;
        for (size_t i = b.begin; i < b.end - 1; ++i) {
            half += cols[i].count;
            cut = i + 1;
            if (2 * half >= total) break;
        }
        boxes[bestbox] = make(b.begin, cut);
        boxes.push_back(make(cut, b.end));
    }
    std::vector<std::array<double, 3>> centres;
    for (const Box& b : boxes) {
        double s[3] = {0, 0, 0};
        long w = 0;
        for (size_t i = b.begin; i < b.end; ++i) {
            for (int a = 0; a < 3; ++a)
                s[a] += static_cast<double>(cols[i].c[a]) * static_cast<double>(cols[i].count);
            w += cols[i].count;
        }
        centres.push_back({s[0] / static_cast<double>(w), s[1] / static_cast<double>(w),
                           s[2] / static_cast<double>(w)});
    }
    return centres;
}

PaletteEntry Round(const std::array<double, 3>& c) {
    PaletteEntry e;
    for (int a = 0; a < 3; ++a)
        e[static_cast<size_t>(a)] =
            static_cast<uint8_t>(std::clamp(std::lround(c[static_cast<size_t>(a)]), 0L, 255L));
    return e;
}

// Nearest palette entry by squared distance. The entries are kept sorted by
// red so a search can stop once the red difference alone is worse than the
// best found; ties go to the lowest palette index.
struct NearestFinder {
    struct Entry {
        int c[3];
        size_t index;
    };
    std::vector<Entry> sorted;

    explicit NearestFinder(const std::vector<PaletteEntry>& pal) {
        for (size_t i = 0; i < pal.size(); ++i)
            sorted.push_back({{pal[i][0], pal[i][1], pal[i][2]}, i});
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Entry& a, const Entry& b) { return a.c[0] < b.c[0]; });
    }

    size_t Find(const int* c) const {
        size_t lo =
            static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), c[0],
                                                 [](const Entry& e, int v) { return e.c[0] < v; }) -
                                sorted.begin());
        long bestd = std::numeric_limits<long>::max();
        size_t best = 0;
        auto consider = [&](const Entry& e) {
            long d = Dist2(e.c, c);
            if (d < bestd || (d == bestd && e.index < best)) {
                bestd = d;
                best = e.index;
            }
        };
        for (size_t i = lo; i < sorted.size(); ++i) {
            long dr = sorted[i].c[0] - c[0];
            if (dr * dr > bestd) break;
            consider(sorted[i]);
        }
        for (size_t i = lo; i-- > 0;) {
            long dr = c[0] - sorted[i].c[0];
            if (dr * dr > bestd) break;
            consider(sorted[i]);
        }
        return best;
    }
};

void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

void Chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(id[i]));
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

int IhdrType(PicEncoding c) {
    switch (c) {
    case PicEncoding::Dyuv:
        return 3;
    case PicEncoding::Clut8:
        return 4;
    case PicEncoding::Clut7:
        return 5;
    case PicEncoding::Clut4:
        return 6;
    case PicEncoding::Rl7:
        return 8;
    case PicEncoding::Rl3:
        return 9;
    }
    return 4;
}

// The IHDR depth: the bits each pixel takes in storage, as the format's
// public description (the OS-9 IFF support library's iff_imag.h) defines
// ihdr_depth. CLUT7 and RL7 hold a 7-bit index in a whole byte, so 8; RL3
// holds 3-bit indices in a nibble each, so 4, as CLUT4 does.
int BitsPerPixel(PicEncoding c) {
    switch (c) {
    case PicEncoding::Clut4:
    case PicEncoding::Rl3:
        return 4;
    default:
        return 8;
    }
}

void PutRun(std::vector<uint8_t>& out, bool rl3, uint8_t c, size_t n) {
    if (rl3) {
        out.push_back(static_cast<uint8_t>(0x80 | (c << 4) | n));
    } else {
        out.push_back(static_cast<uint8_t>(0x80 | c));
        out.push_back(static_cast<uint8_t>(n));
    }
}

// One row of palette indices in a run-length coding. The row's last colour
// is always written as a run of length 0, which reaches the row end: that is
// the format's end-of-line mark, and our loader reads it the same way.
// Elsewhere runs are used only where they are shorter than single pixels, so
// no run of length 1 is ever written.
void EncodeRunRow(const std::vector<uint8_t>& idx, bool rl3, std::vector<uint8_t>& out) {
    const size_t w = idx.size();
    const size_t maxrun = rl3 ? 15 : 255;
    size_t i = 0;
    while (i < w) {
        size_t j = i;
        while (j < w && idx[j] == idx[i])
            ++j;
        const uint8_t c = idx[i];
        if (j == w) {
            PutRun(out, rl3, c, 0);
            break;
        }
        size_t len = j - i;
        while (len > 0) {
            size_t n = std::min(len, maxrun);
            if (rl3 ? n >= 2 : n >= 3)
                PutRun(out, rl3, c, n);
            else
                for (size_t k = 0; k < n; ++k)
                    out.push_back(rl3 ? static_cast<uint8_t>(c << 4) : c);
            len -= n;
        }
        i = j;
    }
}

long PixelError(const unsigned char* bgr, const uint8_t* rgb) {
    long d0 = bgr[2] - rgb[0], d1 = bgr[1] - rgb[1], d2 = bgr[0] - rgb[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

int ToSignedByte(double v) {
    long r = std::lround(v);
    return static_cast<int>(std::clamp(r, -128L, 127L));
}

// The running bytes that show an RGB colour best: luminance and the two
// colour differences of the decoder's conversion, inverted.
void IdealYuv(const uint8_t* rgb, int* Y, int* U, int* V) {
    double r = rgb[0], g = rgb[1], b = rgb[2];
    double y = 0.299 * r + 0.587 * g + 0.114 * b;
    *Y = static_cast<int>(std::clamp(std::lround(y), 0L, 255L));
    *U = ToSignedByte((b - y) / 1.772) & 0xFF;
    *V = ToSignedByte((r - y) / 1.402) & 0xFF;
}

int Signed8(uint8_t b) {
    return b < 128 ? b : b - 256;
}

// DYUV: one set of start values for every row (the IHDR holds only one), then
// per pixel the Y delta together with the U (even) or V (odd) delta that
// brings the decoded pixel nearest to the target, judged by the decoder's
// own arithmetic. Only pixels that decode the same everywhere are chosen
// (DyuvPixelTravels), so the file never leans on our wrap repair. Keeping
// both deltas at 0 repeats the previous pixel's colour, so once the start
// values travel, every pixel has a choice that does.
void EncodeDyuv(const RgbImage& img, std::vector<uint8_t>& idat, uint8_t* start) {
    const int w = img.width, h = img.height;
    long sy = 0, su = 0, sv = 0;
    for (int r = 0; r < h; ++r) {
        int Y, U, V;
        IdealYuv(&img.rgb[static_cast<size_t>(r) * static_cast<size_t>(w) * 3], &Y, &U, &V);
        sy += Y;
        su += U < 128 ? U : U - 256;
        sv += V < 128 ? V : V - 256;
    }
    const uint8_t Y0 = static_cast<uint8_t>(sy / h);
    long u0 = su / h, v0 = sv / h;
    // A grey start (U' = V' = 0) always travels; move towards it until the
    // start colour does.
    while (
        !DyuvPixelTravels(Y0, static_cast<uint8_t>(u0 & 0xFF), static_cast<uint8_t>(v0 & 0xFF))) {
        u0 /= 2;
        v0 /= 2;
    }
    const uint8_t U0 = static_cast<uint8_t>(u0 & 0xFF);
    const uint8_t V0 = static_cast<uint8_t>(v0 & 0xFF);
    start[0] = Y0;
    start[1] = static_cast<uint8_t>(U0 + 128);
    start[2] = static_cast<uint8_t>(V0 + 128);

    idat.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int r = 0; r < h; ++r) {
        uint8_t Y = Y0, U = U0, V = V0;
        for (int c = 0; c < w; ++c) {
            const uint8_t* target = &img.rgb[(static_cast<size_t>(r) * static_cast<size_t>(w) +
                                              static_cast<size_t>(c)) *
                                             3];
            const bool odd = c & 1;
            long best = std::numeric_limits<long>::max();
            unsigned bestbyte = 0;
            for (unsigned cc = 0; cc < 16; ++cc) {
                const uint8_t chroma = static_cast<uint8_t>((odd ? V : U) + dyuvytable[cc]);
                const uint8_t pu = odd ? U : chroma, pv = odd ? chroma : V;
                for (unsigned yc = 0; yc < 16; ++yc) {
                    const uint8_t ny = static_cast<uint8_t>(Y + dyuvytable[yc]);
                    unsigned char px[3];
                    DyuvPixel(ny, pu, pv, DYUVSTYLE_NORMAL, px);
                    long e = PixelError(px, target);
                    // Only a better candidate is worth the range check.
                    if (e < best && DyuvPixelTravels(ny, pu, pv)) {
                        best = e;
                        bestbyte = cc << 4 | yc;
                    }
                }
            }
            Y = static_cast<uint8_t>(Y + dyuvytable[bestbyte & 0x0F]);
            if (odd)
                V = static_cast<uint8_t>(V + dyuvytable[bestbyte >> 4]);
            else
                U = static_cast<uint8_t>(U + dyuvytable[bestbyte >> 4]);
            idat.push_back(static_cast<uint8_t>(bestbyte));
        }
    }
}

} // namespace

bool DyuvPixelTravels(uint8_t Y, uint8_t U, uint8_t V) {
    // The decoder's conversion, term for term, so the truncation is its own;
    // a Y byte of 128 or more counts as itself (the decoder reads it as Y -
    // 256, which changes nothing in the low eight bits).
    const double y = Signed8(Y), u = Signed8(U), v = Signed8(V);
    const double zero = 0.0;
    const int off = Y >= 128 ? 256 : 0;
    const int colour[3] = {static_cast<int>(1.0 * y + 0.0 * zero + 1.772 * u) + off,
                           static_cast<int>(1.0 * y - 0.34414 * u - 0.71414 * v) + off,
                           static_cast<int>(1.0 * y + 1.402 * v + 0.0 * zero) + off};
    unsigned char stored[3];
    DyuvPixel(Y, U, V, DYUVSTYLE_NORMAL, stored);
    for (int i = 0; i < 3; ++i)
        if (colour[i] < 0 || colour[i] > 255 || colour[i] != stored[i]) return false;
    return true;
}

bool ParsePicEncoding(std::string_view name, PicEncoding* out) {
    static const struct {
        const char* name;
        PicEncoding coding;
    } names[] = {{"clut8", PicEncoding::Clut8}, {"clut7", PicEncoding::Clut7},
                 {"clut4", PicEncoding::Clut4}, {"rl7", PicEncoding::Rl7},
                 {"rl3", PicEncoding::Rl3},     {"dyuv", PicEncoding::Dyuv}};
    for (const auto& n : names)
        if (name == n.name) {
            *out = n.coding;
            return true;
        }
    return false;
}

int PicEncodingColours(PicEncoding coding) {
    switch (coding) {
    case PicEncoding::Clut8:
        return 256;
    case PicEncoding::Clut7:
    case PicEncoding::Rl7:
        return 128;
    case PicEncoding::Clut4:
        return 16;
    case PicEncoding::Rl3:
        return 8;
    case PicEncoding::Dyuv:
        return 0;
    }
    return 0;
}

std::vector<PaletteEntry> ChoosePalette(const RgbImage& img, int maxcolours) {
    std::vector<Colour> cols = Histogram(img);
    std::vector<PaletteEntry> pal;
    if (cols.empty() || maxcolours < 1) return pal;
    if (static_cast<int>(cols.size()) <= maxcolours) {
        for (const Colour& c : cols)
            pal.push_back({static_cast<uint8_t>(c.c[0]), static_cast<uint8_t>(c.c[1]),
                           static_cast<uint8_t>(c.c[2])});
        return pal;
    }
    std::vector<std::array<double, 3>> centres = MedianCut(cols, maxcolours);
    // k-means over the distinct colours, weighted by how often each occurs.
    std::vector<size_t> owner(cols.size(), 0);
    for (int iter = 0; iter < 8; ++iter) {
        pal.clear();
        for (const auto& c : centres)
            pal.push_back(Round(c));
        bool moved = false;
        NearestFinder finder(pal);
        for (size_t i = 0; i < cols.size(); ++i) {
            size_t o = finder.Find(cols[i].c);
            moved |= o != owner[i];
            owner[i] = o;
        }
        if (iter > 0 && !moved) break;
        std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
        for (size_t i = 0; i < cols.size(); ++i) {
            double wgt = static_cast<double>(cols[i].count);
            for (size_t a = 0; a < 3; ++a)
                sums[owner[i]][a] += cols[i].c[a] * wgt;
            sums[owner[i]][3] += wgt;
        }
        for (size_t k = 0; k < centres.size(); ++k)
            if (sums[k][3] > 0)
                for (size_t a = 0; a < 3; ++a)
                    centres[k][a] = sums[k][a] / sums[k][3];
    }
    pal.clear();
    for (const auto& c : centres)
        pal.push_back(Round(c));
    return pal;
}

bool EncodePicture(const RgbImage& img, PicEncoding coding, std::vector<uint8_t>* file,
                   std::string* error, PicLayout layout) {
    if (img.width < 1 || img.height < 1 || img.width > PLANEWIDTH || img.height > PLANEHEIGHT) {
        *error = "the picture must be 1 to 384 pixels wide and 1 to 280 high";
        return false;
    }
    const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
    if (img.rgb.size() < w * h * 3) {
        *error = "the picture data is shorter than its size";
        return false;
    }
    std::vector<uint8_t> idat, plte;
    uint8_t start[3] = {0, 0, 0};
    if (coding == PicEncoding::Dyuv) {
        EncodeDyuv(img, idat, start);
    } else {
        std::vector<PaletteEntry> pal = ChoosePalette(img, PicEncodingColours(coding));
        std::unordered_map<uint32_t, uint8_t> index;
        NearestFinder finder(pal);
        for (size_t i = 0; i < w * h; ++i) {
            uint32_t k = Key(&img.rgb[i * 3]);
            if (index.count(k)) continue;
            int c[3] = {img.rgb[i * 3], img.rgb[i * 3 + 1], img.rgb[i * 3 + 2]};
            index[k] = static_cast<uint8_t>(finder.Find(c));
        }
        // IFF readers expect a pad byte after a chunk of odd size, which our
        // loader would take for the next chunk's ID; an unused black entry
        // keeps the palette's size even instead. Every capacity is even, so
        // this never needs an index the coding cannot hold.
        if (pal.size() % 2) pal.push_back({0, 0, 0});
        // The first entry this palette loads and the number of entries.
        Put16(plte, 0);
        Put16(plte, static_cast<unsigned>(pal.size()));
        for (const PaletteEntry& e : pal)
            plte.insert(plte.end(), e.begin(), e.end());
        std::vector<uint8_t> row(w);
        for (size_t r = 0; r < h; ++r) {
            for (size_t c = 0; c < w; ++c)
                row[c] = index[Key(&img.rgb[(r * w + c) * 3])];
            switch (coding) {
            case PicEncoding::Clut8:
            case PicEncoding::Clut7:
                idat.insert(idat.end(), row.begin(), row.end());
                break;
            case PicEncoding::Clut4:
                if (layout == PicLayout::Standard) {
                    for (size_t c = 0; c < w; c += 2) {
                        const unsigned lo = c + 1 < w ? row[c + 1] : 0;
                        idat.push_back(static_cast<uint8_t>(row[c] << 4 | lo));
                    }
                } else {
                    for (uint8_t v : row)
                        idat.push_back(static_cast<uint8_t>(v << 4));
                }
                break;
            case PicEncoding::Rl7:
                EncodeRunRow(row, false, idat);
                break;
            case PicEncoding::Rl3:
                if (layout == PicLayout::Standard) {
                    // Pixel pairs in one byte (bits 6..4, then 2..0), run
                    // coded as RL7 codes its indices; an odd row's last
                    // pixel is doubled, which keeps its run whole.
                    std::vector<uint8_t> pairs;
                    for (size_t c = 0; c < w; c += 2)
                        pairs.push_back(
                            static_cast<uint8_t>(row[c] << 4 | (c + 1 < w ? row[c + 1] : row[c])));
                    EncodeRunRow(pairs, false, idat);
                } else {
                    EncodeRunRow(row, true, idat);
                }
                break;
            case PicEncoding::Dyuv:
                break;
            }
        }
    }

    // Width, line size in bytes, height, coding, depth, then the DYUV kind
    // (0: one set of start values for every row) and the start values.
    const bool packed = coding == PicEncoding::Clut4 && layout == PicLayout::Standard;
    std::vector<uint8_t> ihdr;
    Put16(ihdr, static_cast<unsigned>(w));
    Put16(ihdr, static_cast<unsigned>(packed ? (w + 1) / 2 : w));
    Put16(ihdr, static_cast<unsigned>(h));
    Put16(ihdr, static_cast<unsigned>(IhdrType(coding)));
    Put16(ihdr, static_cast<unsigned>(BitsPerPixel(coding)));
    ihdr.push_back(0);
    ihdr.insert(ihdr.end(), start, start + 3);

    std::vector<uint8_t> chunks;
    Chunk(chunks, "IHDR", ihdr);
    if (!plte.empty()) Chunk(chunks, "PLTE", plte);
    Chunk(chunks, "IDAT", idat);
    // The pad byte of an odd-sized last chunk: IFF readers expect it, and our
    // loader's walk ends before a byte too short for a chunk header.
    if (idat.size() % 2) chunks.push_back(0);
    std::vector<uint8_t> out;
    out.reserve(12 + chunks.size());
    for (char ch : std::string_view("FORM"))
        out.push_back(static_cast<uint8_t>(ch));
    Put32(out, static_cast<uint32_t>(4 + chunks.size()));
    for (char ch : std::string_view("IMAG"))
        out.push_back(static_cast<uint8_t>(ch));
    out.insert(out.end(), chunks.begin(), chunks.end());
    *file = std::move(out);
    return true;
}
