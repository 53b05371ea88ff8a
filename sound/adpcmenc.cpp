// SPDX-License-Identifier: GPL-3.0-or-later
// CD-i ADPCM encoding (adpcmenc.h).
#include "sound/adpcmenc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// The bytes a Form 2 sector's code covers: subheader and user data.
constexpr int FORM2_EDC_SPAN = 8 + 2324;

constexpr int64_t NONE = std::numeric_limits<int64_t>::max();
constexpr int N = CDI_UNIT_SAMPLES;

// What the decoder makes of a unit's data at one filter and range: its
// prediction is the decoder's to the bit, and each data value d adds
// d << shift to it.
struct Quantiser {
    int k0, k1;
    int shift; // log2 of the step between data values
    int lo, hi;

    int32_t Predict(int32_t s1, int32_t s2) const { return (k0 * s1 + k1 * s2 + 32) >> 6; }
    // The data values whose sum with prediction p stays within 16 bits, as
    // far as the data's width allows; empty (lo > hi) when none does.
    void Bounds(int32_t p, int* dlo, int* dhi) const {
        *dlo = std::max(lo, -((32768 + p) >> shift));
        *dhi = std::min(hi, (32767 - p) >> shift);
    }
};

Quantiser QuantiserOf(int bits, int filter, int range) {
    return {cdifilters[filter].k0, cdifilters[filter].k1, (bits == 8 ? 8 : 12) - range,
            bits == 8 ? -128 : -8, bits == 8 ? 127 : 7};
}

// One unit coded: its filter, range and data, the history it leaves and its
// squared error against the input.
struct Coded {
    int filter = 0, range = 0;
    std::array<int8_t, N> d{};
    int32_t s1 = 0, s2 = 0;
    int64_t err = NONE;
};

// Each sample to its nearest step (error feedback of `shaping` 64ths of the
// last sample's quantisation error moves the target first). Gives up, with
// NONE, once the error reaches bound or a sample cannot be coded.
int64_t Greedy(const int32_t* x, const Quantiser& q, int32_t s1, int32_t s2, int64_t bound,
               int shaping, Coded* out) {
    int64_t err = 0;
    int32_t carry = 0;
    const int32_t half = (1 << q.shift) >> 1;
    for (int j = 0; j < N; ++j) {
        const int32_t p = q.Predict(s1, s2);
        int dlo, dhi;
        q.Bounds(p, &dlo, &dhi);
        if (dlo > dhi) return NONE;
        const int32_t target = x[j] - carry;
        const int d = std::clamp((target - p + half) >> q.shift, dlo, dhi);
        const int32_t o = p + d * (1 << q.shift);
        const int64_t e = x[j] - o;
        err += e * e;
        if (err >= bound) return NONE;
        if (shaping) carry = ((o - target) * shaping) >> 6;
        out->d[j] = static_cast<int8_t>(d);
        s2 = s1;
        s1 = o;
    }
    out->s1 = s1;
    out->s2 = s2;
    out->err = err;
    return err;
}

// A beam search over the unit's data: the BEAM paths of least error so far,
// each extended by the two data values either side of its target. A value
// that is not nearest now can leave a history that predicts the samples
// after it better, which the greedy choice never sees.
constexpr int BEAM = 4;

