// SPDX-License-Identifier: GPL-3.0-or-later
// Player mode (player.h): the menu's timeout, the captions of the commands
// the preview does not carry out, Pause Video's hold, the last line's
// duration and the pointer commands.
#include "playback/player.h"

#include "picture/display.h"
#include "picture/picinfo.h"
#include "platform/files.h"
#include "platform/textutil.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "script/commands.h"
#include "shellstate/appstate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

// Carries out script commands on the player's side: PlayerExecuteLine sorts a command by its
// action and holds the picture, draws a text file, moves or reshapes the pointer, or queues a
// caption. Captions live in a short list that PlaybkScreenPlane paints over a copy of ActualPlane,
// and PlayerStepDone renders again when the visible set differs from the one last painted. A
// menu's timeout is armed once, counted down by PlayerTimeoutStep and ends in a branch.
// PlayerReset clears this state and, on its first call, registers the part of it that checkpoints
// save and restore.
int pbplayer = 0;
int pbhold = 0;
void (*pbpointerchanged)() = nullptr;

namespace {

struct Caption {
    std::string text;
    long until; // the frame of the script's clock it goes at; -1: with the next line
};
constexpr size_t MAXCAPTIONS = 4;
std::vector<Caption> captions;
std::vector<std::string> drawn; // the captions the desktop shows now
// Scratch copy of ActualPlane with captions painted in, so the picture itself never carries them.
std::vector<unsigned char> screen;

// The timeout of the active menu.
struct Timeout {
    bool armed = false;
    // The value of pbmenuname at arming; a later mismatch means that menu is gone.
    char menu[PBNAMESIZE] = "";
    // Frames still to run, counted down by PlayerTimeoutStep.
    long left = 0;
    std::string target;
    bool cut = false;
    int wantreturn = 0;
} timeout;

PLAYERPOINTER pointer;

// The PC name of the picture each plane holds whole, empty when it holds
// anything else.
std::string frontname, backname;

// Stops at n bytes when a field fills its array without a terminating zero.
std::string Field(const char* f, size_t n) {
    return std::string(f, strnlen(f, n));
}

} // namespace

PlayerAction PlayerActionOf(int kw) {
    switch (kw) {
#define QV_PLAYER_CASE(id, action)                                                                 \
    case KW_##id:                                                                                  \
        return action;
        // Expands to one case per listed command; any keyword outside the list falls to the
        // caption.
        QV_PLAYER_COMMANDS(QV_PLAYER_CASE)
#undef QV_PLAYER_CASE
    default:
        return PA_CAPTION;
    }
}

void PlayerCaption(const SCRIPTLINE* line) {
    std::string text = Field(line->command, sizeof line->command);
    const std::string file = Field(line->filename, sizeof line->filename);
    if (!file.empty()) text += " " + file;
    std::string params = Field(line->param1, sizeof line->param1);
    const std::string p2 = Field(line->param2, sizeof line->param2);
    if (!p2.empty()) params += (params.empty() ? "" : ",") + p2;
    if (!params.empty()) text += " " + params;
    text += " \xE2\x80\x94 not previewed";
    const long start = ParseTime(line->start);
    const long d = ParseTime(line->duration);
    // With start 100 and duration 50 the caption goes at frame 150, so 149 is the last frame that
    // shows it. Without a usable duration or start it gets -1 and lasts until PlayerLineStarts.
    captions.push_back({text, d >= 1 && start >= 0 ? start + d : -1});
    if (captions.size() > MAXCAPTIONS) captions.erase(captions.begin());
}

// Clears the old shape and sets the changed flag before anything can fail, so a failed load still
// reports a change, to an empty shape of width 0.
static void LoadCursor(const SCRIPTLINE* line) {
    pointer.changed = 1;
    pointer.width = pointer.height = 0;
    pointer.bgra.clear();
    char name[PBLOGNAMESIZE];
    bool ok = PlaybkLineFileName(line, name, sizeof name) == 0;
    std::vector<unsigned char> data;
    if (ok) {
        PlatFile* f = PlatOpenRead(name);
        const long size = f ? PlatFileSize(f) : -1;
        // An empty file fails here too, and the limit is checked before the buffer is sized from
        // the file.
        ok = f && size > 0 && size <= MAXPICTUREFILE;
        if (ok) {
            data.resize(static_cast<size_t>(size));
            ok = PlatRead(f, data.data(), size) == size;
        }
        if (f) PlatClose(f);
    }
    int w = 0, h = 0;
    // Starts zeroed, so pixels the decoder leaves untouched end up see-through below.
    std::vector<unsigned char> plane(PLANESIZE);
    ok = ok && PictureDrawnSize(data.data(), static_cast<long>(data.size()), &w, &h) &&
         DisplayDecode(data.data(), static_cast<long>(data.size()), plane.data(), 0, 0) == 0;
    if (!ok) {
        // The pointer stays a plain arrow, which is what a player shows for
        // a cursor it cannot read.
        PlaybkLog("Error loading %s\n", name);
        return;
    }
    // A pointer larger than this is no pointer a player would show whole.
    pointer.width = std::min(w, 64);
    pointer.height = std::min(h, 64);
    pointer.bgra.resize(static_cast<size_t>(pointer.width) * pointer.height * 4);
    for (int y = 0; y < pointer.height; ++y)
        for (int x = 0; x < pointer.width; ++x) {
            const unsigned char* s = plane.data() + y * PLANEROWBYTES + x * 3;
            // The shape is packed without row padding: at width 20, the pixel x 3, y 2 starts at
            // byte (2 * 20 + 3) * 4 = 172.
            unsigned char* d =
                pointer.bgra.data() + (static_cast<size_t>(y) * pointer.width + x) * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // Colour 0 is the see-through colour of a cursor plane.
            d[3] = s[0] | s[1] | s[2] ? 255 : 0;
        }
}

