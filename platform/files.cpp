// SPDX-License-Identifier: GPL-3.0-or-later
// File access of the windowing layer: names resolved without regard to case,
// whole-file reads, the safe save of documents, and fault injection so tests
// can reach every failure path. The same code serves both backends.
#include "platform/files.h"
#include "platform/dirindex.h"
#include "platform/fault.h"
#include "platform/platform.h"
#include "platform/textutil.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <iterator>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------
// Names

namespace {

enum class Found { Yes, No, Several };

bool EntryExists(const std::string& path, bool* isdir) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (isdir) *isdir = S_ISDIR(st.st_mode);
    return true;
}

// The entries of dir equal to name without regard to case: none, the one, or
// several (then *real is left alone).
Found MatchInDir(const std::string& dir, const std::string& name, std::string* real) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return Found::No;
    int matches = 0;
    std::string found;
    while (struct dirent* de = readdir(d)) {
        if (strcasecmp(de->d_name, name.c_str()) != 0) continue;
        if (++matches == 1) found = de->d_name;
    }
    closedir(d);
    if (matches > 1) return Found::Several;
    if (matches == 0) return Found::No;
    *real = found;
    return Found::Yes;
}

// Resolves each component of path in turn through the directory index
// (platform/dirindex.cpp): the exact name first, then the one entry of the
// directory equal to it without regard to case. Two or more such entries are
// not guessed between.
Found ResolveComponents(const char* path, std::string* real) {
    switch (DirIndexResolve(path, real)) {
    case DirLookup::Found:
        return Found::Yes;
    case DirLookup::Several:
        return Found::Several;
    case DirLookup::Missing:
        break;
    }
    return Found::No;
}

void SeveralMatch(const char* path) {
    std::string text = std::string("Several files match ") + path;
    PlatMessageBox(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONEXCLAMATION);
}

// A file size limit must make a write fail, not kill the program.
void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace

int PlatResolvePath(const char* path, char* out, size_t outsize) {
    std::string real;
    if (ResolveComponents(path, &real) != Found::Yes) return -1;
    if (!out || real.size() + 1 > outsize) return -1;
    CopyField(out, outsize, real.c_str());
    return 0;
}

bool PlatFileExists(const char* path) {
    std::string real;
    bool isdir = false;
    return ResolveComponents(path, &real) == Found::Yes && EntryExists(real, &isdir) && !isdir;
}

bool PlatDirExists(const char* path) {
    std::string real;
    bool isdir = false;
    return ResolveComponents(path, &real) == Found::Yes && EntryExists(real, &isdir) && isdir;
}

void PlatPathTooLong(const char* path, size_t limit) {
    char text[160];
    std::snprintf(text, sizeof text, "Path too long: %zu characters, at most %zu are allowed",
                  path ? std::strlen(path) : 0, limit);
    std::string all = std::string(text) + "\n" + (path ? path : "");
    PlatMessageBox(nullptr, all.c_str(), "Warning", MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// Where a symbolic link finally points, a link at a time, so a dangling link
// names the file it would create. Empty after too many links.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
        if (n < 0) return path;
        std::string link(buf.data(), static_cast<size_t>(n));
        if (!link.empty() && link[0] != '/') {
            size_t slash = path.rfind('/');
            if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        }
        path = link;
    }
    return std::string();
}

// The name to write. An existing file under any single spelling keeps its
// real name (as the original file system would overwrite it); when several
// spellings exist, or none, the name is written as given in the resolved
// directory. Links are not followed here.
bool exactnames = false; // PlatWriteExactNames

std::string WriteName(const char* path) {
    std::string p = path;
    struct stat st;
    if (exactnames || lstat(p.c_str(), &st) == 0) return p;
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    if (!dir.empty() && dir != "/") {
        std::string realdir;
        std::string d = dir.substr(0, dir.size() - 1);
        if (ResolveComponents(d.c_str(), &realdir) == Found::Yes) dir = realdir + "/";
    }
    std::string name;
    if (!base.empty() && MatchInDir(dir, base, &name) == Found::Yes) base = name;
    return dir + base;
}

