// SPDX-License-Identifier: GPL-3.0-or-later
// Many files in one call (cli.h, CliRunBatch). The workers are processes,
// not threads: the picture loader and the encoder keep their working state
// (palette, header, row claims) in file-level variables, as the running
// program's single thread needs, and a process of its own gives each worker
// a private copy for nothing. They take the next file from a counter in
// shared memory, so a slow picture holds up no other.
#include "cli/cli.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Shared {
    std::atomic<long> next{0};
    std::atomic<long> done{0};
    // Followed by one status per file.
};

static_assert(std::atomic<long>::is_always_lock_free, "the counters cross processes");

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void Work(Shared* shared, int* statuses, long count, const std::function<int(size_t)>& job) {
    for (long i; (i = shared->next.fetch_add(1)) < count;) {
        statuses[i] = job(static_cast<size_t>(i));
        shared->done.fetch_add(1);
    }
}

} // namespace

int CliWorkers(const std::string& value) {
    if (value.empty()) {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        return cores > 0 ? static_cast<int>(std::min(cores, 256L)) : 1;
    }
    long long n = 0;
    return CliNumber(value, 1, 256, &n) ? static_cast<int>(n) : -1;
}

int CliRunBatch(const char* verb, size_t count, int workers,
                const std::function<int(size_t)>& job) {
    if (count == 0) return 0;
    workers = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), count));
    const size_t bytes = sizeof(Shared) + count * sizeof(int);
    void* map =
        count > 1 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                  : MAP_FAILED;
    std::vector<int> local;
    Shared localshared;
    Shared* shared = &localshared;
    int* statuses = nullptr;
    if (map == MAP_FAILED) {
        // One file, or no shared memory to be had: this process does it all.
        local.assign(count, 0);
        statuses = local.data();
        Work(shared, statuses, static_cast<long>(count), job);
        int worst = 0;
        for (int s : local)
            worst = std::max(worst, s);
        return worst;
    }
    shared = new (map) Shared;
    statuses = reinterpret_cast<int*>(static_cast<char*>(map) + sizeof(Shared));
    std::fill(statuses, statuses + count, 1); // a worker that dies leaves its file failed
    std::fflush(nullptr);
    std::vector<pid_t> children;
    const pid_t parent = getpid();
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            // A worker ends with the batch, however the batch ends: SIGTERM
            // lets it take its temporary file away, and the parent's own
            // SIGINT, SIGTERM or SIGHUP kill it, since the parent dies of them.
            // A parent gone before the request took hold is seen in getppid.
            if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(1);
            Work(shared, statuses, static_cast<long>(count), job);
            std::fflush(nullptr);
            // Nothing of the parent's to tear down: its temporary files and
            // its exit handlers are its own.
            _exit(0);
        }
        if (pid < 0) break;
        children.push_back(pid);
    }
    // With no worker started the work is still done, here.
    if (children.empty()) Work(shared, statuses, static_cast<long>(count), job);
    // A progress line only where someone watches, and only once the work
    // has taken a second.
    const bool tty = isatty(STDERR_FILENO);
    const double start = Now();
    bool shown = false;
    for (size_t left = children.size(); left > 0;) {
        int st = 0;
        const pid_t pid = waitpid(-1, &st, tty ? WNOHANG : 0);
        if (pid > 0) {
            --left;
            continue;
        }
        if (pid < 0) break;
        if (Now() - start >= 1.0) {
            std::fprintf(stderr, "\r%s %ld of %zu", verb, shared->done.load(), count);
            std::fflush(stderr);
            shown = true;
        }
        usleep(100000);
    }
    if (shown) std::fprintf(stderr, "\r%s %ld of %zu\n", verb, shared->done.load(), count);
    int worst = 0;
    for (size_t i = 0; i < count; ++i)
        worst = std::max(worst, statuses[i]);
    munmap(map, bytes);
    return worst;
}

int CliEncodeInputs(const CliArgs& cli, const std::string& out, int workers, const char* ext,
                    const CliEncodeOne& encode) {
    const std::vector<std::string>& inputs = cli.positional;
    const bool todir = !CliIsStdio(out) && CliIsDirectory(out);
    if (inputs.size() > 1 && !todir)
        return CliUsage(cli, "with several inputs OUT must be a directory (DIR/)");
    if (!todir) return encode(inputs[0], out, false);
    for (const std::string& in : inputs)
        if (CliIsStdio(in)) return CliUsage(cli, "an input from - has no name to write under");

    std::vector<std::string> outs;
    std::vector<int> early(inputs.size(), 0);
    CliOutputClaims claims(inputs);
    for (size_t k = 0; k < inputs.size(); ++k) {
        outs.push_back(CliOutputName(out, inputs[k], ext));
        if (!claims.Claim(outs.back(), k)) early[k] = 1;
    }
    if (!CliMakeDirectory(out)) {
        CliFail(out, std::strerror(errno));
        return 1;
    }
    return CliRunBatch("encoded", inputs.size(), workers, [&](size_t k) {
        return early[k] ? early[k] : encode(inputs[k], outs[k], true);
    });
}
