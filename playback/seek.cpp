// SPDX-License-Identifier: GPL-3.0-or-later
// Running ahead and checkpoints (seek.h).
#include "playback/seek.h"

#include "picture/display.h"
#include "platform/platform.h"
#include "playback/compose.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "script/script.h"

#include <cstring>
#include <map>
#include <vector>

// Copies the state of a running playback into immutable snapshots, puts such a snapshot back, and
// runs timer steps without pacing or painting until a condition holds. While checkpoints are on,
// the start of playback and the end of each timer step offer the current state to one store, which
// links every snapshot to the one before it so that equal buffers are shared. A seek restores the
// latest stored state at or before the wanted frame, drops the later ones and runs the remaining
// frames ahead. Everything works on the global playback variables and planes, so saving and
// restoring must happen between timer steps.
bool pbunpainted = false;
void (*pbaheadhook)() = nullptr;

namespace {

using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

// A buffer's copy, or the previous state's when that holds the same bytes.
Bytes Share(const void* data, size_t size, const Bytes& previous) {
    // A buffer that does not exist is recorded as null, and the restore then leaves that buffer
    // alone.
    if (!data) return nullptr;
    // Returning the same pointer, not just equal bytes, is what tells the caller that nothing new
    // was allocated.
    if (previous && previous->size() == size && std::memcmp(previous->data(), data, size) == 0)
        return previous;
    const auto* p = static_cast<const unsigned char*>(data);
    return std::make_shared<const std::vector<unsigned char>>(p, p + size);
}

// Never destroyed: a part's owner that lives to the program's exit (the
// shell's sound engine, a function's static made before this map) takes its
// part out after the other statics are gone.
std::map<const void*, PlaybkCheckpointPart>& Parts() {
    static auto* parts = new std::map<const void*, PlaybkCheckpointPart>;
    return *parts;
}

} // namespace

// One snapshot. Its Bytes members point to constant buffers that several states may own together,
// so dropping one state frees just what no other state still holds.
struct PlaybkState {
    int playingstate, pbline, playedframes, playedframestotal, pbrline, rplayedframes;
    char pbscriptname[PBNAMESIZE], pbretname[PBNAMESIZE], pbmenuname[PBNAMESIZE];
    char pbtimeoutname[PBNAMESIZE], pbcditext[PBTITLESIZE];
    Bytes script, scriptread;
    Bytes menu, menuread; // the records in use
    int pbnumhotspots, pbactivehotspot;
    float pbeffect, pbeffectamount;
    int pbeffecttype;
    bool swapped; // pbfplane is BackPlane
    Bytes front, back;
    Bytes actual; // null when the composition of the rest makes it
    int32_t pbvars[PBNUMVARS];
    unsigned char pbrectcolor[3], pbtextcolor[3];
    uint32_t random;
    std::map<const void*, std::shared_ptr<const void>> parts;
    // Counted once, when the state is saved. It goes stale as soon as the earlier state it shared
    // with is dropped, so the store then recounts with UniqueBytes.
    size_t own = 0;       // bytes no earlier state shares
    size_t partbytes = 0; // of them, the parts' copies (never shared)
};

// Adding a second part under the same key replaces the first.
void PlaybkAddCheckpointPart(const void* key, PlaybkCheckpointPart part) {
    Parts()[key] = std::move(part);
}

void PlaybkRemoveCheckpointPart(const void* key) {
    Parts().erase(key);
}

