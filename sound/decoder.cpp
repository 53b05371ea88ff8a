// SPDX-License-Identifier: GPL-3.0-or-later
// Reading sound files in order (decoder.h).
#include "sound/decoder.h"

#include "sound/adpcm.h"
#include "sound/soundlibs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Frames of a file taken at a time, over all its channels.
constexpr long BLOCKSAMPLES = 16384;

// Counted in frames at the mixer's rate, added by read() for whichever decoder runs on the thread.
thread_local long long decodedhere = 0;

// Reads until n bytes are in or the file gives no more, so a short count means the end or an
// error, not told apart. pread leaves the descriptor's own position alone, and libsndfile's
// duplicate, which shares that position, still starts at byte 0.
long long ReadAt(int fd, void* buf, size_t n, long long offset) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r =
            pread(fd, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<long long>(got);
}

} // namespace

long long SoundFramesDecodedOnThisThread() {
    return decodedhere;
}

// What belongs to one open file. open() fills it as a local, so each early return closes the
// descriptor through the destructor.
struct SoundDecoder::Source {
    int fd = -1;
    long long filesize = 0;
    // libsndfile's files
    SNDFILE* sf = nullptr;
    int channels = 0;
    // Interleaved over all the file's channels, as libsndfile delivers them; fill() brings them
    // down to two.
    std::vector<float> block;
    // CD-i sectors
    bool cdi = false;
    CdiLayout layout;
    CdiSectorReader reader;
    // Byte offset of the next sector to read.
    long long offset = 0;
    std::vector<uint8_t> sector;
    int16_t pcm[CDI_SECTOR_SAMPLES];

    ~Source() {
        if (sf) Sndfile(nullptr)->sf_close(sf); // a file open means the library is
        if (fd >= 0) close(fd);
    }
};

// Constructor and destructor are defined here, where Source is complete: unique_ptr cannot delete
// an incomplete type.
SoundDecoder::SoundDecoder() = default;

SoundDecoder::~SoundDecoder() {
    closeResampler();
}

// The resampler is held by the decoder and not by Source, so source.reset() does not free it.
// Clearing the pointer makes a second call harmless, and tells read() that no conversion is
// needed.
void SoundDecoder::closeResampler() {
    if (resampler) Samplerate(nullptr)->src_delete(static_cast<SRC_STATE*>(resampler));
    resampler = nullptr;
}

