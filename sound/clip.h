// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file decoded for the mixer: stereo float samples at the mixer's
// rate. WAV, AIFF, FLAC and whatever else libsndfile reads, and files of
// CD-i ADPCM sectors (adpcm.h), resampled with libsamplerate when the
// file's rate differs from the mixer's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct SoundClip {
    int sourcerate = 0;        // the file's own rate
    std::vector<float> frames; // left, right, in -1 .. 1 (a 16-bit sample / 32768)
    long length() const { return static_cast<long>(frames.size() / 2); }
};

// Longest file the mixer takes in, so a wrong file cannot exhaust memory.
constexpr long SOUNDCLIP_MAXSECONDS = 30 * 60;

// False with *why set when the file cannot be read or decoded.
bool LoadSoundClip(const std::string& path, int rate, SoundClip* clip, std::string* why);

// The same from samples already in memory (interleaved, 1 or 2 channels,
// 16-bit), for the CD-i decoder and tests.
bool MakeSoundClip(const std::vector<float>& interleaved, int channels, int sourcerate, int rate,
                   SoundClip* clip, std::string* why);
