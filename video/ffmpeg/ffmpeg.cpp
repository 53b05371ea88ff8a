// SPDX-License-Identifier: GPL-3.0-or-later
// Video recording on FFmpeg's libraries: the module the recorder loads
// (video/backend.h, video/recorder.h).
//
// A recording is a pipeline. The caller's thread only copies each picture
// (padded, for the lossless kind) and each run of samples into a short
// queue; the colour conversion to YUV, the video encoder and the sound
// encoder each work on a thread of their own, and each hands its packets to
// the muxer under one lock. The muxer orders
// the packets of the two streams by their times itself, waiting until it
// has one of each, so the file is the same byte for byte however the
// threads happen to run.
#include "platform/plane.h"
#include "video/backend.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

std::string AvError(int averr) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averr, buf, sizeof buf);
    return buf;
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBuffer = const uint8_t*;
#else
using WriteBuffer = uint8_t*;
#endif

// The container's bytes go to the output the recorder was given.
int WriteOut(void* opaque, WriteBuffer buf, int size) {
    auto* out = static_cast<const RecordingOutput*>(opaque);
    // The system's own reason ("No space left on device") travels up.
    errno = 0;
    long n = out->write(out->context, buf, size);
    const int why = errno ? errno : EIO;
    return n == size ? size : AVERROR(why);
}

int64_t SeekOut(void* opaque, int64_t offset, int whence) {
    auto* out = static_cast<const RecordingOutput*>(opaque);
    if (whence & AVSEEK_SIZE) {
        const long long here = out->seek(out->context, 0, SEEK_CUR);
        const long long end = here < 0 ? -1 : out->seek(out->context, 0, SEEK_END);
        if (end < 0 || out->seek(out->context, here, SEEK_SET) < 0) return AVERROR(ENOSYS);
        return end;
    }
    const long long r = out->seek(out->context, offset, whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(EIO) : r;
}

constexpr int Width = PLANEWIDTH;
constexpr int Height = PLANEHEIGHT;
constexpr int FramesPerSecond = 30;

// Four pixels of three bytes a step become four of four, the fourth byte 0;
// returns how many of the first `pixels` were done (a whole number of steps,
// each reading 16 bytes from s).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) int PadPixelsSsse3(uint8_t* d, const uint8_t* s, int pixels) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; x + 4 <= pixels && 3 * x + 16 <= 3 * pixels + 4; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), _mm_shuffle_epi8(v, spread));
    }
    return x;
}
#endif

int PadPixels(uint8_t* d, const uint8_t* s, int pixels) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return PadPixelsSsse3(d, s, pixels);
#endif
    (void)d;
    (void)s;
    (void)pixels;
    return 0;
}

// An .mp4 with its index at the front plays while it downloads. Moving the
// index there reads the file back, so only where it can be.
int WriteHeader(AVFormatContext* fmt, const RecordingOutput& out) {
    AVDictionary* muxopts = nullptr;
    if (RecordingKindOf(out.path) == RecordingKind::Mp4 && out.seekable && !out.readback.empty())
        av_dict_set(&muxopts, "movflags", "+faststart", 0);
    const int r = avformat_write_header(fmt, &muxopts);
    av_dict_free(&muxopts);
    return r;
}