// source is set only once everything has succeeded: after a failure it stays null, read() gives 0
// frames and rewind() gives false.
bool SoundDecoder::open(const std::string& name, int mixerrate, std::string* why) {
    source.reset();
    closeResampler();
    path = name;
    rate = mixerrate;
    auto s = std::make_unique<Source>();
    // Without blocking: a pipe with no writer would hold the open forever.
    s->fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (s->fd < 0) {
        *why = "cannot be opened";
        return false;
    }
    struct stat info {};
    if (fstat(s->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode) ? "is a directory" : "is not a file";
        return false;
    }
    const int flags = fcntl(s->fd, F_GETFL);
    // Only the open had to be non-blocking; a regular file is then read in the ordinary way.
    if (flags >= 0) fcntl(s->fd, F_SETFL, flags & ~O_NONBLOCK);
    s->filesize = info.st_size;
    std::vector<uint8_t> head(CDI_LAYOUT_SCAN * CDI_SECTOR_FORM2);
    // Cut to what was really read, so that a file shorter than the scan is not judged by the zeros
    // after it.
    head.resize(static_cast<size_t>(ReadAt(s->fd, head.data(), head.size(), 0)));
    if (CdiSectorLayout(head.data(), head.size(), static_cast<size_t>(s->filesize), &s->layout)) {
        s->cdi = true;
        // The coding of the first audio sector among the first few.
        const uint8_t* first = nullptr;
        for (size_t at = 0; at + s->layout.sector <= head.size() && !first;
             at += s->layout.sector) {
            const uint8_t* sh = head.data() + at + s->layout.subheader;
            // Both bits of 0x24 must be set: 0x64 passes, 0x04 alone does not.
            if ((sh[2] & 0x24) == 0x24) first = sh;
        }
        CdiCoding coding;
        if (!first || !CdiParseCoding(first[3], &coding)) {
            *why = first ? "is not CD-i audio: its first audio sector has a reserved coding"
                         : "is not CD-i audio: no audio sector among its first sectors";
            return false;
        }
        sourcerate = coding.rate;
        s->channels = coding.stereo ? 2 : 1;
        s->sector.resize(s->layout.sector);
    } else {
        std::string missing;
        const SndfileCalls* lib = Sndfile(&missing);
        if (!lib) {
            *why = "cannot be decoded (" + missing + ")";
            return false;
        }
        // libsndfile closes a descriptor it was given only when it opened
        // it; ours stays ours either way.
        const int dup = fcntl(s->fd, F_DUPFD_CLOEXEC, 0);
        SF_INFO sfinfo{};
        s->sf = dup >= 0 ? lib->sf_open_fd(dup, SFM_READ, &sfinfo, SF_TRUE) : nullptr;
        if (!s->sf) {
            if (dup >= 0) close(dup);
            *why = std::string("cannot be decoded (") + lib->sf_strerror(nullptr) + ")";
            return false;
        }
        // Checked before use: the block size is divided by the channels, and the ratio by the
        // rate.
        if (sfinfo.channels < 1 || sfinfo.samplerate <= 0) {
            *why = "has no sound";
            return false;
        }
        sourcerate = sfinfo.samplerate;
        s->channels = sfinfo.channels;
    }
    // The ratio first: nothing is made for a rate that cannot be converted.
    if (sourcerate != rate) {
        std::string missing;
        const SamplerateCalls* src = Samplerate(&missing);
        if (!src) {
            *why = "cannot be resampled (" + missing + ")";
            return false;
        }
        const double ratio = static_cast<double>(rate) / sourcerate;
        if (!src->src_is_valid_ratio(ratio)) {
            *why = "cannot be resampled from " + std::to_string(sourcerate) + " Hz";
            return false;
        }
        int err = 0;
        // Two channels whatever the file has, since fill() always leaves stereo in the input
        // buffer.
        resampler = src->src_new(SRC_SINC_FASTEST, 2, &err);
        if (!resampler) {
            *why = std::string("cannot be resampled (") + src->src_strerror(err) + ")";
            return false;
        }
    }
    // Whole frames only: 2 channels give 8192 frames, 6 give 2730 (16380 samples). The minimum of
    // 1 keeps a file with more channels than BLOCKSAMPLES from getting an empty block.
    if (s->sf)
        s->block.resize(static_cast<size_t>(std::max<long>(1, BLOCKSAMPLES / s->channels)) *
                        static_cast<size_t>(s->channels));
    source = std::move(s);
    in.clear();
    inat = 0;
    inputended = outputended = false;
    made = 0;
    return true;
}

// Both the place in the file and what was carried over from earlier input (the sector reader, the
// resampler's history) must go back, or the old sound would leak into the new start.
bool SoundDecoder::rewind() {
    if (!source) return false;
    if (source->sf) {
        if (Sndfile(nullptr)->sf_seek(source->sf, 0, SEEK_SET) != 0) return false;
    } else {
        source->offset = 0;
        source->reader = CdiSectorReader();
    }
    if (resampler) Samplerate(nullptr)->src_reset(static_cast<SRC_STATE*>(resampler));
    in.clear();
    inat = 0;
    inputended = outputended = false;
    made = 0;
    return true;
}

