// SPDX-License-Identifier: GPL-3.0-or-later
// CD-i ADPCM decoding (adpcm.h).
#include "sound/adpcm.h"

#include <algorithm>
#include <cstring>

namespace {

int16_t Clip16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

// One sample of a sound unit: the data scaled to 16 bits by the range, plus
// the filter's prediction from the channel's two previous outputs. The
// prediction is in 64ths and rounds to the nearest whole number, halves
// upward; the sum is clipped to 16 bits and becomes the next history.
int16_t Predict(int32_t scaled, int filter, CdiAdpcmState* st, int ch) {
    const CdiFilter& f = cdifilters[filter & 3];
    const int32_t prediction = (f.k0 * st->s1[ch] + f.k1 * st->s2[ch] + 32) >> 6;
    const int32_t sum = scaled + prediction;
    const int16_t out = Clip16(sum);
    st->clipped += out != sum;
    st->s2[ch] = st->s1[ch];
    st->s1[ch] = out;
    return out;
}

} // namespace

// Units are decoded one after another, not word by word, because each continues its channel's
// history: in mono unit 1 follows unit 0, in stereo unit 2 follows unit 0. The state is read and
// updated, so the caller passes the same one for the next group.
int CdiDecodeSoundGroup(const uint8_t* group, int bits, bool stereo, CdiAdpcmState* state,
                        int16_t* out) {
    const int units = bits == 8 ? 4 : 8;
    // Level A has its four parameters in bytes 0 to 3, levels B and C their
    // eight in bytes 4 to 11; the other bytes repeat them.
    const uint8_t* params = bits == 8 ? group : group + 4;
    const uint8_t* data = group + 16;
    const int maxrange = bits == 8 ? 8 : 12;
    const int channels = stereo ? 2 : 1;
    for (int u = 0; u < units; ++u) {
        // The cap equals 16 - bits, which keeps the division by 2^range below exact. A 4-bit unit
        // with 13 to 15 here acts as 12.
        const int range = std::min<int>(params[u] & 0x0f, maxrange);
        const int filter = (params[u] >> 4) & 3;
        const int ch = stereo ? (u & 1) : 0;
        // In stereo, unit 5 is slot 2 of channel 1, so its sample 3 lands at (2 * 28 + 3) * 2 + 1
        // = 119.
        const int slot = stereo ? u / 2 : u; // the unit's place in its channel
        for (int j = 0; j < CDI_UNIT_SAMPLES; ++j) {
            int32_t d;
            if (bits == 8) {
                d = static_cast<int8_t>(data[4 * j + u]);
            } else {
                // Two units share a byte: the even one has the low nibble, the odd one the high.
                const uint8_t byte = data[4 * j + u / 2];
                d = ((u & 1) ? byte >> 4 : byte & 0x0f);
                // Sign-extends the nibble: 15 becomes 7 - 8 = -1, 8 becomes -8, and 7 stays 7.
                d = (d ^ 8) - 8;
            }
            // d * 2^(maxrange - range) then to 16 bits: 4-bit data is the
            // top nibble of a 16-bit word, 8-bit data its top byte.
            const int32_t scaled = d * (1 << (16 - bits)) / (1 << range);
            // A 4-bit d of -3 at range 4 arrives here as -3 * 4096 / 16 = -768.
            const int16_t s = Predict(scaled, filter, state, ch);
            out[(slot * CDI_UNIT_SAMPLES + j) * channels + ch] = s;
        }
    }
    return units * CDI_UNIT_SAMPLES;
}

// Three fields of two bits each, from the bottom up; the top two bits are not looked at. 0x05
// gives stereo, 18900 Hz and 4 bits. On false, out is left as it was.
bool CdiParseCoding(uint8_t coding, CdiCoding* out) {
    const int chans = coding & 3;
    const int rate = (coding >> 2) & 3;
    const int bits = (coding >> 4) & 3;
    if (chans > 1 || rate > 1 || bits > 1) return false;
    out->stereo = chans == 1;
    out->rate = rate == 0 ? 37800 : 18900;
    out->bits = bits == 0 ? 4 : 8;
    return true;
}

namespace {

// An audio sector says so in its subheader, which is written twice.
bool IsAudioSubheader(const uint8_t* sh) {
    return std::memcmp(sh, sh + 4, 4) == 0 && (sh[2] & CDI_SM_AUDIO) != 0 &&
           (sh[2] & CDI_SM_FORM2) != 0;
}

} // namespace

bool CdiSectorLayout(const uint8_t* head, size_t headsize, size_t filesize, CdiLayout* out) {
    if (filesize >= CDI_SECTOR_RAW && filesize % CDI_SECTOR_RAW == 0 && headsize >= 12 &&
        std::memcmp(head, CDI_SECTOR_SYNC, 12) == 0) {
        *out = {CDI_SECTOR_RAW, 16};
        return true;
    }
    if (filesize < CDI_SECTOR_FORM2 || filesize % CDI_SECTOR_FORM2 != 0) return false;
    // Sectors from the subheader on: the first may hold video or data of an
    // interleaved file, so an audio sector among the first few will do, as
    // long as the first is a sector at all (its subheader written twice).
    if (headsize < 8 || std::memcmp(head, head + 4, 4) != 0) return false;
    for (size_t at = 0; at + 8 <= headsize && at < CDI_LAYOUT_SCAN * CDI_SECTOR_FORM2;
         at += CDI_SECTOR_FORM2)
        if (IsAudioSubheader(head + at)) {
            *out = {CDI_SECTOR_FORM2, 0};
            return true;
        }
    return false;
}

