// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the CD-i ADPCM decoder on files of sectors. Beyond the sanitizers
// it checks that a refusal says why and that decoded audio has a shape the
// format allows: whole sound groups, one or two channels, a CD-i rate.
#include "sound/adpcm.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CdiAudio audio;
    std::string why;
    if (!CdiLooksLikeSectors(data, size)) return 0;
    if (!CdiDecodeSectors(data, size, &audio, &why)) {
        if (why.empty()) {
            std::fprintf(stderr, "invariant broken: a refusal without a reason\n");
            std::abort();
        }
        return 0;
    }
    // Every sound group gives 224 samples (4 bits) or 112 (8 bits) over
    // all channels, so a sector's worth is a multiple of 112.
    if (audio.channels < 1 || audio.channels > 2 || audio.samples.size() % 112 != 0 ||
        (audio.rate != 37800 && audio.rate != 18900)) {
        std::fprintf(stderr, "invariant broken: decoded audio of an impossible shape\n");
        std::abort();
    }
    return 0;
}
