// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer (mixer.h).
#include "sound/mixer.h"

#include <algorithm>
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

void SoundMixer::play(const std::vector<std::shared_ptr<const SoundClip>>& clips, long inset,
                      long duration) {
    voices.clear();
    pauseleft = 0;
    inset = std::max(0L, inset);
    for (const auto& c : clips) {
        if (!c) continue;
        Voice v;
        v.clip = c;
        v.pos = inset;
        // With a clip of 100, inset 80 and duration 50 the end is 100, not 130; an inset at or
        // past the end adds no voice.
        v.end = duration > 0 ? std::min(c->length(), inset + duration) : c->length();
        if (v.pos < v.end) voices.push_back(v);
    }
}

void SoundMixer::loop(std::shared_ptr<const SoundClip> clip, long inset, long duration) {
    voices.clear();
    pauseleft = 0;
    if (!clip) return;
    inset = std::max(0L, inset);
    Voice v;
    v.clip = clip;
    v.pos = inset;
    v.loopstart = inset;
    v.end = duration > 0 ? std::min(clip->length(), inset + duration) : clip->length();
    if (v.pos < v.end) voices.push_back(v);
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

void SoundMixer::render(int16_t* out, long frames) {
    for (long i = 0; i < frames; ++i) {
        // The attenuators move with time, also while paused or silent.
        if (rampleft > 0) {
            // Dividing what is left by the samples left keeps the ramp straight: 0 to 6 over 3
            // samples goes 2, 4, 6.
            level += (leveltarget - level) / static_cast<double>(rampleft);
            rampleft -= 1;
            if (rampleft == 0) level = leveltarget;
        }
        float l = 0, r = 0;
        if (pauseleft > 0) {
            pauseleft -= 1;
        } else if (!voices.empty()) {
            for (Voice& v : voices) {
                if (v.pos >= v.end) continue;
                l += v.clip->frames[2 * v.pos];
                r += v.clip->frames[2 * v.pos + 1];
                v.pos += 1;
                // A loop goes back before the erase below looks at it, so only voices without a
                // loop start are dropped.
                if (v.pos >= v.end && v.loopstart >= 0) v.pos = v.loopstart;
            }
            voices.erase(std::remove_if(voices.begin(), voices.end(),
                                        [](const Voice& v) { return v.pos >= v.end; }),
                         voices.end());
            // pow runs only when the sum has changed, not for each sample.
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
}
