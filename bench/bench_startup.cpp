// SPDX-License-Identifier: GPL-3.0-or-later
// How long the desktop program takes to start: quorvane --quit-after-start
// (up to its main window, then out) against bare-qt-window, a bare Qt
// window that does the same, run in turns so that both see the same machine.
// On Qt's offscreen platform, so no display is needed.
//
// Goal (tools/run-benchmarks prints it after the run): at most 1.2 times the
// bare window's median.
#include "bench/process.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Rounds = 20;

void BM_StartupAgainstBareWindow(benchmark::State& state) {
    const std::string ours = QUORVANE_BINARY_DIR "/cli/quorvane";
    const std::string bare = QUORVANE_BINARY_DIR "/bench/bare-qt-window";
    if (access(ours.c_str(), X_OK) != 0 || access(bare.c_str(), X_OK) != 0) {
        state.SkipWithError("quorvane or the bare window is not built");
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<double> a, b;
    for (auto _ : state) {
        for (int i = 0; i < Rounds; ++i) {
            const double t1 = TimeProcess({ours, "--quit-after-start"});
            const double t2 = TimeProcess({bare});
            if (t1 < 0 || t2 < 0) {
                state.SkipWithError("a start failed");
                return;
            }
            a.push_back(t1);
            b.push_back(t2);
        }
        state.SetIterationTime(MedianOf(a));
    }
    state.counters["ours_ms"] = MedianOf(a) * 1000.0;
    state.counters["peer_ms"] = MedianOf(b) * 1000.0;
    state.counters["ratio"] = MedianOf(a) / MedianOf(b);
}
BENCHMARK(BM_StartupAgainstBareWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
