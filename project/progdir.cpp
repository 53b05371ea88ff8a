// SPDX-License-Identifier: GPL-3.0-or-later
// The program directory rule and the seeding of the per-user directory of an
// installed program from its read-only data.
#include "project/progdir.h"
#include "platform/files.h"

#include "platform/textutil.h"
#include "project/prefs.h"
#include "quorvane_installdirs.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Finds the directory the program works in and, for an installed program, fills a per-user one
// from the installed data. FindProgramDirectory drives it: it tries the executable's directory,
// then FindInstalledData, then creates the per-user directory and passes it to
// SeedProgramDirectory, which writes each file through Seed. A list of content hashes kept beside
// the files lets later runs tell an untouched seeded file from one the user changed. Failures with
// a message go through Fail, which leaves it in progdirerror for ReportProgramDirectoryError to
// print.
char progdirerror[512];

// Large enough for any start-up picture or project file we ship.
static constexpr long SEEDMAXSIZE = 4L * 1024 * 1024;

// Remembers the last message printed, so calling this again after the same failure prints nothing,
// while a different message still appears.
void ReportProgramDirectoryError(const char* program) {
    static std::string told;
    if (!progdirerror[0] || told == progdirerror) return;
    told = progdirerror;
    std::fprintf(stderr, "%s: %s\n", program, progdirerror);
}

// Callers append names directly to the result. An empty name becomes "/", the root.
static std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

#if defined(__GNUC__)
// Lets the compiler check the arguments of each Fail call against its format string.
__attribute__((format(printf, 1, 2)))
#endif
static int
Fail(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // Cuts a message at 511 characters and replaces any earlier one, so the latest failure is the
    // one reported.
    std::vsnprintf(progdirerror, sizeof progdirerror, fmt, ap);
    va_end(ap);
    return -1;
}

// Tells the truth only if the caller set errno to 0 before writing; otherwise an old error could
// be named as the reason.
static const char* WriteError() {
    return errno ? std::strerror(errno) : "write failed";
}

int FindInstalledData(char* out, size_t size, const char* exedir) {
    if (!out || size == 0 || !exedir) return -1;
    out[0] = '\0';
    std::string candidate = WithSlash(exedir) + QUORVANE_BINDIR_TO_DATA;
    char real[PATH_MAX];
    // Resolves ".." and symbolic links, and fails when the directory does not exist.
    if (!::realpath(candidate.c_str(), real)) return -1;
    std::string dir = WithSlash(real);
    // Only a data directory that can seed us counts.
    if (!PlatFileExists((dir + PROGSTARTUPPICTURE).c_str())) return -1;
    if (dir.size() >= size) return -1;
    CopyField(out, size, dir.c_str());
    return 0;
}

// The program directory's pictures come first. The installed ones follow only when found and not
// the same directory, so the result has one or two entries.
std::vector<std::string> HelpPictureDirs(const char* progdir, const char* exedir) {
    std::vector<std::string> dirs{WithSlash(progdir ? progdir : "") + PROGHELPPICTURES};
    char self[PATH_MAX];
    if (!exedir || !exedir[0]) {
        PlatExecutableDir(self, sizeof self);
        exedir = self;
    }
    char data[PATH_MAX];
    if (FindInstalledData(data, sizeof data, exedir) == 0 &&
        std::string(data) + PROGHELPPICTURES != dirs[0])
        dirs.push_back(std::string(data) + PROGHELPPICTURES);
    return dirs;
}

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
static std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return WithSlash(xdg);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // The password database is the fallback when HOME is unset or relative; an empty result
        // tells the caller that no home was found.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
    }
    if (!home) return std::string();
    return WithSlash(home) + ".local/share/";
}

// mkdir -p, new directories private to the user as the XDG rules ask.
static int MakeDirs(const std::string& dir) {
    // Tries each prefix that ends before a '/', then the whole name: "/a/b/" gives "/a", "/a/b"
    // and "/a/b/". Starting at 1 skips the leading '/'.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail("Cannot create the program directory %s: %s", part.c_str(),
                        std::strerror(errno));
        struct stat st;
        // mkdir reports EEXIST for a plain file too, so the type is checked here; stat follows
        // links, so a link to a directory passes.
        if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Fail("Cannot create the program directory %s: %s", part.c_str(),
                        "a file of that name is in the way");
    }
    return 0;
}

static bool ReadBytes(const std::string& path, std::string* bytes) {
    unsigned char* data = nullptr;
    long n = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(path.c_str(), SEEDMAXSIZE, &data, &n, &toolarge) != 0) return false;
    bytes->assign(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    PlatFreeBlock(data);
    return true;
}

// The results are stored on disk between runs. A change to this function would make every seeded
// file look edited by the user, and none would be refreshed again.
static uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct SeedRecord {
    std::string name;
    uint64_t hash;
};

// The seed list: one "HASH NAME" line per file we wrote, HASH being the
// 16 hex digits of the content's FNV-1a hash.
static std::vector<SeedRecord> ReadSeedList(const std::string& path) {
    std::vector<SeedRecord> list;
    std::string text;
    // With no readable list, files already present count as the user's.
    if (!ReadBytes(path, &text)) return list;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // 16 digits, a space and at least one character of name make 18; the name starts at index
        // 17.
        if (line.size() < 18 || line[16] != ' ') continue;
        char* stop = nullptr;
        std::string digits = line.substr(0, 16);
        unsigned long long h = std::strtoull(digits.c_str(), &stop, 16);
        if (!stop || *stop != '\0') continue;
        list.push_back({line.substr(17), static_cast<uint64_t>(h)});
    }
    return list;
}

