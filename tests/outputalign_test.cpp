// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop output's placing of each step's samples: against a stand-in
// for the sound server's stream that reports its latency (what it has
// queued and what its device holds) and plays at its own clock, the sound
// of every frame is heard a fixed, least delay after the frame was shown:
// the latency taken off, the steps' lateness absorbed, the drift of the
// device's clock kept out, for minutes.
#include "app/audio/align.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int64_t FrameUs = 33000;
constexpr long PerFrame = Rate * 33 / 1000;

// A stream that plays on by itself: `end` is when the sample written at its
// end will be heard. Its device holds `device` microseconds and plays
// `speed` times as fast as the system's clock says.
struct Stream {
    int64_t device;
    double speed = 1.0;
    double end = 0;
    int64_t latency(int64_t now) const { return std::llround(end - static_cast<double>(now)); }
    // samples written offset samples from the end; returns when the first
    // of them is heard.
    double write(int64_t now, long offset, long samples) {
        // Never before what the device already holds.
        const double first =
            std::max(end + offset * 1e6 / Rate / speed, static_cast<double>(now + device));
        end = first + samples * 1e6 / Rate / speed;
        return first;
    }
};

struct Heard {
    double firstdelay, lastdelay, mostoff; // ms: heard minus shown
};

// frames steps of one frame each; late(f) is how late step f comes (us).
// The stretch hands out each frame's samples but for the last holdback of
// them, which come with the next.
template <typename Late> Heard Play(Stream s, long frames, Late late, long holdback = 0) {
    OutputAlign align(Rate, FrameUs);
    align.restart();
    const int64_t t0 = 5000000;
    s.end = t0; // ran dry long ago
    Heard run{0, 0, 0};
    for (long f = 0; f < frames; ++f) {
        const int64_t shown = t0 + f * FrameUs;
        const int64_t now = shown + late(f);
        align.shown(1, now);
        const long offset = align.place(now, s.latency(now), s.device);
        const long made = f == 0 ? PerFrame - holdback : PerFrame;
        const double first = s.write(now, offset, made);
        align.wrote(made);
        // The frame's first sample, holdback into what was written.
        const double heard = first + (f == 0 ? 0 : holdback * 1e6 / Rate / s.speed);
        const double off = (heard - static_cast<double>(shown)) / 1000;
        if (f == 0) run.firstdelay = off;
        run.lastdelay = off;
        run.mostoff = std::max(run.mostoff, std::abs(off));
    }
    return run;
}

TEST(OutputAlign, TheMeasuredLatencyIsTakenOffWhateverTheDeviceHolds) {
    // The device's part of the latency: none, a little, more than a frame.
    // Each frame is heard the least delay after it was shown: the margin
    // over what the device holds, not the stream's queue on top of it.
    struct Case {
        int64_t device;
        double delayms;
    } cases[] = {{0, 10.0}, {5000, 10.0}, {25000, 28.0}, {80000, 83.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const Heard run = Play(Stream{c.device}, 300, [](long) { return 0; });
        EXPECT_NEAR(run.firstdelay, c.delayms, 0.05);
        EXPECT_NEAR(run.lastdelay, c.delayms, 0.05);
        EXPECT_NEAR(run.mostoff, c.delayms, 0.05);
    }
}

TEST(OutputAlign, LateStepsSetTheDelayOnceAndMoveNothingAfter) {
    // Steps late by up to 6 ms, as a busy machine makes them: a frame's
    // sound cannot be heard before its step has written it and the device
    // has played what it holds, so the delay takes in the lateness, once,
    // and every frame keeps it (the latest step's sound is in time, the
    // others' queued).
    long latest = 0;
    const auto late = [](long f) { return (f * 7919) % 6000; };
    for (long f = 0; f < 900; ++f)
        latest = std::max<long>(latest, late(f));
    const Heard run = Play(Stream{5000}, 900, late);
    EXPECT_NEAR(run.lastdelay, 5.0 + 3.0 + latest / 1000.0, 0.05);
    EXPECT_NEAR(run.mostoff, run.lastdelay, 0.05);
}

TEST(OutputAlign, AStallMakesItsOwnFrameLateAndNoOtherOne) {
    // One step 250 ms late (the frame clock stalled): the stream ran dry,
    // so that frame's sound comes as soon as it can; the next step's sound
    // is where it is due, and so is every one after it.
    std::vector<double> offs;
    OutputAlign align(Rate, FrameUs);
    align.restart();
    Stream s{5000};
    const int64_t t0 = 1000000;
    s.end = t0;
    for (long f = 0; f < 300; ++f) {
        const int64_t shown = t0 + f * FrameUs;
        // Frames 100 to 107 all come at the end of the stall.
        const int64_t now = f < 100 ? shown : std::max(shown, t0 + 100 * FrameUs + 250000);
        align.shown(1, now);
        const long offset = align.place(now, s.latency(now), s.device);
        offs.push_back((s.write(now, offset, PerFrame) - static_cast<double>(shown)) / 1000);
        align.wrote(PerFrame);
    }
    EXPECT_NEAR(offs[99], 10.0, 0.05);
    EXPECT_NEAR(offs[100], 258.0, 0.05);
    // The first step on time again is where it was, and so is every one
    // after it.
    for (long f = 108; f < 300; ++f)
        ASSERT_NEAR(offs[static_cast<size_t>(f)], 10.0, 0.05) << f;
}

TEST(OutputAlign, ADeviceClockThatRunsOffIsKeptInStepForMinutes) {
    // Six minutes on a device 0.1% slow or fast (3.6 ms a minute without
    // correction): within the tolerance at the end as at the start.
    for (double speed : {0.999, 1.001}) {
        SCOPED_TRACE(speed);
        Stream s{5000};
        s.speed = speed;
        const Heard run = Play(s, 6 * 60 * 30, [](long) { return 0; });
        EXPECT_NEAR(run.firstdelay, 10.0, 0.05);
        EXPECT_NEAR(run.lastdelay, 10.0, OutputAlign::ToleranceUs / 1000.0 + 1);
        EXPECT_LT(run.mostoff, 10.0 + OutputAlign::ToleranceUs / 1000.0 + 1);
    }
}

TEST(OutputAlign, TheStretchsHoldBackIsTakenOffTooAndANewStartIsPlacedAfresh) {
    // 400 samples (8.3 ms) of each frame come with the next step: the delay
    // is the device's, the margin and that.
    const Heard run = Play(
        Stream{5000}, 300, [](long) { return 0; }, 400);
    EXPECT_NEAR(run.lastdelay, 5.0 + 3.0 + 400 / 48.0, 0.05);
    EXPECT_NEAR(run.mostoff, run.lastdelay, 0.05);
    // A stop, and a start ten seconds later, after the stream ran dry:
    // placed as the first was.
    OutputAlign align(Rate, FrameUs);
    Stream s{5000};
    int64_t now = 1000000;
    s.end = static_cast<double>(now);
    for (int start = 0; start < 2; ++start) {
        align.restart();
        for (int f = 0; f < 3; ++f, now += FrameUs) {
            align.shown(1, now);
            const long offset = align.place(now, s.latency(now), s.device);
            if (f > 0) {
                EXPECT_EQ(offset, 0); // goes on from the last write
            }
            const double heard = s.write(now, offset, PerFrame);
            align.wrote(PerFrame);
            EXPECT_NEAR((heard - static_cast<double>(now)) / 1000, 10.0, 0.05);
        }
        now += 10000000;
    }
}

} // namespace
