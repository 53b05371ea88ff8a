// SPDX-License-Identifier: GPL-3.0-or-later
// Headless playing of a script through the application's own windows.
#include "app/harness/headlessplay.h"

#include "app/shell.h"

#include "picture/display.h"
#include "platform/headless/headless.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "shellstate/appstate.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

// Plays a script on the headless backend under a clock that moves only when told. HeadlessPlayOpen
// has to come first, as it creates the windows the rest works on, and HeadlessPlayClose ends the
// session. ParsePlayAction turns a text into an action and leaves *act untouched when it refuses.
// HeadlessPlay runs such actions by step number through RunPlayAction, each before its step's
// clock and timer.
bool ParsePlayAction(const std::string& text, PlayAction* act) {
    if (text == "play" || text == "stop") {
        *act = {text == "play" ? PlayAction::Play : PlayAction::Stop, 0, 0, 0};
        return true;
    }
    static const std::map<std::string, unsigned> msgs = {
        {"move", WM_MOUSEMOVE},    {"down", WM_LBUTTONDOWN}, {"up", WM_LBUTTONUP},
        {"rdown", WM_RBUTTONDOWN}, {"rup", WM_RBUTTONUP},    {"click", WM_LBUTTONDOWN}};
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    auto it = msgs.find(text.substr(0, colon));
    if (it == msgs.end()) return false;
    // strtol, not sscanf: a number too large for a long is then a refusal
    // rather than undefined behaviour.
    const char* p = text.c_str() + colon + 1;
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(p, &end, 10);
    // The first number must end at the comma and the second at the end of the text, so
    // "move:10,20" passes while "move:10" and "move:10,20x" are refused.
    if (end == p || *end != ',' || errno == ERANGE) return false;
    p = end + 1;
    const long y = std::strtol(p, &end, 10);
    if (end == p || *end != '\0' || errno == ERANGE) return false;
    // Window coordinates travel in 16 bits.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return false;
    *act = {it->first == "click" ? PlayAction::Click : PlayAction::Mouse, it->second,
            static_cast<int>(x), static_cast<int>(y)};
    return true;
}

void RunPlayAction(const PlayAction& a) {
    switch (a.kind) {
    case PlayAction::Play:
        Playbkpp();
        break;
    case PlayAction::Stop:
        PlaybkStop();
        break;
    case PlayAction::Mouse:
        HeadlessMouse(cdidispwnd, a.msg, a.x, a.y);
        break;
    case PlayAction::Click:
        // Sends both halves itself, so the msg stored for a click is not used.
        HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, a.x, a.y);
        HeadlessMouse(cdidispwnd, WM_LBUTTONUP, a.x, a.y);
        break;
    }
}

int HeadlessPlayOpen() {
    if (ShellCreateWindows() != 0) return -1;
    ShellShowWindows();
    // Start-up's posted Script Creator command first, then Playback mode,
    // as a user would press "Playback".
    HeadlessPump();
    ShellSetMode(hwndmain, 115);
    HeadlessPump();
    return 0;
}

void HeadlessPlayClose() {
    PlaybkStop();
    ShellCloseWindows();
}

long HeadlessPlay(const char* script, const HeadlessPlayRun& run) {
    uint32_t clock = 0;
    // Each run starts the clock at 0, before PlaybkStart can read it, so that runs can be
    // compared.
    HeadlessSetTickCount(clock);
    long ran = 0;
    if (PlaybkStart(hwndmain, script) != 0) return 0;
    Playbkpp();
    if (run.fromframe > 0) {
        const long from = run.fromframe;
        const auto& ahead = run.aheadstep;
        PlaybkRunAhead(
            [from, &ahead] {
                // True ends the run ahead. The test comes before the callback, so aheadstep is not
                // called once the frame is reached.
                if (playedframestotal >= from) return true;
                if (ahead) ahead();
                return false;
            },
            LONG_MAX, PBWAITS_STOP);
    }
    if (run.started && playingback) run.started();
    for (long s = 1; s <= run.maxsteps && playingback; ++s) {
        auto acts = run.actions.equal_range(s);
        for (auto it = acts.first; it != acts.second; ++it)
            RunPlayAction(it->second);
        // With the default 33 ms, step 1 sees 33 and step 3 sees 99. The clock moves before the
        // timer fires, so the step finds its time already passed.
        clock += run.stepms;
        HeadlessSetTickCount(clock);
        // The step runs even when the timer is no longer set, as quorvane-cli
        // has always counted its steps.
        if (!HeadlessFireTimer(hwndmain, 1) && playingback) Playbkinterrupt();
        ran = s;
        if (run.afterstep) run.afterstep(s);
    }
    return ran;
}

QImage PlaneToImage(const unsigned char* plane) {
    QImage img(PLANEWIDTH, PLANEHEIGHT, QImage::Format_RGB888);
    for (int y = 0; y < PLANEHEIGHT; ++y) {
        const unsigned char* src = plane + static_cast<long>(y) * PLANEROWBYTES;
        unsigned char* dst = img.scanLine(y);
        for (int x = 0; x < PLANEWIDTH; ++x) {
            // Swaps the outer bytes: 10, 20, 30 in the plane become 30, 20, 10. Rows are found
            // separately on each side because their lengths in bytes may differ.
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return img;
}