int PlayerExecuteLine(const SCRIPTLINE* line, int kw) {
    switch (PlayerActionOf(kw)) {
    case PA_PAUSE: {
        const long d = ParseTime(line->param1);
        // A time below 1 leaves a hold already set as it is.
        if (d >= 1) pbhold = static_cast<int>(std::min<long>(d, INT32_MAX));
        return PBX_HANDLED;
    }
    case PA_TEXTFILE:
    case PA_TEXTFILE_BG:
        return PlaybkTextFile(line, PlayerActionOf(kw) == PA_TEXTFILE_BG);
    case PA_CURSORPOS: {
        // Script coordinates are twice the plane's, and the display starts 20 rows down. Position
        // 400,300 becomes 200,170 when inside the plane, which PlaybkHitTest turns back into
        // 400,300. The clamp also keeps both values non-negative for the 16-bit halves of lParam.
        const int32_t x = PlaybkParseNumber(line->param1) / 2;
        const int32_t y = PlaybkParseNumber(line->param2) / 2;
        pointer.moved = 1;
        pointer.x = std::clamp<int32_t>(x, 0, PLANEWIDTH - 1);
        pointer.y = std::clamp<int32_t>(y, 0, PLANEHEIGHT - 1) + 20;
        // The pointer's move reaches the hotspots as the user's would.
        PlaybkMouseMove(cdidispwnd, WM_MOUSEMOVE, 0, MakeLParam(pointer.x, pointer.y));
        if (pbpointerchanged) pbpointerchanged();
        return PBX_HANDLED;
    }
    case PA_CURSOR:
        LoadCursor(line);
        if (pbpointerchanged) pbpointerchanged();
        return PBX_HANDLED;
    case PA_SOUND:
        // Passed back unhandled, but without a caption.
        return PBX_UNHANDLED;
    case PA_CAPTION:
        break;
    }
    PlayerCaption(line);
    return PBX_UNHANDLED;
}

void PlayerTakePointer(PLAYERPOINTER* out) {
    *out = pointer;
    // Only the flags are cleared; position and shape stay, so the next call returns them again
    // with both flags 0.
    pointer.moved = pointer.changed = 0;
}

// Needs pbmenuname already set to the new menu. It disarms first, so a menu without a timeout also
// ends the countdown of the one before.
void PlayerArmTimeout(const SCRIPTLINE* line, const MENUREAD* read) {
    timeout.armed = false;
    const long t = ParseTime(line->param1);
    if (t < 1 || !read || !read->hastimeout || read->timeout[0] == '\0') return;
    timeout.armed = true;
    CopyField(timeout.menu, sizeof timeout.menu, pbmenuname);
    timeout.left = t;
    timeout.target = read->timeout;
    // A word as long as the buffer leaves no room for the terminating zero, so the stored target
    // is incomplete and must go through PlaybkBranchCut.
    timeout.cut = read->timeoutword.len >= static_cast<long>(sizeof read->timeout);
    timeout.wantreturn = read->timeoutret;
}