// The regular file a save replaces: the one a link names, so the link stays.
std::string ReplaceTarget(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) == 0) {
        char* real = realpath(name.c_str(), nullptr);
        if (real) {
            std::string r = real;
            std::free(real);
            return r;
        }
    }
    return FollowLinks(name);
}

// Outputs a command line named may be devices or pipes, written in place.
std::vector<std::string> directoutputs;

bool DirectOutputAllowed(const char* path) {
    for (const std::string& d : directoutputs)
        if (d == path) return true;
    return false;
}

int OpenNonBlocking(const char* path, int flags, mode_t mode) {
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    int fl = fcntl(fd, F_GETFL);
    if (fl != -1) (void)fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool IsRegularFd(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void PlatWriteExactNames(bool on) {
    exactnames = on;
}

void PlatAllowDirectOutput(const char* path) {
    if (path && *path) directoutputs.emplace_back(path);
}

// ---------------------------------------------------------------------------
// Plain files

struct PlatFile {
    FILE* fp;
    bool writing;
};

// Opened without blocking and checked to be a regular file before anything
// is read: a pipe or a device under a document's name must not hang the
// program.
PlatFile* PlatOpenRead(const char* path) {
    if (PlatFaultShouldFail(PlatFault::Open)) return nullptr;
    std::string real;
    Found found = ResolveComponents(path, &real);
    if (found == Found::Several) SeveralMatch(path);
    if (found != Found::Yes) return nullptr;
    int fd = OpenNonBlocking(real.c_str(), O_RDONLY, 0);
    if (fd < 0) return nullptr;
    if (!IsRegularFd(fd)) {
        ::close(fd);
        return nullptr;
    }
    FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        ::close(fd);
        return nullptr;
    }
    return new PlatFile{fp, false};
}

// An existence test: a regular file that opens for reading, told by the open
// alone where the directory's listing has already said what kind of entry
// the name is.
bool PlatCanRead(const char* path) {
    if (PlatFaultShouldFail(PlatFault::Open)) return false;
    std::string real;
    unsigned char type = DT_UNKNOWN;
    DirLookup found = DirIndexResolve(path, &real, &type);
    if (found == DirLookup::Several) SeveralMatch(path);
    if (found != DirLookup::Found) return false;
    if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) return false;
    // Whether an open would succeed, asked without one: a title's check of
    // thousands of names would otherwise open each file it then opens again.
    struct stat st;
    if (type != DT_REG && (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return false;
    return faccessat(AT_FDCWD, real.c_str(), R_OK, AT_EACCESS) == 0;
}

// For the log and the report, which are written as they grow: the file is
// emptied only once it is known to be a regular one.
PlatFile* PlatOpenWrite(const char* path) {
    if (PlatFaultShouldFail(PlatFault::Open)) return nullptr;
    if (!path || !*path) return nullptr;
    IgnoreFileSizeSignal();
    std::string target = WriteName(path);
    int fd = OpenNonBlocking(target.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return nullptr;
    if (!IsRegularFd(fd) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        return nullptr;
    }
    return new PlatFile{fp, true};
}

long PlatFileSize(PlatFile* f) {
    if (!f) return -1;
    struct stat st;
    if (fstat(fileno(f->fp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    if (st.st_size > LONG_MAX) return -1;
    return static_cast<long>(st.st_size);
}

long PlatRead(PlatFile* f, void* buf, long n) {
    if (!f || !buf || n <= 0) return 0;
    if (PlatFaultShouldFail(PlatFault::Read)) return 0;
    return static_cast<long>(std::fread(buf, 1, static_cast<size_t>(n), f->fp));
}

long PlatWrite(PlatFile* f, const void* buf, long n) {
    if (!f || !buf || n <= 0) return 0;
    if (PlatFaultShouldFail(PlatFault::Write)) return 0;
    return static_cast<long>(std::fwrite(buf, 1, static_cast<size_t>(n), f->fp));
}

int PlatFlush(PlatFile* f) {
    if (!f) return -1;
    if (f->writing && PlatFaultShouldFail(PlatFault::Write)) return -1;
    return std::fflush(f->fp) == 0 ? 0 : -1;
}

int PlatClose(PlatFile* f) {
    if (!f) return -1;
    int rc = std::fclose(f->fp) == 0 ? 0 : -1;
    delete f;
    return rc;
}

int PlatReadWholeFile(const char* path, long maxsize, unsigned char** data, long* size,
                      bool* toolarge) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (toolarge) *toolarge = false;
    if (!data || maxsize < 0) return -1;
    if (maxsize > LONG_MAX - 1) maxsize = LONG_MAX - 1; // room for the probe byte
    PlatFile* f = PlatOpenRead(path);
    if (!f) return -1;
    long known = PlatFileSize(f);
    if (known > maxsize) {
        PlatClose(f);
        if (toolarge) *toolarge = true;
        return -1;
    }
    // Read up to one byte past the limit, so a file that grew is still
    // caught as too large.
    long cap = known >= 0 ? known : (maxsize < 65536 ? maxsize : 65536);
    unsigned char* buf = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(cap) + 1));
    if (!buf) {
        PlatClose(f);
        return -1;
    }
    long have = 0;
    bool failed = false;
    for (;;) {
        if (have == cap) {
            if (cap > maxsize) break;
            long grow = cap < 4096 ? 4096 : cap;
            long next = cap > maxsize - grow ? maxsize + 1 : cap + grow;
            if (next <= cap) next = cap + 1;
            auto* nb =
                static_cast<unsigned char*>(std::realloc(buf, static_cast<size_t>(next) + 1));
            if (!nb) {
                failed = true;
                break;
            }
            buf = nb;
            cap = next;
        }
        if (PlatFaultShouldFail(PlatFault::Read)) {
            failed = true;
            break;
        }
        size_t got = std::fread(buf + have, 1, static_cast<size_t>(cap - have), f->fp);
        have += static_cast<long>(got);
        if (got == 0) {
            if (std::ferror(f->fp)) failed = true;
            break;
        }
    }
    if (known >= 0 && have < known) failed = true;
    PlatClose(f);
    if (!failed && have > maxsize) {
        std::free(buf);
        if (toolarge) *toolarge = true;
        return -1;
    }
    if (failed) {
        std::free(buf);
        return -1;
    }
    buf[have] = 0; // a terminator past the data, for callers that scan text
    *data = buf;
    if (size) *size = have;
    return 0;
}

void PlatFreeBlock(unsigned char* data) {
    std::free(data);
}

// ---------------------------------------------------------------------------
// Temporary files under way, for signal handlers: fixed slots claimed with
// atomics, so a handler may walk them at any moment.

namespace {

enum SlotState : int { SLOT_FREE, SLOT_CLAIMED, SLOT_REMOVE, SLOT_RESTORE };

struct TempSlot {
    std::atomic<int> state{SLOT_FREE};
    int fd = -1; // SLOT_RESTORE: the file written in place
    char path[PATH_MAX] = {};
};
TempSlot tempslots[16];
static_assert(std::atomic<int>::is_always_lock_free);

// Copies what fd `from` holds from its start over fd `to`, with system calls
// only (a signal handler runs it). False on any failure.
bool CopyContent(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0) return false;
    if (::ftruncate(to, 0) != 0) return false;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

// Puts the copy aside back into the file written in place.
bool RestoreFrom(const char* copy, int fd) {
    int from = ::open(copy, O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    bool ok = CopyContent(from, fd) && ::fsync(fd) == 0;
    ::close(from);
    return ok;
}

int ClaimSlot(const std::string& path, int fd, int kind) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(tempslots)); ++i) {
        int expect = SLOT_FREE;
        if (!tempslots[i].state.compare_exchange_strong(expect, SLOT_CLAIMED)) continue;
        std::memcpy(tempslots[i].path, path.c_str(), path.size() + 1);
        tempslots[i].fd = fd;
        tempslots[i].state.store(kind);
        return i;
    }
    return -1; // more saves at once than slots: this one goes unguarded
}

void ReleaseSlot(int slot) {
    if (slot >= 0) tempslots[slot].state.store(SLOT_FREE);
}

void CleanupSignal(int sig) {
    const int saved = errno;
    PlatRemoveTempFiles();
    errno = saved;
    // SA_RESETHAND put the default back: end as the signal would have.
    ::raise(sig);
}

// Only where the program kept the default: its own handler, or a signal it
// ignores, stays as it is.
void GuardSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = CleanupSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
}

std::string savefailure;

void SaveFailed(const std::string& why) {
    savefailure = why;
}

void SaveFailedErrno() {
    SaveFailed(errno ? std::strerror(errno) : "it could not be written");
}

} // namespace

