// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer (mixer.h).
#include "sound/mixer.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Clips are mixed here into 16-bit stereo, one frame at a time. play and loop replace the voices
// with new ones, and render moves each voice on and drops those that have reached their end.
// Levels are kept as attenuations and turned into a factor by Gain, where 20 dB gives 0.1 and 6 dB
// about 0.5. The ramp and pause counters run down in render, so time here is the number of frames
// rendered.
double SoundMixer::Gain(double atten) {
    if (atten >= ATTEN_SILENT) return 0.0;
    if (atten <= 0) return 1.0;
    return std::pow(10.0, -atten / 20.0);
}

void SoundMixer::reset() {
    voices.clear();
    pauseleft = 0;
    level = leveltarget = 0;
    rampleft = 0;
    master = 0;
    gainatten = 0;
    gain = 1;
}

void SoundMixer::start(const std::shared_ptr<const SoundClip>& clip, long inset, long duration,
                       bool loop) {
    if (!clip) return;
    Voice v;
    v.clip = clip;
    v.pos = std::max(0L, inset);
    v.end = duration > 0 ? v.pos + duration : LONG_MAX;
    if (loop) v.loopstart = v.pos;
    v.cursor = clip->follow();
    v.cursor->pos = v.pos;
    v.cursor->pin = v.loopstart;
    voices.push_back(std::move(v));
}

SoundMixer::State SoundMixer::state() const {
    State s{{}, pauseleft, rampleft, level, leveltarget, gainatten, master, gain};
    for (const Voice& v : voices)
        s.voices.push_back({v.clip, v.pos, v.end, v.loopstart, v.silent});
    return s;
}

void SoundMixer::setState(const State& s) {
    voices.clear();
    for (const VoiceState& vs : s.voices) {
        if (!vs.clip) continue;
        Voice v;
        v.clip = vs.clip;
        v.pos = vs.pos;
        v.end = vs.end;
        v.loopstart = vs.loopstart;
        v.silent = vs.silent;
        // A cursor of its own, so the worker reads ahead from the place put
        // back and not from where the voice it replaces had got to.
        v.cursor = vs.clip->follow();
        v.cursor->pos = v.pos;
        v.cursor->pin = v.loopstart;
        voices.push_back(std::move(v));
    }
    pauseleft = s.pauseleft;
    rampleft = s.rampleft;
    level = s.level;
    leveltarget = s.leveltarget;
    gainatten = s.gainatten;
    master = s.master;
    gain = s.gain;
}

void SoundMixer::play(const std::vector<std::shared_ptr<const SoundClip>>& clips, long inset,
                      long duration) {
    voices.clear();
    pauseleft = 0;
    for (const auto& c : clips)
        start(c, inset, duration, false);
}

void SoundMixer::loop(std::shared_ptr<const SoundClip> clip, long inset, long duration) {
    voices.clear();
    pauseleft = 0;
    start(clip, inset, duration, true);
}

bool SoundMixer::next(Voice& v, bool wait, float* l, float* r) {
    for (int again = 0; again < 3; ++again) {
        if (v.pos >= v.end) {
            // A loop that has played something goes back; one that has not
            // (an empty span) ends.
            if (v.loopstart < 0 || v.pos == v.loopstart) return false;
            v.pos = v.loopstart;
            v.silent = 0;
        }
        if (v.silent > 0) {
            v.silent -= 1;
            v.pos += 1;
            return true;
        }
        if (!v.piece.at || v.pos < v.piecefrom || v.pos >= v.piecefrom + v.piece.count) {
            v.piece = v.clip->fetch(v.pos, wait, v.cursor.get());
            v.piecefrom = v.pos;
            if (v.piece.end) {
                // The clip is shorter than the span asked for: its end is
                // the span's.
                v.end = v.pos;
                continue;
            }
            if (!v.piece.at) {
                // Not read yet: silence for a while, in time, then a look.
                v.silent = 480;
                continue;
            }
        }
        const float* f = v.piece.at + 2 * (v.pos - v.piecefrom);
        *l += f[0];
        *r += f[1];
        v.pos += 1;
        return true;
    }
    return false;
}

