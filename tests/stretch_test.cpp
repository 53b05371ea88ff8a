// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's output plays a recording's frames of 1600 samples in 33 ms:
// stretched in time, the tone of the sound stays where it was, and the
// stretch begins with the first sample and keeps up, frame for frame.
#include "app/audio/stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int In = 1600, Out = Rate * 33 / 1000;

// The frequency of a steady tone from its rising zero crossings.
double Pitch(const std::vector<int16_t>& lr, long from, long to) {
    long first = -1, last = -1, crossings = 0;
    for (long i = from + 1; i < to; ++i)
        if (lr[2 * (i - 1)] < 0 && lr[2 * i] >= 0) {
            if (first < 0) first = i;
            last = i;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(Rate) / (last - first) : 0;
}

TEST(FrameStretch, AFramesSamplesTakeTheDesktopsFrameAndKeepTheirPitch) {
    // Three seconds of frames: a 441 Hz tone that starts with the first
    // sample after silence of two frames.
    const int frames = 90;
    std::vector<int16_t> sound(2L * In * frames, 0);
    for (long i = 2L * In; i < static_cast<long>(sound.size() / 2); ++i)
        for (int c = 0; c < 2; ++c)
            sound[2 * i + c] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 441.0 * i / Rate));
    FrameStretch stretch(Rate, In, Out);
    std::vector<int16_t> out;
    long most = 0;
    for (int f = 0; f < frames; ++f) {
        stretch.push(sound.data() + 2L * In * f, In, &out);
        // Never more than a few frames behind what went in.
        most = std::max(most, static_cast<long>(f + 1) * Out - static_cast<long>(out.size() / 2));
    }
    EXPECT_LT(most, 8L * Out);
    const long n = static_cast<long>(out.size() / 2);
    ASSERT_GT(n, 60L * Out);
    // The tone is 441 Hz still, not 445.5 as played faster.
    EXPECT_NEAR(Pitch(out, 10L * Out, n), 441.0, 2.0);
    // It starts where its frame starts in the desktop's time, within a
    // frame's worth of samples.
    long start = 0;
    while (start < n && std::abs(out[2 * start]) < 2000)
        ++start;
    EXPECT_NEAR(start, 2.0 * Out, Out);
    // A new start forgets the sound before it.
    stretch.reset();
    std::vector<int16_t> quiet(2L * In * 10, 0), after;
    for (int f = 0; f < 10; ++f)
        stretch.push(quiet.data() + 2L * In * f, In, &after);
    int loudest = 0;
    for (int16_t v : after)
        loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    EXPECT_LT(loudest, 50);
}

} // namespace
