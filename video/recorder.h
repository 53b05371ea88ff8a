// SPDX-License-Identifier: GPL-3.0-or-later
// Recording a playback to a video file: every composed plane becomes one frame
// at 30 frames per second. The container and codec follow the file's
// extension: .mkv lossless FFV1 in RGB (frames come back bit for bit), .mp4
// H.264 in yuv420p for sharing (MPEG-4 Part 2 where no H.264 encoder is
// installed), .webm VP9. The video is written by the file layer's save, as
// every document is (a temporary file beside the chosen one, synced and renamed
// only when it is complete; a link written through, a pipe or a device named
// on a command line written in place, a read-only file or a directory
// refused), so a failed recording never leaves a damaged file under the
// chosen name. The encoding is done by a
// module loaded when the first recording starts (video/backend.h).
#pragma once

#include "platform/plane.h"

#include <cstdint>
#include <memory>
#include <string>

class RecordingBackend;
struct PlatSave;

class VideoRecorder {
  public:
    static constexpr int Width = PLANEWIDTH;
    static constexpr int Height = PLANEHEIGHT;
    static constexpr int FramesPerSecond = 30;

    VideoRecorder();
    ~VideoRecorder(); // abandons an unfinished recording
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Extensions the recorder can write, for messages and file dialogs.
    static const char* SupportedExtensions(); // ".mkv, .mp4, .webm"
    static bool IsSupported(const std::string& path);

    // Starts a recording to path. False with error() set when it cannot start.
    bool open(const std::string& path);
    // The same with a sound stream of stereo 16-bit samples at rate: FLAC
    // (lossless) in .mkv, AAC in .mp4, Opus in .webm.
    bool open(const std::string& path, int audiorate);
    // Sound, in order: frames left, right pairs. False (recording abandoned,
    // error() set) when encoding or writing fails.
    bool addAudio(const int16_t* lr, long frames);
    // The title has sound: the file gets its sound stream; a recording
    // finished without it has none. Until then the file's start waits, the
    // encoded video kept in memory, for two minutes at most: past them the
    // stream is put in, silent so far.
    bool soundHeard();
    // One frame: a plane of Width x Height pixels, blue, green, red bytes.
    // False (recording abandoned, error() set) when encoding or writing fails.
    bool addFrame(const uint8_t* bgr);
    // Flushes the encoder, closes the file and renames it to the chosen name.
    // A recording without a frame keeps nothing: false, error() saying so.
    bool finish();
    // Stops without keeping anything.
    void abandon();

    bool isOpen() const;
    long framesWritten() const;
    const std::string& error() const { return err; }
    // A note for the user about how the recording is made (the fallback
    // encoder), empty when there is nothing to say.
    const std::string& notice() const { return note; }

  private:
    std::unique_ptr<RecordingBackend> backend;
    PlatSave* save = nullptr; // the output, as the file layer writes it
    std::string path_;
    std::string err;
    std::string note;
    bool fail();
};
