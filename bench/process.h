// Whole-process benchmarks of quorvane-cli: each iteration forks and execs
// the tool, waits for it and takes its wall time (the benchmark's time, set
// by hand) and its peak resident memory. QUORVANE_BENCH_CLI names another
// build of the tool to measure instead, for a before-and-after comparison.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

inline std::string BenchCliPath() {
    const char* other = std::getenv("QUORVANE_BENCH_CLI");
    return other && *other ? other : QUORVANE_BINARY_DIR "/cli/quorvane-cli";
}

// Runs the tool once per iteration with its output thrown away. Counters:
// wall_ms, the mean wall time of one run, and peak_rss_MiB, the largest
// resident size any run reached.
inline void RunCliProcess(benchmark::State& state, const std::vector<std::string>& args) {
    const std::string cli = BenchCliPath();
    if (access(cli.c_str(), X_OK) != 0) {
        state.SkipWithError("quorvane-cli is not built");
        return;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(cli.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    double total = 0;
    long peakkib = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage use{};
        const bool waited = pid > 0 && wait4(pid, &status, 0, &use) == pid;
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("quorvane-cli failed");
            return;
        }
        state.SetIterationTime(secs);
        total += secs;
        if (use.ru_maxrss > peakkib) peakkib = use.ru_maxrss;
    }
    if (state.iterations() == 0) return;
    state.counters["wall_ms"] = total * 1000.0 / static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = static_cast<double>(peakkib) / 1024.0;
}
