// SPDX-License-Identifier: GPL-3.0-or-later
// Video recording on FFmpeg's libraries: the module the recorder loads
// (video/backend.h, video/recorder.h).
#include "video/backend.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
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

struct State {
    std::string finalpath;
    std::string temppath;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* pkt = nullptr;
    SwsContext* sws = nullptr;
    bool headerwritten = false;
    long frames = 0;

    ~State() {
        if (sws) sws_freeContext(sws);
        av_packet_free(&pkt);
        av_frame_free(&frame);
        avcodec_free_context(&enc);
        if (fmt) {
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
        if (!temppath.empty()) unlink(temppath.c_str());
    }

    // Hands every packet the encoder has ready to the muxer.
    int drain() {
        for (;;) {
            int r = avcodec_receive_packet(enc, pkt);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return r;
            av_packet_rescale_ts(pkt, enc->time_base, stream->time_base);
            pkt->stream_index = stream->index;
            r = av_interleaved_write_frame(fmt, pkt);
            if (r < 0) return r;
            // A full disk shows up in the I/O context before any call fails.
            if (fmt->pb && fmt->pb->error < 0) return fmt->pb->error;
        }
    }
};

constexpr int Width = 384;
constexpr int Height = 280;
constexpr int FramesPerSecond = 30;

class FfmpegBackend final : public RecordingBackend {
  public:
    bool open(const std::string& path, unsigned mode, std::string* err, std::string* note) override;
    bool addFrame(const uint8_t* bgr, std::string* err) override;
    bool finish(std::string* err) override;
    long frames() const override { return st ? st->frames : 0; }
    const char* unfinishedPath() const override {
        return st && !st->temppath.empty() ? st->temppath.c_str() : nullptr;
    }

  private:
    std::unique_ptr<State> st;
    // Sets *err, closes and removes the temporary file.
    bool fail(std::string* err, const std::string& what, int averr) {
        *err = averr ? what + ": " + AvError(averr) : what;
        st.reset();
        return false;
    }
};

bool FfmpegBackend::open(const std::string& path, unsigned mode, std::string* err,
                         std::string* note) {
    st.reset();
    // The encoders' statistics are noise on a user's terminal.
    av_log_set_level(AV_LOG_ERROR);
    // A file size limit must make a write fail, not kill the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const RecordingKind kind = RecordingKindOf(path);
    st = std::make_unique<State>();
    st->finalpath = path;

    // The temporary file sits in the same directory so the final rename stays
    // on one file system; mkstemp makes the name ours alone.
    std::string dir = ".";
    std::string base = path;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        dir = path.substr(0, slash ? slash : 1);
        base = path.substr(slash + 1);
    }
    std::string tmpl = dir + "/." + base + ".XXXXXX";
    std::string buf = tmpl;
    int fd = mkstemp(buf.data());
    if (fd < 0) return fail(err, "Cannot record to " + path + ": " + std::strerror(errno), 0);
    // mkstemp's file is private to its owner.
    (void)fchmod(fd, static_cast<mode_t>(mode));
    close(fd);
    st->temppath = buf;

    const char* muxer = kind == RecordingKind::Mkv   ? "matroska"
                        : kind == RecordingKind::Mp4 ? "mp4"
                                                     : "webm";
    int r = avformat_alloc_output_context2(&st->fmt, nullptr, muxer, st->temppath.c_str());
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
    if (kind == RecordingKind::Mkv) {
        av_opt_set_int(enc->priv_data, "level", 3, 0);
        av_opt_set_int(enc->priv_data, "slicecrc", 1, 0);
    } else if (kind == RecordingKind::Webm) {
        enc->bit_rate = 0;
        av_opt_set_int(enc->priv_data, "crf", 31, 0);
        av_opt_set(enc->priv_data, "deadline", "good", 0);
        av_opt_set_int(enc->priv_data, "cpu-used", 5, 0);
    } else if (std::strcmp(codec->name, "mpeg4") == 0) {
        enc->bit_rate = 2000000;
        enc->max_b_frames = 0;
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

    r = avio_open(&st->fmt->pb, st->temppath.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return fail(err, "Cannot record to " + path, r);
    // An .mp4 with its index at the front plays while it downloads.
    AVDictionary* muxopts = nullptr;
    if (kind == RecordingKind::Mp4) av_dict_set(&muxopts, "movflags", "+faststart", 0);
    r = avformat_write_header(st->fmt, &muxopts);
    av_dict_free(&muxopts);
    if (r < 0) return fail(err, "Cannot record to " + path, r);
    st->headerwritten = true;
    return true;
}

bool FfmpegBackend::addFrame(const uint8_t* bgr, std::string* err) {
    if (!st) return false;
    int r = av_frame_make_writable(st->frame);
    if (r < 0) return fail(err, "Recording stopped", r);
    if (st->sws) {
        const uint8_t* src[1] = {bgr};
        const int srcstride[1] = {Width * 3};
        sws_scale(st->sws, src, srcstride, 0, Height, st->frame->data, st->frame->linesize);
    } else {
        // BGR0 is the plane with a pad byte per pixel: a lossless copy.
        for (int y = 0; y < Height; ++y) {
            const uint8_t* s = bgr + static_cast<size_t>(y) * Width * 3;
            uint8_t* d = st->frame->data[0] + static_cast<size_t>(y) * st->frame->linesize[0];
            for (int x = 0; x < Width; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 0;
            }
        }
    }
    st->frame->pts = st->frames;
    r = avcodec_send_frame(st->enc, st->frame);
    if (r >= 0) r = st->drain();
    if (r < 0) return fail(err, "Recording stopped: the video could not be written", r);
    ++st->frames;
    return true;
}

bool FfmpegBackend::finish(std::string* err) {
    if (!st) return false;
    int r = avcodec_send_frame(st->enc, nullptr);
    if (r >= 0) r = st->drain();
    if (r >= 0) r = av_write_trailer(st->fmt);
    if (r >= 0 && st->fmt->pb) {
        avio_flush(st->fmt->pb);
        r = st->fmt->pb->error;
        int c = avio_closep(&st->fmt->pb);
        if (r >= 0) r = c;
    }
    if (r < 0) return fail(err, "Recording stopped: the video could not be written", r);
    if (std::rename(st->temppath.c_str(), st->finalpath.c_str()) != 0)
        return fail(err, "Cannot record to " + st->finalpath + ": " + std::strerror(errno), 0);
    st->temppath.clear(); // renamed: nothing to remove
    st.reset();
    return true;
}

} // namespace

extern "C" __attribute__((visibility("default"))) RecordingBackend* QuorvaneNewRecordingBackend() {
    return new (std::nothrow) FfmpegBackend;
}
