// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer: what a player's audio commands make of their files, rendered
// sample by sample and the same on every run. Times are in samples of the
// mixer's rate; the engine (engine.h) turns the lines' timecodes into them.
//
// Levels are attenuations as the player's attenuators take them: 0 is full
// volume and each step is 1 dB quieter; ATTEN_SILENT and above are silence.
// The line's level and the master level add up.
#pragma once

#include "sound/clip.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int ATTEN_SILENT = 128;

class SoundMixer {
  public:
    explicit SoundMixer(int rate) : samplerate(rate) {}
    int rate() const { return samplerate; }

    // Back to the state of a new playback: silence, both levels at 0.
    void reset();
    // The clips start together at inset into each and play for duration
    // samples (0: each to its end), mixed. Replaces what plays.
    void play(const std::vector<std::shared_ptr<const SoundClip>>& clips, long inset,
              long duration);
    // The span of duration samples from inset (0: to the end of the clip)
    // repeats until the next play, loop or stop. Replaces what plays.
    void loop(std::shared_ptr<const SoundClip> clip, long inset, long duration);
    void stop();
    // Silence for samples, then the sound goes on where it was.
    void pause(long samples);
    // The level moves to atten over samples (at once for 0).
    void volume(int atten, long samples);
    void mastervol(int atten);

    // True while something is playing or paused to go on.
    bool active() const { return !voices.empty(); }
    // frames stereo samples, left and right, into out. With wait, a clip's
    // samples not read yet are waited for; without, they are silence, and
    // the clip plays on in time.
    void render(int16_t* out, long frames, bool wait = true);
    // What the next frames will be if nothing is changed before them, as
    // render would make them without waiting; the mixer stays as it is.
    void preview(int16_t* out, long frames) const;
    // Moves on by frames exactly as render would, without making them: a run
    // ahead whose sound nobody hears. Reads only where a voice needs a new
    // piece of its clip.
    void skip(long frames, bool wait = true);

    // The gain of an attenuation.
    static double Gain(double atten);

    // Where the mixer is, for a checkpoint of playback: every voice's clip
    // and place, the pause and the levels with their ramps. No samples: a
    // voice put back reads its clip again from its place.
    struct VoiceState {
        std::shared_ptr<const SoundClip> clip;
        long pos, end, loopstart, silent;
    };
    struct State {
        std::vector<VoiceState> voices;
        long pauseleft, rampleft;
        double level, leveltarget, gainatten;
        int master;
        float gain;
    };
    State state() const;
    void setState(const State& s);

  private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        std::shared_ptr<SoundClip::Cursor> cursor;
        long pos = 0;
        long end = 0;        // first sample not played (the clip may end sooner)
        long loopstart = -1; // a loop goes back here at end
        SoundClip::Piece piece;
        long piecefrom = 0; // the frame at piece.at
        long silent = 0;    // frames still to play as silence (not read yet)
        bool done = false;
    };
    // Voices that do not end at once (an inset past a clip's end does).
    void start(const std::shared_ptr<const SoundClip>& clip, long inset, long duration, bool loop);
    // The voice's next frame into l, r; false when it has ended.
    bool next(Voice& v, bool wait, float* l, float* r);
    // The voice moved on by frames as that many calls of next; false when
    // it has ended.
    bool pass(Voice& v, bool wait, long frames);
    int samplerate;
    std::vector<Voice> voices;
    long pauseleft = 0;
    double level = 0; // the line level's attenuation now
    double leveltarget = 0;
    long rampleft = 0;
    int master = 0;
    double gainatten = 0; // the attenuation gain was worked out for
    float gain = 1;
};
