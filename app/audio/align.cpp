// SPDX-License-Identifier: GPL-3.0-or-later
// The place of the output's next samples (align.h).
#include "app/audio/align.h"

#include <algorithm>

OutputAlign::OutputAlign(int samplerate, int64_t frame) : rate(samplerate), frameus(frame) {}

void OutputAlign::restart() {
    started = false;
    shownframes = 0;
    written = 0;
    writes = 0;
}

void OutputAlign::shown(long frames, int64_t nowus) {
    shownframes += frames;
    // The frame just shown is number shownframes - 1 of the start.
    const int64_t start = nowus - (shownframes - 1) * frameus;
    if (!started || shownframes == frames) {
        base = windowbase = start;
    } else {
        base = std::min(base, start);
        windowbase = std::min(windowbase, start);
    }
}

long OutputAlign::place(int64_t nowus, int64_t latencyus, int64_t deviceus) {
    // The time the next sample to write is due, where the stream's end is
    // heard, and the earliest a sample written now can be heard.
    const int64_t due = base + static_cast<int64_t>(written) * 1000000 / rate;
    const int64_t end = nowus + latencyus;
    const int64_t earliest = nowus + std::max<int64_t>(0, deviceus) + MarginUs;
    const int64_t need = earliest - due;
    int64_t at = end;
    if (!started) {
        started = true;
        delayus = std::max(LeastDelayUs, need);
        windowneed = need;
        writes = 0;
        at = due + delayus;
    } else {
        // A little too late for the delay: it grows at once. Much too late
        // (a stall of the frame clock): only this write is late, and the
        // next goes back over it to where the sound is due.
        const bool stall = need > delayus + GrowUs;
        if (!stall) {
            windowneed = std::max(windowneed, need);
            delayus = std::max(delayus, need);
        }
        if (++writes >= Window) {
            // The steps of a window all made it with less: the delay comes
            // down to what they needed, and the start's time to the
            // earliest they showed.
            writes = 0;
            const int64_t least = std::max(LeastDelayUs, windowneed);
            if (least + ToleranceUs < delayus) delayus = least;
            windowneed = need;
            base = windowbase;
            windowbase = nowus - (shownframes - 1) * frameus;
        }
        const int64_t target = due + delayus;
        if (end < earliest || end < target - ToleranceUs || end > target + ToleranceUs)
            at = std::max(target, earliest);
    }
    return static_cast<long>((at - end) * rate / 1000000);
}

void OutputAlign::wrote(long samples) {
    written += samples;
}
