// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder the programs use (recorder.h): it checks the name, loads the
// encoding module on the first recording and hands the work to it.
#include "video/recorder.h"

#include "platform/platform.h"
#include "video/backend.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>

namespace {

using Entry = RecordingBackend* (*)();

// Loads the module once, kept for the life of the program: where it is
// installed relative to the program, else where this build made it. Null
// with *why set when neither loads.
Entry LoadEntry(std::string* why) {
    static Entry entry = nullptr;
    static std::string failure;
    if (entry || !failure.empty()) {
        *why = failure;
        return entry;
    }
    // Never a path relative to the working directory, and the build's own
    // module only for a program that runs from the build: code would load
    // from wherever the user happens to be, or from a directory someone
    // else may create on an installed system.
    char dir[PATH_MAX];
    PlatExecutableDir(dir, sizeof dir);
    const std::string programdir = dir[0] == '/' ? dir : "";
    const std::string builddir = QUORVANE_RECORD_BUILD_DIR;
    const bool inbuild = programdir.compare(0, builddir.size(), builddir) == 0;
    const std::string candidates[] = {
        programdir.empty() ? std::string() : programdir + QUORVANE_RECORD_MODULE_FROM_BIN,
        inbuild ? std::string(QUORVANE_RECORD_MODULE_BUILT) : std::string()};
    for (const std::string& path : candidates) {
        if (path.empty() || path[0] != '/' || access(path.c_str(), F_OK) != 0) continue;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            failure = e ? e : path;
            continue;
        }
        entry = reinterpret_cast<Entry>(dlsym(handle, QUORVANE_RECORDING_ENTRY));
        if (entry) {
            failure.clear();
            break;
        }
        failure = path + " is not a recording module";
        dlclose(handle);
    }
    if (!entry && failure.empty())
        failure = "the module " QUORVANE_RECORD_MODULE_NAME " is missing";
    *why = failure;
    return entry;
}

// The name of the file being written, kept where a signal handler can read
// it without allocating or locking.
char unfinished[PATH_MAX];
volatile sig_atomic_t haveunfinished = 0;

void RememberUnfinished(const RecordingBackend* backend) {
    haveunfinished = 0;
    const char* path = backend ? backend->unfinishedPath() : nullptr;
    if (!path || std::strlen(path) >= sizeof unfinished) return;
    std::strcpy(unfinished, path);
    haveunfinished = 1;
}

} // namespace

void VideoRecorder::RemoveUnfinishedFromSignal() {
    if (haveunfinished) unlink(unfinished);
}

VideoRecorder::VideoRecorder() = default;
VideoRecorder::~VideoRecorder() {
    abandon();
}

const char* VideoRecorder::SupportedExtensions() {
    return ".mkv, .mp4, .webm";
}
bool VideoRecorder::IsSupported(const std::string& path) {
    return RecordingKindOf(path) != RecordingKind::None;
}
bool VideoRecorder::isOpen() const {
    return backend != nullptr;
}
long VideoRecorder::framesWritten() const {
    return backend ? backend->frames() : 0;
}

bool VideoRecorder::fail() {
    haveunfinished = 0;
    backend.reset(); // closes and removes the temporary file
    return false;
}

void VideoRecorder::abandon() {
    if (backend) haveunfinished = 0;
    backend.reset();
}

bool VideoRecorder::open(const std::string& path) {
    abandon();
    err.clear();
    note.clear();
    if (!IsSupported(path)) {
        err = "Cannot record to " + path + ": the name must end in " + SupportedExtensions();
        return false;
    }
    std::string why;
    const Entry entry = LoadEntry(&why);
    if (!entry) {
        err = "Cannot record to " + path + ": video recording is not available (" + why + ")";
        return false;
    }
    backend.reset(entry());
    if (!backend) {
        err = "Cannot record to " + path + ": out of memory";
        return false;
    }
    // The video gets the permissions of the file it replaces, or a new
    // file's.
    struct stat old;
    const unsigned mode = PlatWrittenFileMode(stat(path.c_str(), &old) == 0 ? &old : nullptr);
    if (!backend->open(path, mode, &err, &note)) return fail();
    RememberUnfinished(backend.get());
    return true;
}

bool VideoRecorder::addFrame(const uint8_t* bgr) {
    if (!backend) return false;
    return backend->addFrame(bgr, &err) || fail();
}

bool VideoRecorder::finish() {
    if (!backend) return false;
    const bool done = backend->finish(&err);
    haveunfinished = 0;
    backend.reset();
    return done;
}
