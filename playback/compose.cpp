// SPDX-License-Identifier: GPL-3.0-or-later
// Playback plane composition: the transition state, its per-frame advance and
// the composition of ActualPlane. The arithmetic is kept exactly as titles
// were previewed: a 32-bit float position, products in double precision,
// truncation toward zero, and curtain bounds strict on both sides.
#include "playback/compose.h"

#include "picture/display.h"
#include "playback/playbk.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_HAVE_X86 1
#endif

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

// ---------------------------------------------------------------------------
// The curtains open from and close towards the middle column.
constexpr int MIDCOLUMN = PLANEWIDTH / 2;

// ---------------------------------------------------------------------------
// The dissolve.
//
// Entry [v * 100 + w] of the dissolve table is v * w / 100 rounded down. For
// w = 0..99 it also equals the high half of v * m(w) with the 16-bit constant
// m(w) = ceil(w * 65536 / 100): the error of m(w) is below one unit, so over
// v <= 255 the product overshoots v * w / 100 by less than 255 / 65536, while
// the fraction of v * w / 100 is at most 0.99. One multiply per byte in 16-bit
// lanes replaces the two table reads, and vector code mixes 16 to 64 bytes at
// once. A weight of 100 has no 16-bit constant; composition never makes one
// (the weights are held to 0..99), and the plain loop takes it.

constexpr uint16_t DissolveMul(unsigned w) {
    return static_cast<uint16_t>((w * 65536u + 99u) / 100u);
}

constexpr unsigned DissolveLane(unsigned v, unsigned w) {
    return (v * DissolveMul(w)) >> 16;
}

constexpr bool DissolveLanesMatchTheTable() {
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned w = 0; w < 100; ++w)
            if (DissolveLane(v, w) != v * w / 100) return false;
    return true;
}
static_assert(DissolveLanesMatchTheTable(), "dissolve lanes must give the table's entries");

// The plain loop: the table itself where playback has built it, the exact
// quotient otherwise.
static void DissolveScalar(unsigned char* __restrict dst, const unsigned char* __restrict front,
                           const unsigned char* __restrict back, long n, int wf, int wb) {
    const unsigned char* table = pbdislookup;
    if (table && wf >= 0 && wf < 100 && wb >= 0 && wb < 100) {
        const unsigned char* tf = table + wf;
        const unsigned char* tb = table + wb;
        for (long i = 0; i < n; ++i)
            dst[i] = static_cast<unsigned char>(tf[front[i] * 100] + tb[back[i] * 100]);
        return;
    }
    const unsigned f = static_cast<unsigned>(wf), b = static_cast<unsigned>(wb);
    for (long i = 0; i < n; ++i)
        dst[i] = static_cast<unsigned char>(front[i] * f / 100 + back[i] * b / 100);
}

#ifdef QV_HAVE_X86
// The vector routine mixes the whole multiples of its width and leaves the
// rest to the plain loop. The two parts of a byte add up to at most 255
// because the weights do not exceed 100 together (checked by the caller), so
// the saturating pack never saturates.

