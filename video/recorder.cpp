// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder the programs use (recorder.h): it checks the name, loads the
// encoding module on the first recording and hands the work to it.
#include "video/recorder.h"
#include "platform/files.h"

#include "video/backend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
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

std::string SaveFailureOr(const char* fallback) {
    const char* why = PlatSaveFailure();
    return why && *why ? why : fallback;
}

long WriteToSave(void* context, const uint8_t* buf, long n) {
    return PlatSaveWrite(static_cast<PlatSave*>(context), buf, n);
}

long long SeekInSave(void* context, long long offset, int whence) {
    return PlatSaveSeek(static_cast<PlatSave*>(context), offset, whence);
}

} // namespace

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
    abandon();
    return false;
}

void VideoRecorder::abandon() {
    backend.reset();
    PlatSaveAbort(save); // the temporary file goes, the old file stays
    save = nullptr;
}

bool VideoRecorder::open(const std::string& path) {
    return open(path, 0);
}

bool VideoRecorder::open(const std::string& path, int audiorate) {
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
    path_ = path;
    backend.reset(entry());
    if (!backend) {
        err = "Cannot record to " + path + ": out of memory";
        return false;
    }
    // Written as every document is: what the name is decides how.
    save = PlatSaveBegin(path.c_str());
    if (!save) {
        err = "Cannot record to " + path + ": " + SaveFailureOr("it cannot be written");
        return fail();
    }
    RecordingOutput out;
    out.path = path;
    out.readback = PlatSaveReadBackPath(save);
    out.seekable = PlatSaveSeek(save, 0, SEEK_CUR) >= 0;
    out.context = save;
    out.write = WriteToSave;
    out.seek = SeekInSave;
    backend->setAudio(audiorate);
    return backend->open(out, &err, &note) || fail();
}

bool VideoRecorder::addFrame(const uint8_t* bgr) {
    if (!backend) return false;
    return backend->addFrame(bgr, &err) || fail();
}

bool VideoRecorder::addAudio(const int16_t* lr, long frames) {
    if (!backend) return false;
    return backend->addAudio(lr, frames, &err) || fail();
}

bool VideoRecorder::soundHeard() {
    if (!backend) return false;
    return backend->soundHeard(&err) || fail();
}

bool VideoRecorder::finish() {
    if (!backend) return false;
    if (backend->frames() == 0) {
        // A video without a picture is no video: some players refuse it, and
        // a sound stream alone would pass for one.
        err = "Nothing was recorded to " + path_ + ": the recording ended before its first frame";
        abandon();
        return false;
    }
    bool done = backend->finish(&err);
    backend.reset();
    if (done && PlatSaveCommit(save) != 0) {
        err = "Cannot record to " + path_ + ": " + SaveFailureOr("it could not be written");
        done = false;
    } else if (!done) {
        PlatSaveAbort(save);
    }
    save = nullptr;
    return done;
}
