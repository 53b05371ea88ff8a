// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of thing a name can be when a writer saves under it, for the
// tables that check each writer follows the save rules.
#pragma once

#include "support/testutil.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

enum class Kind { Regular, ReadOnly, Symlink, Dangling, Fifo, Device, Directory, HardLink };

struct KindCase {
    const char* what;
    Kind kind;
};
extern const KindCase kinds[8];

// Builds kind under dir/name; "real" is a link's target, "other" a hard
// link's second name. A regular file has mode 0640, and every file "old".
void MakeKind(const TempDir& t, const std::string& name, Kind k);

// Reads a pipe on a thread of its own while a writer fills it.
class PipeReader {
  public:
    explicit PipeReader(const std::string& fifo);
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    std::string Finish(); // all that came through

  private:
    int fd;
    std::atomic<bool> stop{false};
    std::string got;
    std::thread thread;
    void Run();
};

using ContentCheck = std::function<bool(const std::string& bytes)>;
inline ContentCheck Is(const std::string& want) {
    return [want](const std::string& bytes) { return bytes == want; };
}

// Checks what a writer that reported ok left at dir/name: refused for a
// read-only file and a directory, for a pipe or a device unless direct
// (then written in place, piped holding what the pipe carried), written
// through a link, in place under both names of a hard link, and no stray
// file beside it.
void ExpectWritten(const TempDir& t, const std::string& name, Kind k, bool ok,
                   const ContentCheck& good, bool direct, const std::string& piped);