// A short queue between two stages of the pipeline. Its room bounds how far
// a fast stage runs ahead, and so the memory; close() says nothing more is
// coming, and stop() wakes everyone waiting on it for good, so that a stage
// that fails never leaves another waiting for room or for work.
template <class T> class Channel {
  public:
    explicit Channel(size_t size) : room(size) {}
    // False once stopped: the stage behind has given up.
    bool push(T&& item) {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return stopped || items.size() < room; });
        if (stopped) return false;
        items.push_back(std::move(item));
        changed.notify_all();
        return true;
    }
    // False when closed and empty, or stopped.
    bool pop(T* item) {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return stopped || closed || !items.empty(); });
        if (stopped || items.empty()) return false;
        *item = std::move(items.front());
        items.pop_front();
        changed.notify_all();
        return true;
    }
    void close() {
        std::lock_guard lock(m);
        closed = true;
        changed.notify_all();
    }
    void stop() {
        std::lock_guard lock(m);
        stopped = true;
        items.clear();
        changed.notify_all();
    }

  private:
    const size_t room;
    std::mutex m;
    std::condition_variable changed;
    std::deque<T> items;
    bool closed = false;
    bool stopped = false;
};

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// A few frames of each: enough for every stage to have the next at hand when
// it is done with one, little enough that the pipeline holds a few
// megabytes, whatever the length of the title.
constexpr size_t PicturesAhead = 4;
constexpr size_t FramesAhead = 4;
constexpr size_t SoundAhead = 16;

constexpr const char* VideoNotWritten = "Recording stopped: the video could not be written";
constexpr const char* SoundNotWritten = "Recording stopped: the sound could not be written";

struct State {
    RecordingOutput out;
    AVIOContext* io = nullptr;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    AVPacket* pkt = nullptr; // the video encoder's thread's
    SwsContext* sws = nullptr;
    long frames = 0; // taken from the caller
    // Sound, when the recording may have it.
    int audiorate = 0;
    AVCodecContext* aenc = nullptr;
    AVStream* astream = nullptr;
    AVFrame* aframe = nullptr; // these three, the sound thread's
    AVPacket* apkt = nullptr;
    std::vector<int16_t> apending; // left, right, not yet encoded
    int64_t apts = 0;

    // The muxer, and everything it writes to, is used under this lock. Until
    // the title is known to have sound or not, the container waits and the
    // video's packets are kept here, in the encoder's time base; only the
    // caller's thread changes `deciding`, under the lock.
    std::mutex muxlock;
    bool deciding = false;
    std::vector<AVPacket*> heldvideo;

    // The caller's pictures as they were given; frames ready to encode; the
    // caller's samples. Picture buffers go round, from the caller's thread
    // to the converter and back, rather than being made anew.
    Channel<std::vector<uint8_t>> pictures{PicturesAhead};
    Channel<FramePtr> ready{FramesAhead};
    Channel<std::vector<int16_t>> sound{SoundAhead};
    std::mutex sparelock;
    std::vector<std::vector<uint8_t>> spare;
    std::thread converter, encoder, soundencoder;

    // The first failure of any stage, said as the caller's call would have.
    std::atomic<bool> failed{false};
    std::mutex faillock;
    std::string failure;