// Replaces the buffer instead of adding to it, so read() calls it only when every frame there is
// taken. At the end or on damage it sets inputended and returns 0.
long SoundDecoder::fill() {
    Source& s = *source;
    in.clear();
    inat = 0;
    if (s.sf) {
        const long frames = static_cast<long>(s.block.size()) / s.channels;
        const sf_count_t got = Sndfile(nullptr)->sf_readf_float(s.sf, s.block.data(), frames);
        if (got <= 0) {
            inputended = true;
            return 0;
        }
        in.resize(static_cast<size_t>(got) * 2);
        for (sf_count_t i = 0; i < got; ++i) {
            // Mono plays on both sides; beyond two channels the first two
            // are taken.
            in[2 * i] = s.block[i * s.channels];
            in[2 * i + 1] = s.block[i * s.channels + (s.channels > 1 ? 1 : 0)];
        }
        return static_cast<long>(got);
    }
    // Sector by sector, past those that hold no sound of the file's channel.
    for (;;) {
        // A partial sector at the end of the file is not decoded.
        if (s.offset + static_cast<long long>(s.layout.sector) > s.filesize ||
            ReadAt(s.fd, s.sector.data(), s.sector.size(), s.offset) !=
                static_cast<long long>(s.sector.size())) {
            inputended = true;
            return 0;
        }
        // Moved on before decoding, so that a sector without sound is passed by the continue
        // below.
        s.offset += static_cast<long long>(s.layout.sector);
        std::string why;
        const int n = CdiDecodeSector(s.sector.data() + s.layout.subheader, &s.reader, s.pcm, &why);
        s.reader.sector += 1;
        if (n < 0) {
            // A damaged sector ends the sound there.
            inputended = true;
            return 0;
        }
        if (n == 0) continue;
        // n counts samples over both channels, and the channels are those of the reader's current
        // coding, not the ones open() found.
        const int channels = s.reader.coding.stereo ? 2 : 1;
        const int frames = n / channels;
        in.resize(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            in[2 * i] = s.pcm[i * channels] / 32768.0f;
            // In mono channels - 1 is 0, so both sides get the same sample. Dividing by 32768
            // turns -32768 into -1 and 16384 into 0.5.
            in[2 * i + 1] = s.pcm[i * channels + channels - 1] / 32768.0f;
        }
        return frames;
    }
}

long SoundDecoder::read(float* out, long max) {
    if (!source) return 0;
    // In frames at the mixer's rate: at 48000 Hz, 1800 s are 86,400,000 frames.
    const long long cap = static_cast<long long>(SOUNDCLIP_MAXSECONDS) * rate;
    long done = 0;
    while (done < max && !outputended) {
        const long want = static_cast<long>(std::min<long long>(max - done, cap - made));
        if (want <= 0) {
            outputended = true;
            break;
        }
        // inat counts frames and in.size() floats, two to a frame.
        if (inat * 2 >= in.size() && !inputended) fill();
        const long avail = static_cast<long>(in.size() / 2 - inat);
        if (!resampler) {
            if (avail == 0) {
                if (inputended) outputended = true;
                continue;
            }
            const long n = std::min(avail, want);
            std::memcpy(out + 2 * done, in.data() + 2 * inat,
                        static_cast<size_t>(n) * 2 * sizeof(float));
            inat += static_cast<size_t>(n);
            done += n;
            made += n;
            continue;
        }
        SRC_DATA d{};
        d.data_in = in.data() + 2 * inat;
        d.input_frames = avail;
        d.data_out = out + 2 * done;
        d.output_frames = want;
        // Output over input: from 44100 to 48000 Hz, 441 frames become 480.
        d.src_ratio = static_cast<double>(rate) / sourcerate;
        // With the input ended, the calls go on with no input left, to draw out what the resampler
        // still holds.
        d.end_of_input = inputended ? 1 : 0;
        if (Samplerate(nullptr)->src_process(static_cast<SRC_STATE*>(resampler), &d) != 0) {
            outputended = true;
            break;
        }
        // The resampler may take less than it was offered; the rest stays for the next turn.
        inat += static_cast<size_t>(d.input_frames_used);
        done += d.output_frames_gen;
        made += d.output_frames_gen;
        // No output alone does not mean the end, as the resampler may first need more input. It is
        // over when the input has ended and a call neither takes nor makes a frame.
        if (inputended && d.output_frames_gen == 0 && d.input_frames_used == 0) outputended = true;
    }
    decodedhere += done;
    return done;
}
