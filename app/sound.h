// SPDX-License-Identifier: GPL-3.0-or-later
// Sound in the desktop program: while an audio output is installed the sound
// engine listens to playback, and Settings, "Sound" (kept with the settings)
// decides whether its mix goes to the output; turned on during a playback,
// the sound starts at once where the title is. An output that goes away is
// opened again, a second or so apart, the status line saying so meanwhile.
// The headless programs install none, and without one nothing listens.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An audio output: stereo 16-bit samples at the sound engine's rate.
class SoundSink {
  public:
    virtual ~SoundSink() = default;
    // When the sound is turned on and at each playback's start; false with
    // *why set when no output can play. An output already open stays so.
    virtual bool open(int rate, std::string* why) = 0;
    // The samples of the frames that have just passed on the playback clock:
    // those a recording carries for them, perframe a frame (the recording's
    // 1600 at 48 kHz), to be heard in the frames' time on the desktop (33 ms
    // each). False when the output has gone (the device was removed, the
    // sound server went away): it is closed then, and the shell opens it
    // again.
    virtual bool write(const int16_t* lr, long frames, long perframe) = 0;
    // Frames of sound the output would have ahead of the clock: an output
    // whose own delay (its stretch, its device) is more than the frame it
    // is heard in plays what comes next before it is due, and what a line
    // changes is replaced when its frame has passed. None by default.
    virtual long aheadFrames() const { return 0; }
    // Before each write: the sound of the aheadFrames() frames after it as
    // it will be if no line changes it.
    virtual void ahead(const int16_t* lr, long frames) {
        (void)lr;
        (void)frames;
    }
    // Silence at once (the stop), until the next open; the output may stay
    // open, playing silence.
    virtual void close() = 0;
    // A status line for the user (a file that cannot be played).
    virtual void say(const std::string& text) = 0;
};

// The output to use; null, the default, for none. It is opened at once and
// closed again, so that a title's first sound is not lost in a stream that
// is still starting.
void ShellSetSoundSink(SoundSink* sink);
// The same, with that first opening left for later: to ShellWarmSoundSink,
// or to a playback that starts before it. The desktop program installs its
// output before its window is made, so that the first playback is heard,
// and warms it once the window is up, so that the start does not wait for
// the output's module.
void ShellSetSoundSinkCold(SoundSink* sink);
void ShellWarmSoundSink();
// Qt Multimedia's output: the module quorvane-audio (app/audio/qt/) makes it
// with this function, and only the desktop program loads it (quorvane-cli
// and the tests play no sound), on the output's first use.
#define QUORVANE_SOUND_ENTRY "QuorvaneNewSoundSink"
std::unique_ptr<SoundSink> NewQtSoundSink();
// The menu item's check from the settings (on by default), and the command.
void ShellSoundInit(WindowHandle hwnd);
void ShellSoundToggle(WindowHandle hwnd);
bool ShellSoundOn();
// After each timer step: the sound of the frames that passed, to the output.
void ShellSoundStep();

// The desktop's recordings: the same sound on the recording's clock, 1600
// samples a frame at the engine's rate. Start, at a recording's first frame
// in a playback, gives the frame of that clock the recording begins at, or
// -1 when there is no sound to record;
// Take appends the sound up to a frame of it; Heard tells whether an audio
// command has been reached in this playback.
bool ShellSoundRecordable(); // an output is installed and Sound is on
long ShellSoundRecordingStart();
void ShellSoundRecordingTake(long frame, std::vector<int16_t>* out);
bool ShellSoundRecordingHeard();
void ShellSoundRecordingEnd();
// The output's sound exact rather than on time: the steps wait for sound
// files to be read (tests, measurements). Off by default.
void ShellSoundWaitForFiles(bool on);
