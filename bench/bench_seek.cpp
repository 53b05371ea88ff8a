// SPDX-License-Identifier: GPL-3.0-or-later
// The author's loop: getting to a frame of a busy ten-minute title (a
// dissolve every three seconds, 200 lines) at once, and the timeline of a
// 200-line script.
//
// Goals (tools/run-benchmarks prints them): Play From Line at 10:00 with the
// frame ready within 300 ms (the run ahead from the start, headless); a seek
// anywhere within 100 ms, also to a time not played yet, with at most 64 MiB
// of checkpoints; a redraw of the timeline window's view within 16 ms and
// quorvane-cli timeline of the script within 100 ms; a change on disk
// replayed to its frame within 500 ms, the wait for the look included. The
// seeks play sound as well (a loop every thirty seconds, volume ramps), the
// sound engine's state taking part in every checkpoint.
#include "app/harness/headlessplay.h"
#include "app/reload.h"
#include "bench/process.h"
#include "bench/support.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "project/prefs.h"
#include "script/script.h"
#include "shellstate/appstate.h"
#include "sound/engine.h"
#include "timeline/timeline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long TENMINUTES = 10L * 60 * 30;

// 199 dissolves of 100 frames, one every 91 frames (each settles the one
// before), two pictures in turn, then Off: 200 lines, a little over ten
// minutes, never a frame without a transition running.
std::string BusyTitle() {
    return BenchDissolveLines(199, 91) + std::to_string(91 * 199) + "\tOff\r";
}

// The busy title with sound, still 200 lines: every twentieth dissolve
// gives its place to a two-second loop of a tone, and five lines after it
// one to a volume ramp.
std::string SoundTitle(const std::string& wav) {
    std::string script;
    const std::string busy = BusyTitle();
    size_t from = 0;
    for (int k = 0; from < busy.size(); ++k) {
        const size_t end = busy.find('\r', from) + 1;
        if (k % 20 == 10)
            script += std::to_string(91 * k) + "\tLoop\t" + wav + " 00 02\r";
        else if (k % 20 == 15)
            script += std::to_string(91 * k) + "\tVolume\t" + std::to_string(k % 40) + " 01\r";
        else
            script += busy.substr(from, end - from);
        from = end;
    }
    return script;
}

// Ten seconds of a stereo tone at the engine's rate, as a WAV file.
void WriteTone(const std::string& path) {
    const uint32_t frames = 10 * SoundEngine::Rate;
    std::vector<int16_t> pcm(2 * static_cast<size_t>(frames));
    for (uint32_t i = 0; i < frames; ++i)
        pcm[2 * i] = pcm[2 * i + 1] =
            static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440.0 * i / SoundEngine::Rate));
    BenchWriteWav(path, SoundEngine::Rate, 2, pcm);
}

// A sound engine listening to playback; what a run ahead plays is not
// heard: taken and let go, as the desktop does.
struct Listening {
    Listening() {
        engine.attach();
        engine.setUnheardAhead(true);
        heard = &engine;
        pbaheadhook = [] {
            std::vector<int16_t> out;
            if (heard) heard->take(heard->clock(), &out);
        };
    }
    ~Listening() {
        pbaheadhook = nullptr;
        heard = nullptr;
        engine.detach();
    }
    SoundEngine engine{SoundEngine::RecordingPerFrame};
    static inline SoundEngine* heard = nullptr;
};

// Playback in this process as the desktop's: the headless display windows.
struct Engine {
    Engine() : play(scratch.dir) { path = scratch.Write("busy.scr", BusyTitle()); }
    ~Engine() { PlaybkKeepCheckpoints(false); }
    bool Start() { return play.Start(path); }
    BenchScratch scratch{"seek"};
    BenchPlayback play;
    std::string path;
};

