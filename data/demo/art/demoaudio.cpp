// SPDX-License-Identifier: GPL-3.0-or-later
// demoaudio OUT.AUD: writes the demo title's chime, a file of CD-i ADPCM
// sectors (level A, mono, 37.8 kHz) that the tour loops. Filter 0 and one
// fixed range carry a tone this plain well enough.
#include "sound/adpcm.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demoaudio OUT.AUD\n");
        return 2;
    }
    const CdiCoding coding{false, 37800, 8};
    const int rate = coding.rate;
    // 1.6 seconds: two bell strokes of a fifth, each dying away, so that
    // the loop's seam falls where the sound is quiet.
    const int n = rate * 16 / 10;
    std::vector<int16_t> pcm(n);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i % (n / 2)) / rate;
        const double env = std::exp(-t * 5.0);
        const double v = 0.6 * std::sin(2 * pi * 660 * t) + 0.4 * std::sin(2 * pi * 990 * t);
        pcm[i] = static_cast<int16_t>(std::lround(12000 * env * v));
    }
    const std::vector<uint8_t> sectors = CdiEncodeFilter0(pcm, coding, 1);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(sectors.data(), 1, sectors.size(), f) != sectors.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "demoaudio: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
