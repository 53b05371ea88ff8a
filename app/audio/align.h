// SPDX-License-Identifier: GPL-3.0-or-later
// Where the output's next samples go in its stream, so that the sound of a
// frame is heard when the frame is shown. The output's stream runs on by
// itself (silence where nothing was written), so any place in it is a time:
// now plus the latency the output measures for a sample written at its end.
// The samples come a timer step at a time, just after the step has shown
// its frame; what is written goes on from the last write unless that would
// be heard too early or too late by more than a few milliseconds: then the
// write leaves silence before it, or overwrites the part of the stream that
// is still queued. A write that comes much too late (the frame clock
// stalled) is heard as soon as it can be, and the next one on time goes
// back over it.
//
// Each sample of the stretched sound has its time: sample i of those since
// the start was due i samples after the start's frame was shown. It is
// placed `delay` after that, the least the output can do: what the device
// holds (not to be overwritten), a margin for the steps' lateness, and the
// stretch's own hold-back. The delay goes up at once when a step comes a
// little too late for it, and back down when the steps of a few seconds
// allow.
#pragma once

#include <cstdint>

class OutputAlign {
  public:
    // rate: the output's samples a second; frameus: the desktop's frame.
    OutputAlign(int rate, int64_t frameus);

    // A new start (the first write after an open or a stop).
    void restart();
    // frames more frames of the playback clock have been shown, the last of
    // them at nowus (steady clock).
    void shown(long frames, int64_t nowus);
    // Before a write of samples: latencyus is the output's measured time from
    // now until a sample written at its end is heard (negative when it ran
    // dry and its end is behind what it plays), deviceus the part of it the
    // device holds. The answer is where the write goes: samples of silence
    // to leave before it (positive) or of queued sound to overwrite
    // (negative), from the end.
    long place(int64_t nowus, int64_t latencyus, int64_t deviceus);
    // samples were written where place said.
    void wrote(long samples);
    // The next write begins with sample `sample` of the stretched sound since
    // the start: the one after the last write's, or an earlier one that
    // replaces what was written from there.
    void next(long sample) { written = sample; }

    // The sound's delay after its frame now, in microseconds.
    int64_t delay() const { return delayus; }

    // Below this the delay does not go: a step's usual lateness.
    static constexpr int64_t LeastDelayUs = 10000;
    // What the stream may be off before a write is moved.
    static constexpr int64_t ToleranceUs = 4000;
    // Ahead of what the device holds, for the write to reach it in time.
    static constexpr int64_t MarginUs = 3000;
    // More than this over the delay is a stall, not a new delay.
    static constexpr int64_t GrowUs = 8000;
    // Writes over which the delay is looked at again.
    static constexpr int Window = 90;

  private:
    int rate;
    int64_t frameus;
    bool started = false;
    long shownframes = 0; // since the start
    long written = 0;     // samples since the start
    // When the start's frame was shown: the earliest the steps of the last
    // window allow (a late step shows its frame late; the frame was due
    // earlier).
    int64_t base = 0;
    int64_t windowbase = 0;
    int64_t delayus = 0;
    int64_t windowneed = 0; // the most delay a write of this window needed
    int writes = 0;
};
