// SPDX-License-Identifier: GPL-3.0-or-later
// Watched files: the core keeps what each watched file looked like when its
// owner last knew it (its identity, size and time), and a look compares that
// with the disk. The backend only says when a look is worth making, so a
// change is told the same way whoever noticed it, and the program's own save
// is known before any notice of it arrives.
#include "platform/core.h"
#include "platform/files.h"

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Look {
    bool exists = false;
    unsigned long long dev = 0, ino = 0;
    long long size = 0, mtime = 0, ctime = 0;
    bool operator==(const Look&) const = default;
};

struct Watch {
    std::string path;
    PlatWatchProc proc;
    void* context;
    Look seen;
};

std::map<int, Watch> watches;
int lastid = 0;

Look LookAt(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    Look l;
    l.exists = true;
    l.dev = static_cast<unsigned long long>(st.st_dev);
    l.ino = static_cast<unsigned long long>(st.st_ino);
    l.size = static_cast<long long>(st.st_size);
    l.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    l.ctime = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return l;
}

std::map<std::string, int> paths; // how many watches each file has

void Count(const std::string& path, int by) {
    int& n = paths[path];
    n += by;
    PlatBackendImpl* b = CoreBackend();
    if (n == 1 && by > 0 && b) b->WatchPath(path, true);
    if (n <= 0) {
        paths.erase(path);
        if (b) b->WatchPath(path, false);
    }
}

} // namespace

int PlatWatchFile(const char* path, PlatWatchProc proc, void* context) {
    if (!path || !path[0] || !proc) return 0;
    std::string name = path;
    // The file as it is spelt on disk, when only another spelling exists.
    if (!LookAt(name).exists) {
        char real[4096];
        if (PlatResolvePath(path, real, sizeof real) == 0) name = real;
    }
    const int id = ++lastid;
    watches[id] = Watch{name, proc, context, LookAt(name)};
    Count(name, 1);
    return id;
}

void PlatUnwatchFile(int watch) {
    auto it = watches.find(watch);
    if (it == watches.end()) return;
    const std::string path = it->second.path;
    watches.erase(it);
    Count(path, -1);
}

void PlatWatchFileSeen(int watch) {
    auto it = watches.find(watch);
    if (it != watches.end()) it->second.seen = LookAt(it->second.path);
}

int PlatLookAtWatchedFiles() {
    // A callback may watch or unwatch files: go by the ids there were.
    std::vector<int> ids;
    ids.reserve(watches.size());
    for (const auto& [id, w] : watches)
        ids.push_back(id);
    std::map<std::string, Look> now; // each file looked at once
    int told = 0;
    for (int id : ids) {
        auto it = watches.find(id);
        if (it == watches.end()) continue;
        Watch& w = it->second;
        auto at = now.find(w.path);
        if (at == now.end()) at = now.emplace(w.path, LookAt(w.path)).first;
        const Look look = at->second;
        if (look == w.seen) continue;
        const bool deleted = !look.exists;
        w.seen = look;
        const std::string path = w.path;
        PlatWatchProc proc = w.proc;
        void* context = w.context;
        ++told;
        proc(id, path.c_str(), deleted ? PlatFileEvent::Deleted : PlatFileEvent::Changed, context);
    }
    return told;
}

void CoreForgetWatches() {
    watches.clear();
    paths.clear();
}
