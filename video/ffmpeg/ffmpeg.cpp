// SPDX-License-Identifier: GPL-3.0-or-later
// Video recording on FFmpeg's libraries: the module the recorder loads
// (video/backend.h, video/recorder.h).
#include "video/backend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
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
    unsigned mode = 0600;
    const char* muxer = nullptr;
    // Sound, when the recording has it.
    AVCodecContext* aenc = nullptr;
    AVStream* astream = nullptr;
    AVFrame* aframe = nullptr;
    std::vector<int16_t> apending; // left, right, not yet a whole encoder frame
    int64_t apts = 0;
    bool dropaudio = false;

    ~State() {
        av_frame_free(&aframe);
        avcodec_free_context(&aenc);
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

    // Hands every packet an encoder has ready to the muxer.
    int drain() { return drain(enc, stream); }
    int drain(AVCodecContext* e, AVStream* s) {
        for (;;) {
            int r = avcodec_receive_packet(e, pkt);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return r;
            av_packet_rescale_ts(pkt, e->time_base, s->time_base);
            pkt->stream_index = s->index;
            r = av_interleaved_write_frame(fmt, pkt);
            if (r < 0) return r;
            // A full disk shows up in the I/O context before any call fails.
            if (fmt->pb && fmt->pb->error < 0) return fmt->pb->error;
        }
    }
};

// Copies the video stream of the finished file at from into a new file
// beside it, made as the first was; *out is its name.
bool RemuxVideoOnly(const std::string& from, const char* muxer, unsigned mode, std::string* out,
                    std::string* err) {
    // A name of the same pattern as the first temporary file's.
    std::string name = from.substr(0, from.size() - 6) + "XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) {
        *err = std::string("Recording stopped: ") + std::strerror(errno);
        return false;
    }
    (void)fchmod(fd, static_cast<mode_t>(mode));
    close(fd);
    AVFormatContext* in = nullptr;
    AVFormatContext* o = nullptr;
    AVPacket* pkt = av_packet_alloc();
    int r = pkt ? avformat_open_input(&in, from.c_str(), nullptr, nullptr) : AVERROR(ENOMEM);
    if (r >= 0) r = avformat_find_stream_info(in, nullptr);
    int video = -1;
    if (r >= 0) {
        video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video < 0) r = video;
    }
    if (r >= 0) r = avformat_alloc_output_context2(&o, nullptr, muxer, name.c_str());
    AVStream* os = nullptr;
    if (r >= 0) {
        os = avformat_new_stream(o, nullptr);
        r = os ? avcodec_parameters_copy(os->codecpar, in->streams[video]->codecpar)
               : AVERROR(ENOMEM);
    }
    if (r >= 0) {
        os->codecpar->codec_tag = 0;
        os->time_base = in->streams[video]->time_base;
        os->avg_frame_rate = in->streams[video]->avg_frame_rate;
        os->r_frame_rate = in->streams[video]->r_frame_rate;
        r = avio_open(&o->pb, name.c_str(), AVIO_FLAG_WRITE);
    }
    if (r >= 0) r = avformat_write_header(o, nullptr);
    while (r >= 0) {
        r = av_read_frame(in, pkt);
        if (r == AVERROR_EOF) {
            r = av_write_trailer(o);
            break;
        }
        if (r < 0) break;
        if (pkt->stream_index == video) {
            av_packet_rescale_ts(pkt, in->streams[video]->time_base, os->time_base);
            pkt->stream_index = 0;
            pkt->pos = -1;
            r = av_interleaved_write_frame(o, pkt);
        }
        av_packet_unref(pkt);
    }
    if (o && o->pb) {
        avio_flush(o->pb);
        if (r >= 0) r = o->pb->error;
        const int c = avio_closep(&o->pb);
        if (r >= 0) r = c;
    }
    av_packet_free(&pkt);
    avformat_close_input(&in);
    avformat_free_context(o);
    if (r < 0) {
        unlink(name.c_str());
        *err = "Recording stopped: the video could not be written: " + AvError(r);
        return false;
    }
    *out = name;
    return true;
}

constexpr int Width = 384;
constexpr int Height = 280;
constexpr int FramesPerSecond = 30;

