// SPDX-License-Identifier: GPL-3.0-or-later
// FLAC files for the sound tests (flacfile.h).
#include "support/flacfile.h"

#include <sndfile.h>

// Makes input for sound tests: WriteFlacFile encodes samples through libsndfile, and LyingFlac
// overwrites header fields in the bytes of such a file.
bool WriteFlacFile(const std::string& path, int rate, const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t n = static_cast<sf_count_t>(samples.size());
    const bool ok = sf_write_short(f, samples.data(), n) == n;
    // The file is closed even after a short write, which still gives false.
    return sf_close(f) == 0 && ok;
}

std::string LyingFlac(const std::string& flac, uint64_t rate, uint64_t channels, uint64_t frames) {
    std::string bytes = flac;
    // The eight bytes replaced start at 4 + 4 + 10 = 18, so input shorter than 26 bytes comes back
    // unchanged.
    if (bytes.size() < 26) return bytes;
    // 20 bits of rate, 3 of channels - 1, 5 of bits - 1 (16), 36 of frames.
    const uint64_t fields = rate << 44 | (channels - 1) << 41 | uint64_t{15} << 36 | frames;
    // Highest byte first: 44100 Hz mono with few frames begins 0A C4 40 F0.
    for (int i = 0; i < 8; ++i)
        bytes[18 + i] = static_cast<char>(fields >> (56 - 8 * i));
    return bytes;
}
