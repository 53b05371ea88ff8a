// SPDX-License-Identifier: GPL-3.0-or-later
// Test signals for the sound encoder, the same in its tests and its
// benchmark: speech-like, music-like, a sine sweep, white noise, and
// silence with a click, at any rate, made from a fixed seed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

enum class TestSignal { Speech, Music, Sweep, Noise, Click };
constexpr TestSignal testsignals[] = {TestSignal::Speech, TestSignal::Music, TestSignal::Sweep,
                                      TestSignal::Noise, TestSignal::Click};

inline const char* TestSignalName(TestSignal s) {
    switch (s) {
    case TestSignal::Speech:
        return "speech";
    case TestSignal::Music:
        return "music";
    case TestSignal::Sweep:
        return "sweep";
    case TestSignal::Noise:
        return "noise";
    case TestSignal::Click:
        return "click";
    }
    return "?";
}

namespace testsignal_detail {

constexpr double pi = 3.14159265358979323846;

// A two-pole resonance at f Hz of bandwidth bw, run over x in place.
inline void Resonate(std::vector<double>& x, double f, double bw, int rate) {
    const double r = std::exp(-pi * bw / rate);
    const double a1 = 2 * r * std::cos(2 * pi * f / rate), a2 = -r * r;
    double y1 = 0, y2 = 0;
    for (double& v : x) {
        const double y = (1 - r) * v + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

inline uint32_t Next(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed;
}
inline double Uniform(uint32_t* seed) { // -1 .. 1
    return static_cast<double>(Next(seed) >> 8) / 8388608.0 - 1.0;
}

inline int16_t Sample(double v) {
    return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

} // namespace testsignal_detail

// frames samples of each of `channels` channels, interleaved.
inline std::vector<int16_t> MakeTestSignal(TestSignal kind, int rate, int channels, long frames) {
    using namespace testsignal_detail;
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    uint32_t seed = 12345;
    for (int c = 0; c < channels; ++c) {
        std::vector<double> x(static_cast<size_t>(frames), 0.0);
        switch (kind) {
        case TestSignal::Speech: {
            // A glottal pulse train gliding in pitch, through three formants
            // that move from vowel to vowel, in syllables with pauses, and a
            // little breath noise between them.
            double phase = 0;
            for (long i = 0; i < frames; ++i) {
                const double t = static_cast<double>(i) / rate;
                const double f0 = 120 + 40 * std::sin(2 * pi * 0.7 * t) + 10 * c;
                phase += f0 / rate;
                const double pulse = phase >= 1 ? 1.0 : 0.0;
                if (phase >= 1) phase -= 1;
                const double syll = std::max(0.0, std::sin(2 * pi * 3.5 * t));
                x[static_cast<size_t>(i)] =
                    12000 * syll * syll * pulse + 300 * (1 - syll) * Uniform(&seed);
            }
            std::vector<double> a = x, b = x, d = x;
            Resonate(a, 700, 110, rate);
            Resonate(b, 1200, 120, rate);
            Resonate(d, 2600, 160, rate);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = 9 * a[i] + 5 * b[i] + 2.5 * d[i];
            break;
        }
        case TestSignal::Music: {
            // Chords of harmonic notes, each struck and dying away, over a
            // bass; the channels hear the voices panned apart.
            const double chords[4][3] = {{261.6, 329.6, 392.0},
                                         {220.0, 261.6, 329.6},
                                         {174.6, 220.0, 261.6},
                                         {196.0, 246.9, 293.7}};
            for (long i = 0; i < frames; ++i) {
                const double t = static_cast<double>(i) / rate;
                const int bar = static_cast<int>(t / 0.5) % 4;
                const double tb = std::fmod(t, 0.5);
                double v = 0;
                for (int n = 0; n < 3; ++n) {
                    const double pan = c == 0 ? 1.0 - 0.3 * n : 0.4 + 0.3 * n;
                    const double f = chords[bar][n];
                    for (int h = 1; h <= 6; ++h)
                        v += pan * std::exp(-tb * (3 + h)) / h * std::sin(2 * pi * f * h * t);
                }
                v += 0.8 * std::exp(-tb * 2) * std::sin(2 * pi * chords[bar][0] / 4 * t);
                x[static_cast<size_t>(i)] = 4500 * v;
            }
            break;
        }
        case TestSignal::Sweep: {
            // Half scale, from 30 Hz to nine tenths of the highest, upward
            // in the first channel and downward in the second.
            const double f1 = 30, f2 = 0.45 * rate;
            const double len = static_cast<double>(frames) / rate;
            const double k = std::log(f2 / f1);
            for (long i = 0; i < frames; ++i) {
                const double t = static_cast<double>(c == 0 ? i : frames - 1 - i) / rate;
                const double ph = 2 * pi * f1 * len / k * (std::exp(t / len * k) - 1);
                x[static_cast<size_t>(i)] = 16000 * std::sin(ph);
            }
            break;
        }
        case TestSignal::Noise:
            for (double& v : x)
                v = 8000 * Uniform(&seed);
            break;
        case TestSignal::Click:
            // Silence but for a short full-scale click every fifth of a
            // second, in a different place in each channel.
            for (long i = rate / 10 + 37 * c; i + 4 < frames; i += rate / 5) {
                x[static_cast<size_t>(i)] = 30000;
                x[static_cast<size_t>(i + 1)] = -32768;
                x[static_cast<size_t>(i + 2)] = 20000;
            }
            break;
        }
        for (long i = 0; i < frames; ++i)
            out[static_cast<size_t>(i) * channels + c] = Sample(x[static_cast<size_t>(i)]);
    }
    return out;
}
