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
    // Sound: set before open, the recording gets a stream of stereo 16-bit
    // samples at rate (FLAC in .mkv, AAC in .mp4, Opus in .webm); 0, the
    // default, none. addAudio takes frames left, right pairs in order;
    // dropAudio before finish leaves the stream out of the finished file.
    virtual void setAudio(int rate) = 0;
    virtual bool addAudio(const int16_t* lr, long frames, std::string* err) = 0;
    virtual void dropAudio() = 0;
};

// The module's one exported function; it returns a new backend, or null
// when out of memory.
#define QUORVANE_RECORDING_ENTRY "QuorvaneNewRecordingBackend"
extern "C" RecordingBackend* QuorvaneNewRecordingBackend();
