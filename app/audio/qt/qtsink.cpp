// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's audio output on Qt Multimedia where there is no sound
// server (pulsesink.cpp is the output where there is one), kept to the playback
// clock: each timer step writes the frames that passed, the recording's
// samples of them stretched to the 33 ms the desktop's frame lasts, and the
// output never holds more than a few frames, so sound and pictures stay
// together however the sound card's clock runs against the system's.
#include "app/audio/qt/pulsesink.h"
#include "app/audio/stretch.h"
#include "app/sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// Frames of the playback clock the output's buffer holds: the sound is
// behind the pictures by this much, always the same, and by at most one
// frame more (a timer step's worth) before the oldest samples go.
constexpr int LeadFrames = 4;
constexpr int FrameMs = 33;

// What the output pulls: the samples the steps wrote, or silence while
// there are none, so the stream runs on between steps and playbacks and
// never has to start again (a starting stream takes a while to be heard).
class PullSource final : public QIODevice {
  public:
    QByteArray pending; // written by the steps, not yet taken by the output
    qint64 pulled = 0;  // bytes the output has taken, sound and silence
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::numeric_limits<int>::max(); }

  protected:
    qint64 readData(char* data, qint64 max) override {
        max = (max / 4) * 4;
        const qint64 n = std::min<qint64>(max, pending.size());
        std::memcpy(data, pending.constData(), static_cast<size_t>(n));
        pending.remove(0, static_cast<qsizetype>(n));
        std::memset(data + n, 0, static_cast<size_t>(max - n));
        pulled += max;
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

class QtSoundSink final : public SoundSink {
  public:
    ~QtSoundSink() override {
        if (sink) sink->stop();
    }

    bool open(int rate, std::string* why) override {
        source.pending.clear();
        if (sink && rate == openrate && !lost && sink->error() == QAudio::NoError &&
            sink->state() != QAudio::StoppedState)
            return true;
        sink.reset();
        QAudioFormat fmt;
        fmt.setSampleRate(rate);
        fmt.setChannelCount(2);
        fmt.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            *why = "no audio output device";
            return false;
        }
        if (!device.isFormatSupported(fmt)) {
            *why =
                "the audio output does not take 16-bit stereo at " + std::to_string(rate) + " Hz";
            return false;
        }
        bytesperframe = rate * FrameMs / 1000 * 4;
        sink = std::make_unique<QAudioSink>(device, fmt);
        deviceid = device.id();
        if (!watching) {
            // The device list changes when a card is unplugged or the sound
            // server restarts; the stream may not report it itself.
            watching = true;
            QObject::connect(&devices, &QMediaDevices::audioOutputsChanged, [this] {
                bool present = false;
                for (const QAudioDevice& d : QMediaDevices::audioOutputs())
                    present = present || d.id() == deviceid;
                if (!present) lost = true;
            });
        }
        lost = false;
        sink->setBufferSize(bytesperframe * LeadFrames);
        windows = 0;
        windowsteps = 0;
        if (!source.isOpen()) source.open(QIODevice::ReadOnly);
        sink->start(&source);
        if (sink->error() != QAudio::NoError) {
            *why = "the audio output did not start";
            sink.reset();
            return false;
        }
        openrate = rate;
        return true;
    }

    bool write(const int16_t* lr, long recorded, long perframe) override {
        if (!sink) return false;
        // A device removed, or the sound server gone, stops the stream with
        // an error, and a stream once stopped so never plays again: it goes,
        // and the next open makes a new one on whatever output there is.
        if (lost || sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
            lost = false;
            sink.reset();
            openrate = 0;
            return false;
        }
        // The recording's frames, in the output's 33 ms each.
        if (!stretch || perframe != stretchfrom) {
            stretchfrom = perframe;
            stretch = std::make_unique<FrameStretch>(openrate, static_cast<int>(perframe),
                                                     bytesperframe / 4);
        }
        stretched.clear();
        stretch->push(lr, recorded, &stretched);
        source.pending.append(reinterpret_cast<const char*>(stretched.data()),
                              static_cast<qsizetype>(stretched.size()) * 2);
        // Everything written and not yet played is how far the sound is
        // behind the pictures. Its least value over five seconds of steps is
        // the output's own delay; the second five seconds of a playback fix
        // it (in the first the output is still settling).
        // When it has grown by more than a frame since, the sound card runs
        // slower than the playback clock: that many of the oldest samples
        // go, so the sound keeps up instead of drifting behind. When it has
        // shrunk by more than a frame, the card runs faster and has played
        // silence in between: as much silence goes before the samples, so
        // the sound does not run ahead of its delay either.
        const qint64 played = sink->processedUSecs() * openrate / 1000000 * 4;
        const qint64 behind = source.pending.size() + std::max<qint64>(0, source.pulled - played);
        windowleast = windowsteps == 0 ? behind : std::min(windowleast, behind);
        if (++windowsteps == WindowSteps) {
            windowsteps = 0;
            if (++windows <= 2) {
                baseline = windowleast;
            } else if (windowleast > baseline + bytesperframe) {
                const qsizetype drop = static_cast<qsizetype>(
                    std::min<qint64>(source.pending.size(), (windowleast - baseline) / 4 * 4));
                source.pending.remove(0, drop);
            } else if (windowleast + bytesperframe < baseline) {
                source.pending.prepend(QByteArray((baseline - windowleast) / 4 * 4, '\0'));
            }
        }
        return true;
    }

    // The stream goes on, silent; the next playback measures its delay anew.
    void close() override {
        source.pending.clear();
        if (stretch) stretch->reset();
        windows = 0;
        windowsteps = 0;
    }

    // The shell puts the text on the main window's status line too.
    void say(const std::string& text) override {
        std::fprintf(stderr, "quorvane: %s\n", text.c_str());
    }

  private:
    PullSource source;
    std::unique_ptr<FrameStretch> stretch;
    long stretchfrom = 0;
    std::vector<int16_t> stretched;
    QMediaDevices devices;
    bool watching = false;
    bool lost = false; // the device opened is no longer listed
    QByteArray deviceid;
    std::unique_ptr<QAudioSink> sink;
    int openrate = 0;
    int bytesperframe = 0;
    // The least delay over a window of steps, and that of the second.
    static constexpr int WindowSteps = 150;
    int windowsteps = 0;
    int windows = 0;
    qint64 windowleast = 0;
    qint64 baseline = 0;
};