int64_t Beam(const int32_t* x, const Quantiser& q, int32_t s1, int32_t s2, int64_t bound,
             Coded* out) {
    struct Node {
        int32_t s1, s2;
        int64_t err;
        int parent;
        int d;
    };
    // Each step's nodes are kept sorted by error, the worst last, so a
    // child worse than all BEAM kept is dropped at once.
    Node nodes[2][BEAM];
    int8_t path[N][BEAM];
    uint8_t parents[N][BEAM];
    int count = 1;
    nodes[0][0] = {s1, s2, 0, 0, 0};
    int cur = 0;
    for (int j = 0; j < N; ++j) {
        const Node* from = nodes[cur];
        Node* to = nodes[cur ^ 1];
        int made = 0;
        for (int n = 0; n < count; ++n) {
            const Node& a = from[n];
            const int32_t p = q.Predict(a.s1, a.s2);
            int dlo, dhi;
            q.Bounds(p, &dlo, &dhi);
            if (dlo > dhi) continue;
            const int below = (x[j] - p) >> q.shift;
            const int cand[2] = {std::clamp(below, dlo, dhi), std::clamp(below + 1, dlo, dhi)};
            for (int c = 0; c < (cand[0] == cand[1] ? 1 : 2); ++c) {
                const int32_t o = p + cand[c] * (1 << q.shift);
                const int64_t e = x[j] - o;
                const int64_t err = a.err + e * e;
                if (err >= bound || (made == BEAM && err >= to[BEAM - 1].err)) continue;
                int at = made < BEAM ? made++ : BEAM - 1;
                for (; at > 0 && to[at - 1].err > err; --at)
                    to[at] = to[at - 1];
                to[at] = {o, a.s1, err, n, cand[c]};
            }
        }
        if (made == 0) return NONE;
        for (int n = 0; n < made; ++n) {
            path[j][n] = static_cast<int8_t>(to[n].d);
            parents[j][n] = static_cast<uint8_t>(to[n].parent);
        }
        count = made;
        cur ^= 1;
    }
    // The best path is the first of the last step's.
    const Node& best = nodes[cur][0];
    out->s1 = best.s1;
    out->s2 = best.s2;
    out->err = best.err;
    for (int j = N - 1, n = 0; j >= 0; --j) {
        out->d[j] = path[j][n];
        n = parents[j][n];
    }
    return out->err;
}

// The most promising codings that the look-ahead tries again.
constexpr int REFINE = 2;

// The filters and ranges in the order they are tried, so that the bound
// that cuts the later ones short is tight early: first the range whose
// steps just span the unit's prediction residual under each filter (the
// input's own history standing in for the decoded one), then the ranges
// further and further from it. All of them are tried; most stop after a few
// samples.
struct Order {
    uint8_t filter[52], range[52];
    int count = 0;
};

void OrderCodings(const int32_t* x, int bits, int32_t s1, int32_t s2, Order* order) {
    const int maxrange = bits == 8 ? 8 : 12;
    const int top = bits == 8 ? 127 : 7;
    int best[4];
    for (int f = 0; f < 4; ++f) {
        const CdiFilter& k = cdifilters[f];
        int32_t a = s1, b = s2, peak = 0;
        for (int j = 0; j < N; ++j) {
            const int32_t r = x[j] - ((k.k0 * a + k.k1 * b + 32) >> 6);
            peak = std::max(peak, r < 0 ? -r : r);
            b = a;
            a = x[j];
        }
        int shift = 0;
        while (shift < maxrange && (top << shift) < peak)
            ++shift;
        best[f] = maxrange - shift;
    }
    order->count = 0;
    for (int distance = 0; distance <= maxrange; ++distance)
        for (int f = 0; f < 4; ++f)
            for (int side = distance == 0 ? 1 : 0; side < 2; ++side) {
                const int r = side == 0 ? best[f] - distance : best[f] + distance;
                if (r < 0 || r > maxrange) continue;
                order->filter[order->count] = static_cast<uint8_t>(f);
                order->range[order->count] = static_cast<uint8_t>(r);
                ++order->count;
            }
}

Coded EncodeUnit(const int32_t* x, int bits, CdiSearch search, int32_t s1, int32_t s2) {
    Coded best[REFINE];
    Coded trial;
    const int keep = search == CdiSearch::Lookahead ? REFINE : 1;
    Order order;
    OrderCodings(x, bits, s1, s2, &order);
    for (int k = 0; k < order.count; ++k) {
        const int filter = order.filter[k], range = order.range[k];
        const Quantiser q = QuantiserOf(bits, filter, range);
        if (Greedy(x, q, s1, s2, best[keep - 1].err, 0, &trial) == NONE) continue;
        trial.filter = filter;
        trial.range = range;
        int at = keep - 1;
        while (at > 0 && best[at - 1].err > trial.err) {
            best[at] = best[at - 1];
            --at;
        }
        best[at] = trial;
    }
    if (search == CdiSearch::Exhaustive) return best[0];
    Coded chosen = best[0];
    for (int k = 0; k < keep && best[k].err != NONE; ++k) {
        const Quantiser q = QuantiserOf(bits, best[k].filter, best[k].range);
        for (int variant = 0; variant < 2; ++variant) {
            // The beam, and error feedback of half the last error: kept
            // only where it decodes nearer.
            const int64_t e = variant == 0 ? Beam(x, q, s1, s2, chosen.err, &trial)
                                           : Greedy(x, q, s1, s2, chosen.err, 32, &trial);
            if (e == NONE) continue;
            trial.filter = best[k].filter;
            trial.range = best[k].range;
            chosen = trial;
        }
    }
    return chosen;
}

