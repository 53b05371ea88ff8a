// SPDX-License-Identifier: GPL-3.0-or-later
// Reload on change (reload.h).
#include "app/reload.h"

#include "app/playfrom.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"

#include <map>
#include <string>
#include <sys/stat.h>

namespace {

const char* const RELOADKEY = "playback/reload";
bool on = true;
int steps = 0;

struct Seen {
    long long mtime = 0;
    long long size = -1; // -1: not there
    bool operator==(const Seen&) const = default;
};
std::map<std::string, Seen> files;
int startseen = -1; // the playback whose files these are

Seen Look(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_size)};
}

void Heard(const char* path) {
    if (startseen != PlaybkStartCount()) {
        files.clear();
        startseen = PlaybkStartCount();
    }
    files.try_emplace(path, Look(path));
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

} // namespace

void ShellReloadInit(WindowHandle hwnd) {
    on = PlatGetSetting(RELOADKEY, 1) != 0;
    PlatCheckMenuItem(hwnd, IDM_RELOADONCHANGE, on);
    pbfileread = Heard;
}

void ShellReloadToggle(WindowHandle hwnd) {
    on = !on;
    PlatSetSetting(RELOADKEY, on ? 1 : 0);
    PlatCheckMenuItem(hwnd, IDM_RELOADONCHANGE, on);
}

bool ShellReloadOn() {
    return on;
}

bool ShellReloadCheck() {
    if (!on || !playingback || startseen != PlaybkStartCount()) return false;
    bool changed = false;
    for (auto& [path, seen] : files) {
        const Seen now = Look(path);
        if (now == seen) continue;
        seen = now;
        changed = true;
    }
    if (!changed) return false;
    Replay();
    ShellShowPlayingLine();
    return true;
}

void ShellReloadStep() {
    if (++steps < RELOADSTEPS) return;
    steps = 0;
    ShellReloadCheck();
}
