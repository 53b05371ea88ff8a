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

// How many slices FFV1 cuts a frame into on a machine of `cores` cores, so
// that every core has one to encode. FFV1 takes v x h slices with
// v <= h < 2v (4, 6, 9, 12, 15, 16...); past 16 the slices of a 384 x 280
// frame are too small to pay for their own contexts.
inline int Ffv1SliceCount(int cores) {
    for (int c : {4, 6, 9, 12, 16})
        if (c >= cores) return c;
    return 16;
}

// Where a recording goes: the file layer decided how the name is written
// (platform/platform.h, the save rules every writer follows) and the module
// only hands it bytes, so it never makes or renames a file of its own.
struct RecordingOutput {
    std::string path;     // the name the user chose, for messages and the kind
    std::string readback; // the written bytes under a name, for a muxer that
                          // reads them back (moving the index); "" when none
    bool seekable = true; // false for a pipe
    void* context = nullptr;
    // Bytes written, or -1; and the new offset, or -1.
    long (*write)(void* context, const uint8_t* buf, long n) = nullptr;
    long long (*seek)(void* context, long long offset, int whence) = nullptr;
};

// Frames a recording that may have sound holds back, at most, before its
// sound is known to be there (two minutes).
constexpr long RecordingMaxFramesUnheard = 2 * 60 * 30;

class RecordingBackend {
  public:
    virtual ~RecordingBackend() = default; // abandons an unfinished recording
    // Starts a recording to out, whose name's extension the caller has
    // checked. False with *err set when it cannot start; *note as
    // VideoRecorder's.
    virtual bool open(const RecordingOutput& out, std::string* err, std::string* note) = 0;
    // False with *err set when encoding or writing failed.
    virtual bool addFrame(const uint8_t* bgr, std::string* err) = 0;
    // Flushes the encoder and the container; every byte has gone to
    // out.write when it returns true.
    virtual bool finish(std::string* err) = 0;
    virtual long frames() const = 0;
    // Sound: set before open, the recording may get a stream of stereo
    // 16-bit samples at rate (FLAC in .mkv, AAC in .mp4, Opus in .webm); 0,
    // the default, none. addAudio takes frames left, right pairs in order.
    // The stream is in the file only once soundHeard was called; until then
    // (or finish) the container is held back, the encoded frames in memory.
    virtual void setAudio(int rate) = 0;
    virtual bool addAudio(const int16_t* lr, long frames, std::string* err) = 0;
    virtual bool soundHeard(std::string* err) = 0;
};

// The module's one exported function; it returns a new backend, or null
// when out of memory.
#define QUORVANE_RECORDING_ENTRY "QuorvaneNewRecordingBackend"
extern "C" RecordingBackend* QuorvaneNewRecordingBackend();