// Unpacking and packing both work within 128-bit lanes, so the bytes come
// back in their own order.
__attribute__((target("avx2"))) static long DissolveAvx2(unsigned char* dst,
                                                         const unsigned char* front,
                                                         const unsigned char* back, long n, int wf,
                                                         int wb) {
    const __m256i mf =
        _mm256_set1_epi16(static_cast<short>(DissolveMul(static_cast<unsigned>(wf))));
    const __m256i mb =
        _mm256_set1_epi16(static_cast<short>(DissolveMul(static_cast<unsigned>(wb))));
    const __m256i zero = _mm256_setzero_si256();
    long i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(front + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(back + i));
        const __m256i lo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(f, zero), mf),
                                            _mm256_mulhi_epu16(_mm256_unpacklo_epi8(b, zero), mb));
        const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(f, zero), mf),
                                            _mm256_mulhi_epu16(_mm256_unpackhi_epi8(b, zero), mb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

#endif

static int CpuHas(int level) {
#ifdef QV_HAVE_X86
    switch (level) {
    case PBMIX_SCALAR:
        return 1;
    case PBMIX_AVX2:
        return __builtin_cpu_supports("avx2") ? 1 : 0;
    default:
        return 0;
    }
#else
    return level == PBMIX_SCALAR ? 1 : 0;
#endif
}

static int BestLevel() {
    for (int level = PBMIX_AVX2; level > PBMIX_SCALAR; --level)
        if (CpuHas(level)) return level;
    return PBMIX_SCALAR;
}

static int pbmixlevel = -1; // -1 until the first composition picks the best

static int MixLevel() {
    if (pbmixlevel < 0) pbmixlevel = BestLevel();
    return pbmixlevel;
}

int PlaybkMixLevelSupported(int level) {
    return CpuHas(level);
}

int PlaybkSetMixLevel(int level) {
    if (level < 0) {
        pbmixlevel = BestLevel();
        return 0;
    }
    if (!CpuHas(level)) return -1;
    pbmixlevel = level;
    return 0;
}

int PlaybkGetMixLevel() {
    return MixLevel();
}

const char* PlaybkMixLevelName(int level) {
    switch (level) {
    case PBMIX_SCALAR:
        return "scalar";
    case PBMIX_AVX2:
        return "avx2";
    default:
        return "?";
    }
}

void PlaybkDissolve(unsigned char* dst, const unsigned char* front, const unsigned char* back,
                    long n, int wf, int wb) {
    if (!dst || !front || !back || n <= 0) return;
    // Weights beyond a whole plane mean nothing; held there, no product can
    // wrap.
    wf = ClampInt(wf, 0, 100);
    wb = ClampInt(wb, 0, 100);
    long done = 0;
#ifdef QV_HAVE_X86
    if (wf < 100 && wb < 100 && wf + wb <= 100) {
        switch (MixLevel()) {
        case PBMIX_AVX2:
            done = DissolveAvx2(dst, front, back, n, wf, wb);
            break;
        default:
            break;
        }
    }
#endif
    DissolveScalar(dst + done, front + done, back + done, n - done, wf, wb);
}

// Every row: columns [from, to) from inner, the rest from outer. Every row
// has the same layout, so the outer part that ends one row and the one that
// starts the next lie side by side in memory and are one run: the plane is
// copied as alternating runs of the two sources, one memcpy each, and every
// byte is read once from the plane it shows.
static void SplitColumns(unsigned char* dst, const unsigned char* outer, const unsigned char* inner,
                         int from, int to) {
    from = ClampInt(from, 0, PLANEWIDTH);
    to = ClampInt(to, from, PLANEWIDTH);
    const size_t a = static_cast<size_t>(from) * 3;
    const size_t b = static_cast<size_t>(to) * 3;
    const size_t size = static_cast<size_t>(PLANESIZE);
    const size_t row = static_cast<size_t>(PLANEROWBYTES);
    if (a == b) {
        std::memcpy(dst, outer, size);
        return;
    }
    size_t at = 0; // start of the current outer run
    for (size_t inner0 = a; inner0 < size; inner0 += row) {
        std::memcpy(dst + at, outer + at, inner0 - at);
        const size_t inner1 = inner0 - a + b;
        std::memcpy(dst + inner0, inner + inner0, inner1 - inner0);
        at = inner1;
    }
    std::memcpy(dst + at, outer + at, size - at);
}

// Rows [0, split) from top, the rest from bottom.
static void SplitRows(unsigned char* dst, const unsigned char* top, const unsigned char* bottom,
                      int split) {
    const size_t at = static_cast<size_t>(ClampInt(split, 0, PLANEHEIGHT)) * PLANEROWBYTES;
    std::memcpy(dst, top, at);
    std::memcpy(dst + at, bottom + at, static_cast<size_t>(PLANESIZE) - at);
}

// While running ahead a composition is only noted: what a later one writes
// over whole never needs making. Only a composition that keeps ActualPlane
// as it is would see the difference, and the line that asks for one first
// makes the noted one (PlaybkComposeFlush).
static bool composedeferred = false;
static bool composepending = false;

void PlaybkDeferCompose(bool on) {
    if (!on) PlaybkComposeFlush();
    composedeferred = on;
}

void PlaybkComposeFlush() {
    if (!composepending) return;
    composepending = false;
    const bool deferred = composedeferred;
    composedeferred = false;
    PlaybkComposeActual();
    composedeferred = deferred;
}

void PlaybkComposeDrop() {
    composepending = false;
}

void PlaybkComposeActual() {
    if (composedeferred && (pbeffect == 0.0f || pbeffect == 100.0f || pbeffectamount != 0.0f)) {
        composepending = true;
        return;
    }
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
        PlaybkDissolve(dst, front, back, PLANESIZE, DissolveWeight(99.9 - e),
                       DissolveWeight(e - 0.1));
        break;
    case PBFX_CURTAINOPEN: {
        // Back plane where mid - k < x < mid + k.
        const int k = TruncBounded(double{MIDCOLUMN} * e * 0.01);
        SplitColumns(dst, front, back, MIDCOLUMN + 1 - k, MIDCOLUMN + k);
        break;
    }
    case PBFX_CURTAINCLOSE: {
        // Front plane where mid - d < x < mid + d.
        const int d = MIDCOLUMN - TruncBounded(double{MIDCOLUMN} * e * 0.01);
        SplitColumns(dst, back, front, MIDCOLUMN + 1 - d, MIDCOLUMN + d);
        break;
    }
    case PBFX_WIPELR: // back plane where x < w
        SplitColumns(dst, front, back, 0, TruncBounded(double{PLANEWIDTH} * e * 0.01));
        break;
    case PBFX_WIPERL: // front plane where x < w
        SplitColumns(dst, back, front, 0, PLANEWIDTH - TruncBounded(double{PLANEWIDTH} * e * 0.01));
        break;
    case PBFX_WIPETB: // back plane where y < h
        SplitRows(dst, back, front, TruncBounded(double{PLANEHEIGHT} * e * 0.01));
        break;
    case PBFX_WIPEBT: // front plane where y < h
        SplitRows(dst, front, back, PLANEHEIGHT - TruncBounded(double{PLANEHEIGHT} * e * 0.01));
        break;
    default:
        break;
    }
}

void PlaybkRealiseDisplay() {
    PlaybkComposeActual();
    PlaybkRenderScreen();
}
