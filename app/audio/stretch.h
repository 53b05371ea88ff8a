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
#include <deque>
#include <memory>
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

// The stretch run ahead of the frame clock. Its output comes a window's
// worth (over a frame) after its input, so the frames just passed alone
// would be heard that much late: the frames that come next, as they will be
// if no line changes them, go in too. When a frame that has passed is not
// what went in for it (a line changed it), or what comes next is no longer
// what went in, the stretch starts again from the first frame that has not
// passed, and what it makes replaces what was made from there before.
class AheadStretch {
  public:
    AheadStretch(int rate, int inperframe, int outperframe);

    // passed: frames of sound that have just passed (inperframe samples
    // each); next: the frames after them as they stand now. What the
    // stretch has made goes to out, which comes empty; *from is the place of its first
    // sample among all the stretched samples since the start (frame F's
    // first sample is F x outperframe), after the last of before when the
    // stretch went on, earlier when it started again.
    void push(const int16_t* passed, long passedframes, const int16_t* next, long nextframes,
              std::vector<int16_t>* out, long* from);
    // A new start: frame 0 is the next to pass.
    void reset();

  private:
    void feed(const int16_t* lr, std::vector<int16_t>* out);
    void again(long* from);
    int in, outper;
    FrameStretch stretch;
    std::deque<std::vector<int16_t>> fed; // frames gone in that have not passed
    long passedcount = 0;                 // frames passed since the start
    long made = 0; // stretched samples since the start (the place of the next)
};
