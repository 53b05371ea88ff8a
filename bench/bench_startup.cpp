// SPDX-License-Identifier: GPL-3.0-or-later
// How long the desktop program takes to start: quorvane --quit-after-start
// (up to its main window, then out) against bare-qt-window, a bare Qt
// window that does the same, run in turns so that both see the same machine.
// On Qt's offscreen platform, so no display is needed.
//
// Two figures for each: the time from the spawn to the end of the first
// paint of the main window (each program writes that moment to the file
// QUORVANE_FIRST_PAINT_FILE names, see platform/qt/firstpaint.h), and the
// whole run, spawn to exit, teardown included.
//
// Goal (tools/run-benchmarks prints it after the run): the first paint at
// most 1.2 times the bare window's median; the whole run's ratio is printed
// beside it.
#include "bench/process.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Rounds = 20;

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Start {
    double paint = -1; // spawn to the end of the first paint, seconds
    double whole = -1; // spawn to exit
};

// One run of args, with the first-paint mark asked for in mark (removed
// first, so a run that never paints cannot pass off an older mark).
Start TimeStart(const std::vector<std::string>& args, const std::string& mark) {
    std::remove(mark.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double start = MonotonicSeconds();
    const pid_t pid = SpawnQuietFast(argv.data());
    int status = 0;
    const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
    Start s;
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return s;
    s.whole = MonotonicSeconds() - start;
    long long ns = -1;
    if (FILE* f = std::fopen(mark.c_str(), "r")) {
        if (std::fscanf(f, "%lld", &ns) != 1) ns = -1;
        std::fclose(f);
    }
    if (ns > 0) s.paint = static_cast<double>(ns) * 1e-9 - start;
    return s;
}

void BM_StartupAgainstBareWindow(benchmark::State& state) {
    const std::string ours = QUORVANE_BINARY_DIR "/cli/quorvane";
    const std::string bare = QUORVANE_BINARY_DIR "/bench/bare-qt-window";
    if (access(ours.c_str(), X_OK) != 0 || access(bare.c_str(), X_OK) != 0) {
        state.SkipWithError("quorvane or the bare window is not built");
        return;
    }
    const std::string mark =
        std::string(P_tmpdir) + "/quorvane-bench-startup-" + std::to_string(getpid()) + ".mark";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUORVANE_FIRST_PAINT_FILE", mark.c_str(), 1);
    std::vector<double> a, b, pa, pb;
    for (auto _ : state) {
        for (int i = 0; i < Rounds; ++i) {
            const Start s1 = TimeStart({ours, "--quit-after-start"}, mark);
            const Start s2 = TimeStart({bare}, mark);
            if (s1.whole < 0 || s2.whole < 0) {
                state.SkipWithError("a start failed");
                break;
            }
            if (s1.paint < 0 || s2.paint < 0) {
                state.SkipWithError("a start left no first-paint mark");
                break;
            }
            a.push_back(s1.whole);
            b.push_back(s2.whole);
            pa.push_back(s1.paint);
            pb.push_back(s2.paint);
        }
        if (a.size() < Rounds) break;
        state.SetIterationTime(MedianOf(pa));
    }
    std::remove(mark.c_str());
    unsetenv("QUORVANE_FIRST_PAINT_FILE");
    if (a.size() < Rounds) return;
    state.counters["paint_ours_ms"] = MedianOf(pa) * 1000.0;
    state.counters["paint_peer_ms"] = MedianOf(pb) * 1000.0;
    state.counters["paint_ratio"] = MedianOf(pa) / MedianOf(pb);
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
