// SPDX-License-Identifier: GPL-3.0-or-later
// Reload on change (reload.h).
#include "app/reload.h"

#include "app/keptchoice.h"
#include "app/playfrom.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"

#include <map>
#include <string>

namespace {

const char* const RELOADKEY = "playback/reload";
bool on = true;
int steps = 0;
bool changed = false;                // a file of the running title changed since it started
std::map<std::string, int> watching; // the title's files and their watches
int startseen = -1;                  // the playback whose files these are

void Changed(int, const char*, PlatFileEvent, void*) {
    changed = true;
}

void Heard(const char* path) {
    if (startseen != PlaybkStartCount()) {
        for (const auto& [name, watch] : watching)
            PlatUnwatchFile(watch);
        watching.clear();
        changed = false;
        startseen = PlaybkStartCount();
    }
    if (watching.count(path)) return;
    watching.emplace(path, PlatWatchFile(path, Changed, nullptr));
}

// The title again from its start to where it is, with what is on disk now.
void Replay() {
    const std::string first = PlaybkFirstScript();
    const std::string standin = PlaybkStandInName(), standinfile = PlaybkStandInFile();
    const long frame = playedframestotal;
    const bool paused = playingstate == PBSTATE_PAUSED;
    WindowHandle hwnd = timerhwnd;
    PlaybkStop();
    if (!standin.empty()) PlaybkSetStandIn(standin.c_str(), standinfile.c_str());
    if (PlaybkStart(hwnd, first.c_str()) != 0) return;
    Playbkpp();
    PlaybkRunToFrame(frame, frame + 108000, PBWAITS_PASS);
    if (paused && playingback) Playbkpp();
}

// Replays when a file of the running title was told changed.
bool ReplayIfChanged() {
    if (!on || !changed || !playingback || startseen != PlaybkStartCount()) return false;
    changed = false;
    Replay();
    ShellShowPlayingLine();
    return true;
}

} // namespace

void ShellReloadInit(WindowHandle hwnd) {
    on = KeptChoiceRead(hwnd, RELOADKEY, true, IDM_RELOADONCHANGE);
    pbfileread = Heard;
}

void ShellReloadToggle(WindowHandle hwnd) {
    on = KeptChoiceFlip(hwnd, RELOADKEY, IDM_RELOADONCHANGE, on);
}

bool ShellReloadOn() {
    return on;
}

bool ShellReloadCheck() {
    if (!on || !playingback) return false;
    PlatLookAtWatchedFiles();
    return ReplayIfChanged();
}

void ShellReloadStep() {
    // What the desktop's watcher told comes in at once; the look of our own
    // every RELOADSTEPS steps is for the file systems it hears nothing of.
    if (++steps >= RELOADSTEPS) {
        steps = 0;
        if (ShellReloadCheck()) return;
    }
    ReplayIfChanged();
}