    ~State() {
        stopAll();
        join();
        for (AVPacket* p : heldvideo)
            av_packet_free(&p);
        av_packet_free(&apkt);
        av_frame_free(&aframe);
        avcodec_free_context(&aenc);
        if (sws) sws_freeContext(sws);
        av_packet_free(&pkt);
        avcodec_free_context(&enc);
        avformat_free_context(fmt);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    void stopAll() {
        pictures.stop();
        ready.stop();
        sound.stop();
    }
    void join() {
        for (std::thread* t : {&converter, &encoder, &soundencoder})
            if (t->joinable()) t->join();
    }
    void fail(const char* what, int averr) {
        {
            std::lock_guard lock(faillock);
            if (failure.empty()) failure = averr ? std::string(what) + ": " + AvError(averr) : what;
        }
        failed = true;
        stopAll();
    }
    std::string failureText() {
        std::lock_guard lock(faillock);
        return failure;
    }

    std::vector<uint8_t> spareBuffer() {
        std::lock_guard lock(sparelock);
        if (spare.empty()) return {};
        std::vector<uint8_t> b = std::move(spare.back());
        spare.pop_back();
        return b;
    }
    void giveBack(std::vector<uint8_t>&& b) {
        std::lock_guard lock(sparelock);
        if (spare.size() < PicturesAhead + 2) spare.push_back(std::move(b));
    }

    // Hands every packet an encoder has ready to the muxer, or keeps the
    // video's while the container waits.
    int drain(AVCodecContext* e, AVStream* s, AVPacket* p) {
        for (;;) {
            int r = avcodec_receive_packet(e, p);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return r;
            std::lock_guard lock(muxlock);
            if (deciding) {
                AVPacket* kept = av_packet_clone(p);
                av_packet_unref(p);
                if (!kept) return AVERROR(ENOMEM);
                heldvideo.push_back(kept);
                continue;
            }
            r = write(e, s, p);
            if (r < 0) return r;
        }
    }
    // Under muxlock.
    int write(AVCodecContext* e, AVStream* s, AVPacket* p) {
        av_packet_rescale_ts(p, e->time_base, s->time_base);
        p->stream_index = s->index;
        const int r = av_interleaved_write_frame(fmt, p);
        if (r < 0) return r;
        // A full disk shows up in the I/O context before any call fails.
        if (fmt->pb && fmt->pb->error < 0) return fmt->pb->error;
        return 0;
    }

    int convert(const uint8_t* bgr, long pts, FramePtr* made);
    void convertPictures();
    void encodeVideo();
    void encodeSound();
    int encodeAudio(bool all);
};

// A new frame in the encoder's format made from a picture: BGR0 is the plane
// with a pad byte per pixel, a lossless copy; YUV, swscale's conversion.
int State::convert(const uint8_t* bgr, long pts, FramePtr* made) {
    FramePtr f(av_frame_alloc());
    if (!f) return AVERROR(ENOMEM);
    f->format = enc->pix_fmt;
    f->width = Width;
    f->height = Height;
    const int r = av_frame_get_buffer(f.get(), 0);
    if (r < 0) return r;
    if (sws) {
        const uint8_t* src[1] = {bgr};
        const int srcstride[1] = {Width * 3};
        sws_scale(sws, src, srcstride, 0, Height, f->data, f->linesize);
    } else {
        for (int y = 0; y < Height; ++y) {
            const uint8_t* s = bgr + static_cast<size_t>(y) * Width * 3;
            uint8_t* d = f->data[0] + static_cast<size_t>(y) * f->linesize[0];
            // Vector steps read 16 bytes for 12, so the plane's last row
            // leaves its last pixels to the plain loop.
            int x = PadPixels(d, s, y + 1 < Height ? Width : Width - 6);
            for (; x < Width; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, s + 3 * x, 3);
                std::memcpy(d + 4 * x, &v, 4);
            }
        }
    }
    f->pts = pts;
    *made = std::move(f);
    return 0;
}

// The converter's thread, where there is a conversion to make: each of the
// caller's pictures becomes a frame, numbered in the order given.
void State::convertPictures() {
    std::vector<uint8_t> bgr;
    long next = 0;
    while (pictures.pop(&bgr)) {
        FramePtr f;
        const int r = convert(bgr.data(), next++, &f);
        if (r < 0) return fail("Recording stopped", r);
        giveBack(std::move(bgr));
        if (!ready.push(std::move(f))) return;
    }
    ready.close();
}

// The video encoder's thread; at the end of the frames, the encoder's tail.
void State::encodeVideo() {
    FramePtr f;
    while (ready.pop(&f)) {
        int r = avcodec_send_frame(enc, f.get());
        f.reset();
        if (r >= 0) r = drain(enc, stream, pkt);
        if (r < 0) return fail(VideoNotWritten, r);
    }
    if (failed) return;
    int r = avcodec_send_frame(enc, nullptr);
    if (r >= 0) r = drain(enc, stream, pkt);
    if (r < 0) fail(VideoNotWritten, r);
}

// The sound encoder's thread, from the moment the title is known to have
// sound; at the end, the last samples and the encoder's tail (whose failure
// is the finish's, as the video's is).
void State::encodeSound() {
    std::vector<int16_t> run;
    while (sound.pop(&run)) {
        apending.insert(apending.end(), run.begin(), run.end());
        const int r = encodeAudio(false);
        if (r < 0) return fail(SoundNotWritten, r);
    }
    if (failed) return;
    int r = encodeAudio(true);
    if (r >= 0) r = avcodec_send_frame(aenc, nullptr);
    if (r >= 0) r = drain(aenc, astream, apkt);
    if (r < 0) fail(VideoNotWritten, r);
}

