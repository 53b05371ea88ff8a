// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the CD-i ADPCM decoder on files of sectors, and the encoder on the
// same bytes taken as sound. Beyond the sanitizers it checks that a refusal
// says why and that decoded audio has a shape the format allows: whole sound
// groups, one or two channels, a CD-i rate; and that whatever sound goes in,
// the encoder's file decodes in the coding asked for, to the length of its
// sectors, without a sum the decoder must clip.
#include "sound/adpcm.h"
#include "sound/adpcmenc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void DecodeAsSectors(const uint8_t* data, size_t size) {
    CdiAudio audio;
    std::string why;
    if (!CdiLooksLikeSectors(data, size)) return;
    if (!CdiDecodeSectors(data, size, &audio, &why)) {
        if (why.empty()) Broken("a refusal without a reason");
        return;
    }
    // Every sound group gives 224 samples (4 bits) or 112 (8 bits) over
    // all channels, so a sector's worth is a multiple of 112.
    if (audio.channels < 1 || audio.channels > 2 || audio.samples.size() % 112 != 0 ||
        (audio.rate != 37800 && audio.rate != 18900))
        Broken("decoded audio of an impossible shape");
}

// The first byte picks the level, the channels and the sector size; the
// rest, up to a sector and a half of sound, are 16-bit samples.
void EncodeAsSound(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const int pick = data[0];
    CdiEncodeSettings settings;
    CdiLevelCoding("ABC"[pick % 3], (pick / 3) & 1, &settings.coding);
    settings.sectorsize = (pick / 6) & 1 ? CDI_SECTOR_FORM2 : CDI_SECTOR_RAW;
    const size_t persector = CdiSamplesPerSector(settings.coding);
    const size_t n = std::min((size - 1) / 2, persector * 3 / 2);
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i)
        pcm[i] = static_cast<int16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    const std::vector<uint8_t> file = CdiEncodeSectors(pcm.data(), n, settings);
    const size_t sectors = std::max<size_t>(1, (n + persector - 1) / persector);
    CdiAudio audio;
    std::string why;
    if (file.size() != sectors * static_cast<size_t>(settings.sectorsize) ||
        !CdiDecodeSectors(file.data(), file.size(), &audio, &why))
        Broken("the encoder's file does not decode");
    if (audio.rate != settings.coding.rate || audio.channels != (settings.coding.stereo ? 2 : 1) ||
        audio.samples.size() != sectors * persector)
        Broken("the encoder's file decodes in another shape");
    if (audio.clipped != 0) Broken("the encoder's file makes the decoder clip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeAsSectors(data, size);
    EncodeAsSound(data, size);
    return 0;
}
