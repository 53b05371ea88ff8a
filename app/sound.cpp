// SPDX-License-Identifier: GPL-3.0-or-later
// Sound in the desktop program (sound.h).
#include "app/sound.h"

#include "app/keptchoice.h"
#include "platform/platform.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "sound/engine.h"

#include <algorithm>
#include <vector>

namespace {

const char* const SOUNDKEY = "playback/sound";
// Timer steps between two tries to open an output that is not there.
constexpr int RetrySteps = 30;

SoundSink* sink = nullptr;
bool on = true;
bool opened = false;
bool missing = false; // the output would not open or went: tried again
bool warm = true;     // false while a cold output waits for its first opening
int sincetry = 0;
// What the output plays for frame N is what a recording carries for it:
// 1600 samples, which the output stretches to the desktop's 33 ms.
SoundEngine engine(SoundEngine::RecordingPerFrame);
// A recording's clock is 1600 samples a frame; this one runs beside the
// output's from the start of each playback, so a recording begun in the
// middle of one has what plays then.
SoundEngine recordengine(SoundEngine::RecordingPerFrame);
bool recording = false;
bool waitforfiles = false;
std::vector<int16_t> buffer;
std::vector<int16_t> next; // what the output is given ahead of the clock

// What the user is told of the sound: the output's own way (standard error)
// and the main window's status line.
void Say(const std::string& text) {
    sink->say(text);
    if (hwndmain) PlatSetStatusText(hwndmain, text.c_str());
}

void Open() {
    std::string why;
    sincetry = 0;
    opened = sink->open(engine.rate(), &why);
    if (!opened) {
        missing = true;
        Say("No sound: " + why + "; trying again");
    } else if (missing) {
        missing = false;
        Say("Sound is back");
    }
}

void Listen(bool installed) {
    if (installed) {
        // The output never holds the frame clock: sound not read yet is
        // silence. A recording waits for its sound, to be exact.
        engine.setWaiting(waitforfiles);
        recordengine.setWaiting(waitforfiles || recording);
        // A run ahead's sound is let go (SkipUnheard); a recording's stays
        // in the recording.
        engine.setUnheardAhead(true);
        recordengine.setUnheardAhead(!recording);
        // The engines listen whether Sound is on or not, so that turning it
        // on finds them where the title is.
        engine.onproblem = [](const std::string& what) {
            if (on) Say(what);
        };
        engine.onstart = [] {
            if (on) Open();
        };
        engine.onstop = [] {
            if (opened) sink->close();
            opened = false;
        };
        engine.attach();
        recordengine.attach();
        if (!on || !warm) return;
        // The output starts now rather than with the first playback: a
        // starting stream takes a while to be heard, and the first sound of
        // a title would be lost in it.
        Open();
        if (opened) sink->close();
        opened = false;
    } else {
        engine.detach();
        recordengine.detach();
        if (opened && sink) sink->close();
        opened = false;
        missing = false;
    }
}

// A run ahead or a seek: what played on the way is not heard.
void SkipUnheard() {
    buffer.clear();
    engine.take(engine.clock(), &buffer);
    if (!recording) recordengine.take(recordengine.clock(), &buffer);
    buffer.clear();
}

} // namespace

void ShellSetSoundSink(SoundSink* s) {
    Listen(false);
    sink = s;
    warm = true;
    if (sink) Listen(true);
}

void ShellSetSoundSinkCold(SoundSink* s) {
    Listen(false);
    sink = s;
    warm = false;
    if (sink) Listen(true);
}

void ShellWarmSoundSink() {
    if (!sink || warm) return;
    warm = true;
    // A playback that came first has opened it already (or keeps trying).
    if (!on || opened || missing) return;
    Open();
    if (opened) sink->close();
    opened = false;
}

void ShellSoundInit(WindowHandle hwnd) {
    pbaheadhook = SkipUnheard;
    on = KeptChoiceRead(hwnd, SOUNDKEY, true, IDM_SOUND);
    Listen(false);
    if (sink) Listen(true);
}

void ShellSoundToggle(WindowHandle hwnd) {
    on = KeptChoiceFlip(hwnd, SOUNDKEY, IDM_SOUND, on);
    if (!sink) return;
    if (on && playingback) {
        Open();
    } else if (!on) {
        if (opened) sink->close();
        opened = false;
        missing = false;
    }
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
    // Taken whether it is heard or not, so that nothing piles up without
    // an output.
    buffer.clear();
    engine.take(engine.clock(), &buffer);
    if (!sink || !on || !playingback) return;
    if (!opened) {
        if (++sincetry < RetrySteps) return;
        Open();
        // What the next step brings is the first heard: the sound goes on
        // where the title is.
        return;
    }
    if (!buffer.empty() && sink->aheadFrames() > 0) {
        next.clear();
        engine.preview(sink->aheadFrames(), &next);
        sink->ahead(next.data(), static_cast<long>(next.size() / 2));
    }
    if (!buffer.empty() &&
        !sink->write(buffer.data(), static_cast<long>(buffer.size() / 2), engine.perFrame())) {
        opened = false;
        missing = true;
        sincetry = 0;
        Say("No sound: the audio output went away; trying again");
    }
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
    recordengine.setWaiting(true);
    recordengine.setUnheardAhead(false);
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
    recordengine.setWaiting(waitforfiles);
    recordengine.setUnheardAhead(true);
}

void ShellSoundWaitForFiles(bool wait) {
    waitforfiles = wait;
    engine.setWaiting(wait);
    recordengine.setWaiting(wait || recording);
}
