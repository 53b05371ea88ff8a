// SPDX-License-Identifier: GPL-3.0-or-later
// The recording's sound in the desktop's frame (stretch.h).
#include "app/audio/stretch.h"

#include <rubberband/rubberband-c.h>

#include <algorithm>
#include <cmath>

namespace {

// Samples handed to the stretcher at a time.
constexpr unsigned Block = 2048;

RubberBandState State(void* s) {
    return static_cast<RubberBandState>(s);
}

} // namespace

FrameStretch::FrameStretch(int rate, int inperframe, int outperframe) {
    state = rubberband_new(static_cast<unsigned>(rate), 2, RubberBandOptionProcessRealTime,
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