class FfmpegBackend final : public RecordingBackend {
  public:
    bool open(const std::string& path, unsigned mode, std::string* err, std::string* note) override;
    bool addFrame(const uint8_t* bgr, std::string* err) override;
    bool finish(std::string* err) override;
    long frames() const override { return st ? st->frames : 0; }
    void setAudio(int rate) override { audiorate = rate; }
    bool addAudio(const int16_t* lr, long frames, std::string* err) override;
    void dropAudio() override {
        if (st) st->dropaudio = true;
    }

  private:
    std::unique_ptr<State> st;
    int audiorate = 0;
    bool openAudio(RecordingKind kind, std::string* err);
    int encodeAudio(long frames);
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
    st->mode = mode;

    const char* muxer = kind == RecordingKind::Mkv   ? "matroska"
                        : kind == RecordingKind::Mp4 ? "mp4"
                                                     : "webm";
    st->muxer = muxer;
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
    }

    if (audiorate > 0 && !openAudio(kind, err)) return false;

    r = avio_open(&st->fmt->pb, st->temppath.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return fail(err, "Cannot record to " + path, r);
    r = avformat_write_header(st->fmt, nullptr);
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

bool FfmpegBackend::openAudio(RecordingKind kind, std::string* err) {
    const std::string& path = st->finalpath;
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
    a->sample_rate = audiorate;
    av_channel_layout_default(&a->ch_layout, 2);
    a->time_base = AVRational{1, audiorate};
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

// Encodes whole encoder frames from the pending samples; with frames -1 the
// rest too, padded with silence where the encoder wants whole frames.
int FfmpegBackend::encodeAudio(long frames) {
    AVCodecContext* a = st->aenc;
    const long size = a->frame_size > 0 ? a->frame_size : 1024;
    const bool small = (a->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0 ||
                       (a->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    size_t at = 0;
    int r = 0;
    for (;;) {
        const long left = static_cast<long>((st->apending.size() - at) / 2);
        if (left == 0 || (left < size && frames >= 0)) break;
        const long n = std::min(left, size);
        AVFrame* f = st->aframe;
        av_frame_unref(f);
        f->format = a->sample_fmt;
        f->sample_rate = a->sample_rate;
        av_channel_layout_copy(&f->ch_layout, &a->ch_layout);
        f->nb_samples = static_cast<int>(n < size && !small ? size : n);
        r = av_frame_get_buffer(f, 0);
        if (r < 0) return r;
        av_samples_set_silence(f->data, 0, f->nb_samples, 2, a->sample_fmt);
        const int16_t* src = st->apending.data() + at;
        for (long i = 0; i < n; ++i) {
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
    if (!st->aenc || frames <= 0) return true;
    st->apending.insert(st->apending.end(), lr, lr + frames * 2);
    const int r = encodeAudio(frames);
    if (r < 0) return fail(err, "Recording stopped: the sound could not be written", r);
    return true;
}

bool FfmpegBackend::finish(std::string* err) {
    if (!st) return false;
    int r = 0;
    if (st->aenc) {
        // The last samples, then the encoder's own tail.
        r = encodeAudio(-1);
        if (r >= 0) r = avcodec_send_frame(st->aenc, nullptr);
        if (r >= 0) r = st->drain(st->aenc, st->astream);
    }
    if (r >= 0) r = avcodec_send_frame(st->enc, nullptr);
    if (r >= 0) r = st->drain();
    if (r >= 0) r = av_write_trailer(st->fmt);
    if (r >= 0 && st->fmt->pb) {
        avio_flush(st->fmt->pb);
        r = st->fmt->pb->error;
        int c = avio_closep(&st->fmt->pb);
        if (r >= 0) r = c;
    }
    if (r < 0) return fail(err, "Recording stopped: the video could not be written", r);
    if (st->aenc && st->dropaudio) {
        // Nothing was ever to be heard: the file gets no sound stream.
        std::string videoonly;
        if (!RemuxVideoOnly(st->temppath, st->muxer, st->mode, &videoonly, err)) {
            st.reset();
            return false;
        }
        unlink(st->temppath.c_str());
        st->temppath = videoonly;
    }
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
