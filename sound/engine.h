// SPDX-License-Identifier: GPL-3.0-or-later
// The sound engine: listens to the lines playback reaches (the listener of
// playbk.h) and carries out their audio commands on a mixer, beside the
// interpreter, which still treats them as commands it does not know. The
// sound runs on the clock of the playback's timer steps: it goes on while a
// script waits, holds while playback is paused, goes on across a branch and
// falls silent at the stop.
//
// Whoever plays the sound (the desktop's audio output, a recording) takes it
// frame by frame: frame N of the playback clock (pbclockframes, which counts
// the frames of a pause too) is samples N x perframe to (N + 1) x perframe.
// A paused frame is silence. The lines' timecodes (insets and durations) are
// the file's own time at 30 frames a second.
#pragma once

#include "script/script.h"
#include "sound/mixer.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class SoundEngine {
  public:
    // A recording's video has 30 frames a second, one for each frame of the
    // playback clock; the desktop's output plays the same samples, stretched
    // to its 33 ms a frame.
    static constexpr int Rate = 48000;
    static constexpr int RecordingPerFrame = Rate / 30;

    explicit SoundEngine(int perframe, int rate = Rate);
    ~SoundEngine(); // detaches
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Listens to playback, or stops; several engines may listen at once.
    void attach();
    void detach();

    // A file that cannot be played, said once per playback for each file.
    std::function<void(const std::string&)> onproblem;
    // After the engine has taken in a start or a stop.
    std::function<void()> onstart, onstop;

    // Frames of the playback clock since the start, as this engine counts
    // them: pbclockframes while it listens from the start.
    long clock() const { return frameclock; }
    // Appends the sound up to the start of frame `frame` (at most clock())
    // to out (left, right, 16 bits); nothing when that much has been taken
    // already.
    void take(long frame, std::vector<int16_t>* out);
    // Appends the sound of the frames from the clock on as it will be if
    // no line reached before them changes it (the desktop's output runs
    // ahead by a few frames and replaces what a line changes); the engine
    // stays as it was.
    void preview(long frames, std::vector<int16_t>* out);
    // True once an audio command has been reached since the start.
    bool heard() const { return anyaudio; }

    // What the listener calls; public for tests that drive the engine
    // without playback.
    void start();
    void step(long frames, bool advancing, int playedtotal);
    void line(const SCRIPTLINE* line, int playedtotal);
    void stopped();

    // What a checkpoint of playback keeps of the engine (attach registers
    // it): the mixer's state at the clock, no samples. A seek puts it back.
    std::shared_ptr<const void> checkpoint();
    void restore(const SoundMixer::State& state);

    // Waiting (the default): a file's sound not read yet is waited for, so
    // the sound is exact whatever the machine's speed (recordings, tests).
    // Not waiting: it is silence, and the engine never holds its caller
    // (the desktop's output, on the thread of the frame clock).
    void setWaiting(bool on);

    // On: during a run ahead (pbunpainted) the sound is not made, only
    // moved on exactly as it would play, and nothing of it is taken; for
    // whoever lets a run ahead's sound go unheard. Off by default.
    void setUnheardAhead(bool on);

    int perFrame() const { return perframe; }
    int rate() const { return mixer.rate(); }

  private:
    int perframe;
    SoundMixer mixer;
    long frameclock = 0;
    long stepclock = 0;     // frameclock at the start of the current step
    int steptotal = 0;      // playedframestotal then
    long long rendered = 0; // samples the mixer has made, silence of pauses included
    long long taken = 0;    // of them, handed out; the rest is queued
    std::vector<int16_t> queue;
    bool anyaudio = false;
    bool waiting = true;
    bool unheardahead = false;
    bool unheard() const;
    std::set<std::string> said; // targets
    // Files the worker is still opening, to say so if they fail.
    std::vector<std::pair<std::string, std::shared_ptr<SoundClip>>> opening;
    // Where the script's lines start their files, kept ready from there.
    std::vector<std::shared_ptr<SoundClip::Cursor>> pins;
    // Frames of sound kept ready at each line's inset before it is reached:
    // the worker reads the rest of the lead as soon as the line plays.
    static constexpr int PreloadAhead = 10;
    void sayFailures();
    void tell(const std::string& target, const std::string& why);

    std::string loadedscript; // the script whose files preload has read
    void preload();
    void renderTo(long long sample);
    long Samples(const char* timecode) const;
    std::shared_ptr<const SoundClip> clipFor(const std::string& target);
};

// The files of a Play line's channel list (its file path and name
// together): up to eight, separated by commas; empty channels name none.
std::vector<std::string> SoundChannelList(const std::string& files);
