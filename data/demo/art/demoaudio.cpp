// SPDX-License-Identifier: GPL-3.0-or-later
// demoaudio THEME.WAV CHIME.WAV: composes and synthesises the demo title's
// sound, as 16-bit WAV files at 44.1 kHz that quorvane-cli encode-sound then
// makes into CD-i ADPCM (the theme at level B, the chime at level A).
//
// The theme plays under the title card and the main menu: ten bars at 100
// beats a minute in C major (C, Am, F, G, C, Em, F, G, F, C), 24 seconds, a
// bell-like melody over a soft pad, a plucked arpeggio and a bass, with a
// little room around them. The chime is the tour's: two bell strokes of a
// fifth, each dying away, so that the loop's seam falls where it is quiet.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double BEAT = 0.6; // seconds: 100 beats a minute
constexpr int BARS = 10;

double Hz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Stereo {
    std::vector<double> l, r;
    explicit Stereo(size_t n) : l(n, 0.0), r(n, 0.0) {}
    // Adds v at sample i, placed by pan from -1 (left) to 1 (right) with
    // equal power.
    void Add(size_t i, double v, double pan) {
        if (i >= l.size()) return;
        const double a = (pan + 1) * PI / 4;
        l[i] += v * std::cos(a);
        r[i] += v * std::sin(a);
    }
};

// A struck bell: two-operator FM whose brightness dies faster than its
// loudness.
void Bell(Stereo& out, double start, double length, int midi, double gain, double pan) {
    const double f = Hz(midi);
    const size_t from = static_cast<size_t>(start * RATE);
    const size_t n = static_cast<size_t>((length + 1.5) * RATE);
    for (size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / RATE;
        const double tail = static_cast<double>(n - k) / RATE;
        const double env = std::min({1.0, t * 400, tail * 10}) * std::exp(-t * 2.2);
        const double index = 2.5 * std::exp(-t * 6);
        const double v = std::sin(2 * PI * f * t + index * std::sin(2 * PI * 3.5 * f * t));
        out.Add(from + k, gain * env * v, pan);
    }
}

// A held chord: slightly detuned sines with their octave, swelling in and
// out over the bar.
void Pad(Stereo& out, double start, double length, const int* notes, int count, double gain) {
    const size_t from = static_cast<size_t>(start * RATE);
    const size_t n = static_cast<size_t>(length * RATE);
    for (int c = 0; c < count; ++c) {
        const double f = Hz(notes[c]);
        for (size_t k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / RATE;
            const double env = std::sin(PI * t / length);
            const double v = std::sin(2 * PI * f * t) + 0.5 * std::sin(2 * PI * f * 1.003 * t) +
                             0.2 * std::sin(2 * PI * 2 * f * t);
            out.Add(from + k, gain * env * env * v, (c - 1) * 0.5);
        }
    }
}

// A plucked string: a ring of noise fed back through a gentle low-pass.
void Pluck(Stereo& out, double start, int midi, double gain, double pan, uint32_t* seed) {
    const int period = static_cast<int>(std::lround(RATE / Hz(midi)));
    std::vector<double> ring(static_cast<size_t>(period));
    for (double& v : ring) {
        *seed = *seed * 1664525u + 1013904223u;
        v = static_cast<double>(*seed >> 8) / 8388608.0 - 1.0;
    }
    // A soft pick: the noise smoothed a few times, so the attack is a thump
    // rather than a click.
    for (int pass = 0; pass < 4; ++pass)
        for (size_t i = 1; i < ring.size(); ++i)
            ring[i] = 0.5 * (ring[i] + ring[i - 1]);
    const size_t from = static_cast<size_t>(start * RATE);
    const size_t n = static_cast<size_t>(1.2 * RATE);
    double last = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t at = k % ring.size();
        const double v = ring[at];
        ring[at] = 0.996 * 0.5 * (v + last);
        last = v;
        out.Add(from + k, gain * v, pan);
    }
}

// A bass note: a sine with a touch of its second harmonic, soon fading.
void Bass(Stereo& out, double start, double length, int midi, double gain) {
    const double f = Hz(midi);
    const size_t from = static_cast<size_t>(start * RATE);
    const size_t n = static_cast<size_t>(length * RATE);
    for (size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / RATE;
        const double env =
            std::min(1.0, t * 200) * std::exp(-t * 1.5) * std::min(1.0, (length - t) * 20);
        out.Add(from + k, gain * env * (std::sin(2 * PI * f * t) + 0.3 * std::sin(4 * PI * f * t)),
                0);
    }
}

// A small room: four combs and two all-passes on each side, mixed in
// lightly.
void Room(Stereo& s, double wet) {
    auto side = [&](std::vector<double>& x, int spread) {
        const int combs[4] = {1557 + spread, 1617 + spread, 1491 + spread, 1422 + spread};
        std::vector<double> sum(x.size(), 0.0);
        for (int d : combs) {
            std::vector<double> buf(static_cast<size_t>(d), 0.0);
            for (size_t i = 0; i < x.size(); ++i) {
                double& b = buf[i % buf.size()];
                const double y = b;
                b = x[i] + 0.8 * y;
                sum[i] += y;
            }
        }
        for (int d : {556 + spread, 225 + spread}) {
            std::vector<double> buf(static_cast<size_t>(d), 0.0);
            for (size_t i = 0; i < sum.size(); ++i) {
                double& b = buf[i % buf.size()];
                const double y = b - 0.5 * sum[i];
                b = sum[i] + 0.5 * y;
                sum[i] = y;
            }
        }
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += wet * sum[i] / 4;
    };
    side(s.l, 0);
    side(s.r, 23);
}

