// SPDX-License-Identifier: GPL-3.0-or-later
// The recording's sound in the desktop's frame: a frame of the playback
// clock carries 1600 samples (a recording has 30 frames a second) but lasts
// 33 ms on the desktop, 1584 samples at 48 kHz. Played as they are, the
// samples would fall behind the pictures by 1% (3.6 s in six minutes);
// resampled, every pitch would rise by a sixth of a semitone. Rubber Band
// stretches their time by 1584/1600 and keeps the pitch. Its own delay is
// taken off at each start (the padding it asks for goes in, and the output
// of that padding is dropped), so its output begins with the first sample.
#pragma once

#include <cstdint>
#include <vector>

class FrameStretch {
  public:
    FrameStretch(int rate, int inperframe, int outperframe);
    ~FrameStretch();
    FrameStretch(const FrameStretch&) = delete;
    FrameStretch& operator=(const FrameStretch&) = delete;

    // Stereo 16-bit samples in; what the stretch has made of them so far
    // appended to out.
    void push(const int16_t* lr, long frames, std::vector<int16_t>* out);
    // A new start: nothing of the sound before stays in it.
    void reset();

  private:
    void* state; // RubberBandState
    long discard = 0;
    std::vector<float> in[2], made[2];
};
