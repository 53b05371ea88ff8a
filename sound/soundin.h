// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file made ready for the CD-i encoder: read whole (WAV, AIFF, FLAC
// and whatever else libsndfile reads), its channels mixed to one or taken
// as two, resampled with libsamplerate to a level's rate and rounded to 16
// bits.
#pragma once

#include <string>
#include <vector>

struct SoundInput {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, a 16-bit sample / 32768
    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
};

// The file's bytes decoded; false with *why set when libsndfile cannot read
// them or they hold more than `maxseconds`.
bool ReadSoundInput(const std::string& bytes, long maxseconds, SoundInput* in, std::string* why);

// In 1 or 2 channels at `rate`, interleaved 16-bit: one channel is the mean
// of them all, two are the first two (a single channel goes to both). At
// the input's own rate and width the samples come back unchanged.
bool ConformSound(const SoundInput& in, int channels, int rate, std::vector<int16_t>* out,
                  std::string* why);