std::shared_ptr<const PlaybkState> PlaybkSaveState(const PlaybkState* prev) {
    auto s = std::make_shared<PlaybkState>();
    // A single step is stored as plain playing, so a restored state does not come back as
    // stepping.
    s->playingstate = playingstate == PBSTATE_STEPPING ? PBSTATE_PLAYING : playingstate;
    s->pbline = pbline;
    s->playedframes = playedframes;
    s->playedframestotal = playedframestotal;
    s->pbrline = pbrline;
    s->rplayedframes = rplayedframes;
    std::memcpy(s->pbscriptname, pbscriptname, PBNAMESIZE);
    std::memcpy(s->pbretname, pbretname, PBNAMESIZE);
    std::memcpy(s->pbmenuname, pbmenuname, PBNAMESIZE);
    std::memcpy(s->pbtimeoutname, pbtimeoutname, PBNAMESIZE);
    std::memcpy(s->pbcditext, pbcditext, PBTITLESIZE);
    size_t own = sizeof *s;
    // Adds a buffer's size to own just when it is a new copy; one shared with prev has been
    // counted there already.
    auto share = [&own](const void* data, size_t size, const Bytes& previous) {
        Bytes b = Share(data, size, previous);
        if (b && b != previous) own += b->size();
        return b;
    };
    s->script = share(pbscript, SCRIPTBUFSIZE, prev ? prev->script : nullptr);
    const SCRIPTREAD& read = PlaybkScriptRead();
    // The record is saved and restored as raw bytes, so SCRIPTREAD must stay trivially copyable,
    // as must MENUREAD and MMENU below. Differing padding costs an extra copy and nothing more.
    s->scriptread = share(&read, sizeof read, prev ? prev->scriptread : nullptr);
    s->pbnumhotspots = pbnumhotspots;
    s->pbactivehotspot = pbactivehotspot;
    // Clamped to 0..MAXHOTSPOTS, so the copy stays within that many records. With 0 records the
    // menu stays null and a restore does not touch pbmenu.
    const int records =
        pbnumhotspots < 0 ? 0 : (pbnumhotspots > MAXHOTSPOTS ? MAXHOTSPOTS : pbnumhotspots);
    if (pbmenu && records > 0)
        s->menu = share(pbmenu, sizeof(MMENU) * static_cast<size_t>(records),
                        prev ? prev->menu : nullptr);
    const MENUREAD& mread = PBMenuRead();
    s->menuread = share(&mread, sizeof mread, prev ? prev->menuread : nullptr);
    s->pbeffect = pbeffect;
    s->pbeffectamount = pbeffectamount;
    s->pbeffecttype = pbeffecttype;
    // Kept as a flag rather than as pointers: the planes are saved under their fixed names, and
    // the restore derives both roles from this.
    s->swapped = pbfplane == BackPlane;
    s->front = share(FrontPlane, PLANESIZE, prev ? prev->front : nullptr);
    s->back = share(BackPlane, PLANESIZE, prev ? prev->back : nullptr);
    // ActualPlane is nearly always the composition of the planes; only a
    // transition held between its ends or a lit hotspot makes it more.
    if (ActualPlane) {
        // A run ahead defers composing, so pending work has to be finished before ActualPlane is
        // compared or copied.
        PlaybkComposeFlush();
        bool composed = false;
        if (FrontPlane && BackPlane &&
            (pbeffect == 0.0f || pbeffect == 100.0f || pbeffectamount == 0.0f)) {
            const unsigned char* from = pbeffect == 100.0f ? BackPlane : FrontPlane;
            // Only a transition at rest at 0 or 100 counts. With pbeffect 100 and amount 0,
            // ActualPlane must match BackPlane byte for byte; with pbeffect 40 the plane is stored
            // in full.
            composed = pbeffectamount == 0.0f && (pbeffect == 0.0f || pbeffect == 100.0f) &&
                       std::memcmp(ActualPlane, from, PLANESIZE) == 0;
        }
        if (!composed) s->actual = share(ActualPlane, PLANESIZE, prev ? prev->actual : nullptr);
    }
    std::memcpy(s->pbvars, pbvars, sizeof pbvars);
    std::memcpy(s->pbrectcolor, pbrectcolor, 3);
    std::memcpy(s->pbtextcolor, pbtextcolor, 3);
    s->random = PlaybkRandomState();
    for (auto& [key, part] : Parts()) {
        // A part without save gets no entry, so the restore passes it over. A save that returns
        // null does get one, and its restore is then called with null.
        if (!part.save) continue;
        auto saved = part.save();
        // Has to come before the move below, which empties saved.
        if (part.bytes && saved) s->partbytes += part.bytes(saved.get());
        s->parts[key] = std::move(saved);
    }
    s->own = own + s->partbytes;
    return s;
}