void PlatRemoveTempFiles() {
    for (TempSlot& t : tempslots) {
        int state = t.state.load();
        if (state != SLOT_REMOVE && state != SLOT_RESTORE) continue;
        if (!t.state.compare_exchange_strong(state, SLOT_CLAIMED)) continue;
        if (state == SLOT_RESTORE && t.fd >= 0) (void)RestoreFrom(t.path, t.fd);
        ::unlink(t.path);
        t.state.store(SLOT_FREE);
    }
}

const char* PlatSaveFailure() {
    return savefailure.c_str();
}

void PlatSaveFailedBox(const char* text) {
    std::string t = text;
    if (!savefailure.empty()) t += "\n" + savefailure;
    PlatMessageBox(nullptr, t.c_str(), "Warning", MB_OK);
}

// ---------------------------------------------------------------------------
// Safe save: a temporary file beside the target, every write checked, synced,
// then renamed over the old file. Any failure removes the temporary file. A
// device or pipe that the command line named as output is written in place
// (temp empty then). A file of several hard links is written in place too,
// with its old content in the temporary file until the save is over.

struct PlatSave {
    enum Way { Replace, Direct, InPlace };
    int fd = -1;
    bool failed = false;
    Way way = Replace;
    std::string target;
    std::string temp; // Replace: the new file; InPlace: the backup of the old content
    int lockfd = -1;  // Replace: holds the temporary file's lock until it is renamed
    bool sync = true;
    int slot = -1;
    mode_t oldmode = 0; // InPlace: put back on failure
};

