// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder the programs use (recorder.h): it checks the name, loads the
// encoding module on the first recording and hands the work to it.
#include "video/recorder.h"
#include "platform/files.h"
#include "platform/module.h"

#include "video/backend.h"

#include <string>

namespace {

using Entry = RecordingBackend* (*)();

// Loaded once, kept for the life of the program; a failure is not tried
// again either.
Entry LoadEntry(std::string* why) {
    static const PlatModule module = {QUORVANE_RECORD_MODULE_NAME,  QUORVANE_RECORD_MODULE_FROM_BIN,
                                      QUORVANE_RECORD_MODULE_BUILT, QUORVANE_RECORD_BUILD_DIR,
                                      QUORVANE_RECORDING_ENTRY,     "recording"};
    static std::string failure;
    static const Entry entry = reinterpret_cast<Entry>(PlatLoadModule(module, &failure));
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
