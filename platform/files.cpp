// File access of the windowing layer: names resolved without regard to case,
// whole-file reads, the safe save of documents, and fault injection so tests
// can reach every failure path. The same code serves both backends.
#include "platform/platform.h"
#include "platform/textutil.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Fault injection: per kind, the count of calls still to pass before one fails.

namespace {
struct FaultPlan {
    int countdown = 0; // 0: none armed
    bool persistent = false;
    bool tripped = false;
};
FaultPlan faults[3];

bool FaultHits(PlatFault kind) {
    FaultPlan& p = faults[static_cast<int>(kind)];
    if (p.tripped) return true;
    if (p.countdown <= 0) return false;
    if (--p.countdown > 0) return false;
    if (p.persistent) p.tripped = true;
    return true;
}
} // namespace

void PlatInjectFault(PlatFault kind, int nth, bool persistent) {
    FaultPlan& p = faults[static_cast<int>(kind)];
    p.countdown = nth < 1 ? 1 : nth;
    p.persistent = persistent;
    p.tripped = false;
}

void PlatClearFaults() {
    for (FaultPlan& p : faults)
        p = FaultPlan{};
}

// ---------------------------------------------------------------------------
// Names

static bool EntryExists(const std::string& path, bool* isdir) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (isdir) *isdir = S_ISDIR(st.st_mode);
    return true;
}

// Resolves each component of path in turn, exact name first, then the first
// entry of the directory equal to it without regard to case. Fills real.
static bool ResolveComponents(const char* path, std::string* real) {
    if (!path || !*path) return false;
    bool isdir = false;
    if (EntryExists(path, &isdir)) {
        *real = path;
        return true;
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
        std::string base = cur.empty() ? std::string() : cur;
        if (!base.empty() && base.back() != '/') base += '/';
        std::string exact = base + comp;
        if (EntryExists(exact, nullptr)) {
            cur = exact;
            continue;
        }
        if (comp == "." || comp == "..") return false;
        DIR* d = opendir(base.empty() ? "." : base.c_str());
        if (!d) return false;
        std::string found;
        while (struct dirent* de = readdir(d)) {
            if (strcasecmp(de->d_name, comp.c_str()) == 0) {
                found = de->d_name;
                break;
            }
        }
        closedir(d);
        if (found.empty()) return false;
        cur = base + found;
    }
    *real = cur;
    return !cur.empty() && EntryExists(cur, nullptr);
}

int PlatResolvePath(const char* path, char* out, size_t outsize) {
    std::string real;
    if (!ResolveComponents(path, &real)) return -1;
    if (!out || real.size() + 1 > outsize) return -1;
    CopyField(out, outsize, real.c_str());
    return 0;
}

bool PlatFileExists(const char* path) {
    std::string real;
    bool isdir = false;
    return ResolveComponents(path, &real) && EntryExists(real, &isdir) && !isdir;
}

bool PlatDirExists(const char* path) {
    std::string real;
    bool isdir = false;
    return ResolveComponents(path, &real) && EntryExists(real, &isdir) && isdir;
}

// The name to write: an existing file under any case keeps its real name (as
// the original file system would overwrite it); otherwise the directory is
// resolved and the new name kept as given.
static std::string WriteTarget(const char* path) {
    std::string real;
    if (ResolveComponents(path, &real)) return real;
    std::string p = path;
    size_t slash = p.rfind('/');
    if (slash == std::string::npos || slash == 0) return p;
    std::string dir;
    if (ResolveComponents(p.substr(0, slash).c_str(), &dir)) return dir + p.substr(slash);
    return p;
}

// ---------------------------------------------------------------------------
// Plain files

struct PlatFile {
    FILE* fp;
    bool writing;
};

PlatFile* PlatOpenRead(const char* path) {
    if (FaultHits(PlatFault::Open)) return nullptr;
    std::string real;
    if (!ResolveComponents(path, &real)) return nullptr;
    bool isdir = false;
    if (!EntryExists(real, &isdir) || isdir) return nullptr;
    FILE* fp = std::fopen(real.c_str(), "rb");
    if (!fp) return nullptr;
    return new PlatFile{fp, false};
}