uint8_t Bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

} // namespace

bool CdiLevelCoding(char letter, bool stereo, CdiCoding* out) {
    const char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
#define QV_LEVEL_CODING(l, b, r)                                                                   \
    if (up == l) {                                                                                 \
        *out = CdiCoding{stereo, r, b};                                                            \
        return true;                                                                               \
    }
    QV_CDI_LEVELS(QV_LEVEL_CODING)
#undef QV_LEVEL_CODING
    return false;
}

char CdiLevelOf(const CdiCoding& coding) {
#define QV_LEVEL_OF(l, b, r)                                                                       \
    if (coding.bits == b && coding.rate == r) return l;
    QV_CDI_LEVELS(QV_LEVEL_OF)
#undef QV_LEVEL_OF
    return '?';
}

size_t CdiSamplesPerSector(const CdiCoding& coding) {
    return static_cast<size_t>(coding.bits == 8 ? 4 : 8) * CDI_UNIT_SAMPLES * CDI_GROUPS_PER_SECTOR;
}

namespace {

// One channel's units of a block of sound groups, coded in turn from the
// channel's history: params gets each unit's filter and range, data its 28
// values.
void EncodeChannel(const int16_t* in, int stride, size_t units, int bits, CdiSearch search,
                   int32_t* s1, int32_t* s2, uint8_t* params, int8_t* data) {
    for (size_t u = 0; u < units; ++u) {
        int32_t x[N];
        for (int j = 0; j < N; ++j)
            x[j] = in[(u * N + j) * stride];
        const Coded c = EncodeUnit(x, bits, search, *s1, *s2);
        *s1 = c.s1;
        *s2 = c.s2;
        params[u] = static_cast<uint8_t>(c.filter << 4 | c.range);
        std::memcpy(data + u * N, c.d.data(), N);
    }
}

// Sound groups from the units of each channel: in stereo the left
// channel's units take the even places, the right's the odd ones.
void PackGroup(const uint8_t* const* params, const int8_t* const* data, int bits, bool stereo,
               uint8_t* group) {
    const int units = bits == 8 ? 4 : 8;
    std::memset(group, 0, CDI_SOUNDGROUP);
    uint8_t p[8] = {};
    for (int u = 0; u < units; ++u) {
        const int ch = stereo ? (u & 1) : 0;
        const int slot = stereo ? u / 2 : u;
        p[u] = params[ch][slot];
        const int8_t* d = data[ch] + slot * N;
        for (int j = 0; j < N; ++j) {
            if (bits == 8)
                group[16 + 4 * j + u] = static_cast<uint8_t>(d[j]);
            else
                group[16 + 4 * j + u / 2] |=
                    static_cast<uint8_t>((d[j] & 0x0f) << ((u & 1) ? 4 : 0));
        }
    }
    // Each parameter is written twice at 4 bits (units 0-3 in bytes 0-7,
    // units 4-7 in bytes 8-15) and four times at 8.
    for (int b = 0; b < 16; ++b)
        group[b] = bits == 8 ? p[b & 3] : p[(b & 3) + (b >= 8 ? 4 : 0)];
}

void WriteSectorHead(uint8_t* sector, bool raw, size_t index, const uint8_t head[4]) {
    uint8_t* sh = sector;
    if (raw) {
        std::memcpy(sector, CDI_SECTOR_SYNC, sizeof CDI_SECTOR_SYNC);
        const size_t lba = index + 150; // 00:02:00, where a disc's data begins
        sector[12] = Bcd(static_cast<int>(lba / (75 * 60) % 100));
        sector[13] = Bcd(static_cast<int>(lba / 75 % 60));
        sector[14] = Bcd(static_cast<int>(lba % 75));
        sector[15] = 2;
        sh = sector + 16;
    }
    std::memcpy(sh, head, 4);
    std::memcpy(sh + 4, head, 4);
}

// Sectors coded between two hand-overs of the channels' work.
constexpr size_t BLOCK = 32;

} // namespace