// Overwrites the live buffers in place, so pointers to the planes, script and menu stay valid.
// Does nothing when no playback is active.
void PlaybkRestoreState(const PlaybkState& s) {
    if (!playingback) return;
    playingstate = s.playingstate;
    pbline = s.pbline;
    playedframes = s.playedframes;
    playedframestotal = s.playedframestotal;
    pbrline = s.pbrline;
    rplayedframes = s.rplayedframes;
    std::memcpy(pbscriptname, s.pbscriptname, PBNAMESIZE);
    std::memcpy(pbretname, s.pbretname, PBNAMESIZE);
    std::memcpy(pbmenuname, s.pbmenuname, PBNAMESIZE);
    std::memcpy(pbtimeoutname, s.pbtimeoutname, PBNAMESIZE);
    std::memcpy(pbcditext, s.pbcditext, PBTITLESIZE);
    if (pbscript && s.script) std::memcpy(pbscript, s.script->data(), s.script->size());
    if (s.scriptread) {
        SCRIPTREAD read;
        std::memcpy(&read, s.scriptread->data(), sizeof read);
        PlaybkSetScriptRead(read);
    }
    pbnumhotspots = s.pbnumhotspots;
    pbactivehotspot = s.pbactivehotspot;
    // Records beyond the saved ones keep their old contents; pbnumhotspots, restored above, says
    // how many are in use.
    if (pbmenu && s.menu) std::memcpy(pbmenu, s.menu->data(), s.menu->size());
    if (s.menuread) {
        auto read = std::make_unique<MENUREAD>();
        std::memcpy(read.get(), s.menuread->data(), sizeof *read);
        PBSetMenuRead(*read);
    }
    pbeffect = s.pbeffect;
    pbeffectamount = s.pbeffectamount;
    pbeffecttype = s.pbeffecttype;
    pbfplane = s.swapped ? BackPlane : FrontPlane;
    pbbplane = s.swapped ? FrontPlane : BackPlane;
    if (FrontPlane && s.front) std::memcpy(FrontPlane, s.front->data(), PLANESIZE);
    if (BackPlane && s.back) std::memcpy(BackPlane, s.back->data(), PLANESIZE);
    // Composing still pending belongs to the state just replaced, so it is discarded before
    // ActualPlane is filled.
    PlaybkComposeDrop();
    if (ActualPlane) {
        // A null actual means the save found the plane equal to one source plane, so the same
        // choice is made here: BackPlane at 100, otherwise FrontPlane.
        if (s.actual)
            std::memcpy(ActualPlane, s.actual->data(), PLANESIZE);
        else if (FrontPlane && BackPlane)
            std::memcpy(ActualPlane, s.pbeffect == 100.0f ? BackPlane : FrontPlane, PLANESIZE);
    }
    std::memcpy(pbvars, s.pbvars, sizeof pbvars);
    std::memcpy(pbrectcolor, s.pbrectcolor, 3);
    std::memcpy(pbtextcolor, s.pbtextcolor, 3);
    PlaybkSetRandomState(s.random);
    // Goes by the parts registered now: one added since the save has no entry and keeps its
    // current state, and one removed since is not called.
    for (auto& [key, part] : Parts()) {
        auto found = s.parts.find(key);
        if (part.restore && found != s.parts.end()) part.restore(found->second);
    }
}

long PlaybkStateFrame(const PlaybkState& s) {
    return s.playedframestotal;
}

size_t PlaybkStateBytes(const PlaybkState& s) {
    return s.own;
}

// ---------------------------------------------------------------------------
// Running ahead

