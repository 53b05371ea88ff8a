// SPDX-License-Identifier: GPL-3.0-or-later
// Video recording on FFmpeg's libraries: the module the recorder loads
// (video/backend.h, video/recorder.h).
#include "platform/plane.h"
#include "video/backend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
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

struct State {
    RecordingOutput out;
    AVIOContext* io = nullptr;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    SwsContext* sws = nullptr;
    bool headerwritten = false;
    long frames = 0;
    // Sound, when the recording may have it.
    int audiorate = 0;
    AVCodecContext* aenc = nullptr;
    AVStream* astream = nullptr;
    AVFrame* aframe = nullptr;
    std::vector<int16_t> apending; // left, right, not yet encoded
    int64_t apts = 0;
    // Until the title is known to have sound or not, the container waits and
    // the video's packets are kept here, in the encoder's time base.
    bool deciding = false;
    std::vector<AVPacket*> heldvideo;

    ~State() {
        for (AVPacket* p : heldvideo)
            av_packet_free(&p);
        av_frame_free(&aframe);
        avcodec_free_context(&aenc);
        if (sws) sws_freeContext(sws);
        av_packet_free(&pkt);
        av_frame_free(&frame);
        avcodec_free_context(&enc);
        avformat_free_context(fmt);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }

    // Hands every packet an encoder has ready to the muxer, or keeps the
    // video's while the container waits.
    int drain() { return drain(enc, stream); }
    int drain(AVCodecContext* e, AVStream* s) {
        for (;;) {
            int r = avcodec_receive_packet(e, pkt);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return r;
            if (deciding) {
                AVPacket* kept = av_packet_clone(pkt);
                av_packet_unref(pkt);
                if (!kept) return AVERROR(ENOMEM);
                heldvideo.push_back(kept);
                continue;
            }
            r = write(e, s, pkt);
            if (r < 0) return r;
        }
    }
    int write(AVCodecContext* e, AVStream* s, AVPacket* p) {
        av_packet_rescale_ts(p, e->time_base, s->time_base);
        p->stream_index = s->index;
        const int r = av_interleaved_write_frame(fmt, p);
        if (r < 0) return r;
        // A full disk shows up in the I/O context before any call fails.
        if (fmt->pb && fmt->pb->error < 0) return fmt->pb->error;
        return 0;
    }
};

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
    int encodeAudio(bool all);
    // Writes the container's start, with or without the sound stream, and
    // the video held back until then.
    bool decide(bool withsound, std::string* err);
    // Sets *err and lets go of everything; the recorder drops the output.
    bool fail(std::string* err, const std::string& what, int averr) {
        *err = averr ? what + ": " + AvError(averr) : what;
        st.reset();
        return false;
    }
};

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
    st->frame = av_frame_alloc();
    st->pkt = av_packet_alloc();
    if (!st->stream || !st->enc || !st->frame || !st->pkt)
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

    st->frame->format = pixfmt;
    st->frame->width = Width;
    st->frame->height = Height;
    r = av_frame_get_buffer(st->frame, 0);
    if (r < 0) return fail(err, "Cannot record to " + path, r);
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
        return true;
    }
    r = WriteHeader(st->fmt, out);
    if (r < 0) return fail(err, "Cannot record to " + path, r);
    st->headerwritten = true;
    return true;
}

