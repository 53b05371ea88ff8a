// SPDX-License-Identifier: GPL-3.0-or-later
// The recording's sound in the desktop's frame (stretch.h).
#include "app/audio/stretch.h"

#include <rubberband/rubberband-c.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Samples handed to the stretcher at a time.
constexpr unsigned Block = 2048;

RubberBandState State(void* s) {
    return static_cast<RubberBandState>(s);
}

} // namespace

FrameStretch::FrameStretch(int rate, int inperframe, int outperframe) {
    // The short window holds back the least: a frame's samples come out
    // with all but a few milliseconds of them, where the standard window
    // keeps more than a frame inside.
    state = rubberband_new(static_cast<unsigned>(rate), 2,
                           RubberBandOptionProcessRealTime | RubberBandOptionWindowShort,
                           static_cast<double>(outperframe) / inperframe, 1.0);
    rubberband_set_max_process_size(State(state), Block);
    reset();
}

FrameStretch::~FrameStretch() {
    rubberband_delete(State(state));
}

void FrameStretch::reset() {
    rubberband_reset(State(state));
    // Silence of the length it asks for first, and as much of its output
    // dropped, so that the first sample in is the first sample out.
    unsigned pad = rubberband_get_preferred_start_pad(State(state));
    discard = rubberband_get_start_delay(State(state));
    std::vector<float> zeros(Block, 0.0f);
    const float* planes[2] = {zeros.data(), zeros.data()};
    while (pad > 0) {
        const unsigned n = std::min(pad, Block);
        rubberband_process(State(state), planes, n, 0);
        pad -= n;
    }
}

void FrameStretch::push(const int16_t* lr, long frames, std::vector<int16_t>* out) {
    for (long from = 0; from < frames; from += Block) {
        const unsigned n = static_cast<unsigned>(std::min<long>(Block, frames - from));
        for (int c = 0; c < 2; ++c) {
            in[c].resize(n);
            for (unsigned i = 0; i < n; ++i)
                in[c][i] = lr[2 * (from + i) + c] / 32768.0f;
        }
        const float* planes[2] = {in[0].data(), in[1].data()};
        rubberband_process(State(state), planes, n, 0);
        int avail;
        while ((avail = rubberband_available(State(state))) > 0) {
            for (auto& m : made)
                m.resize(static_cast<size_t>(avail));
            float* outs[2] = {made[0].data(), made[1].data()};
            const unsigned got =
                rubberband_retrieve(State(state), outs, static_cast<unsigned>(avail));
            const unsigned skip = static_cast<unsigned>(std::min<long>(discard, got));
            discard -= skip;
            for (unsigned i = skip; i < got; ++i)
                for (int c = 0; c < 2; ++c)
                    out->push_back(static_cast<int16_t>(
                        std::clamp(std::lround(made[c][i] * 32768.0f), -32768L, 32767L)));
        }
    }
}

AheadStretch::AheadStretch(int rate, int inperframe, int outperframe)
    : in(inperframe), outper(outperframe), stretch(rate, inperframe, outperframe) {}

void AheadStretch::reset() {
    stretch.reset();
    fed.clear();
    passedcount = 0;
    made = 0;
}

void AheadStretch::feed(const int16_t* lr, std::vector<int16_t>* out) {
    const size_t before = out->size();
    stretch.push(lr, in, out);
    made += static_cast<long>((out->size() - before) / 2);
}

// From the first frame that has not passed: what was made of the frames
// before it is all out (the frames fed ahead pushed it through).
void AheadStretch::again(long* from) {
    // Nothing has been made in this push before a start again: frames that
    // were fed ahead are compared before any is fed.
    stretch.reset();
    fed.clear();
    made = passedcount * outper;
    *from = made;
}

void AheadStretch::push(const int16_t* passed, long passedframes, const int16_t* next,
                        long nextframes, std::vector<int16_t>* out, long* from) {
    *from = made;
    const size_t frame = static_cast<size_t>(in) * 2;
    for (long f = 0; f < passedframes; ++f) {
        const int16_t* lr = passed + frame * f;
        if (!fed.empty() && !std::equal(lr, lr + frame, fed.front().begin())) again(from);
        if (fed.empty()) {
            feed(lr, out);
        } else {
            fed.pop_front();
        }
        ++passedcount;
    }
    for (long f = 0; f < nextframes; ++f) {
        const int16_t* lr = next + frame * f;
        if (static_cast<size_t>(f) < fed.size()) {
            if (std::equal(lr, lr + frame, fed[static_cast<size_t>(f)].begin())) continue;
            // What comes next has changed: again from the first frame not
            // passed, with the frames as they stand now.
            again(from);
            for (long g = 0; g < f; ++g)
                fed.emplace_back(next + frame * g, next + frame * (g + 1));
            for (const auto& lrs : fed)
                feed(lrs.data(), out);
        }
        fed.emplace_back(lr, lr + frame);
        feed(lr, out);
    }
}
