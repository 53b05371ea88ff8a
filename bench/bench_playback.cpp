// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of playback: one composition of ActualPlane per transition type at
// positions along the transition, beside plain copies of a plane that show
// what the memory alone allows; one timer step of a playback in this process,
// busy (a dissolve on every frame) and idle; quorvane-cli play as a whole
// process, its time per step and its peak memory.
//
// Goals (tools/run-benchmarks prints the ratios after the run): a dissolve at
// most 1.5 times the read-two-write-one floor, a wipe or a curtain at most
// 1.5 plane copies, a busy step at most 0.033 ms (a thousand times real
// time), and the same peak memory for a play of 1,000 and of 100,000 steps.
// The bytes/s column of the plane copies is the memory bandwidth for the
// 322560 bytes of one plane.
#include "app/harness/headlessplay.h"
#include "bench/process.h"
#include "bench/support.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "playback/compose.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Planes {
    Planes() {
        if (AllocPlanes() != 0) std::abort();
        table = static_cast<unsigned char*>(std::malloc(PBDISLOOKUPSIZE));
        if (!table) std::abort();
        PlaybkFillDisLookup(table);
        pbdislookup = table;
        // Different content in every byte, so nothing is cheaper than real pictures.
        for (long i = 0; i < PLANESIZE; ++i) {
            FrontPlane[i] = static_cast<unsigned char>((i * 31) ^ (i >> 7));
            BackPlane[i] = static_cast<unsigned char>((i * 17) + (i >> 9));
        }
        PlaybkResetEffect();
    }
    ~Planes() {
        pbdislookup = nullptr;
        std::free(table);
        FreePlanes();
    }
    unsigned char* table;
};