bool FfmpegBackend::addFrame(const uint8_t* bgr, std::string* err) {
    if (!st) return false;
    // Every byte of the frame is written below, so a buffer the encoder still
    // holds is let go and a new one taken rather than copied first.
    if (!av_frame_is_writable(st->frame)) {
        av_frame_unref(st->frame);
        st->frame->format = st->enc->pix_fmt;
        st->frame->width = Width;
        st->frame->height = Height;
        int r = av_frame_get_buffer(st->frame, 0);
        if (r < 0) return fail(err, "Recording stopped", r);
    }
    if (st->sws) {
        const uint8_t* src[1] = {bgr};
        const int srcstride[1] = {Width * 3};
        sws_scale(st->sws, src, srcstride, 0, Height, st->frame->data, st->frame->linesize);
    } else {
        // BGR0 is the plane with a pad byte per pixel: a lossless copy.
        for (int y = 0; y < Height; ++y) {
            const uint8_t* s = bgr + static_cast<size_t>(y) * Width * 3;
            uint8_t* d = st->frame->data[0] + static_cast<size_t>(y) * st->frame->linesize[0];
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
    st->frame->pts = st->frames;
    int r = avcodec_send_frame(st->enc, st->frame);
    if (r >= 0) r = st->drain();
    if (r < 0) return fail(err, "Recording stopped: the video could not be written", r);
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
    if (!st->astream || !st->aenc || !st->aframe)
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
    st->deciding = false;
    if (withsound && !openAudio(err)) return false;
    // The held video all comes before the sound that goes with it: the
    // muxer waits for both streams before it writes either.
    if (withsound) st->fmt->max_interleave_delta = 0;
    int r = WriteHeader(st->fmt, st->out);
    if (r < 0) return fail(err, "Cannot record to " + st->out.path, r);
    st->headerwritten = true;
    std::vector<AVPacket*> held;
    held.swap(st->heldvideo);
    for (size_t i = 0; i < held.size() && r >= 0; ++i)
        r = st->write(st->enc, st->stream, held[i]);
    for (AVPacket*& p : held)
        av_packet_free(&p);
    if (r >= 0 && withsound) r = encodeAudio(false);
    if (!withsound) st->apending.clear();
    if (r < 0) return fail(err, "Recording stopped: the video could not be written", r);
    return true;
}

// Encodes whole encoder frames of the waiting samples; with all, the rest
// too, padded with silence where the encoder takes only whole frames.
int FfmpegBackend::encodeAudio(bool all) {
    AVCodecContext* a = st->aenc;
    const long size = a->frame_size > 0 ? a->frame_size : 1024;
    const bool small = (a->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0 ||
                       (a->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    size_t at = 0;
    int r = 0;
    for (;;) {
        const long left = static_cast<long>((st->apending.size() - at) / 2);
        if (left == 0 || (left < size && !all)) break;
        const long n = std::min(left, size);
        AVFrame* f = st->aframe;
        av_frame_unref(f);
        f->format = a->sample_fmt;
        f->sample_rate = a->sample_rate;
        r = av_channel_layout_copy(&f->ch_layout, &a->ch_layout);
        if (r < 0) return r;
        f->nb_samples = static_cast<int>(n < size && !small ? size : n);
        r = av_frame_get_buffer(f, 0);
        if (r < 0) return r;
        av_samples_set_silence(f->data, 0, f->nb_samples, 2, a->sample_fmt);
        const int16_t* src = st->apending.data() + at;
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
        f->pts = st->apts;
        st->apts += f->nb_samples;
        at += static_cast<size_t>(n) * 2;
        r = avcodec_send_frame(a, f);
        if (r >= 0) r = st->drain(a, st->astream);
        if (r < 0) return r;
    }
    st->apending.erase(st->apending.begin(), st->apending.begin() + static_cast<long>(at));
    return 0;
}

bool FfmpegBackend::addAudio(const int16_t* lr, long frames, std::string* err) {
    if (!st) return false;
    if (st->audiorate <= 0 || frames <= 0) return true;
    // Decided without sound: nothing to keep.
    if (!st->deciding && !st->aenc) return true;
    st->apending.insert(st->apending.end(), lr, lr + frames * 2);
    if (st->deciding) return true;
    const int r = encodeAudio(false);
    if (r < 0) return fail(err, "Recording stopped: the sound could not be written", r);
    return true;
}

bool FfmpegBackend::soundHeard(std::string* err) {
    if (!st) return false;
    if (!st->deciding) return true;
    return decide(true, err);
}

bool FfmpegBackend::finish(std::string* err) {
    if (!st) return false;
    // Nothing was heard: no sound stream.
    if (st->deciding && !decide(false, err)) return false;
    int r = 0;
    if (st->aenc) {
        // The last samples, then the encoder's own tail.
        r = encodeAudio(true);
        if (r >= 0) r = avcodec_send_frame(st->aenc, nullptr);
        if (r >= 0) r = st->drain(st->aenc, st->astream);
    }
    if (r >= 0) r = avcodec_send_frame(st->enc, nullptr);
    if (r >= 0) r = st->drain();
    if (r >= 0) r = av_write_trailer(st->fmt);
    if (r >= 0) {
        avio_flush(st->io);
        r = st->io->error;
    }
    if (r < 0) return fail(err, "Recording stopped: the video could not be written", r);
    st.reset();
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) RecordingBackend* QuorvaneNewRecordingBackend() {
    return new (std::nothrow) FfmpegBackend;
}