long PlaybkRunAhead(const std::function<bool()>& reached, long maxsteps, PlaybkWaits waits) {
    if (!playingback) return 0;
    // Remembered so that the flag ends up as it was found, even if a caller had already turned
    // painting off.
    const bool painted = !pbunpainted;
    pbunpainted = true;
    PlaybkDeferCompose(true);
    long steps = 0;
    int result = 0;
    // A step can end playback, so playingback is tested again each time. If the goal is already
    // met, no step runs and the result is 0.
    while (playingback && steps < maxsteps && !reached()) {
        if (playingstate == PBSTATE_PAUSED ||
            (playingstate == PBSTATE_WAITING && waits == PBWAITS_PASS)) {
            // As a press of play: a wait goes on after its line.
            playingstate = PBSTATE_PLAYING;
        } else if (playingstate == PBSTATE_WAITING) {
            break;
        }
        result = PlaybkStepFrames(1);
        ++steps;
        // Runs after steps 300, 600 and so on, and once more after the loop for the remainder.
        if (pbaheadhook && steps % 300 == 0) pbaheadhook();
        if (result != 0) break;
    }
    if (pbaheadhook) pbaheadhook();
    PlaybkDeferCompose(false);
    // Must come before PlaybkRenderScreen, which returns without drawing while this flag is set.
    pbunpainted = !painted;
    if (playingback) {
        if (playingstate == PBSTATE_PLAYING)
            PlaybkSetTitleScript("Playback - Script ", pbscriptname);
        PlaybkRenderScreen();
        PlaybkRepaintDisplay();
        PlaybkRepaintBranch();
        // Both ticks move to now, or the pacing would count the time of the run as frames due.
        pbtick1 = pbtick2 = PlatGetTickCount();
    }
    return result != 0 ? -1 : steps;
}

// The clock is not turned back: with playedframestotal at 500 and frame 300, no step is run.
long PlaybkRunToFrame(long frame, long maxsteps, PlaybkWaits waits) {
    return PlaybkRunAhead([frame] { return playedframestotal >= frame; }, maxsteps, waits);
}

// ---------------------------------------------------------------------------
// Checkpoints

namespace {

// The store behind seeking. States stand in ascending frame order, which the search in PlaybkSeek
// relies on, and bytes is the memory they hold together.
struct Checkpoints {
    bool on = false;
    long interval = PBCHECKINTERVAL;
    long baseinterval = PBCHECKINTERVAL;
    size_t maxbytes = PBCHECKMAXBYTES;
    size_t bytes = 0;
    std::vector<std::shared_ptr<const PlaybkState>> states; // by frame
    void Clear() {
        states.clear();
        bytes = 0;
        // Undoes the doublings made by thinning, so a new playback starts at the configured
        // spacing.
        interval = baseinterval;
    }
    void Take() {
        auto s = PlaybkSaveState(states.empty() ? nullptr : states.back().get());
        bytes += PlaybkStateBytes(*s);
        states.push_back(std::move(s));
        // With two states left both would be kept, so the loop stops there, even if they exceed
        // maxbytes.
        while (bytes > maxbytes && states.size() > 2) {
            // Every second one goes; the start stays.
            std::vector<std::shared_ptr<const PlaybkState>> kept;
            // The newest is kept as well, since the next save shares with it and the next due
            // frame counts from it. Frames 0, 150, 300, 450, 600, 750 become 0, 300, 600, 750.
            for (size_t i = 0; i < states.size(); ++i)
                if (i % 2 == 0 || i + 1 == states.size()) kept.push_back(states[i]);
            states.swap(kept);
            interval *= 2;
            // The states left may share what the dropped ones held.
            bytes = UniqueBytes();
        }
    }
    // Counts each shared buffer once, recognised by its address, plus the fixed size and part
    // copies of every state.
    size_t UniqueBytes() const {
        std::vector<const void*> seen;
        size_t total = 0;
        auto add = [&](const Bytes& b) {
            if (!b) return;
            for (const void* p : seen)
                if (p == b.get()) return;
            seen.push_back(b.get());
            total += b->size();
        };
        for (auto& s : states) {
            total += sizeof *s + s->partbytes;
            add(s->script);
            add(s->scriptread);
            add(s->menu);
            add(s->menuread);
            add(s->front);
            add(s->back);
            add(s->actual);
        }
        return total;
    }
};

Checkpoints& Store() {
    static Checkpoints store;
    return store;
}

} // namespace