// What the memory allows, beside each composition: one plane's worth read
// from two planes and written to a third, as the dissolve must.
__attribute__((noinline)) void ReadTwoWriteOne(unsigned char* __restrict dst,
                                               const unsigned char* __restrict a,
                                               const unsigned char* __restrict b) {
    for (long i = 0; i < PLANESIZE; ++i)
        dst[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

// Each composition is timed between a plane copy and a read-two-write-one
// pass, so its counters per_copy and per_floor (its time over theirs) hold on
// a machine whose load changes during the run.
void BM_Compose(benchmark::State& state) {
    Planes planes;
    pbeffecttype = static_cast<int>(state.range(0));
    pbeffectamount = 2.5f;
    float effect = 1.0f;
    using Clock = std::chrono::steady_clock;
    double compose = 0, copy = 0, floor = 0;
    for (auto _ : state) {
        // Move along the transition so every frame composes a new split.
        pbeffect = effect;
        effect = effect >= 98.0f ? 1.0f : effect + 2.5f;
        const auto t0 = Clock::now();
        PlaybkComposeActual();
        benchmark::DoNotOptimize(ActualPlane[PLANESIZE / 2]);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(ActualPlane, FrontPlane, PLANESIZE);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ReadTwoWriteOne(ActualPlane, FrontPlane, BackPlane);
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        const double c = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(c);
        compose += c;
        copy += std::chrono::duration<double>(t2 - t1).count();
        floor += std::chrono::duration<double>(t3 - t2).count();
    }
    if (copy > 0 && floor > 0) {
        state.counters["per_copy"] = compose / copy;
        state.counters["per_floor"] = compose / floor;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PLANESIZE);
    static const char* const names[] = {"",        "dissolve", "curtain open", "curtain close",
                                        "wipe LR", "wipe RL",  "wipe TB",      "wipe BT"};
    state.SetLabel(std::string(names[state.range(0)]) + " " +
                   PlaybkMixLevelName(PlaybkGetMixLevel()));
}
BENCHMARK(BM_Compose)
    ->DenseRange(PBFX_DISSOLVE, PBFX_WIPEBT)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The dissolve on each set of instructions, the plain loop included.
void BM_DissolveLevel(benchmark::State& state) {
    Planes planes;
    const int level = static_cast<int>(state.range(0));
    if (PlaybkSetMixLevel(level) != 0) {
        state.SkipWithError("this processor lacks these instructions");
        return;
    }
    int w = 1;
    for (auto _ : state) {
        w = w >= 98 ? 1 : w + 1;
        PlaybkDissolve(ActualPlane, FrontPlane, BackPlane, PLANESIZE, 99 - w, w);
        benchmark::ClobberMemory();
    }
    PlaybkSetMixLevel(-1);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PLANESIZE);
    state.SetLabel(PlaybkMixLevelName(level));
}
BENCHMARK(BM_DissolveLevel)->DenseRange(PBMIX_SCALAR, PBMIX_AVX2)->Unit(benchmark::kMicrosecond);

// The floors alone: one plane copied (what a composition at rest does), and
// the read-two-write-one pass.
void BM_PlaneCopy(benchmark::State& state) {
    Planes planes;
    for (auto _ : state) {
        std::memcpy(ActualPlane, FrontPlane, PLANESIZE);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PLANESIZE);
}
BENCHMARK(BM_PlaneCopy)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PlaneReadTwoWriteOne(benchmark::State& state) {
    Planes planes;
    for (auto _ : state) {
        ReadTwoWriteOne(ActualPlane, FrontPlane, BackPlane);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PLANESIZE);
}
BENCHMARK(BM_PlaneReadTwoWriteOne)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A dissolve of 100 frames every 90 frames: the next one settles the last
// before it ends, so no frame rests on a plain plane. With `self`, the
// script's own path, it then branches to itself and dissolves for ever.
std::string DissolvesScript(int lines, const std::string& self = std::string()) {
    const std::string end = self.empty()
                                ? std::to_string(90 * lines + 150) + "\tOff\r"
                                : std::to_string(90 * lines) + "\tBr_alwys_nr\t" + self + "\r";
    return BenchDissolveLines(lines, 90) + end;
}

// One timer step of a playback in this process, through the headless
// display procedure as quorvane-cli plays. Playback that ends is started
// again outside the timing.
void PlayStepBench(benchmark::State& state, const std::string& script) {
    BenchScratch scratch("playback");
    const std::string path = scratch.File("title");
    scratch.Write("title", script.empty() ? DissolvesScript(50, path) : script);
    BenchPlayback play(scratch.dir);
    if (!play.ok) {
        state.SkipWithError("cannot set up playback");
        return;
    }
    uint32_t clock = 0;
    auto start = [&]() {
        clock = 0;
        return play.Start(path);
    };
    if (!start()) {
        state.SkipWithError("playback did not start");
        return;
    }
    for (auto _ : state) {
        if (!playingback) {
            state.PauseTiming();
            const bool ok = start();
            state.ResumeTiming();
            if (!ok) {
                state.SkipWithError("playback did not start again");
                break;
            }
        }
        clock += 33;
        HeadlessSetTickCount(clock);
        HeadlessFireTimer(hwndmain, 1);
    }
    state.counters["x_real_time"] = benchmark::Counter(
        33e-3 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlayStepBusy(benchmark::State& state) {
    PlayStepBench(state, std::string());
}
BENCHMARK(BM_PlayStepBusy)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One picture and then a long wait: a step that only counts its frame.
void BM_PlayStepIdle(benchmark::State& state) {
    const std::string pics = std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/pictures/";
    PlayStepBench(state, "0\tCut\t" + pics + "bars.rl7\r1000000\tOff\r");
}
BENCHMARK(BM_PlayStepIdle)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// quorvane-cli play of the dissolving title for 1800 steps, as a whole
// process: start-up included, per step.
void BM_CliPlayDissolves(benchmark::State& state) {
    BenchScratch scratch("playback");
    const std::string path = scratch.Write("dissolves", DissolvesScript(21));
    const std::vector<std::string> args = {"play",    path,   "--home", scratch.dir.string(),
                                           "--steps", "1800", "--seed", "1"};
    RunCliProcess(state, args);
    if (state.iterations() > 0 && !state.error_occurred())
        state.counters["ms_per_step"] = state.counters["wall_ms"] / 1800.0;
}
BENCHMARK(BM_CliPlayDissolves)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Peak memory of quorvane-cli play over N busy steps: the same for 1,000 and
// 100,000 when nothing is kept per frame.
void BM_CliPlayPeakMemory(benchmark::State& state) {
    BenchScratch scratch("playback");
    const std::string self = (scratch.dir / "dissolves").string();
    const std::string path = scratch.Write("dissolves", DissolvesScript(50, self));
    const std::string steps = std::to_string(state.range(0));
    RunCliProcess(state,
                  {"play", path, "--home", scratch.dir.string(), "--steps", steps, "--seed", "1"});
}
BENCHMARK(BM_CliPlayPeakMemory)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
