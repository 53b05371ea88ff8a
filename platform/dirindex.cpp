// SPDX-License-Identifier: GPL-3.0-or-later
// Case-insensitive lookups through directory listings. Looking a name up by
// reading its directory costs the whole directory each time, so a title of a
// thousand scripts checked name by name costs the square of its size. A
// directory is therefore read once into an index of its names by their
// case-folded spelling, and the index is used for every name in it: during a
// listing pass (an analysis) with one look at the directory at most, at other
// times (playback) for as long as the directory's identity and change times
// are those it was read with.
#include "platform/dirindex.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Listing {
    bool listed = false; // false: the directory could not be read
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    // Taken long enough after the directory last changed that no change can
    // hide in the same tick of the file system's clock.
    bool settled = false;
    struct Entry {
        std::string name;
        unsigned char type; // d_type: DT_REG, DT_DIR, ... or DT_UNKNOWN
    };
    std::unordered_map<std::string, std::vector<Entry>> byfold;
};

// Folded as strcasecmp compares.
std::string Fold(const std::string& s) {
    std::string f = s;
    for (char& c : f)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Unchanged(const Listing& l, const struct stat& st) {
    return l.dev == st.st_dev && l.ino == st.st_ino && SameTime(l.mtime, st.st_mtim) &&
           SameTime(l.ctime, st.st_ctim);
}

// Seconds that must pass after a directory changed before a listing of it is
// kept: coarse file system clocks tick in up to two seconds.
constexpr time_t SettleSeconds = 2;

// Past this many directories the kept listings are dropped and taken anew,
// outside a pass.
constexpr size_t MaxListings = 256;

struct Kept {
    std::shared_ptr<const Listing> listing;
    long pass = 0; // the pass it was read or last checked in; 0 for none
};

std::mutex indexlock;
std::unordered_map<std::string, Kept> listings;
int passdepth = 0;
long passnumber = 0; // of the outermost pass under way, or the last one
long listingsread = 0;

std::shared_ptr<const Listing> ReadListing(const std::string& dir) {
    auto l = std::make_shared<Listing>();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return l;
    struct stat st;
    DIR* d = fstat(fd, &st) == 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        ::close(fd);
        return l;
    }
    while (struct dirent* de = readdir(d)) {
        if (std::strcmp(de->d_name, ".") == 0 || std::strcmp(de->d_name, "..") == 0) continue;
        l->byfold[Fold(de->d_name)].push_back(Listing::Entry{de->d_name, de->d_type});
    }
    closedir(d);
    ++listingsread;
    l->listed = true;
    l->dev = st.st_dev;
    l->ino = st.st_ino;
    l->mtime = st.st_mtim;
    l->ctime = st.st_ctim;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t changed = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    l->settled = now.tv_sec - changed >= SettleSeconds;
    return l;
}

// The listing of dir ("" for the current directory). In a pass, one read or
// checked in this pass is used as it is; any other is used when the
// directory is unchanged since it was read, and read anew when not.
std::shared_ptr<const Listing> ListingOf(const std::string& dir) {
    std::lock_guard<std::mutex> hold(indexlock);
    const long pass = passdepth > 0 ? passnumber : 0;
    auto it = listings.find(dir);
    if (it != listings.end()) {
        Kept& kept = it->second;
        if (pass != 0 && kept.pass == pass) return kept.listing;
        struct stat st;
        if (kept.listing->listed && kept.listing->settled &&
            stat(dir.empty() ? "." : dir.c_str(), &st) == 0 && Unchanged(*kept.listing, st)) {
            kept.pass = pass;
            return kept.listing;
        }
    }
    std::shared_ptr<const Listing> l = ReadListing(dir);
    // A pass keeps every directory of its title: one read each is its point.
    if (pass == 0 && listings.size() >= MaxListings) listings.clear();
    listings[dir] = Kept{l, pass};
    return l;
}

bool InPass() {
    std::lock_guard<std::mutex> hold(indexlock);
    return passdepth > 0;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

DirLookup DirIndexResolve(const char* path, std::string* real, unsigned char* type) {
    if (type) *type = DT_UNKNOWN;
    if (!path || !*path) return DirLookup::Missing;
    // Outside a pass the exact name is one system call, cheaper than any
    // listing; in a pass no name costs a call of its own, the caller's open
    // tells whether the file is really there.
    const bool pass = InPass();
    if (!pass && Exists(path)) {
        *real = path;
        return DirLookup::Found;
    }
    std::string cur;
    const char* p = path;
    if (*p == '/') {
        cur = "/";
        while (*p == '/')
            ++p;
    }
    while (*p) {
        const char* e = std::strchr(p, '/');
        std::string comp = e ? std::string(p, static_cast<size_t>(e - p)) : std::string(p);
        p = e ? e : p + comp.size();
        while (*p == '/')
            ++p;
        if (comp.empty()) continue;
        std::string base = cur;
        if (!base.empty() && base.back() != '/') base += '/';
        if (comp == "." || comp == "..") {
            cur = base + comp;
            if (type) *type = DT_UNKNOWN;
            continue;
        }
        std::shared_ptr<const Listing> l = ListingOf(base);
        if (!l->listed) {
            // A directory that may be passed through but not read: the exact
            // name is all there is to try.
            if (!Exists(base + comp)) return DirLookup::Missing;
            cur = base + comp;
            if (type) *type = DT_UNKNOWN;
            continue;
        }
        auto it = l->byfold.find(Fold(comp));
        if (it == l->byfold.end()) return DirLookup::Missing;
        const std::vector<Listing::Entry>& names = it->second;
        auto exact = std::find_if(names.begin(), names.end(),
                                  [&](const Listing::Entry& n) { return n.name == comp; });
        const Listing::Entry* chosen = nullptr;
        if (exact != names.end())
            chosen = &*exact;
        else if (names.size() == 1)
            chosen = &names.front();
        else
            return DirLookup::Several;
        cur = base + chosen->name;
        if (type) *type = *p ? static_cast<unsigned char>(DT_UNKNOWN) : chosen->type;
    }
    if (cur.empty() || (!pass && !Exists(cur))) return DirLookup::Missing;
    *real = cur;
    return DirLookup::Found;
}

void PlatBeginListingPass() {
    std::lock_guard<std::mutex> hold(indexlock);
    if (passdepth++ == 0) ++passnumber;
}

void PlatEndListingPass() {
    std::lock_guard<std::mutex> hold(indexlock);
    if (passdepth > 0) --passdepth;
}

long PlatDirectoryListings() {
    std::lock_guard<std::mutex> hold(indexlock);
    return listingsread;
}