void PlaybkKeepCheckpoints(bool on, long interval, size_t maxbytes) {
    Checkpoints& c = Store();
    c.on = on;
    c.baseinterval = interval > 0 ? interval : PBCHECKINTERVAL;
    c.maxbytes = maxbytes;
    // Drops what was held even when checkpoints stay on, since it was taken under the old
    // settings.
    c.Clear();
}

bool PlaybkKeepingCheckpoints() {
    return Store().on;
}

size_t PlaybkCheckpointBytes() {
    return Store().bytes;
}

int PlaybkCheckpointCount() {
    return static_cast<int>(Store().states.size());
}

long PlaybkCheckpointInterval() {
    return Store().interval;
}

void PlaybkCheckpointAtStart() {
    Checkpoints& c = Store();
    c.Clear();
    if (c.on && playingback) c.Take();
}

void PlaybkCheckpointAfterStep() {
    Checkpoints& c = Store();
    if (!c.on || !playingback) return;
    // With an empty store, last + interval comes to 0, so the next step takes a checkpoint at
    // once.
    const long last = c.states.empty() ? -c.interval : PlaybkStateFrame(*c.states.back());
    // With the last at 450 and an interval of 150, the next is taken at 600 or the first step
    // after it. A longer jump of the clock still gives one checkpoint.
    if (playedframestotal >= last + c.interval) c.Take();
}

int PlaybkSeek(long frame) {
    if (!playingback) return -1;
    if (frame < 0) frame = 0;
    Checkpoints& c = Store();
    const PlaybkState* from = nullptr;
    size_t keep = 0;
    // Ends with the latest state not past the frame: for states at 0, 150, 300 and frame 200, from
    // is the one at 150 and keep is 2.
    for (size_t i = 0; i < c.states.size(); ++i) {
        if (PlaybkStateFrame(*c.states[i]) > frame) break;
        from = c.states[i].get();
        keep = i + 1;
    }
    // Read before the restore, which overwrites playingstate with the checkpoint's own.
    const bool wasplaying = playingstate == PBSTATE_PLAYING || playingstate == PBSTATE_STEPPING;
    char time[20];
    RenderTime(time, frame);
    PlaybkLog("Seek to %s\n", time);
    PlaybkHoldLog(true);
    if (from) {
        auto held = c.states[keep - 1]; // the restore outlives the drop below
        c.states.resize(keep);
        c.bytes = c.UniqueBytes();
        PlaybkRestoreState(*held);
    }
    // Without a checkpoint at or before the frame (none kept) the playback
    // goes on from where it is when that is before it.
    const long r = PlaybkRunToFrame(frame, 1L << 30, PBWAITS_PASS);
    PlaybkHoldLog(false);
    // The log is released before this return, so messages flow again even when the run ended
    // playback.
    if (!playingback) return r < 0 ? -1 : 0;
    // A playback that was paused stays paused at the new frame.
    if (!wasplaying && playingstate == PBSTATE_PLAYING) {
        // This also applies to a playback that was waiting when the seek began. One that lands in
        // a wait keeps that state.
        playingstate = PBSTATE_PAUSED;
        PlaybkSetTitle("Playback - paused");
    }
    PlaybkComposeActual();
    PlaybkRenderScreen();
    PlaybkRepaintDisplay();
    PlaybkRepaintBranch();
    return r < 0 ? -1 : 0;
}