// Encodes whole encoder frames of the waiting samples; with all, the rest
// too, padded with silence where the encoder takes only whole frames.
int State::encodeAudio(bool all) {
    AVCodecContext* a = aenc;
    const long size = a->frame_size > 0 ? a->frame_size : 1024;
    const bool small = (a->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0 ||
                       (a->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    size_t at = 0;
    int r = 0;
    for (;;) {
        const long left = static_cast<long>((apending.size() - at) / 2);
        if (left == 0 || (left < size && !all)) break;
        const long n = std::min(left, size);
        AVFrame* f = aframe;
        av_frame_unref(f);
        f->format = a->sample_fmt;
        f->sample_rate = a->sample_rate;
        r = av_channel_layout_copy(&f->ch_layout, &a->ch_layout);
        if (r < 0) return r;
        f->nb_samples = static_cast<int>(n < size && !small ? size : n);
        r = av_frame_get_buffer(f, 0);
        if (r < 0) return r;
        av_samples_set_silence(f->data, 0, f->nb_samples, 2, a->sample_fmt);
        const int16_t* src = apending.data() + at;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c) {
                const int16_t v = src[2 * i + c];
                switch (a->sample_fmt) {
                case AV_SAMPLE_FMT_S16:
                    reinterpret_cast<int16_t*>(f->data[0])[2 * i + c] = v;
                    break;
                case AV_SAMPLE_FMT_S16P:
                    reinterpret_cast<int16_t*>(f->data[c])[i] = v;
                    break;
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(f->data[0])[2 * i + c] = v / 32768.0f;
                    break;
                default:
                    reinterpret_cast<float*>(f->data[c])[i] = v / 32768.0f;
                    break;
                }
            }
        f->pts = apts;
        apts += f->nb_samples;
        at += static_cast<size_t>(n) * 2;
        r = avcodec_send_frame(a, f);
        if (r >= 0) r = drain(a, astream, apkt);
        if (r < 0) return r;
    }
    apending.erase(apending.begin(), apending.begin() + static_cast<long>(at));
    return 0;
}

class FfmpegBackend final : public RecordingBackend {
  public:
    bool open(const RecordingOutput& out, std::string* err, std::string* note) override;
    bool addFrame(const uint8_t* bgr, std::string* err) override;
    bool finish(std::string* err) override;
    long frames() const override { return st ? st->frames : 0; }
    void setAudio(int rate) override { audiorate = rate; }
    bool addAudio(const int16_t* lr, long frames, std::string* err) override;
    bool soundHeard(std::string* err) override;

  private:
    std::unique_ptr<State> st;
    int audiorate = 0;
    RecordingKind kind = RecordingKind::None;
    bool openAudio(std::string* err);
    // Writes the container's start, with or without the sound stream, and
    // the video held back until then.
    bool decide(bool withsound, std::string* err);
    // Starts a stage's thread; false, with *err set, when none can be had.
    bool start(std::thread* t, void (State::*stage)(), std::string* err);
    // Sets *err and lets go of everything; the recorder drops the output.
    bool fail(std::string* err, const std::string& what, int averr) {
        *err = averr ? what + ": " + AvError(averr) : what;
        st.reset();
        return false;
    }
    // A stage failed: what it said, as the call that failed would have.
    bool failed(std::string* err) { return fail(err, st->failureText(), 0); }
};

bool FfmpegBackend::start(std::thread* t, void (State::*stage)(), std::string* err) {
    try {
        *t = std::thread(stage, st.get());
    } catch (const std::system_error&) {
        return fail(err, "Cannot record to " + st->out.path + ": no thread could be started", 0);
    }
    return true;
}

bool FfmpegBackend::open(const RecordingOutput& out, std::string* err, std::string* note) {
    const std::string& path = out.path;
    st.reset();
    // The encoders' statistics are noise on a user's terminal.
    av_log_set_level(AV_LOG_ERROR);
    // A file size limit must make a write fail, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    kind = RecordingKindOf(path);
    st = std::make_unique<State>();
    st->audiorate = audiorate;
    st->out = out;

    const char* muxer = kind == RecordingKind::Mkv   ? "matroska"
                        : kind == RecordingKind::Mp4 ? "mp4"
                                                     : "webm";
    int r = avformat_alloc_output_context2(&st->fmt, nullptr, muxer,
                                           out.readback.empty() ? nullptr : out.readback.c_str());
    if (r < 0 || !st->fmt) return fail(err, "Cannot record to " + path, r);

    const AVCodec* codec = nullptr;
    AVPixelFormat pixfmt = AV_PIX_FMT_YUV420P;
    if (kind == RecordingKind::Mkv) {
        codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
        pixfmt = AV_PIX_FMT_BGR0;
    } else if (kind == RecordingKind::Mp4) {
        codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) {
            codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
            if (codec) *note = "No H.264 encoder is installed; recording MPEG-4 Part 2 instead";
        }
    } else {
        codec = avcodec_find_encoder_by_name("libvpx-vp9");
        if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_VP9);
    }
    if (!codec)
        return fail(err, "Cannot record to " + path + ": no encoder for this kind of file", 0);

    st->stream = avformat_new_stream(st->fmt, nullptr);
    st->enc = avcodec_alloc_context3(codec);
    st->pkt = av_packet_alloc();
    if (!st->stream || !st->enc || !st->pkt)
        return fail(err, "Cannot record to " + path + ": out of memory", 0);
    AVCodecContext* enc = st->enc;
    enc->width = Width;
    enc->height = Height;
    enc->pix_fmt = pixfmt;
    enc->time_base = AVRational{1, FramesPerSecond};
    enc->framerate = AVRational{FramesPerSecond, 1};
    enc->sample_aspect_ratio = AVRational{1, 1};
    enc->gop_size = FramesPerSecond;
    // Every encoder works on all cores. A thread count of 0 lets each pick
    // its own for this machine, as FFmpeg's own tools do; FFV1 shares a frame
    // among threads only by slices, so it gets as many as there are threads.
    enc->thread_count = 0;
    if (kind == RecordingKind::Mkv) {
        av_opt_set_int(enc->priv_data, "level", 3, 0);
        av_opt_set_int(enc->priv_data, "slicecrc", 1, 0);
        enc->thread_type = FF_THREAD_SLICE;
        enc->slices = Ffv1SliceCount(av_cpu_count());
    } else if (kind == RecordingKind::Webm) {
        enc->bit_rate = 0;
        av_opt_set_int(enc->priv_data, "crf", 31, 0);
        av_opt_set(enc->priv_data, "deadline", "good", 0);
        av_opt_set_int(enc->priv_data, "cpu-used", 5, 0);
        // A 384-pixel frame is one tile column; rows are what VP9 can share.
        av_opt_set_int(enc->priv_data, "row-mt", 1, 0);
    } else if (std::strcmp(codec->name, "mpeg4") == 0) {
        enc->bit_rate = 2000000;
        enc->max_b_frames = 0;
        enc->thread_type = FF_THREAD_SLICE;
    } else {
        av_opt_set(enc->priv_data, "preset", "fast", 0);
    }
    if (st->fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The colours as they are made: the plane's RGB, or BT.601 YUV in the
    // limited range (what swscale gives by default, set below), so players
    // need not guess.
    enc->color_primaries = AVCOL_PRI_SMPTE170M;
    enc->color_trc = AVCOL_TRC_SMPTE170M;
    if (pixfmt == AV_PIX_FMT_BGR0) {
        enc->colorspace = AVCOL_SPC_RGB;
        enc->color_range = AVCOL_RANGE_JPEG;
    } else {
        enc->colorspace = AVCOL_SPC_SMPTE170M;
        enc->color_range = AVCOL_RANGE_MPEG;
    }

    r = avcodec_open2(enc, codec, nullptr);
    if (r < 0) return fail(err, "Cannot record to " + path + ": the encoder did not start", r);
    r = avcodec_parameters_from_context(st->stream->codecpar, enc);
    if (r < 0) return fail(err, "Cannot record to " + path, r);
    st->stream->time_base = enc->time_base;
    st->stream->avg_frame_rate = enc->framerate;
    st->stream->r_frame_rate = enc->framerate;

    if (pixfmt != AV_PIX_FMT_BGR0) {
        st->sws = sws_getContext(Width, Height, AV_PIX_FMT_BGR24, Width, Height, pixfmt,
                                 SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                 nullptr, nullptr);
        if (!st->sws) return fail(err, "Cannot record to " + path + ": no colour conversion", 0);
        const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(st->sws, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    }

    constexpr int IoBufferSize = 64 * 1024;
    auto* iobuf = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    if (iobuf)
        st->io = avio_alloc_context(iobuf, IoBufferSize, 1, &st->out, nullptr, WriteOut,
                                    out.seekable ? SeekOut : nullptr);
    if (!st->io) {
        av_free(iobuf);
        return fail(err, "Cannot record to " + path + ": out of memory", 0);
    }
    st->io->seekable = out.seekable ? AVIO_SEEKABLE_NORMAL : 0;
    st->fmt->pb = st->io;
    st->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (audiorate > 0) {
        st->deciding = true;
    } else {
        r = WriteHeader(st->fmt, out);
        if (r < 0) return fail(err, "Cannot record to " + path, r);
    }
    return (!st->sws || start(&st->converter, &State::convertPictures, err)) &&
           start(&st->encoder, &State::encodeVideo, err);
}

bool FfmpegBackend::addFrame(const uint8_t* bgr, std::string* err) {
    if (!st) return false;
    if (st->failed) return failed(err);
    // The caller's plane is its own again once this returns. Padding it
    // costs no more than copying it, so that is done here.
    if (st->sws) {
        std::vector<uint8_t> copy = st->spareBuffer();
        copy.assign(bgr, bgr + static_cast<size_t>(Width) * Height * 3);
        if (!st->pictures.push(std::move(copy))) return failed(err);
    } else {
        FramePtr f;
        const int r = st->convert(bgr, st->frames, &f);
        if (r < 0) return fail(err, "Recording stopped", r);
        if (!st->ready.push(std::move(f))) return failed(err);
    }
    ++st->frames;
    // Past this, a title is taken to have sound: a silent stream costs less
    // than the memory of video held back any longer.
    if (st->deciding && st->frames >= RecordingMaxFramesUnheard) return decide(true, err);
    return true;
}

bool FfmpegBackend::openAudio(std::string* err) {
    const std::string& path = st->out.path;
    const AVCodec* codec = nullptr;
    if (kind == RecordingKind::Mkv) {
        codec = avcodec_find_encoder(AV_CODEC_ID_FLAC);
    } else if (kind == RecordingKind::Mp4) {
        codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    } else {
        codec = avcodec_find_encoder_by_name("libopus");
        if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_OPUS);
    }
    if (!codec)
        return fail(err, "Cannot record to " + path + ": no sound encoder for this kind of file",
                    0);
    // The first of the encoder's sample formats that we fill.
    AVSampleFormat sfmt = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_FLT ||
            *f == AV_SAMPLE_FMT_FLTP) {
            sfmt = *f;
            break;
        }
    if (sfmt == AV_SAMPLE_FMT_NONE)
        return fail(err, "Cannot record to " + path + ": the sound encoder takes no format we have",
                    0);
    st->astream = avformat_new_stream(st->fmt, nullptr);
    st->aenc = avcodec_alloc_context3(codec);
    st->aframe = av_frame_alloc();
    st->apkt = av_packet_alloc();
    if (!st->astream || !st->aenc || !st->aframe || !st->apkt)
        return fail(err, "Cannot record to " + path + ": out of memory", 0);
    AVCodecContext* a = st->aenc;
    a->sample_fmt = sfmt;
    a->sample_rate = st->audiorate;
    av_channel_layout_default(&a->ch_layout, 2);
    a->time_base = AVRational{1, st->audiorate};
    if (kind == RecordingKind::Mp4) a->bit_rate = 192000;
    if (kind == RecordingKind::Webm) a->bit_rate = 128000;
    if (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL)
        a->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (st->fmt->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(a, codec, nullptr);
    if (r < 0)
        return fail(err, "Cannot record to " + path + ": the sound encoder did not start", r);
    r = avcodec_parameters_from_context(st->astream->codecpar, a);
    if (r < 0) return fail(err, "Cannot record to " + path, r);
    st->astream->time_base = a->time_base;
    return true;
}