// The sound server's output where there is a server, Qt Multimedia's where
// there is none. Once the server has been reached, or while one has taken
// the connection without answering yet, the server is waited for (the shell
// opens again, and the server's output connects anew): Qt's output, on the
// same server, would not play either, and would hold the frame clock for
// as long as the server does not answer.
class ChosenSink final : public SoundSink {
  public:
    bool open(int rate, std::string* why) override {
        if (current != qt.get() || !qtplays) {
            if (pulse->open(rate, why)) {
                reached = true;
                current = pulse.get();
                return true;
            }
            if (reached || pulse->connecting()) return false;
        }
        if (!qt) qt = std::make_unique<QtSoundSink>();
        current = qt.get();
        qtplays = qt->open(rate, why);
        return qtplays;
    }
    bool write(const int16_t* lr, long frames, long perframe) override {
        const bool ok = current && current->write(lr, frames, perframe);
        if (!ok && current == qt.get()) qtplays = false;
        return ok;
    }
    long aheadFrames() const override { return current ? current->aheadFrames() : 0; }
    void ahead(const int16_t* lr, long frames) override {
        if (current) current->ahead(lr, frames);
    }
    void close() override {
        if (current) current->close();
    }
    void say(const std::string& text) override {
        std::fprintf(stderr, "quorvane: %s\n", text.c_str());
    }

  private:
    std::unique_ptr<ServerSink> pulse = NewPulseSink();
    std::unique_ptr<QtSoundSink> qt;
    SoundSink* current = nullptr;
    bool reached = false; // the server has been reached in this run
    bool qtplays = false; // Qt's output is open and has not gone
};

} // namespace

// The module's one entry (QUORVANE_SOUND_ENTRY); null when out of memory.
extern "C" __attribute__((visibility("default"))) SoundSink* QuorvaneNewSoundSink() {
    return new (std::nothrow) ChosenSink();
}
