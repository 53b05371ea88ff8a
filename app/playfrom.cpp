// SPDX-License-Identifier: GPL-3.0-or-later
// Play From Line (playfrom.h).
#include "app/playfrom.h"

#include "app/playermode.h"
#include "app/shell.h"
#include "app/timelinewnd.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "resources/app_res.h"
#include "script/script.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The script that plays when the grid's never was saved: no file of that
// name is ever read, the copy stands in for it.
constexpr char UNSAVEDNAME[] = "untitled.scr";

// An hour of the title's clock beyond the line: what scripts branched to
// with a return may take before it comes round.
constexpr long EXTRASTEPS = 108000;

std::string& CopyPath() {
    static std::string path;
    return path;
}

void RemoveCopy() {
    if (!CopyPath().empty()) std::remove(CopyPath().c_str());
}

} // namespace

const char* ShellPlayFromFile() {
    if (CopyPath().empty()) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        CopyPath() = (dir / ("quorvane-playfrom-" + std::to_string(getpid()) + ".scr")).string();
        std::atexit(RemoveCopy);
    }
    return CopyPath().c_str();
}

void ShellShowPlayingLine() {
    int line = -1;
    if (playingback && mulMode == MODE_PLAYBACK &&
        PlaybkSameScript(pbscriptname, scriptname[0] ? scriptname : UNSAVEDNAME))
        line = pbline > 0 ? pbline - 1 : 0;
    ScriptShowPlaying(line);
    TimelineRefresh();
}

int ShellPlayFromLine(WindowHandle hwnd) {
    if (scriptlinemax <= 0 || !scriptlinept[0]) {
        PlatMessageBox(nullptr, "The script has no line to play from.", "Note", MB_OK);
        return -1;
    }
    int cur = scriptlinecur;
    if (cur >= scriptlinemax) cur = scriptlinemax - 1;
    if (cur < 0) cur = 0;
    const long frame = ParseTime(scriptlinept[cur]->start);
    const std::string name = scriptname[0] ? scriptname : UNSAVEDNAME;
    const char* copy = ShellPlayFromFile();
    if (ScriptDocWriteCopy(copy) != 0) {
        PlatMessageBox(nullptr, "Couldn't start playback...", "Warning",
                       MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    ShellSetMode(hwnd, IDM_PLAYBACK);
    PlaybkStop();
    PlaybkSetStandIn(name.c_str(), copy);
    ShellPlayerApply();
    if (PlaybkStart(hwnd, name.c_str()) != 0) {
        PlatMessageBox(nullptr, "Couldn't start playback...", "Warning",
                       MB_OK | MB_ICONINFORMATION);
        return -1;
    }
    Playbkpp();
    if (frame > 0) {
        PlaybkRunAhead(
            [&name, frame] {
                if (PlaybkSameScript(pbscriptname, name.c_str())) return playedframes >= frame;
                // Gone to a script that returns to this one: on until it does;
                // gone for good: the line never comes, playing goes on there.
                return !PlaybkSameScript(pbretname, name.c_str());
            },
            frame + EXTRASTEPS, PBWAITS_PASS);
    }
    ShellShowPlayingLine();
    return 0;
}
