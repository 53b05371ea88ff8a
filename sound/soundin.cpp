// SPDX-License-Identifier: GPL-3.0-or-later
// Sound files for the encoder (soundin.h).
#include "sound/soundin.h"
#include "sound/soundlibs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// libsndfile reading from memory, so standard input and files go one way.
struct Memory {
    // Borrowed, not copied: the string must outlive the SNDFILE that reads through it.
    const std::string* bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes->size());
}
// A target before the start or past the end is refused and the place stays as it was. The end
// itself is allowed, and a Read from there gives 0 bytes.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    Memory* m = static_cast<Memory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes->size());
    sf_count_t to = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? m->at + offset
                                         : size + offset;
    if (to < 0 || to > size) return -1;
    m->at = to;
    return to;
}
sf_count_t Read(void* ptr, sf_count_t count, void* user) {
    Memory* m = static_cast<Memory*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes->size());
    // A read across the end is cut short: with 100 bytes, at 90 and a count of 64, n is 10.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m->at));
    std::memcpy(ptr, m->bytes->data() + m->at, static_cast<size_t>(n));
    m->at += n;
    return n;
}
// The handle is opened with SFM_READ, so this only fills the write slot of SF_VIRTUAL_IO; it takes
// no bytes.
sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t Tell(void* user) {
    return static_cast<Memory*>(user)->at;
}

} // namespace

bool ReadSoundInput(const std::string& bytes, long maxseconds, SoundInput* in, std::string* why) {
    *in = SoundInput();
    // m and io stand before the handle's owner below, so they are destroyed after it and sf_close
    // can still call back into them.
    Memory m{&bytes};
    const SndfileCalls* lib = Sndfile(why);
    if (!lib) return false;
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* sf = lib->sf_open_virtual(&io, SFM_READ, &info, &m);
    if (!sf) {
        *why = std::string("not a sound file libsndfile reads (") + lib->sf_strerror(nullptr) + ")";
        return false;
    }
    // Closes the file on every return from here on, the refusals included.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> hold(sf, lib->sf_close);
    if (info.channels < 1 || info.samplerate <= 0) {
        *why = "it has no sound";
        return false;
    }
    // Checked before the samples are given room, and in sf_count_t so the product does not
    // overflow a 32-bit int. A limit of 10 seconds at 44100 Hz lets exactly 441000 frames through.
    if (info.frames > static_cast<sf_count_t>(maxseconds) * info.samplerate) {
        *why = "it is longer than " + std::to_string(maxseconds) + " seconds";
        return false;
    }
    in->rate = info.samplerate;
    in->channels = info.channels;
    in->samples.resize(static_cast<size_t>(info.frames) * info.channels);
    // Counts frames, not single samples. When fewer come than the header promised, the vector is
    // cut to those read; a negative count leaves it empty.
    const sf_count_t got = lib->sf_readf_float(sf, in->samples.data(), info.frames);
    in->samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * info.channels);
    return true;
}

bool ConformSound(const SoundInput& in, int channels, int rate, std::vector<int16_t>* out,
                  std::string* why) {
    out->clear();
    const size_t frames = static_cast<size_t>(in.frames());
    std::vector<float> mixed(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const float* f = in.samples.data() + i * in.channels;
        if (channels == 1) {
            float sum = 0;
            for (int c = 0; c < in.channels; ++c)
                sum += f[c];
            // The mean cannot exceed the loudest channel, so mixing does not clip: 0.5 and -0.25
            // give 0.125.
            mixed[i] = in.channels == 1 ? f[0] : sum / static_cast<float>(in.channels);
        } else {
            mixed[2 * i] = f[0];
            mixed[2 * i + 1] = f[in.channels > 1 ? 1 : 0];
        }
    }
    // At equal rates libsamplerate is neither loaded nor needed, and the samples go on untouched
    // to the rounding below.
    if (in.rate != rate && frames > 0) {
        std::string missing;
        const SamplerateCalls* src = Samplerate(&missing);
        if (!src) {
            *why = "it cannot be resampled (" + missing + ")";
            return false;
        }
        const double ratio = static_cast<double>(rate) / in.rate;
        // 22050 frames from 44100 to 18900 Hz make 9450. The 16 spare frames leave room should the
        // converter give slightly more than the rounded count.
        const size_t want = static_cast<size_t>(std::llround(static_cast<double>(frames) * ratio));
        std::vector<float> resampled((want + 16) * channels);
        SRC_DATA d{};
        d.data_in = mixed.data();
        d.input_frames = static_cast<long>(frames);
        d.data_out = resampled.data();
        d.output_frames = static_cast<long>(want + 16);
        d.src_ratio = ratio;
        const int err = src->src_simple(&d, SRC_SINC_BEST_QUALITY, channels);
        if (err != 0) {
            *why = std::string("it cannot be resampled (") + src->src_strerror(err) + ")";
            return false;
        }
        // Only the frames the converter reports as made are kept; the rest of the buffer is still
        // zeros and would add a silent tail.
        resampled.resize(static_cast<size_t>(d.output_frames_gen) * channels);
        mixed = std::move(resampled);
    }
    out->resize(mixed.size());
    // Undoes the division by 32768, which a float holds exactly for any 16-bit value, so -12345
    // comes back as -12345. An input of 1.0 would be 32768 and becomes 32767.
    for (size_t i = 0; i < mixed.size(); ++i) {
        // A resampled peak may overshoot full scale: it is held there.
        const double v = std::nearbyint(static_cast<double>(mixed[i]) * 32768.0);
        (*out)[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return true;
}
