// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's audio output on Qt Multimedia, kept to the playback
// clock: each timer step writes the frames that passed, and the output never
// holds more than a few frames, so sound and pictures stay together however
// the sound card's clock runs against the system's.
#include "app/sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QLabel>
#include <QMediaDevices>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Frames of the playback clock the output may hold before it is heard: a
// timer step can come late by a frame or two, and more than this would put
// the sound behind the pictures.
constexpr int LeadFrames = 4;
constexpr int FrameMs = 33;

class QtSoundSink final : public SoundSink {
  public:
    bool open(int rate, std::string* why) override {
        close();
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
        // Room for the lead and the steps a busy event loop may bunch up.
        sink->setBufferSize(bytesperframe * LeadFrames * 3);
        io = sink->start();
        if (!io) {
            *why = "the audio output did not start";
            sink.reset();
            return false;
        }
        return true;
    }

    void write(const int16_t* lr, long frames) override {
        if (!sink || !io) return;
        const char* data = reinterpret_cast<const char*>(lr);
        qint64 bytes = static_cast<qint64>(frames) * 4;
        // What the output still holds is sound the pictures have passed: past
        // the lead, the oldest of the new samples go, so the sound catches up
        // instead of drifting behind.
        const qint64 held = sink->bufferSize() - sink->bytesFree();
        const qint64 room = static_cast<qint64>(bytesperframe) * LeadFrames - held;
        if (bytes > room) {
            const qint64 drop = std::min(bytes, ((bytes - std::max<qint64>(room, 0)) / 4) * 4);
            data += drop;
            bytes -= drop;
        }
        if (bytes > 0) io->write(data, bytes);
    }

    void close() override {
        if (sink) sink->reset();
        io = nullptr;
        sink.reset();
    }

    void say(const std::string& text) override {
        std::fprintf(stderr, "quorvane: %s\n", text.c_str());
        QWidget* window = QApplication::activeWindow();
        if (!window) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) {
                    window = w;
                    break;
                }
        }
        if (!window) return;
        // A status line over the foot of the window, gone after a while.
        if (!line || line->window() != window) {
            delete line;
            line = new QLabel(window);
            line->setAutoFillBackground(true);
            line->setObjectName("soundstatus");
            hide.setSingleShot(true);
            QObject::connect(&hide, &QTimer::timeout, [this] {
                if (line) line->hide();
            });
        }
        line->setText(QString::fromStdString(text));
        line->adjustSize();
        line->setGeometry(0, window->height() - line->height(), window->width(), line->height());
        line->show();
        line->raise();
        hide.start(8000);
    }

  private:
    std::unique_ptr<QAudioSink> sink;
    QIODevice* io = nullptr;
    int bytesperframe = 0;
    QLabel* line = nullptr;
    QTimer hide;
};

} // namespace

std::unique_ptr<SoundSink> NewQtSoundSink() {
    return std::make_unique<QtSoundSink>();
}