// Returns 1 when a branch was tried, with its outcome in *result; on 0 *result is untouched.
int PlayerTimeoutStep(unsigned frames, int* result) {
    if (!timeout.armed) return 0;
    // The menu closed (a click, Menu_off, a branch, the end): no timeout.
    if (!playingback || std::strcmp(pbmenuname, timeout.menu) != 0) {
        timeout.armed = false;
        return 0;
    }
    // Paused time does not count; a wait does.
    if (playingstate != PBSTATE_PLAYING && playingstate != PBSTATE_WAITING) return 0;
    // With 50 left and steps of 20 frames it goes 30, 10, -10 and fires on the third step.
    timeout.left -= static_cast<long>(frames);
    if (timeout.left > 0) return 0;
    // Disarmed before branching, so one arming fires at most once.
    timeout.armed = false;
    PlaybkLog("Timeout of %s: branch to %s\n", timeout.menu, timeout.target.c_str());
    // The same test as for a clicked hotspot: such a target is logged but not branched to.
    if (timeout.target[0] == '$' || timeout.target.size() < 2) return 0;
    const std::string target = timeout.target;
    const int r = timeout.cut ? PlaybkBranchCut(target.c_str(), timeout.wantreturn, pbline)
                              : PlaybkBranch(target.c_str(), timeout.wantreturn, pbline);
    *result = r == 0 ? 0 : -1;
    return 1;
}

// Leaves the timeout alone: a branch clears pbmenuname, and PlayerTimeoutStep then disarms itself.
void PlayerScriptChanged() {
    captions.clear();
    pbhold = 0;
}

// What a checkpoint of playback keeps of player mode, so a seek lands in the
// same hold, timeout and captions as playing there would.
struct PlayerState {
    int hold;
    Timeout timeout;
    std::vector<Caption> captions;
    std::string frontname, backname;
};

void PlayerReset() {
    static bool part = false;
    // Registered once per process, however often playback is reset.
    if (!part) {
        part = true;
        PlaybkAddCheckpointPart(
            &timeout, {[] {
                           return std::shared_ptr<const void>(std::make_shared<const PlayerState>(
                               PlayerState{pbhold, timeout, captions, frontname, backname}));
                       },
                       [](const std::shared_ptr<const void>& saved) {
                           const auto* s = static_cast<const PlayerState*>(saved.get());
                           if (!s) return;
                           pbhold = s->hold;
                           timeout = s->timeout;
                           captions = s->captions;
                           frontname = s->frontname;
                           backname = s->backname;
                       }});
    }
    PlayerScriptChanged();
    timeout.armed = false;
    frontname.clear();
    backname.clear();
    pointer = PLAYERPOINTER{};
    drawn.clear();
}

// Must run before the line is executed, or it would remove the caption that line has just added.
// Timed captions stay and are filtered by PlayerCaptions.
void PlayerLineStarts(const SCRIPTLINE* line) {
    (void)line;
    captions.erase(std::remove_if(captions.begin(), captions.end(),
                                  [](const Caption& c) { return c.until < 0; }),
                   captions.end());
}

// The copy is taken before PlaybkStop and put back after it, so whatever the stop does to
// ActualPlane's contents, the last picture remains.
void PlayerStopKeepingPicture() {
    std::vector<unsigned char> last;
    if (ActualPlane) last.assign(ActualPlane, ActualPlane + PLANESIZE);
    PlaybkStop();
    if (ActualPlane && !last.empty()) std::memcpy(ActualPlane, last.data(), PLANESIZE);
}

void PlayerPlaneLoaded(const unsigned char* plane, const char* name) {
    std::string& held = plane == BackPlane ? backname : frontname;
    // Loads into any other plane change neither name.
    if (plane != FrontPlane && plane != BackPlane) return;
    held = name ? name : "";
}

// Any plane other than BackPlane gets the front name.
const std::string& PlayerPlaneName(const unsigned char* plane) {
    return plane == BackPlane ? backname : frontname;
}

std::vector<std::string> PlayerCaptions() {
    std::vector<std::string> out;
    if (!pbplayer || !playingback) return out;
    for (const Caption& c : captions)
        if (c.until < 0 || playedframes < c.until) out.push_back(c.text);
    return out;
}

// The result may point into the scratch copy, which the next call overwrites. It also records the
// captions in drawn, the set PlayerStepDone compares with.
const unsigned char* PlaybkScreenPlane() {
    drawn = PlayerCaptions();
    if (drawn.empty() || !ActualPlane) return ActualPlane;
    screen.assign(ActualPlane, ActualPlane + PLANESIZE);
    constexpr int band = PLAYERGLYPHH + 2;
    // Bands stack up from the bottom edge, oldest on top: two captions start 2 * band rows above
    // it.
    int top = PLANEHEIGHT - band * static_cast<int>(drawn.size());
    for (const std::string& text : drawn) {
        for (int y = top; y < top + band; ++y)
            std::memset(screen.data() + static_cast<long>(y) * PLANEROWBYTES, 0, PLANEROWBYTES);
        PlayerDrawText(screen.data(), text.c_str(), 4, top + 1, 255, 255, 160);
        top += band;
    }
    return screen.data();
}

// Catches a timed caption that runs out while nothing else redraws the screen.
void PlayerStepDone() {
    if (PlayerCaptions() != drawn) PlaybkRenderScreen();
}
