// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-process benchmarks of quorvane-cli: each iteration starts the tool
// and waits for it; its wall time is the benchmark's time, set by hand. The
// timed runs start through posix_spawn, which does not copy this (larger)
// process's page tables as fork would, so the time is the tool's own. One more run, untimed, takes
// the tool's peak resident memory. QUORVANE_BENCH_CLI names another build of the tool to measure
// instead, for a before-and-after comparison.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

inline std::string BenchCliPath() {
    const char* other = std::getenv("QUORVANE_BENCH_CLI");
    return other && *other ? other : QUORVANE_BINARY_DIR "/cli/quorvane-cli";
}

// Starts argv with standard output and error on /dev/null; -1 on failure.
inline pid_t SpawnQuietFast(char* const* argv) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline pid_t SpawnQuiet(char* const* argv, bool traced) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        if (traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[0], argv);
        _exit(127);
    }
    return pid;
}

// The peak resident size of the program in MiB, or -1. The rusage of a child
// would not do: a forked child starts with the resident size of this
// (larger) process, and the kernel keeps that peak across exec. So the run is
// traced and the program's own VmHWM read as it exits.
inline double PeakRssMiB(char* const* argv) {
    const pid_t pid = SpawnQuiet(argv, true);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
    long kib = -1;
    int deliver = 0;
    for (;;) {
        ptrace(PTRACE_CONT, pid, nullptr, deliver);
        if (waitpid(pid, &status, 0) != pid) return -1;
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        deliver = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            const std::string path = "/proc/" + std::to_string(pid) + "/status";
            if (FILE* f = std::fopen(path.c_str(), "r")) {
                char line[256];
                while (std::fgets(line, sizeof line, f))
                    if (std::strncmp(line, "VmHWM:", 6) == 0)
                        kib = std::strtol(line + 6, nullptr, 10);
                std::fclose(f);
            }
        } else if (WSTOPSIG(status) != SIGTRAP) {
            deliver = WSTOPSIG(status);
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && kib >= 0 ? kib / 1024.0 : -1;
}

// The wall time in seconds of one run of the program argv[0] (a path) with
// its output thrown away; -1 when it could not start or did not exit with 0
// (or with alsook, for a tool whose status tells what it found).
inline double TimeProcess(const std::vector<std::string>& args, int alsook = 0) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = SpawnQuietFast(argv.data());
    int status = 0;
    const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool ok =
        waited && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == alsook);
    return ok ? secs : -1;
}

// The median of a few timings.
inline double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the tool once per iteration with its output thrown away. Counters:
// wall_ms, the mean wall time of one run, and peak_rss_MiB.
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
    std::vector<std::string> run = {cli};
    run.insert(run.end(), args.begin(), args.end());
    double total = 0;
    for (auto _ : state) {
        const double secs = TimeProcess(run);
        if (secs < 0) {
            state.SkipWithError("quorvane-cli failed");
            return;
        }
        state.SetIterationTime(secs);
        total += secs;
    }
    if (state.iterations() == 0) return;
    state.counters["wall_ms"] = total * 1000.0 / static_cast<double>(state.iterations());
    state.counters["peak_rss_MiB"] = PeakRssMiB(argv.data());
}
