// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's audio output straight to the sound server (PulseAudio, or
// PipeWire's server in its place): the stream is asked for a short buffer,
// runs on by itself between writes (fed silence), and its measured
// latency places each step's samples so that they are heard with their
// frame (align.h). A server that goes away, for however long, is connected
// to again by the next open; nothing here waits for it or gives up on it.
#include "app/audio/qt/pulsesink.h"

#include "app/audio/align.h"
#include "app/audio/stretch.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int FrameMs = 33;
// How long an open waits for the server and the stream, at most, on the
// thread of the frame clock: a local server answers in a few milliseconds.
// One that has not answered by then is looked at again by the next tries,
// without waiting, and connected to afresh once it has been silent this
// long.
constexpr pa_usec_t ConnectWaitUs = 100000;
constexpr int64_t PendingUs = 5000000;
// The stream's buffer the server aims at: a little over the steps' usual
// lateness; what the device holds comes on top and is measured.
constexpr pa_usec_t BufferUs = 20000;
// Frames the stretch is fed ahead of the clock: more than it holds back
// (about 1800 samples of the short window) and one frame, so that what was
// made before a line's frame is out when the stretch starts again there.
constexpr long AheadFrames = 3;

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class PulseSink final : public ServerSink {
  public:
    ~PulseSink() override { disconnect(); }

    bool open(int rate, std::string* why) override {
        if (stream && !pending && rate == openrate && good()) {
            restart();
            return true;
        }
        if (loop && (!pending || rate != openrate || NowUs() - pendingsince > PendingUs))
            disconnect();
        pa_usec_t wait = 0;
        if (!loop) {
            if (!begin(why)) {
                disconnect();
                return false;
            }
            wait = ConnectWaitUs;
            openrate = rate;
            pendingsince = NowUs();
        }
        pa_threaded_mainloop_lock(loop);
        const Try got = advance(rate, wait, why);
        if (got == Try::Ready) {
            // A first measurement, so the first write is placed.
            if (pa_operation* op = pa_stream_update_timing_info(stream, nullptr, nullptr))
                pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop);
        if (got == Try::Failed) disconnect();
        pending = got == Try::Pending;
        if (got != Try::Ready) return false;
        perout = rate * FrameMs / 1000;
        align = std::make_unique<OutputAlign>(rate, FrameMs * 1000);
        stretch.reset();
        stretchfrom = 0;
        restart();
        return true;
    }

    bool write(const int16_t* lr, long recorded, long perframe) override {
        if (!stream || pending) return false;
        pa_threaded_mainloop_lock(loop);
        const bool alive = good();
        pa_threaded_mainloop_unlock(loop);
        if (!alive) {
            // The server went, or the device: the next open connects anew.
            disconnect();
            return false;
        }
        if (!stretch || perframe != stretchfrom) {
            stretchfrom = perframe;
            stretch = std::make_unique<AheadStretch>(openrate, static_cast<int>(perframe), perout);
        }
        align->shown(recorded / perframe, NowUs());
        made.clear();
        long from = 0;
        stretch->push(lr, recorded / perframe, coming.data(), coming.size() / 2 / perframe, &made,
                      &from);
        coming.clear();
        if (made.empty()) return true;
        align->next(from);
        pa_threaded_mainloop_lock(loop);
        pa_usec_t latency = 0;
        int negative = 0;
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        long offset = 0;
        if (pa_stream_get_latency(stream, &latency, &negative) == 0 && timing) {
            // The latency is that of the stream's end, after the silence
            // that keeps it going; the sound goes on from before it.
            const int64_t end =
                (negative ? -static_cast<int64_t>(latency) : static_cast<int64_t>(latency)) -
                static_cast<int64_t>(silence) * 1000000 / openrate;
            offset = align->place(NowUs(), end, static_cast<int64_t>(timing->sink_usec));
        }
        // Without a measurement yet (just connected) the samples go on from
        // the last, and the next write places them.
        const long frames = static_cast<long>(made.size() / 2);
        const long seek = offset - silence;
        const bool ok = pa_stream_write(stream, made.data(), made.size() * sizeof(int16_t), nullptr,
                                        static_cast<int64_t>(seek) * 4, PA_SEEK_RELATIVE) == 0;
        silence = std::max(0L, -seek - frames);
        pa_threaded_mainloop_unlock(loop);
        if (!ok) {
            disconnect();
            return false;
        }
        align->wrote(frames);
        return true;
    }

    // The stretch holds back more than a frame: the frames after those
    // passed go in with them.
    long aheadFrames() const override { return AheadFrames; }
    void ahead(const int16_t* lr, long frames) override { coming.assign(lr, lr + 2 * frames); }

    // What is queued goes; the stream plays silence until the next write.
    void close() override {
        if (!stream || pending) return;
        pa_threaded_mainloop_lock(loop);
        if (good()) {
            // The sound still queued becomes silence; the stream goes on.
            const long queued = queuedFrames();
            if (queued > silence) {
                const std::vector<int16_t> quiet(2 * static_cast<size_t>(queued - silence), 0);
                pa_stream_write(stream, quiet.data(), quiet.size() * sizeof(int16_t), nullptr,
                                -static_cast<int64_t>(queued) * 4, PA_SEEK_RELATIVE);
            }
            silence = 0;
        }
        pa_threaded_mainloop_unlock(loop);
        restart();
    }

    bool connecting() const override { return pending; }

    void say(const std::string& text) override {
        std::fprintf(stderr, "quorvane: %s\n", text.c_str());
    }

  private:
    // Under the loop's lock.
    bool good() const {
        return context && stream && pa_context_get_state(context) == PA_CONTEXT_READY &&
               pa_stream_get_state(stream) == PA_STREAM_READY;
    }

    // Frames written that the server has not played yet (under the lock).
    long queuedFrames() const {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (!timing || timing->write_index_corrupt || timing->read_index_corrupt) return 0;
        return static_cast<long>(std::max<int64_t>(0, timing->write_index - timing->read_index) /
                                 4);
    }

    // The server asks for more: silence, so that the stream never runs dry
    // and its latency stays a time; a step's sound overwrites it.
    static void Feed(pa_stream* s, size_t bytes, void* self) {
        auto* sink = static_cast<PulseSink*>(self);
        bytes = bytes / 4 * 4;
        if (bytes == 0) return;
        const std::vector<int16_t> quiet(bytes / 2, 0);
        if (pa_stream_write(s, quiet.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            sink->silence += static_cast<long>(bytes / 4);
    }

    void restart() {
        if (stretch) stretch->reset();
        if (align) align->restart();
    }

    static void Wake(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseSink*>(self)->loop, 0);
    }
    static void WakeStream(pa_stream*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseSink*>(self)->loop, 0);
    }
    static void Timeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* sink = static_cast<PulseSink*>(self);
        sink->timedout = true;
        pa_threaded_mainloop_signal(sink->loop, 0);
    }

    // A connection begun: the context asked to connect, never to a server
    // started for the purpose (the user's is used or none).
    bool begin(std::string* why) {
        loop = pa_threaded_mainloop_new();
        if (!loop || pa_threaded_mainloop_start(loop) < 0) {
            *why = "the sound server's connection could not be made";
            return false;
        }
        pa_threaded_mainloop_lock(loop);
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Quorvane");
        bool ok = context != nullptr;
        if (!ok) {
            *why = "the sound server's connection could not be made";
        } else {
            pa_context_set_state_callback(context, Wake, this);
            ok = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
            if (!ok)
                *why = std::string("the sound server cannot be reached (") +
                       pa_strerror(pa_context_errno(context)) + ")";
        }
        pa_threaded_mainloop_unlock(loop);
        return ok;
    }

    enum class Try { Ready, Failed, Pending };
    // Under the lock: the connection moved on, the context and then the
    // stream, for up to waitus (none: only a look at where it is).
    Try advance(int rate, pa_usec_t waitus, std::string* why) {
        timedout = waitus == 0;
        if (waitus > 0)
            timer = pa_context_rttime_new(context, pa_rtclock_now() + waitus, Timeout, this);
        Try got = Try::Pending;
        for (;;) {
            const pa_context_state_t cs = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(cs)) {
                *why = std::string("the sound server cannot be reached (") +
                       pa_strerror(pa_context_errno(context)) + ")";
                got = Try::Failed;
                break;
            }
            if (cs == PA_CONTEXT_READY && !stream) {
                if (!makeStream(rate)) {
                    *why = std::string("the sound server refused the stream (") +
                           pa_strerror(pa_context_errno(context)) + ")";
                    got = Try::Failed;
                    break;
                }
                continue;
            }
            if (stream) {
                const pa_stream_state_t ss = pa_stream_get_state(stream);
                if (ss == PA_STREAM_READY) {
                    got = Try::Ready;
                    break;
                }
                if (!PA_STREAM_IS_GOOD(ss)) {
                    *why = std::string("the sound server refused the stream (") +
                           pa_strerror(pa_context_errno(context)) + ")";
                    got = Try::Failed;
                    break;
                }
            }
            if (timedout) {
                *why = "the sound server does not answer";
                break;
            }
            pa_threaded_mainloop_wait(loop);
        }
        if (timer) {
            pa_threaded_mainloop_get_api(loop)->time_free(timer);
            timer = nullptr;
        }
        return got;
    }

    // Under the lock, once the context is ready.
    bool makeStream(int rate) {
        const pa_sample_spec spec = {PA_SAMPLE_S16LE, static_cast<uint32_t>(rate), 2};
        stream = pa_stream_new(context, "Playback", &spec, nullptr);
        if (!stream) return false;
        pa_stream_set_state_callback(stream, WakeStream, this);
        pa_stream_set_write_callback(stream, Feed, this);
        silence = 0;
        // No prebuffering: the stream starts at once, and is fed silence
        // whenever the server asks (Feed), so that it runs on in time and a
        // place in it stays a time.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(BufferUs, &spec));
        attr.prebuf = 0;
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                           PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_NOT_MONOTONIC);
        return pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) >= 0;
    }

    void disconnect() {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        if (timer) {
            pa_threaded_mainloop_get_api(loop)->time_free(timer);
            timer = nullptr;
        }
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        pending = false;
    }

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* timer = nullptr;
    bool timedout = false;
    bool pending = false; // a connection that has not answered yet
    int64_t pendingsince = 0;
    int openrate = 0;
    int perout = 0;
    std::unique_ptr<OutputAlign> align;
    std::unique_ptr<AheadStretch> stretch;
    std::vector<int16_t> coming; // the frames after the next write's
    long stretchfrom = 0;
    std::vector<int16_t> made;
    long silence = 0; // frames of silence at the stream's end, after the sound
};

} // namespace

std::unique_ptr<ServerSink> NewPulseSink() {
    return std::make_unique<PulseSink>();
}