PlatFile* PlatOpenWrite(const char* path) {
    if (FaultHits(PlatFault::Open)) return nullptr;
    if (!path || !*path) return nullptr;
    FILE* fp = std::fopen(WriteTarget(path).c_str(), "wb");
    if (!fp) return nullptr;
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
    if (FaultHits(PlatFault::Read)) return 0;
    return static_cast<long>(std::fread(buf, 1, static_cast<size_t>(n), f->fp));
}

long PlatWrite(PlatFile* f, const void* buf, long n) {
    if (!f || !buf || n <= 0) return 0;
    if (FaultHits(PlatFault::Write)) return 0;
    return static_cast<long>(std::fwrite(buf, 1, static_cast<size_t>(n), f->fp));
}

int PlatFlush(PlatFile* f) {
    if (!f) return -1;
    if (f->writing && FaultHits(PlatFault::Write)) return -1;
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
    // Read up to one byte past the limit, so a file that grew (or a device
    // without a size) is still caught as too large.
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
        if (FaultHits(PlatFault::Read)) {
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
// Safe save: a temporary file beside the target, every write checked, synced,
// then renamed over the old file. Any failure removes the temporary file.

struct PlatSave {
    int fd;
    bool failed;
    std::string target;
    std::string temp;
    bool sync = true;
};

PlatSave* PlatSaveBegin(const char* path) {
    if (!path || !*path) return nullptr;
    if (FaultHits(PlatFault::Open)) return nullptr;
    std::string target = WriteTarget(path);
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return nullptr;
    std::string tmpl = dir + "." + base + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return nullptr;
    // Keep the old file's permissions; a new document gets the usual ones.
    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    (void)fchmod(fd, mode);
    return new PlatSave{fd, false, target, std::string(name.data())};
}

long PlatSaveWrite(PlatSave* s, const void* buf, long n) {
    if (!s || n < 0 || (n > 0 && !buf)) return -1;
    if (s->failed) return -1;
    if (n == 0) return 0;
    if (FaultHits(PlatFault::Write)) {
        s->failed = true;
        return -1;
    }
    const char* p = static_cast<const char*>(buf);
    long done = 0;
    while (done < n) {
        ssize_t w = ::write(s->fd, p + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            s->failed = true;
            return done;
        }
        done += static_cast<long>(w);
    }
    return done;
}

void PlatSaveAbort(PlatSave* s) {
    if (!s) return;
    if (s->fd >= 0) ::close(s->fd);
    ::unlink(s->temp.c_str());
    delete s;
}

int PlatSaveCommit(PlatSave* s) {
    if (!s) return -1;
    // The rename counts as a write, so a test can fail the last step too.
    if (s->failed || FaultHits(PlatFault::Write) || (s->sync && ::fsync(s->fd) != 0)) {
        PlatSaveAbort(s);
        return -1;
    }
    int fd = s->fd;
    s->fd = -1;
    if (::close(fd) != 0 || ::rename(s->temp.c_str(), s->target.c_str()) != 0) {
        PlatSaveAbort(s);
        return -1;
    }
    if (!s->sync) {
        delete s;
        return 0;
    }
    // Make the rename itself durable.
    size_t slash = s->target.rfind('/');
    std::string dir =
        slash == std::string::npos ? std::string(".") : s->target.substr(0, slash + 1);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    delete s;
    return 0;
}

int PlatSaveFile(const char* path, const void* data, long size) {
    if (size < 0 || (size > 0 && !data)) return -1;
    PlatSave* s = PlatSaveBegin(path);
    if (!s) return -1;
    if (PlatSaveWrite(s, data, size) != size) {
        PlatSaveAbort(s);
        return -1;
    }
    return PlatSaveCommit(s);
}

int PlatExportFile(const char* path, const void* data, long size) {
    if (size < 0 || (size > 0 && !data)) return -1;
    PlatSave* s = PlatSaveBegin(path);
    if (!s) return -1;
    s->sync = false;
    if (PlatSaveWrite(s, data, size) != size) {
        PlatSaveAbort(s);
        return -1;
    }
    return PlatSaveCommit(s);
}

// ---------------------------------------------------------------------------

void PlatExecutableDir(char* out, size_t outsize) {
    if (!out || outsize == 0) return;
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
