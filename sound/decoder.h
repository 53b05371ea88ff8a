// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a sound file in order, as stereo float samples at the mixer's
// rate: WAV, AIFF, FLAC and whatever else libsndfile reads, and files of
// CD-i ADPCM sectors (adpcm.h), resampled with libsamplerate when the
// file's rate differs from the mixer's. Nothing is sized from what a header
// claims: memory is a block of the file at a time, and the sound lasts as
// long as what decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Longest sound taken from a file: past it the file's sound ends.
constexpr long SOUNDCLIP_MAXSECONDS = 30 * 60;

// Frames every decoder has made on the calling thread: the desktop's thread
// makes none, the sound worker (clip.h) all.
long long SoundFramesDecodedOnThisThread();

class SoundDecoder {
  public:
    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // False with *why set ("cannot be opened", "is not a file", "cannot be
    // decoded (...)", "cannot be resampled from 1 Hz"...). A pipe, a device
    // or a directory is refused at once, without waiting on it.
    bool open(const std::string& path, int rate, std::string* why);
    int sourceRate() const { return sourcerate; }
    // Up to max frames (left, right) into out, in order from the start;
    // 0 at the end. A file damaged part way ends there.
    long read(float* out, long max);
    // Back to the file's start, as after open. False when that fails.
    bool rewind();
    // Frames read since the start or the last rewind.
    long long position() const { return made; }

  private:
    struct Source;
    std::unique_ptr<Source> source;
    std::string path;
    int rate = 0;
    int sourcerate = 0;
    void* resampler = nullptr; // SRC_STATE
    std::vector<float> in;     // stereo at the file's rate, not yet resampled
    size_t inat = 0;           // frames of in already taken
    bool inputended = false;
    bool outputended = false;
    long long made = 0;
    long fill(); // more of in; frames added
    void closeResampler();
};