// The pointer is into the vector and is valid only until the list grows.
static SeedRecord* FindRecord(std::vector<SeedRecord>& list, const std::string& name) {
    for (SeedRecord& r : list)
        if (r.name == name) return &r;
    return nullptr;
}

// Writes content as dir+name unless the user has a file of their own there.
// *changed is set when the seed list must be rewritten.
static int Seed(const std::string& dir, const std::string& name, const std::string& content,
                std::vector<SeedRecord>& list, bool* changed) {
    std::string path = dir + name;
    uint64_t want = Fnv1a(content);
    SeedRecord* rec = FindRecord(list, name);
    std::string have;
    if (::access(path.c_str(), F_OK) == 0) {
        // Ours and untouched: refresh it when the installed data changed.
        // Anything else is the user's and stays as it is.
        if (!rec || !ReadBytes(path, &have) || Fnv1a(have) != rec->hash) return 0;
        // A seeded file that the user deleted skips this block and is written again.
        if (rec->hash == want) return 0;
    }
    errno = 0;
    if (PlatSaveFile(path.c_str(), content.data(), static_cast<long>(content.size())) != 0)
        return Fail("Cannot write %s: %s", path.c_str(), WriteError());
    // Recorded only after the write succeeded, so the hash describes what is on disk.
    if (rec)
        rec->hash = want;
    else
        list.push_back({name, want});
    *changed = true;
    return 0;
}

static int SeedProgramDirectory(const std::string& dir, const std::string& data) {
    std::string picture;
    if (!ReadBytes(data + PROGSTARTUPPICTURE, &picture))
        return Fail("Cannot read the installed start-up picture %s%s", data.c_str(),
                    PROGSTARTUPPICTURE);
    std::string project;
    if (!ReadBytes(data + PROGPROJECTTEMPLATE, &project))
        return Fail("Cannot read the installed project template %s%s", data.c_str(),
                    PROGPROJECTTEMPLATE);
    std::string demo = data + PROGDEMODIR;
    // The project file keeps each path in a fixed text; a cut one would point
    // somewhere else.
    if (demo.size() >= static_cast<size_t>(PREFTEXTSIZE))
        return Fail("The demo title's directory %s is too long for a project file", demo.c_str());
    const std::string token = QUORVANE_DEMO_TOKEN;
    // The search resumes after the inserted text, so a directory name that itself contains the
    // token is not replaced again.
    for (size_t at = project.find(token); at != std::string::npos;
         at = project.find(token, at + demo.size()))
        project.replace(at, token.size(), demo);

    std::string projectdir = dir + PROGDEFAULTPROJECT;
    projectdir.erase(projectdir.rfind('/') + 1);
    if (MakeDirs(projectdir) != 0) return -1;

    std::string listpath = dir + PROGSEEDLIST;
    std::vector<SeedRecord> list = ReadSeedList(listpath);
    bool changed = false;
    int rc = 0;
    // A failed file does not stop the others; rc keeps the failure.
    if (Seed(dir, PROGSTARTUPPICTURE, picture, list, &changed) != 0) rc = -1;
    if (Seed(dir, PROGDEFAULTPROJECT, project, list, &changed) != 0) rc = -1;
    // The help text is optional: without it the Help command says so.
    std::string help;
    if (ReadBytes(data + PROGHELPTEXT, &help) && Seed(dir, PROGHELPTEXT, help, list, &changed) != 0)
        rc = -1;
    // Saved even when a file failed, since files written but not listed would pass for the user's
    // on the next run.
    if (changed) {
        std::string text;
        char line[32];
        for (const SeedRecord& r : list) {
            FormatField(line, sizeof line, "%016llx ", static_cast<unsigned long long>(r.hash));
            text += line + r.name + "\n";
        }
        errno = 0;
        // An earlier failure keeps its message.
        if (PlatSaveFile(listpath.c_str(), text.data(), static_cast<long>(text.size())) != 0 &&
            rc == 0)
            rc = Fail("Cannot write %s: %s", listpath.c_str(), WriteError());
    }
    return rc;
}

// Can return -1 with out filled: when creating or seeding the directory fails, its name is still
// given.
int FindProgramDirectory(char* out, size_t size, const char* exedir) {
    progdirerror[0] = '\0';
    if (!out || size == 0) return -1;
    out[0] = '\0';
    char self[PATH_MAX];
    if (!exedir || !exedir[0]) {
        PlatExecutableDir(self, sizeof self);
        exedir = self;
    }
    std::string dir = WithSlash(exedir);
    char data[PATH_MAX];
    int rc = 0;
    // A start-up picture beside the executable means that directory is used as it is. It is also
    // used, with 0 returned, when no installed data is found.
    if (!PlatFileExists((dir + PROGSTARTUPPICTURE).c_str()) &&
        FindInstalledData(data, sizeof data, exedir) == 0) {
        std::string home = UserDataHome();
        if (home.empty()) return Fail("Cannot find the home directory for the program directory");
        dir = home + "quorvane/";
        // Checked before MakeDirs, so a name that cannot be returned creates no directories.
        if (dir.size() >= size)
            return Fail("The program directory %s is longer than %zu characters", dir.c_str(),
                        size - 1);
        rc = MakeDirs(dir) == 0 ? SeedProgramDirectory(dir, data) : -1;
    }
    if (dir.size() >= size)
        return Fail("The program directory %s is longer than %zu characters", dir.c_str(),
                    size - 1);
    CopyField(out, size, dir.c_str());
    return rc;
}
