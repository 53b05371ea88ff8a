// SPDX-License-Identifier: GPL-3.0-or-later
// Reading sound files into clips (clip.h).
#include "sound/clip.h"

#include "sound/adpcm.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Brings a sound file into memory as a stereo clip at the wanted rate, by one of two ways.
// StartsLikeSectors looks at a file's size and first bytes, and only on a match does ReadWhole
// load it for the CD-i decoder; anything else goes to libsndfile. Both ways end in MakeSoundClip,
// which evens out the channels and resamples. Failures return false with a reason in why that
// reads on from a file's name.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) {
        *why = "cannot be opened";
        return false;
    }
    // Sectors of the longest clip taken, at the densest coding.
    const long limit = SOUNDCLIP_MAXSECONDS * 75L * CDI_SECTOR_RAW;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        bytes->insert(bytes->end(), buf, buf + n);
        // Checked after each piece, so at most one buffer beyond the limit is ever held.
        if (static_cast<long>(bytes->size()) > limit) {
            *why = "is too long";
            return false;
        }
    }
    // fread gives 0 at the end of the file and on an error alike; only ferror tells them apart.
    if (std::ferror(f.get())) {
        *why = "cannot be read";
        return false;
    }
    return true;
}

// The first bytes of a file, to tell CD-i sectors from what libsndfile reads.
bool StartsLikeSectors(const std::string& path, std::vector<uint8_t>* whole, std::string* why) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    // False with why still empty sends the file on to libsndfile, whose own failure to open it
    // then supplies the reason.
    if (!f) return false;
    uint8_t head[16];
    const size_t n = std::fread(head, 1, sizeof head, f.get());
    // The two subheader copies compared below need 8 bytes; the sync pattern needs 12 and has its
    // own test.
    if (n < 8) return false;
    std::fseek(f.get(), 0, SEEK_END);
    const long size = std::ftell(f.get());
    if (size <= 0) return false;
    static const uint8_t sync[12] = {0,    0xff, 0xff, 0xff, 0xff, 0xff,
                                     0xff, 0xff, 0xff, 0xff, 0xff, 0};
    const bool raw = size % CDI_SECTOR_RAW == 0 && n >= 12 && std::equal(sync, sync + 12, head);
    // 0x24 is the audio bit 0x04 and the form 2 bit 0x20 together; both must be set.
    const bool form2 = size % CDI_SECTOR_FORM2 == 0 && std::equal(head, head + 4, head + 4) &&
                       (head[2] & 0x24) == 0x24;
    if (!raw && !form2) return false;
    // True also when the file looked like sectors but could not be read. The caller must therefore
    // test why after a true, and why must be empty on entry.
    return ReadWhole(path, whole, why) || !why->empty();
}

} // namespace

bool MakeSoundClip(const std::vector<float>& interleaved, int channels, int sourcerate, int rate,
                   SoundClip* clip, std::string* why) {
    *clip = SoundClip();
    clip->sourcerate = sourcerate;
    if (channels < 1 || sourcerate <= 0) {
        *why = "has no sound";
        return false;
    }
    // An incomplete last frame is dropped: 7 samples in 2 channels make 3 frames.
    const size_t frames = interleaved.size() / channels;
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // Mono plays on both sides; beyond two channels the first two are taken.
        stereo[2 * i] = interleaved[i * channels];
        stereo[2 * i + 1] = interleaved[i * channels + (channels > 1 ? 1 : 0)];
    }
    if (sourcerate == rate || frames == 0) {
        clip->frames = std::move(stereo);
        return true;
    }
    const double ratio = static_cast<double>(rate) / sourcerate;
    // The 64 spare frames leave room for rounding: 1000 frames from 24000 to 48000 Hz get space
    // for 2064.
    std::vector<float> out((static_cast<size_t>(frames * ratio) + 64) * 2);
    SRC_DATA d{};
    d.data_in = stereo.data();
    // libsamplerate counts frames here, not single samples, hence the halving of out.size() below.
    d.input_frames = static_cast<long>(frames);
    d.data_out = out.data();
    d.output_frames = static_cast<long>(out.size() / 2);
    d.src_ratio = ratio;
    const int err = src_simple(&d, SRC_SINC_FASTEST, 2);
    if (err != 0) {
        *why = std::string("cannot be resampled (") + src_strerror(err) + ")";
        return false;
    }
    // Cuts the buffer to what was really produced, or the spare room would play as silence.
    out.resize(static_cast<size_t>(d.output_frames_gen) * 2);
    clip->frames = std::move(out);
    return true;
}

bool LoadSoundClip(const std::string& path, int rate, SoundClip* clip, std::string* why) {
    // A reason left from an earlier call would be taken for a read failure below.
    why->clear();
    std::vector<uint8_t> bytes;
    if (StartsLikeSectors(path, &bytes, why)) {
        if (!why->empty()) return false;
        CdiAudio audio;
        std::string reason;
        if (!CdiDecodeSectors(bytes.data(), bytes.size(), &audio, &reason)) {
            *why = "is not CD-i audio: " + reason;
            return false;
        }
        std::vector<float> f(audio.samples.size());
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = audio.samples[i] / 32768.0f;
        return MakeSoundClip(f, audio.channels, audio.rate, rate, clip, why);
    }
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) {
        *why = std::string("cannot be decoded (") + sf_strerror(nullptr) + ")";
        return false;
    }
    // Closes the file on every return from here on.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> hold(sf, sf_close);
    if (info.channels < 1 || info.samplerate <= 0) {
        *why = "has no sound";
        return false;
    }
    // Tested before the buffer is allocated, as its size comes from the file's own header. The
    // product is taken in sf_count_t, wide enough for high sample rates.
    if (info.frames > static_cast<sf_count_t>(SOUNDCLIP_MAXSECONDS) * info.samplerate) {
        *why = "is too long";
        return false;
    }
    std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(sf, samples.data(), info.frames);
    // Fewer frames may be decoded than the header promised; the unread tail is cut off, and a
    // negative count is taken as none.
    samples.resize(static_cast<size_t>(got < 0 ? 0 : got) * info.channels);
    return MakeSoundClip(samples, info.channels, info.samplerate, rate, clip, why);
}