double Ms(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Start, run ahead to 10:00 and compose: the frame is ready.
void BM_PlayFromLineAtTenMinutes(benchmark::State& state) {
    Engine e;
    if (!e.play.ok) {
        state.SkipWithError("cannot set up playback");
        return;
    }
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!e.Start()) {
            state.SkipWithError("playback did not start");
            return;
        }
        PlaybkRunToFrame(TENMINUTES, TENMINUTES + 10, PBWAITS_PASS);
        state.SetIterationTime(Ms(t0) / 1000);
        if (playedframestotal != TENMINUTES) {
            state.SkipWithError("did not get to 10:00");
            return;
        }
        PlaybkStop();
    }
}
BENCHMARK(BM_PlayFromLineAtTenMinutes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Seeks from a playback at 00:10 (nothing played beyond) to times not played
// yet, then back and forth over what was: the slowest of them, and the
// checkpoints' memory once all ten minutes were gone through.
void BM_SeekAnywhere(benchmark::State& state) {
    Engine e;
    if (!e.play.ok) {
        state.SkipWithError("cannot set up playback");
        return;
    }
    const std::string wav = (e.scratch.dir / "tone.wav").string();
    WriteTone(wav);
    e.path = e.scratch.Write("busy.scr", SoundTitle(wav));
    Listening sound;
    const long targets[] = {TENMINUTES - 1, 9000, 120, 17000, 4500, 33, 13333, 6000, 1};
    double worst = 0, worstahead = 0;
    size_t memory = 0;
    for (auto _ : state) {
        PlaybkKeepCheckpoints(true);
        if (!e.Start()) {
            state.SkipWithError("playback did not start");
            return;
        }
        PlaybkRunToFrame(300, 400, PBWAITS_PASS);
        double slowest = 0;
        bool first = true;
        for (long to : targets) {
            const auto t0 = Clock::now();
            PlaybkSeek(to);
            const double ms = Ms(t0);
            if (first) {
                // All ten minutes were gone through: every checkpoint is held.
                worstahead = std::max(worstahead, ms);
                memory = std::max(memory, PlaybkCheckpointBytes());
            }
            first = false;
            slowest = std::max(slowest, ms);
            if (playedframestotal != to) {
                state.SkipWithError("the seek missed its frame");
                return;
            }
        }
        state.SetIterationTime(slowest / 1000);
        worst = std::max(worst, slowest);
        PlaybkStop();
    }
    state.counters["seek_ms"] = worst;
    state.counters["seek_unplayed_ms"] = worstahead;
    state.counters["checkpoint_MiB"] = static_cast<double>(memory) / (1 << 20);
}
BENCHMARK(BM_SeekAnywhere)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A picture of the busy title changed on disk at 10:00: the wait for the
// next look (at worst RELOADSTEPS timer steps) and the replay to 10:00 with
// the new file, the frame ready.
void BM_ReloadOnChange(benchmark::State& state) {
    Engine e;
    if (!e.play.ok) {
        state.SkipWithError("cannot set up playback");
        return;
    }
    const std::string pic = std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/pictures/ramp.rl7";
    const std::string copy = (e.scratch.dir / "ramp.rl7").string();
    std::filesystem::copy_file(pic, copy);
    // The title reads its copy, so that touching it changes nothing of the tree.
    std::string title = BusyTitle();
    for (size_t at = title.find(pic); at != std::string::npos; at = title.find(pic, at))
        title.replace(at, pic.size(), copy);
    e.path = e.scratch.Write("busy.scr", title);
    double worst = 0;
    for (auto _ : state) {
        if (!e.Start()) {
            state.SkipWithError("playback did not start");
            return;
        }
        PlaybkRunToFrame(TENMINUTES, TENMINUTES + 10, PBWAITS_PASS);
        const auto when = std::filesystem::last_write_time(copy);
        std::filesystem::last_write_time(copy, when + std::chrono::seconds(2));
        const auto t0 = Clock::now();
        const bool replayed = ShellReloadCheck();
        const double ms = Ms(t0) + RELOADSTEPS * double{PBFRAMEMS};
        if (!replayed || playedframestotal != TENMINUTES) {
            state.SkipWithError("the change was not replayed to 10:00");
            return;
        }
        state.SetIterationTime(ms / 1000);
        worst = std::max(worst, ms);
        PlaybkStop();
    }
    state.counters["reload_ms"] = worst;
}
BENCHMARK(BM_ReloadOnChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

std::vector<TimelineBar> BusyBars(const std::string& path) {
    auto buf = std::make_unique<char[]>(SCRIPTBUFSIZE);
    SCRIPTREAD read{};
    LoadScriptRead(path.c_str(), buf.get(), SCRIPTBUFSIZE, &read);
    return TimelineBars(reinterpret_cast<const SCRIPTLINE*>(buf.get()), read.lines, read.cut);
}

// One redraw of the window's view (1000 pixels wide, pictures decoded
// already, as after the first paint), moving along the script.
void BM_TimelineRedraw(benchmark::State& state) {
    BenchScratch s("seek");
    const std::string path = s.Write("busy.scr", BusyTitle());
    if (!theprefsblock && InitPrefs() != 0) {
        state.SkipWithError("no preferences");
        return;
    }
    const auto bars = BusyBars(path);
    TimelineLayout lay;
    TimelineThumbs thumbs;
    int scroll = 0;
    TimelineDraw(bars, lay, &thumbs, 0, 1, 0, 0); // decodes every picture once
    for (auto _ : state) {
        QImage img = TimelineDraw(bars, lay, &thumbs, scroll, 3, scroll, 1000);
        benchmark::DoNotOptimize(img.constBits());
        scroll = (scroll + 997) % 30000;
    }
}
BENCHMARK(BM_TimelineRedraw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// quorvane-cli timeline of the 200-line script to SVG, as a whole process.
void BM_CliTimeline(benchmark::State& state) {
    BenchScratch s("seek");
    const std::string path = s.Write("busy.scr", BusyTitle());
    RunCliProcess(state,
                  {"timeline", path, "-o", (s.dir / "t.svg").string(), "--home", s.dir.string()});
}
BENCHMARK(BM_CliTimeline)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