void SoundMixer::stop() {
    voices.clear();
    pauseleft = 0;
}

void SoundMixer::pause(long samples) {
    pauseleft = std::max(0L, samples);
}

void SoundMixer::volume(int atten, long samples) {
    leveltarget = std::clamp(atten, 0, ATTEN_SILENT);
    rampleft = std::max(0L, samples);
    if (rampleft == 0) level = leveltarget;
}

void SoundMixer::mastervol(int atten) {
    master = std::clamp(atten, 0, ATTEN_SILENT);
}

void SoundMixer::render(int16_t* out, long frames, bool wait) {
    for (long i = 0; i < frames; ++i) {
        // The attenuators move with time, also while paused or silent.
        if (rampleft > 0) {
            level += (leveltarget - level) / static_cast<double>(rampleft);
            rampleft -= 1;
            if (rampleft == 0) level = leveltarget;
        }
        float l = 0, r = 0;
        if (pauseleft > 0) {
            pauseleft -= 1;
        } else if (!voices.empty()) {
            bool ended = false;
            for (Voice& v : voices) {
                v.done = !next(v, wait, &l, &r);
                ended = ended || v.done;
            }
            if (ended)
                voices.erase(std::remove_if(voices.begin(), voices.end(),
                                            [](const Voice& v) { return v.done; }),
                             voices.end());
            if (level + master != gainatten) {
                gainatten = level + master;
                gain = static_cast<float>(Gain(gainatten));
            }
            l *= gain;
            r *= gain;
        }
        // A 16-bit sample read as s / 32768 comes back as s.
        out[2 * i] = static_cast<int16_t>(std::clamp(std::lround(l * 32768.0f), -32768L, 32767L));
        out[2 * i + 1] =
            static_cast<int16_t>(std::clamp(std::lround(r * 32768.0f), -32768L, 32767L));
    }
    // Where the worker reads ahead from.
    for (Voice& v : voices)
        if (v.cursor) v.cursor->pos = v.pos;
}

void SoundMixer::preview(int16_t* out, long frames) const {
    SoundMixer copy = *this;
    // The worker goes on reading where the real voices are.
    for (Voice& v : copy.voices)
        v.cursor.reset();
    copy.render(out, frames, false);
}

bool SoundMixer::pass(Voice& v, bool wait, long frames) {
    while (frames > 0) {
        long k = 0;
        if (v.pos < v.end && v.silent > 0) {
            k = std::min({frames, v.silent, v.end - v.pos});
            v.silent -= k;
        } else if (v.pos < v.end && v.silent == 0 && v.piece.at && v.pos >= v.piecefrom &&
                   v.pos < v.piecefrom + v.piece.count) {
            // What next does frame by frame while the piece lasts.
            k = std::min({frames, v.piecefrom + v.piece.count - v.pos, v.end - v.pos});
        }
        if (k > 0) {
            v.pos += k;
            frames -= k;
            continue;
        }
        float l = 0, r = 0;
        if (!next(v, wait, &l, &r)) return false;
        frames -= 1;
    }
    return true;
}

void SoundMixer::skip(long frames, bool wait) {
    if (frames <= 0) return;
    // The attenuators move by themselves; each step as render takes it, so
    // that the level afterwards is the same to the last bit.
    for (long i = 0; i < frames && rampleft > 0; ++i) {
        level += (leveltarget - level) / static_cast<double>(rampleft);
        rampleft -= 1;
        if (rampleft == 0) level = leveltarget;
    }
    const long paused = std::min(frames, pauseleft);
    pauseleft -= paused;
    const long playing = frames - paused;
    if (playing > 0 && !voices.empty()) {
        for (Voice& v : voices)
            v.done = !pass(v, wait, playing);
        voices.erase(
            std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return v.done; }),
            voices.end());
    }
    for (Voice& v : voices)
        v.cursor->pos = v.pos;
}