// Written with its peak at `top` of full scale.
bool Write(const char* path, const Stereo& s, int channels, double top) {
    double peak = 0;
    for (size_t i = 0; i < s.l.size(); ++i)
        peak = std::max({peak, std::abs(s.l[i]), std::abs(s.r[i])});
    const double scale = peak > 0 ? top * 32767 / peak : 0;
    std::vector<int16_t> pcm;
    for (size_t i = 0; i < s.l.size(); ++i) {
        if (channels == 1) {
            pcm.push_back(static_cast<int16_t>(std::lround(s.l[i] * scale)));
        } else {
            pcm.push_back(static_cast<int16_t>(std::lround(s.l[i] * scale)));
            pcm.push_back(static_cast<int16_t>(std::lround(s.r[i] * scale)));
        }
    }
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = static_cast<sf_count_t>(pcm.size() / channels);
    const bool ok = sf_writef_short(f, pcm.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

Stereo Theme() {
    const double length = BARS * 4 * BEAT;
    Stereo s(static_cast<size_t>(length * RATE));
    // Each bar's chord, lowest first, and its bass note.
    const int chords[BARS][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                                 {60, 64, 67}, {52, 55, 59}, {53, 57, 60}, {55, 59, 62},
                                 {53, 57, 60}, {60, 64, 67}};
    const int bass[BARS] = {36, 33, 29, 31, 36, 28, 29, 31, 29, 36};
    // The melody: bar, beat within it, length in beats, note.
    struct Note {
        int bar;
        double beat, beats;
        int midi;
    };
    const Note tune[] = {
        {0, 0, 1, 76}, {0, 1, 1, 79},   {0, 2, 2, 84},     {1, 0, 1, 83},   {1, 1, 1, 81},
        {1, 2, 2, 76}, {2, 0, 1, 77},   {2, 1, 1, 81},     {2, 2, 1, 84},   {2, 3, 1, 81},
        {3, 0, 3, 79}, {3, 3, 1, 74},   {4, 0, 1, 76},     {4, 1, 0.5, 79}, {4, 1.5, 0.5, 81},
        {4, 2, 1, 79}, {4, 3, 1, 76},   {5, 0, 1, 74},     {5, 1, 1, 76},   {5, 2, 2, 79},
        {6, 0, 1, 81}, {6, 1, 1, 79},   {6, 2, 1, 77},     {6, 3, 1, 81},   {7, 0, 2, 79},
        {7, 2, 1, 71}, {7, 3, 1, 74},   {8, 0, 1, 72},     {8, 1, 1, 77},   {8, 2, 1, 81},
        {8, 3, 1, 79}, {9, 0, 1.5, 76}, {9, 1.5, 0.5, 79}, {9, 2, 2, 84},
    };
    uint32_t seed = 2027;
    for (int bar = 0; bar < BARS; ++bar) {
        const double t0 = bar * 4 * BEAT;
        const bool last = bar == BARS - 1;
        Pad(s, t0, (last ? 4 : 4.4) * BEAT, chords[bar], 3, 0.05);
        Bass(s, t0, 2 * BEAT, bass[bar], 0.32);
        if (!last) Bass(s, t0 + 2 * BEAT, 2 * BEAT, bass[bar] + (bar % 2 ? 7 : 12), 0.22);
        // Eighths up and down the chord, an octave above the pad, from the
        // second bar on.
        if (bar > 0 && !last)
            for (int e = 0; e < 8; ++e) {
                const int step[8] = {0, 1, 2, 1, 0, 1, 2, 1};
                Pluck(s, t0 + e * BEAT / 2, chords[bar][step[e]] + 12, e % 2 ? 0.10 : 0.14, -0.5,
                      &seed);
            }
    }
    for (const Note& n : tune)
        Bell(s, (n.bar * 4 + n.beat) * BEAT, n.beats * BEAT, n.midi, 0.22, 0.35);
    // The last chord rings out as a bell chord too.
    for (int c = 0; c < 3; ++c)
        Bell(s, (BARS - 1) * 4 * BEAT, 4 * BEAT, chords[BARS - 1][c] + 12, 0.12, (c - 1) * 0.6);
    Room(s, 0.35);
    // In over half a second, out over the last two.
    const size_t n = s.l.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double g = std::min({1.0, t / 0.5, (length - t) / 2.0});
        s.l[i] *= g;
        s.r[i] *= g;
    }
    return s;
}

Stereo Chime() {
    // 1.6 seconds: two bell strokes of a fifth, each dying away.
    const size_t n = RATE * 16 / 10;
    Stereo s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i % (n / 2)) / RATE;
        const double env = std::exp(-t * 5.0);
        const double v = 0.6 * std::sin(2 * PI * 660 * t) + 0.4 * std::sin(2 * PI * 990 * t);
        s.l[i] = s.r[i] = env * v;
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: demoaudio THEME.WAV CHIME.WAV\n");
        return 2;
    }
    // The theme about 1 dB under full scale, the chime well below the voice
    // of a card.
    if (!Write(argv[1], Theme(), 2, 0.89)) {
        std::fprintf(stderr, "demoaudio: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!Write(argv[2], Chime(), 1, 0.37)) {
        std::fprintf(stderr, "demoaudio: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