bool FfmpegBackend::decide(bool withsound, std::string* err) {
    // While the container waits the encoder's thread only keeps its packets,
    // so the sound stream can be added beside it.
    if (withsound && !openAudio(err)) return false;
    const char* problem = nullptr;
    int r = 0;
    {
        std::lock_guard lock(st->muxlock);
        st->deciding = false;
        // The held video all comes before the sound that goes with it: the
        // muxer waits for both streams before it writes either.
        if (withsound) st->fmt->max_interleave_delta = 0;
        r = WriteHeader(st->fmt, st->out);
        if (r < 0) problem = "header";
        std::vector<AVPacket*> held;
        held.swap(st->heldvideo);
        for (size_t i = 0; i < held.size() && r >= 0; ++i)
            r = st->write(st->enc, st->stream, held[i]);
        for (AVPacket*& p : held)
            av_packet_free(&p);
    }
    if (problem) return fail(err, "Cannot record to " + st->out.path, r);
    if (r < 0) return fail(err, VideoNotWritten, r);
    if (!withsound) {
        st->apending.clear();
        return true;
    }
    if (!start(&st->soundencoder, &State::encodeSound, err)) return false;
    std::vector<int16_t> held;
    held.swap(st->apending);
    if (!held.empty() && !st->sound.push(std::move(held))) return failed(err);
    return true;
}