namespace {

std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A temporary file's name: ".qv" and six letters or digits, short so that a
// name of the file system's longest still saves beside it.
bool IsTempName(const char* name) {
    if (std::strncmp(name, ".qv", 3) != 0 || std::strlen(name) != 9) return false;
    for (int i = 3; i < 9; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::string TempNameIn(const std::string& dir) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t mix = 0;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    mix = mix * 6364136223846793005ULL + 1442695040888963407ULL +
          static_cast<uint64_t>(ts.tv_nsec) + (static_cast<uint64_t>(getpid()) << 32);
    std::string name = dir + ".qv";
    uint64_t v = mix ^ (mix >> 29);
    for (int i = 0; i < 6; ++i, v /= 62)
        name += letters[v % 62];
    return name;
}

// A new temporary file in dir, locked (flock) by this process for as long as
// it is open: a later run that finds it unlocked knows its writer is gone
// (CleanLeftovers). Where the file system makes nameless files, the file is
// locked before it gets its name, so a cleaner never sees it unlocked.
int MakeTemp(const std::string& dir, std::string* name) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)flock(fd, LOCK_EX | LOCK_NB); // a new file: nobody else has it
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        for (int tries = 0; tries < 64; ++tries) {
            std::string candidate = TempNameIn(dir);
            if (linkat(AT_FDCWD, self, AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                *name = candidate;
                return fd;
            }
            if (errno != EEXIST) break;
        }
        ::close(fd); // no /proc to name it through: the classic way
    }
    std::string tmpl = dir + ".qvXXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    (void)flock(fd, LOCK_EX | LOCK_NB);
    *name = buf.data();
    return fd;
}

