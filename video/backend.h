// SPDX-License-Identifier: GPL-3.0-or-later
// The interface between the recorder and the module that encodes: FFmpeg and
// the hundred-odd libraries it pulls in load only when a recording starts,
// so no program pays for them at start-up.
#pragma once

#include <cstdint>
#include <string>

#include <strings.h>

enum class RecordingKind { None, Mkv, Mp4, Webm };

// The kind of video a file name asks for, by its extension in any case.
inline RecordingKind RecordingKindOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return RecordingKind::None;
    const char* ext = path.c_str() + dot;
    if (strcasecmp(ext, ".mkv") == 0) return RecordingKind::Mkv;
    if (strcasecmp(ext, ".mp4") == 0) return RecordingKind::Mp4;
    if (strcasecmp(ext, ".webm") == 0) return RecordingKind::Webm;
    return RecordingKind::None;
}

class RecordingBackend {
  public:
    virtual ~RecordingBackend() = default; // abandons an unfinished recording
    // Starts a recording to path, whose extension the caller has checked;
    // the finished file gets the permissions mode. False with *err set when
    // it cannot start; *note as VideoRecorder's.
    virtual bool open(const std::string& path, unsigned mode, std::string* err,
                      std::string* note) = 0;
    // False with *err set when encoding or writing failed.
    virtual bool addFrame(const uint8_t* bgr, std::string* err) = 0;
    virtual bool finish(std::string* err) = 0;
    virtual long frames() const = 0;
    // The file being written until it is renamed into place (null when
    // there is none), for a signal handler that must remove it.
    virtual const char* unfinishedPath() const { return nullptr; }
};

// The module's one exported function; it returns a new backend, or null
// when out of memory.
#define QUORVANE_RECORDING_ENTRY "QuorvaneNewRecordingBackend"
extern "C" RecordingBackend* QuorvaneNewRecordingBackend();