bool FfmpegBackend::addAudio(const int16_t* lr, long frames, std::string* err) {
    if (!st) return false;
    if (st->failed) return failed(err);
    if (st->audiorate <= 0 || frames <= 0) return true;
    // Decided without sound: nothing to keep.
    if (!st->deciding && !st->aenc) return true;
    if (st->deciding) {
        st->apending.insert(st->apending.end(), lr, lr + frames * 2);
        return true;
    }
    if (!st->sound.push(std::vector<int16_t>(lr, lr + frames * 2))) return failed(err);
    return true;
}

bool FfmpegBackend::soundHeard(std::string* err) {
    if (!st) return false;
    if (st->failed) return failed(err);
    if (!st->deciding) return true;
    return decide(true, err);
}

bool FfmpegBackend::finish(std::string* err) {
    if (!st) return false;
    // Nothing was heard: no sound stream.
    if (!st->failed && st->deciding && !decide(false, err)) return false;
    // Every stage finishes what it was given, then its encoder's tail.
    if (st->sws)
        st->pictures.close();
    else
        st->ready.close();
    st->sound.close();
    st->join();
    if (st->failed) return failed(err);
    int r = av_write_trailer(st->fmt);
    if (r >= 0) {
        avio_flush(st->io);
        r = st->io->error;
    }
    if (r < 0) return fail(err, VideoNotWritten, r);
    st.reset();
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) RecordingBackend* QuorvaneNewRecordingBackend() {
    return new (std::nothrow) FfmpegBackend;
}