std::vector<uint8_t> CdiEncodeSectors(const int16_t* samples, size_t count,
                                      const CdiEncodeSettings& settings) {
    const CdiCoding& coding = settings.coding;
    const bool raw = settings.sectorsize == CDI_SECTOR_RAW;
    const size_t size = raw ? CDI_SECTOR_RAW : CDI_SECTOR_FORM2;
    const int channels = coding.stereo ? 2 : 1;
    const size_t persector = CdiSamplesPerSector(coding);
    const size_t pergroup = persector / CDI_GROUPS_PER_SECTOR;
    const size_t sectors = std::max<size_t>(1, (count + persector - 1) / persector);
    const uint8_t codingbyte = static_cast<uint8_t>(
        (coding.stereo ? 1 : 0) | (coding.rate == 18900 ? 4 : 0) | (coding.bits == 8 ? 0x10 : 0));
    std::vector<uint8_t> out(sectors * size, 0);
    // A block's samples, the last filled out with silence, and its units.
    const size_t blockunits = BLOCK * persector / channels / N; // a channel's
    std::vector<int16_t> block(BLOCK * persector);
    std::vector<uint8_t> params[2];
    std::vector<int8_t> data[2];
    int32_t s1[2] = {0, 0}, s2[2] = {0, 0};
    for (int ch = 0; ch < channels; ++ch) {
        params[ch].resize(blockunits);
        data[ch].resize(blockunits * N);
    }
    for (size_t first = 0; first < sectors; first += BLOCK) {
        const size_t n = std::min(BLOCK, sectors - first);
        const size_t from = first * persector;
        const size_t have = from < count ? std::min(count - from, n * persector) : 0;
        std::copy(samples + from, samples + from + have, block.begin());
        std::fill(block.begin() + static_cast<long>(have), block.end(), 0);
        const size_t units = n * persector / channels / N;
        auto code = [&](int ch) {
            EncodeChannel(block.data() + ch, channels, units, coding.bits, settings.search, &s1[ch],
                          &s2[ch], params[ch].data(), data[ch].data());
        };
        // The two channels never meet: the right one is coded beside the left.
        std::thread right;
        if (channels == 2) right = std::thread(code, 1);
        code(0);
        if (right.joinable()) right.join();
        for (size_t s = 0; s < n; ++s) {
            const size_t index = first + s;
            uint8_t* sector = out.data() + index * size;
            const bool last = index + 1 == sectors;
            const uint8_t submode = CDI_SM_REALTIME | CDI_SM_FORM2 | CDI_SM_AUDIO |
                                    (last ? static_cast<uint8_t>(CDI_SM_EOR | CDI_SM_EOF) : 0);
            const uint8_t head[4] = {settings.file, settings.channel, submode, codingbyte};
            WriteSectorHead(sector, raw, index, head);
            uint8_t* sh = raw ? sector + 16 : sector;
            for (int g = 0; g < CDI_GROUPS_PER_SECTOR; ++g) {
                const size_t slot = (s * CDI_GROUPS_PER_SECTOR + g) * (pergroup / channels / N);
                const uint8_t* p[2] = {params[0].data() + slot,
                                       channels == 2 ? params[1].data() + slot : nullptr};
                const int8_t* d[2] = {data[0].data() + slot * N,
                                      channels == 2 ? data[1].data() + slot * N : nullptr};
                PackGroup(p, d, coding.bits, coding.stereo, sh + 8 + g * CDI_SOUNDGROUP);
            }
            const uint32_t edc = CdiSectorEdc(sh, FORM2_EDC_SPAN);
            for (int b = 0; b < 4; ++b)
                sh[FORM2_EDC_SPAN + b] = static_cast<uint8_t>(edc >> (8 * b));
        }
    }
    return out;
}

uint32_t CdiSectorEdc(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int k = 0; k < 8; ++k)
                v = (v >> 1) ^ ((v & 1) ? 0xd8018001u : 0);
            t[i] = v;
        }
        return t;
    }();
    uint32_t edc = 0;
    for (size_t i = 0; i < size; ++i)
        edc = (edc >> 8) ^ table[(edc ^ data[i]) & 0xff];
    return edc;
}

double CdiSnr(const int16_t* ref, const int16_t* got, size_t n) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        const double r = ref[i];
        const double e = r - got[i];
        signal += r * r;
        noise += e * e;
    }
    if (noise == 0) return 200;
    if (signal == 0) return -200;
    return 10 * std::log10(signal / noise);
}