bool CdiLooksLikeSectors(const uint8_t* data, size_t size) {
    CdiLayout layout;
    return CdiSectorLayout(data, size, size, &layout);
}

int CdiDecodeSector(const uint8_t* sh, CdiSectorReader* reader, int16_t* out, std::string* why) {
    if ((sh[2] & CDI_SM_AUDIO) == 0 || (sh[2] & CDI_SM_FORM2) == 0) return 0;
    if (reader->channel >= 0 && sh[1] != reader->channel) return 0;
    CdiCoding c;
    if (!CdiParseCoding(sh[3], &c)) {
        *why = "sector " + std::to_string(reader->sector) + " has a reserved audio coding";
        return -1;
    }
    if (reader->channel < 0) {
        reader->channel = sh[1];
        reader->coding = c;
    } else if (c.rate != reader->coding.rate || c.stereo != reader->coding.stereo) {
        *why = "the audio coding changes at sector " + std::to_string(reader->sector);
        return -1;
    }
    int n = 0;
    const uint8_t* groups = sh + 8;
    for (int g = 0; g < CDI_GROUPS_PER_SECTOR; ++g)
        n += CdiDecodeSoundGroup(groups + g * CDI_SOUNDGROUP, c.bits, c.stereo, &reader->state,
                                 out + n);
    return n;
}

bool CdiDecodeSectors(const uint8_t* data, size_t size, CdiAudio* out, std::string* why) {
    *out = CdiAudio();
    CdiLayout layout;
    if (!CdiSectorLayout(data, size, size, &layout)) {
        *why = "not a file of CD-i sectors";
        return false;
    }
    CdiSectorReader reader;
    int16_t pcm[CDI_SECTOR_SAMPLES];
    for (size_t at = 0; at + layout.sector <= size; at += layout.sector, ++reader.sector) {
        const int n = CdiDecodeSector(data + at + layout.subheader, &reader, pcm, why);
        if (n < 0) return false;
        out->samples.insert(out->samples.end(), pcm, pcm + n);
    }
    if (reader.channel < 0) {
        *why = "no audio sector";
        return false;
    }
    out->rate = reader.coding.rate;
    out->channels = reader.coding.stereo ? 2 : 1;
    out->clipped = reader.state.clipped;
    return true;
}

std::vector<uint8_t> CdiEncodeFilter0(const std::vector<int16_t>& samples, const CdiCoding& coding,
                                      int range) {
    const int channels = coding.stereo ? 2 : 1;
    const int units = coding.bits == 8 ? 4 : 8;
    const size_t pergroup = static_cast<size_t>(units) * CDI_UNIT_SAMPLES; // all channels
    const size_t persector = pergroup * CDI_GROUPS_PER_SECTOR;
    const size_t sectors = std::max<size_t>(1, (samples.size() + persector - 1) / persector);
    const int maxrange = coding.bits == 8 ? 8 : 12;
    range = std::clamp(range, 0, maxrange);
    const int step = (1 << (16 - coding.bits)) >> range;
    const int lo = coding.bits == 8 ? -128 : -8;
    const int hi = coding.bits == 8 ? 127 : 7;
    const uint8_t codingbyte = static_cast<uint8_t>(
        (coding.stereo ? 1 : 0) | (coding.rate == 18900 ? 4 : 0) | (coding.bits == 8 ? 0x10 : 0));
    std::vector<uint8_t> out(sectors * CDI_SECTOR_FORM2, 0);
    for (size_t s = 0; s < sectors; ++s) {
        uint8_t* sh = out.data() + s * CDI_SECTOR_FORM2;
        const uint8_t submode =
            CDI_SM_REALTIME | CDI_SM_FORM2 | CDI_SM_AUDIO | (s + 1 == sectors ? CDI_SM_EOF : 0);
        const uint8_t head[4] = {1, 0, submode, codingbyte};
        std::memcpy(sh, head, 4);
        std::memcpy(sh + 4, head, 4);
        for (int g = 0; g < CDI_GROUPS_PER_SECTOR; ++g) {
            uint8_t* grp = sh + 8 + g * CDI_SOUNDGROUP;
            for (int p = 0; p < 16; ++p)
                grp[p] = static_cast<uint8_t>(range);
            for (int u = 0; u < units; ++u) {
                const int ch = coding.stereo ? (u & 1) : 0;
                const int slot = coding.stereo ? u / 2 : u;
                for (int j = 0; j < CDI_UNIT_SAMPLES; ++j) {
                    const size_t i = s * persector + g * pergroup +
                                     static_cast<size_t>(slot * CDI_UNIT_SAMPLES + j) * channels +
                                     ch;
                    const int v = i < samples.size() ? samples[i] : 0;
                    // Nearest step, halves away from zero.
                    const int q = std::clamp((v >= 0 ? v + step / 2 : v - step / 2) / step, lo, hi);
                    uint8_t* byte = grp + 16 + 4 * j + (coding.bits == 8 ? u : u / 2);
                    if (coding.bits == 8)
                        *byte = static_cast<uint8_t>(q);
                    else if (u & 1)
                        *byte = static_cast<uint8_t>((*byte & 0x0f) | ((q & 0x0f) << 4));
                    else
                        *byte = static_cast<uint8_t>((*byte & 0xf0) | (q & 0x0f));
                }
            }
        }
    }
    return out;
}
