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

// A dissolve weight: truncated, raised to 0 when negative, and held inside a
// table row so that no position can index past the table.
static int DissolveWeight(double v) {
    int w = TruncBounded(v);
    if (w < 0) w = 0;
    if (w > 99) w = 99;
    return w;
}

static int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Columns [from, to) of every row come from src; the rest of the row stays.
static void CopyColumns(unsigned char* dst, const unsigned char* src, int from, int to) {
    from = ClampInt(from, 0, PLANEWIDTH);
    to = ClampInt(to, 0, PLANEWIDTH);
    if (to <= from) return;
    const size_t off = static_cast<size_t>(from) * 3;
    const size_t len = static_cast<size_t>(to - from) * 3;
    for (int y = 0; y < PLANEHEIGHT; ++y) {
        const size_t row = static_cast<size_t>(y) * PLANEROWBYTES;
        std::memcpy(dst + row + off, src + row + off, len);
    }
}

// Rows [from, to) come from src.
static void CopyRows(unsigned char* dst, const unsigned char* src, int from, int to) {
    from = ClampInt(from, 0, PLANEHEIGHT);
    to = ClampInt(to, 0, PLANEHEIGHT);
    if (to <= from) return;
    std::memcpy(dst + static_cast<size_t>(from) * PLANEROWBYTES,
                src + static_cast<size_t>(from) * PLANEROWBYTES,
                static_cast<size_t>(to - from) * PLANEROWBYTES);
}

// The dissolve reads the table through two 256-entry slices, one per weight:
// the same table entries, but the inner loop touches 512 bytes instead of
// striding across all 25600.
static void Dissolve(unsigned char* dst, const unsigned char* front, const unsigned char* back,
                     int wf, int wb) {
    unsigned char lf[256];
    unsigned char lb[256];
    for (int v = 0; v < 256; ++v) {
        lf[v] = pbdislookup[v * 100 + wf];
        lb[v] = pbdislookup[v * 100 + wb];
    }
    for (long i = 0; i < PLANESIZE; ++i)
        dst[i] = static_cast<unsigned char>(lf[front[i]] + lb[back[i]]);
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
        if (pbdislookup) Dissolve(dst, front, back, DissolveWeight(99.9 - e), DissolveWeight(e - 0.1));
        break;
    case PBFX_CURTAINOPEN: {
        // Back plane where 192 - k < x < 192 + k.
        const int k = TruncBounded(192.0 * e * 0.01);
        std::memcpy(dst, front, PLANESIZE);
        CopyColumns(dst, back, 193 - k, 192 + k);
        break;
    }
    case PBFX_CURTAINCLOSE: {
        // Front plane where 192 - d < x < 192 + d.
        const int d = 192 - TruncBounded(192.0 * e * 0.01);
        std::memcpy(dst, back, PLANESIZE);
        CopyColumns(dst, front, 193 - d, 192 + d);
        break;
    }
    case PBFX_WIPELR: {
        const int w = TruncBounded(384.0 * e * 0.01);
        std::memcpy(dst, front, PLANESIZE);
        CopyColumns(dst, back, 0, w);
        break;
    }
    case PBFX_WIPERL: {
        const int w = 384 - TruncBounded(384.0 * e * 0.01);
        std::memcpy(dst, back, PLANESIZE);
        CopyColumns(dst, front, 0, w);
        break;
    }
    case PBFX_WIPETB: {
        const int h = TruncBounded(280.0 * e * 0.01);
        CopyRows(dst, back, 0, h);
        CopyRows(dst, front, h < 0 ? 0 : h, PLANEHEIGHT);
        break;
    }
    case PBFX_WIPEBT: {
        const int h = 280 - TruncBounded(280.0 * e * 0.01);
        CopyRows(dst, front, 0, h);
        CopyRows(dst, back, h < 0 ? 0 : h, PLANEHEIGHT);
        break;
    }
    default:
        break;
    }
}

void PlaybkRealiseDisplay() {
    PlaybkComposeActual();
    PlaybkRenderScreen();
}