// Removes the temporary files in dir whose writer is gone: those no process
// holds the lock of. Once a process for each directory, before its first
// save there (a process that forks the workers of a batch gives each its
// own once): a scan of a large directory for each of thousands of outputs
// would cost more than the outputs.
void CleanLeftovers(const std::string& dir) {
    // A forked worker is a run of its own.
    static std::vector<std::string> cleaned;
    static pid_t cleaner = 0;
    if (cleaner != getpid()) {
        cleaned.clear();
        cleaner = getpid();
    }
    for (const std::string& d : cleaned)
        if (d == dir) return;
    cleaned.push_back(dir);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (struct dirent* de = readdir(d)) {
        if (!IsTempName(de->d_name)) continue;
        const std::string path = dir + de->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        // Still the same file under the name once the lock is had: the
        // writer may have renamed it meanwhile and another taken the name.
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
    closedir(d);
}

// The old file's owner and group where this process may give them (root
// any, a member of the file's group that group), then its permissions less
// set-uid and set-gid: the new content was never vouched for. The order
// matters, since a change of owner clears those bits again.
void KeepWhatTheOldFileWas(int fd, const struct stat* old) {
    if (old && fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    (void)fchmod(fd, static_cast<mode_t>(PlatWrittenFileMode(old)));
}

// Makes a rename (or a new name) durable.
void SyncDirOf(const std::string& path) {
    std::string dir = DirOf(path);
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
}

PlatSave* BeginInPlace(const std::string& target, const struct stat& st) {
    const std::string backup = PlatSaveBackupName(target.c_str());
    struct stat bst;
    if (lstat(backup.c_str(), &bst) == 0) {
        // The only copy of the text an earlier save was replacing: never
        // written over.
        SaveFailed("the earlier text of an interrupted save is still in " + backup);
        return nullptr;
    }
    auto* s = new PlatSave;
    s->way = PlatSave::InPlace;
    s->target = target;
    s->oldmode = st.st_mode & 07777;
    s->fd = OpenNonBlocking(target.c_str(), O_RDWR, 0);
    // The old text is copied and synced under a temporary name, then given
    // the backup's name in one step: a backup under its name is always
    // whole, and it is on the disk before the first byte of the file changes.
    std::string copyname;
    int copy = s->fd >= 0 ? MakeTemp(DirOf(target), &copyname) : -1;
    bool ok = copy >= 0 && IsRegularFd(s->fd) && CopyContent(s->fd, copy) && ::fsync(copy) == 0 &&
              ::link(copyname.c_str(), backup.c_str()) == 0;
    if (ok)
        s->temp = backup;
    else
        SaveFailedErrno();
    if (!copyname.empty()) ::unlink(copyname.c_str());
    if (copy >= 0) ::close(copy);
    if (!ok) {
        if (s->fd >= 0) ::close(s->fd);
        delete s;
        return nullptr;
    }
    SyncDirOf(target);
    s->slot = ClaimSlot(s->temp, s->fd, SLOT_RESTORE);
    if (::ftruncate(s->fd, 0) != 0 || ::lseek(s->fd, 0, SEEK_SET) != 0) s->failed = true;
    if (s->oldmode & (S_ISUID | S_ISGID))
        (void)fchmod(s->fd, static_cast<mode_t>(PlatWrittenFileMode(&st)));
    return s;
}

} // namespace

PlatSave* PlatSaveBegin(const char* path) {
    savefailure.clear();
    if (!path || !*path) return nullptr;
    if (PlatFaultShouldFail(PlatFault::Open)) {
        SaveFailed("it could not be opened");
        return nullptr;
    }
    IgnoreFileSizeSignal();
    GuardSignals();
    std::string name = WriteName(path);
    struct stat st;
    bool exists = stat(name.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SaveFailed("it is a directory");
        std::string text = name + " is a directory; nothing was saved";
        PlatMessageBox(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // Replacing a device or a pipe with a regular file would break it.
        // Opened by the name given: /dev/stdout names its pipe only so.
        if (!DirectOutputAllowed(path)) {
            SaveFailed("it is not a regular file");
            return nullptr;
        }
        int fd = OpenNonBlocking(name.c_str(), O_WRONLY, 0);
        if (fd < 0) {
            SaveFailedErrno();
            return nullptr;
        }
        auto* s = new PlatSave;
        s->fd = fd;
        s->way = PlatSave::Direct;
        s->target = name;
        return s;
    }
    std::string target = ReplaceTarget(name);
    if (target.empty()) {
        SaveFailed("it names a loop of symbolic links");
        return nullptr;
    }
    // Root may write anything; a file nobody may write is still refused.
    if (exists && (st.st_mode & 0222) == 0) {
        SaveFailed("it is read-only");
        std::string text = target + " is read-only; it was not replaced";
        PlatMessageBox(nullptr, text.c_str(), "Warning", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (target.back() == '/') return nullptr;
    CleanLeftovers(DirOf(target));
    if (exists && st.st_nlink > 1) return BeginInPlace(target, st);
    auto* s = new PlatSave;
    s->target = target;
    s->fd = MakeTemp(DirOf(target), &s->temp);
    if (s->fd >= 0) s->lockfd = ::dup(s->fd);
    if (s->fd < 0 || s->lockfd < 0) {
        SaveFailedErrno();
        if (s->fd >= 0) ::close(s->fd);
        if (!s->temp.empty()) ::unlink(s->temp.c_str());
        delete s;
        return nullptr;
    }
    s->slot = ClaimSlot(s->temp, -1, SLOT_REMOVE);
    KeepWhatTheOldFileWas(s->fd, exists ? &st : nullptr);
    return s;
}

long PlatSaveWrite(PlatSave* s, const void* buf, long n) {
    if (!s || n < 0 || (n > 0 && !buf)) return -1;
    if (s->failed) return -1;
    if (n == 0) return 0;
    if (PlatFaultShouldFail(PlatFault::Write)) {
        SaveFailed("it could not be written");
        s->failed = true;
        return -1;
    }
    const char* p = static_cast<const char*>(buf);
    long done = 0;
    while (done < n) {
        ssize_t w = ::write(s->fd, p + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            SaveFailedErrno();
            s->failed = true;
            return done;
        }
        done += static_cast<long>(w);
    }
    return done;
}

long long PlatSaveSeek(PlatSave* s, long long offset, int whence) {
    // A device such as /dev/null seeks; a pipe says ESPIPE.
    if (!s || s->failed) return -1;
    off_t r = ::lseek(s->fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<long long>(r);
}

const char* PlatSaveReadBackPath(const PlatSave* s) {
    if (!s || s->way == PlatSave::Direct) return "";
    return s->way == PlatSave::InPlace ? s->target.c_str() : s->temp.c_str();
}

void PlatSaveAbort(PlatSave* s) {
    if (!s) return;
    if (s->way == PlatSave::InPlace && s->fd >= 0) {
        // The old text back under every name; the copy stays if it cannot be.
        bool back = RestoreFrom(s->temp.c_str(), s->fd);
        if (s->oldmode & (S_ISUID | S_ISGID)) (void)fchmod(s->fd, s->oldmode);
        ReleaseSlot(s->slot);
        ::close(s->fd);
        if (back) ::unlink(s->temp.c_str());
        delete s;
        return;
    }
    if (s->fd >= 0) ::close(s->fd);
    if (!s->temp.empty()) ::unlink(s->temp.c_str());
    if (s->lockfd >= 0) ::close(s->lockfd);
    ReleaseSlot(s->slot);
    delete s;
}

int PlatSaveCommit(PlatSave* s) {
    if (!s) return -1;
    // The rename counts as a write, so a test can fail the last step too.
    if (s->failed || PlatFaultShouldFail(PlatFault::Write)) {
        if (!s->failed) SaveFailed("it could not be written");
        PlatSaveAbort(s);
        return -1;
    }
    if (s->way == PlatSave::Direct) {
        // Written in place: a pipe or a terminal cannot be synced.
        int rc = ::close(s->fd);
        delete s;
        return rc == 0 ? 0 : -1;
    }
    if (s->way == PlatSave::InPlace) {
        // Synced whatever the caller asked: the backup goes only once the
        // new text is on the disk.
        if (::fsync(s->fd) != 0 || ::close(s->fd) != 0) {
            SaveFailedErrno();
            // close may have failed after all: reopen to put the old text back.
            s->fd = OpenNonBlocking(s->target.c_str(), O_RDWR, 0);
            PlatSaveAbort(s);
            return -1;
        }
        ReleaseSlot(s->slot);
        // The new text is on the disk: the backup may go.
        ::unlink(s->temp.c_str());
        SyncDirOf(s->target);
        delete s;
        return 0;
    }
    if (s->sync && ::fsync(s->fd) != 0) {
        SaveFailedErrno();
        PlatSaveAbort(s);
        return -1;
    }
    int fd = s->fd;
    s->fd = -1;
    if (::close(fd) != 0 || ::rename(s->temp.c_str(), s->target.c_str()) != 0) {
        SaveFailedErrno();
        PlatSaveAbort(s);
        return -1;
    }
    ReleaseSlot(s->slot);
    ::close(s->lockfd); // renamed: no longer a temporary file to guard
    if (s->sync) SyncDirOf(s->target);
    delete s;
    return 0;
}

std::string PlatSaveBackupName(const char* path) {
    const std::string p = path ? path : "";
    const std::string dir = DirOf(p);
    std::string base = p.substr(dir.size());
    constexpr size_t extra = 8; // "." and ".qvsave"
    if (base.size() + extra > NAME_MAX) {
        // Cut to fit, with a hash of the whole name so that two long names
        // sharing their beginning still have backups apart.
        uint64_t h = 1469598103934665603ULL;
        for (unsigned char c : base)
            h = (h ^ c) * 1099511628211ULL;
        char hex[18];
        std::snprintf(hex, sizeof hex, "~%016llx", static_cast<unsigned long long>(h));
        base = base.substr(0, NAME_MAX - extra - 17) + hex;
    }
    return dir + "." + base + ".qvsave";
}

namespace {

// The file a save of path writes, as PlatSaveBegin finds it.
std::string SavedFileOf(const char* path) {
    char real[PATH_MAX];
    std::string name = PlatResolvePath(path, real, sizeof real) == 0 ? real : path;
    std::string target = ReplaceTarget(name);
    return target.empty() ? name : target;
}

} // namespace

bool PlatInterruptedSave(const char* path, std::string* backup) {
    if (!path || !*path) return false;
    const std::string b = PlatSaveBackupName(SavedFileOf(path).c_str());
    struct stat st;
    if (lstat(b.c_str(), &st) != 0) return false;
    if (backup) *backup = b;
    return true;
}

int PlatRestoreInterruptedSave(const char* path) {
    savefailure.clear();
    const std::string target = SavedFileOf(path);
    const std::string backup = PlatSaveBackupName(target.c_str());
    const std::string damaged = target + ".damaged";
    const int from = ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int to = OpenNonBlocking(target.c_str(), O_RDWR, 0);
    std::string copyname;
    int copy = from >= 0 && to >= 0 ? MakeTemp(DirOf(target), &copyname) : -1;
    // What the file holds now is kept first, whole, under its own name; only
    // then does the earlier text go back in place, where every hard link
    // sees it. The backup goes last: until then Open asks again.
    bool ok = copy >= 0 && IsRegularFd(from) && IsRegularFd(to) && CopyContent(to, copy) &&
              ::fsync(copy) == 0 && ::rename(copyname.c_str(), damaged.c_str()) == 0;
    if (ok) copyname.clear();
    ok = ok && CopyContent(from, to) && ::fsync(to) == 0 && ::unlink(backup.c_str()) == 0;
    if (!ok) SaveFailedErrno();
    if (!copyname.empty()) ::unlink(copyname.c_str());
    for (int fd : {copy, from, to})
        if (fd >= 0) ::close(fd);
    if (!ok) return -1;
    SyncDirOf(target);
    return 0;
}

bool PlatOfferInterruptedSave(const char* path) {
    std::string backup;
    if (!PlatInterruptedSave(path, &backup)) return true;
    const std::string target = SavedFileOf(path);
    const std::string text = "A save of " + target + " was interrupted. The earlier text is in " +
                             backup + ".\n\nRestore the earlier text? What the file holds now " +
                             "is kept as " + target + ".damaged.";
    const int answer =
        PlatMessageBox(nullptr, text.c_str(), "Warning", MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDNO) return true;
    if (answer != IDYES) return false;
    if (PlatRestoreInterruptedSave(path) == 0) return true;
    const std::string failed =
        "The earlier text could not be restored:\n" + std::string(PlatSaveFailure());
    PlatMessageBox(nullptr, failed.c_str(), "Warning", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

namespace {

int SaveWhole(const char* path, const void* data, long size, bool sync) {
    if (size < 0 || (size > 0 && !data)) return -1;
    PlatSave* s = PlatSaveBegin(path);
    if (!s) return -1;
    s->sync = sync;
    if (PlatSaveWrite(s, data, size) != size) {
        PlatSaveAbort(s);
        return -1;
    }
    return PlatSaveCommit(s);
}

} // namespace

int PlatSaveFile(const char* path, const void* data, long size) {
    return SaveWhole(path, data, size, true);
}

int PlatExportFile(const char* path, const void* data, long size) {
    return SaveWhole(path, data, size, false);
}

// ---------------------------------------------------------------------------
// The program directory lock: an advisory lock on a file of its own, held
// until the process ends.

int PlatLockDirectory(const char* dir, bool wait) {
    static int lockfd = -1;
    static std::string lockeddir;
    if (!dir) return -1;
    if (lockfd >= 0 && lockeddir == dir) return 0;
    // A process moves to another directory only in tests; it lets go of the old one.
    if (lockfd >= 0) {
        ::close(lockfd);
        lockfd = -1;
        lockeddir.clear();
    }
    std::string name = std::string(dir) + "quorvane.lock";
    int fd = OpenNonBlocking(name.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) return -1;
    if (!IsRegularFd(fd)) {
        ::close(fd);
        return -1;
    }
    int rc;
    while ((rc = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? 1 : -1;
    }
    lockfd = fd;
    lockeddir = dir;
    return 0;
}

// ---------------------------------------------------------------------------

unsigned PlatWrittenFileMode(const struct stat* old) {
    if (old) return old->st_mode & 07777 & ~static_cast<unsigned>(S_ISUID | S_ISGID);
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

static std::string exedirset;

void PlatSetExecutableDir(const char* dir) {
    exedirset = dir ? dir : "";
    if (!exedirset.empty() && exedirset.back() != '/') exedirset += '/';
}

void PlatExecutableDir(char* out, size_t outsize) {
    if (!out || outsize == 0) return;
    if (!exedirset.empty()) {
        CopyField(out, outsize, exedirset.c_str());
        return;
    }
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string dir;
    if (n > 0) {
        buf[n] = '\0';
        dir = buf;
        size_t slash = dir.rfind('/');
        dir = slash == std::string::npos ? std::string("./") : dir.substr(0, slash + 1);
    } else {
        dir = "./";
    }
    if (dir.empty() || dir.back() != '/') dir += '/';
    CopyField(out, outsize, dir.c_str());
}

// ---------------------------------------------------------------------------
// Listing for the file dialogs

namespace {

// UTF-8 as written, each byte of a sequence that is not one becoming U+FFFD.
std::string DisplayName(const std::string& bytes) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            // No overlong forms, surrogates or code points past U+10FFFF.
            unsigned cp = c & (0x7F >> len);
            for (size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (p[i + k] & 0x3F);
            static const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (!ok) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(bytes, i, len);
        i += len;
    }
    return out;
}

} // namespace

int PlatListDirectory(const char* dir, std::vector<PlatDirEntry>* out) {
    if (!out) return -1;
    out->clear();
    DIR* d = opendir(dir && *dir ? dir : ".");
    if (!d) return -1;
    std::string base = dir && *dir ? dir : ".";
    if (base.back() != '/') base += '/';
    while (struct dirent* de = readdir(d)) {
        std::string name = de->d_name;
        if (name == "." || name == "..") continue;
        bool isdir = false;
        (void)EntryExists(base + name, &isdir); // a link counts as what it names
        out->push_back(PlatDirEntry{name, DisplayName(name), isdir});
    }
    closedir(d);
    std::sort(out->begin(), out->end(), [](const PlatDirEntry& a, const PlatDirEntry& b) {
        if (a.isdir != b.isdir) return a.isdir;
        int c = strcasecmp(a.display.c_str(), b.display.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return 0;
}

bool PlatNameMatches(const std::string& name, const std::string& patterns) {
    size_t pos = 0;
    while (pos <= patterns.size()) {
        size_t end = patterns.find(';', pos);
        if (end == std::string::npos) end = patterns.size();
        std::string pat = patterns.substr(pos, end - pos);
        while (!pat.empty() && pat.front() == ' ')
            pat.erase(0, 1);
        while (!pat.empty() && pat.back() == ' ')
            pat.pop_back();
        if (pat == "*.*" || pat == "*") return true;
        if (!pat.empty() && fnmatch(pat.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        pos = end + 1;
    }
    return false;
}
