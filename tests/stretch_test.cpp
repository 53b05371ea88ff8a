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

// Frames of sound, 1600 samples each: a 441 Hz tone in frames from to to,
// silence around it.
std::vector<int16_t> Tone(long frames, long from, long to) {
    std::vector<int16_t> sound(2L * In * frames, 0);
    for (long i = from * In; i < std::min(frames, to) * In; ++i)
        for (int c = 0; c < 2; ++c)
            sound[2 * i + c] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 441.0 * i / Rate));
    return sound;
}

TEST(AheadStretch, FedTheFramesToComeAFrameIsOutWhenItHasPassed) {
    // Nothing changes what comes: the stretch makes what it makes of the
    // whole sound at once, and each push has all of the frame just passed
    // out, where the plain stretch is over a frame behind.
    const long frames = 60, ahead = 3;
    const std::vector<int16_t> sound = Tone(frames + ahead, 0, frames + ahead);
    FrameStretch plain(Rate, In, Out);
    std::vector<int16_t> whole;
    for (long f = 0; f < frames + ahead; ++f)
        plain.push(sound.data() + 2L * In * f, In, &whole);
    AheadStretch stretch(Rate, In, Out);
    std::vector<int16_t> out, made;
    for (long f = 0; f < frames; ++f) {
        long from = -1;
        made.clear();
        stretch.push(sound.data() + 2L * In * f, 1, sound.data() + 2L * In * (f + 1), ahead, &made,
                     &from);
        ASSERT_EQ(from, static_cast<long>(out.size() / 2)) << f;
        out.insert(out.end(), made.begin(), made.end());
        ASSERT_GE(static_cast<long>(out.size() / 2), (f + 1) * Out) << f;
    }
    ASSERT_LE(out.size(), whole.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.begin()));
}

TEST(AheadStretch, WhatALineChangesIsMadeAgainFromItsFrame) {
    // The tone stops at frame 30 (a Stop line), and starts at frame 70 (a
    // Play), neither known before its frame has passed: what went ahead is
    // the sound going on as it was. Each change is made again from the
    // first frame not passed, that frame's place in the stretched sound.
    const long frames = 100, ahead = 3;
    const std::vector<int16_t> real = Tone(frames + ahead, 0, 30);
    const std::vector<int16_t> after = Tone(frames + ahead, 70, frames + ahead);
    std::vector<int16_t> heard(2L * Out * (frames + ahead), 0);
    AheadStretch stretch(Rate, In, Out);
    std::vector<int16_t> made;
    std::vector<long> restarts;
    long end = 0;
    for (long f = 0; f < frames; ++f) {
        const std::vector<int16_t>& now = f < 70 ? real : after;
        // Ahead, the sound as it stands once frame f has passed: the tone
        // going on until the stop has been reached, silence until the play.
        const std::vector<int16_t> next = f < 30   ? Tone(frames + ahead, 0, frames + ahead)
                                          : f < 70 ? real
                                                   : after;
        long from = -1;
        made.clear();
        stretch.push(now.data() + 2L * In * f, 1, next.data() + 2L * In * (f + 1), ahead, &made,
                     &from);
        if (from != end) restarts.push_back(from);
        // What is made again replaces what was there.
        std::copy(made.begin(), made.end(), heard.begin() + 2 * from);
        end = from + static_cast<long>(made.size() / 2);
        ASSERT_GE(end, (f + 1) * Out) << f;
    }
    EXPECT_EQ(restarts, (std::vector<long>{30 * Out, 70 * Out}));
    // Silence from the stop's frame to the play's, within a few ms at the
    // edges, and the tone at its pitch after.
    int loudest = 0;
    for (long i = 30 * Out + 240; i < 70 * Out - 240; ++i)
        loudest = std::max(loudest, std::abs(static_cast<int>(heard[2 * i])));
    EXPECT_LT(loudest, 100);
    EXPECT_NEAR(Pitch(heard, 72 * Out, 99 * Out), 441.0, 2.0);
    EXPECT_NEAR(Pitch(heard, 2 * Out, 28 * Out), 441.0, 2.0);
}

} // namespace
