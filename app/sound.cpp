// SPDX-License-Identifier: GPL-3.0-or-later
// Sound in the desktop program (sound.h).
#include "app/sound.h"

#include "resources/app_res.h"
#include "sound/engine.h"

#include <algorithm>
#include <vector>

namespace {

const char* const SOUNDKEY = "playback/sound";

SoundSink* sink = nullptr;
bool on = true;
bool opened = false;
// The desktop's clock counts 33 ms a frame.
SoundEngine engine(SoundEngine::LivePerFrame);
// A recording's clock is 1600 samples a frame; this one runs beside the
// output's from the start of each playback, so a recording begun in the
// middle of one has what plays then.
SoundEngine recordengine(SoundEngine::RecordingPerFrame);
bool recording = false;
std::vector<int16_t> buffer;

void Listen(bool want) {
    if (want && sink) {
        engine.onproblem = [](const std::string& what) { sink->say(what); };
        engine.onstart = [] {
            std::string why;
            opened = sink->open(engine.rate(), &why);
            if (!opened) sink->say("No sound: " + why);
        };
        engine.onstop = [] {
            if (opened) sink->close();
            opened = false;
        };
        engine.attach();
        recordengine.attach();
        // The output starts now rather than with the first playback: a
        // starting stream takes a while to be heard, and the first sound of
        // a title would be lost in it.
        std::string why;
        if (!sink->open(engine.rate(), &why)) sink->say("No sound: " + why);
        sink->close();
    } else {
        engine.detach();
        recordengine.detach();
        if (opened && sink) sink->close();
        opened = false;
    }
}

} // namespace

void ShellSetSoundSink(SoundSink* s) {
    Listen(false);
    sink = s;
    Listen(on);
}

void ShellSoundInit(WindowHandle hwnd) {
    on = PlatGetSetting(SOUNDKEY, 1) != 0;
    PlatCheckMenuItem(hwnd, IDM_SOUND, on);
    Listen(on);
}

void ShellSoundToggle(WindowHandle hwnd) {
    on = !on;
    PlatSetSetting(SOUNDKEY, on ? 1 : 0);
    PlatCheckMenuItem(hwnd, IDM_SOUND, on);
    // Turned on during a playback, the sound starts with the next one.
    Listen(on);
}

bool ShellSoundOn() {
    return on;
}

void ShellSoundStep() {
    if (!recording) {
        // Nothing records: the sound goes, but for the step just run, which
        // a recording starting now takes as its first frame.
        buffer.clear();
        recordengine.take(std::max(0L, recordengine.clock() - 1), &buffer);
    }
    if (!opened || !sink) return;
    buffer.clear();
    engine.take(engine.clock(), &buffer);
    if (!buffer.empty()) sink->write(buffer.data(), static_cast<long>(buffer.size() / 2));
}

bool ShellSoundRecordable() {
    return sink && on;
}

long ShellSoundRecordingStart() {
    if (!ShellSoundRecordable()) return -1;
    // The step just run is the recording's first frame.
    const long from = std::max(0L, recordengine.clock() - 1);
    buffer.clear();
    recordengine.take(from, &buffer);
    recording = true;
    return from;
}

void ShellSoundRecordingTake(long frame, std::vector<int16_t>* out) {
    if (recording) recordengine.take(frame, out);
}

bool ShellSoundRecordingHeard() {
    return recording && recordengine.heard();
}

void ShellSoundRecordingEnd() {
    recording = false;
}
