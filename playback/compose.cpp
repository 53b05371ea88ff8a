// Playback plane composition: the transition state, its per-frame advance and
// the composition of ActualPlane. The arithmetic is kept exactly as titles
// were previewed: a 32-bit float position, products in double precision,
// truncation toward zero, and curtain bounds strict on both sides.
#include "playback/compose.h"

#include "picture/display.h"
#include "playback/playbk.h"

#include <cstring>

float pbeffect = 0.0f;
float pbeffectamount = 0.0f;
int pbeffecttype = PBFX_NONE;
unsigned char* pbfplane = nullptr;
unsigned char* pbbplane = nullptr;

void PlaybkResetEffect() {
    pbeffect = 0.0f;
    pbeffectamount = 0.0f;
    pbeffecttype = PBFX_NONE;
    pbfplane = FrontPlane;
    pbbplane = BackPlane;
}

void PlaybkFillDisLookup(unsigned char* table) {
    if (!table) return;
    for (int v = 0; v < 256; ++v)
        for (int w = 0; w < 100; ++w)
            table[v * 100 + w] = static_cast<unsigned char>(v * w / 100);
}

int PlaybkAdvanceEffect() {
    pbeffect = pbeffect + pbeffectamount;
    if (pbeffect < 0.0f) {
        pbeffect = 0.0f;
        pbeffectamount = 0.0f;
        pbbplane = BackPlane;
        pbfplane = FrontPlane;
        return 1;
    }
    if (pbeffect > 100.0f) {
        pbeffect = 100.0f;
        pbeffectamount = 0.0f;
        pbbplane = FrontPlane;
        pbfplane = BackPlane;
        return 1;
    }
    return 0;
}

// Truncation toward zero of a product already formed in double precision.
// The position is always within 0..100, so the guard only keeps a corrupt
// value from turning the cast into undefined behaviour.
static int TruncBounded(double v) {
    if (!(v > -100000.0)) return -100000; // also catches NaN
    if (v > 100000.0) return 100000;
    return static_cast<int>(v);
}

// A dissolve weight: truncated, raised to 0 when negative, and held within
// a table row (0..99), the range for which the mix below is exact.
static int DissolveWeight(double v) {
    int w = TruncBounded(v);
    if (w < 0) w = 0;
    if (w > 99) w = 99;
    return w;
}

static int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Every row: columns [from, to) from inner, the rest from outer.
static void SplitColumns(unsigned char* dst, const unsigned char* outer, const unsigned char* inner,
                         int from, int to) {
    from = ClampInt(from, 0, PLANEWIDTH);
    to = ClampInt(to, from, PLANEWIDTH);
    const size_t a = static_cast<size_t>(from) * 3;
    const size_t b = static_cast<size_t>(to) * 3;
    for (int y = 0; y < PLANEHEIGHT; ++y) {
        const size_t row = static_cast<size_t>(y) * PLANEROWBYTES;
        std::memcpy(dst + row, outer + row, a);
        std::memcpy(dst + row + a, inner + row + a, b - a);
        std::memcpy(dst + row + b, outer + row + b, PLANEROWBYTES - b);
    }
}

// Rows [0, split) from top, the rest from bottom.
static void SplitRows(unsigned char* dst, const unsigned char* top, const unsigned char* bottom,
                      int split) {
    const size_t at = static_cast<size_t>(ClampInt(split, 0, PLANEHEIGHT)) * PLANEROWBYTES;
    std::memcpy(dst, top, at);
    std::memcpy(dst + at, bottom + at, static_cast<size_t>(PLANESIZE) - at);
}

// Entry [v * 100 + w] of the dissolve table, v * w / 100 rounded down,
// worked out as (v * w * 5243) >> 19: exact for every product up to
// 255 * 99, and in 16-bit lanes the compiler can do many bytes at once,
// which two table reads per byte cannot.
constexpr unsigned DissolvePart(unsigned v, unsigned w) {
    const uint16_t p = static_cast<uint16_t>(v * w);
    return static_cast<uint16_t>((static_cast<uint32_t>(p) * 5243u) >> 16) >> 3;
}

constexpr bool DissolvePartsMatchTheTable() {
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned w = 0; w < 100; ++w)
            if (DissolvePart(v, w) != v * w / 100) return false;
    return true;
}
static_assert(DissolvePartsMatchTheTable(), "dissolve arithmetic must give the table's entries");

static void Dissolve(unsigned char* __restrict dst, const unsigned char* __restrict front,
                     const unsigned char* __restrict back, int wf, int wb) {
    const unsigned f = static_cast<unsigned>(wf);
    const unsigned b = static_cast<unsigned>(wb);
    for (long i = 0; i < PLANESIZE; ++i)
        dst[i] = static_cast<unsigned char>(DissolvePart(front[i], f) + DissolvePart(back[i], b));
}

void PlaybkComposeActual() {
    unsigned char* dst = ActualPlane;
    const unsigned char* front = FrontPlane;
    const unsigned char* back = BackPlane;
    if (!dst || !front || !back) return;

    if (pbeffect == 0.0f) {
        std::memcpy(dst, front, PLANESIZE);
        return;
    }
    if (pbeffect == 100.0f) {
        std::memcpy(dst, back, PLANESIZE);
        return;
    }
    // A position between the ends with no rate left keeps whatever the last
    // composition (or a hotspot highlight) put there.
    if (pbeffectamount == 0.0f) return;

    const double e = static_cast<double>(pbeffect);
    switch (pbeffecttype) {
    case PBFX_DISSOLVE:
        Dissolve(dst, front, back, DissolveWeight(99.9 - e), DissolveWeight(e - 0.1));
        break;
    case PBFX_CURTAINOPEN: {
        // Back plane where 192 - k < x < 192 + k.
        const int k = TruncBounded(192.0 * e * 0.01);
        SplitColumns(dst, front, back, 193 - k, 192 + k);
        break;
    }
    case PBFX_CURTAINCLOSE: {
        // Front plane where 192 - d < x < 192 + d.
        const int d = 192 - TruncBounded(192.0 * e * 0.01);
        SplitColumns(dst, back, front, 193 - d, 192 + d);
        break;
    }
    case PBFX_WIPELR: // back plane where x < w
        SplitColumns(dst, front, back, 0, TruncBounded(384.0 * e * 0.01));
        break;
    case PBFX_WIPERL: // front plane where x < w
        SplitColumns(dst, back, front, 0, 384 - TruncBounded(384.0 * e * 0.01));
        break;
    case PBFX_WIPETB: // back plane where y < h
        SplitRows(dst, back, front, TruncBounded(280.0 * e * 0.01));
        break;
    case PBFX_WIPEBT: // front plane where y < h
        SplitRows(dst, front, back, 280 - TruncBounded(280.0 * e * 0.01));
        break;
    default:
        break;
    }
}

void PlaybkRealiseDisplay() {
    PlaybkComposeActual();
    PlaybkRenderScreen();
}
