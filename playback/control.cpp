// SPDX-License-Identifier: GPL-3.0-or-later
// Playback control: start, stop, play/pause, the timer step that runs the
// script against the 33 ms frame clock, and the branch and return that switch
// scripts. One playback exists at a time; its state is module-level.
#include "platform/fault.h"
#include "platform/files.h"
#include "playback/playbk.h"

#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/compose.h"
#include "playback/player.h"
#include "playback/seek.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int playingback = 0;
int playingstate = PBSTATE_PAUSED;
char* pbscript = nullptr;
char pbscriptname[PBNAMESIZE];
int pbline = 0;
int playedframes = 0;
int playedframestotal = 0;
long pbclockframes = 0;
char pbretname[PBNAMESIZE];
int pbrline = 0;
int rplayedframes = 0;
uint32_t pbtick1 = 0;
uint32_t pbtick2 = 0;
WindowHandle timerhwnd = nullptr;
char pbcditext[PBTITLESIZE];
MMENU* pbmenu = nullptr;
unsigned char* pbdislookup = nullptr;
char pbmenuname[PBNAMESIZE];
PlaybkListener pblistener = nullptr;

static void PbTell(int event, const SCRIPTLINE* line, long frames) {
    if (pblistener) pblistener(event, line, frames);
}

void PlaybkSetTitle(const char* text) {
    CopyField(pbcditext, sizeof pbcditext, text);
}

void PlaybkSetTitleScript(const char* prefix, const char* pcname) {
    char title[PBNAMESIZE + PBTITLESIZE];
    size_t n = CopyField(title, sizeof title, prefix);
    // The target path is appended by the conversion itself; a name outside
    // every mapping leaves the prefix alone.
    ParsePathToOS9(pcname, title + n, theprefs.quopaths, theprefs.pcpaths);
    PlaybkSetTitle(title);
}

void PlaybkRepaintDisplay() {
    if (cdidispwnd && !pbunpainted) PlatInvalidateRect(cdidispwnd, nullptr, false);
}

void PlaybkRepaintBranch() {
    if (cdibranchwnd && !pbunpainted) PlatInvalidateRect(cdibranchwnd, nullptr, false);
}

static const SCRIPTLINE* PbRecord(int index) {
    if (!pbscript || index < 0 || index >= SCRIPTRECORDS) return nullptr;
    return reinterpret_cast<const SCRIPTLINE*>(pbscript) + index;
}

static bool PbRecordEmpty(int index) {
    const SCRIPTLINE* r = PbRecord(index);
    return !r || r->start[0] == '\0';
}

static void PbFreeBuffers() {
    std::free(pbscript);
    pbscript = nullptr;
    std::free(pbmenu);
    pbmenu = nullptr;
    std::free(pbdislookup);
    pbdislookup = nullptr;
    if (courfont) {
        PlatDeleteFont(courfont);
        courfont = nullptr;
    }
}

static void* PbAlloc(long size) {
    if (PlatFaultShouldFail(PlatFault::Alloc)) return nullptr;
    return std::calloc(1, static_cast<size_t>(size));
}

static void PbClearPlanes() {
    PlaybkComposeDrop();
    if (ActualPlane) std::memset(ActualPlane, 0, PLANESIZE);
    if (FrontPlane) std::memset(FrontPlane, 0, PLANESIZE);
    if (BackPlane) std::memset(BackPlane, 0, PLANESIZE);
}

// A start that fails once the log is open closes it with its closing block
// and gives back what it allocated, so nothing stays open until the next one.
static int PbFailStart() {
    playingback = 1;
    ClosePlaybkfile();
    playingback = 0;
    PbFreeBuffers();
    PlaybkReportWriteFailures();
    return -1;
}

static SCRIPTREAD pbread;

const SCRIPTREAD& PlaybkScriptRead() {
    return pbread;
}

void PlaybkSetScriptRead(const SCRIPTREAD& read) {
    pbread = read;
}

// The script that plays from other bytes than its file, and that file.
static char standinname[PBNAMESIZE];
static char standinfile[PBNAMESIZE];

// The PC path of a script name, mapped as start and branch map it.
static void PbPcName(const char* name, char* out, size_t outsize) {
    char pcname[PBNAMESIZE];
    if (ParsePathToPC(name, pcname, theprefs.quopaths, theprefs.pcpaths) == 0)
        CopyField(out, outsize, pcname);
    else
        CopyField(out, outsize, name);
}

void PlaybkSetStandIn(const char* name, const char* file) {
    standinname[0] = standinfile[0] = '\0';
    if (!name || !file || std::strlen(name) >= sizeof standinname ||
        std::strlen(file) >= sizeof standinfile)
        return;
    PbPcName(name, standinname, sizeof standinname);
    CopyField(standinfile, sizeof standinfile, file);
}

bool PlaybkSameScript(const char* one, const char* other) {
    if (!one || !other || !one[0]) return false;
    char a[PBNAMESIZE], b[PBNAMESIZE];
    PbPcName(one, a, sizeof a);
    PbPcName(other, b, sizeof b);
    return std::strcmp(a, b) == 0;
}

void (*pbfileread)(const char* path) = nullptr;
static char pbfirstscript[PBNAMESIZE];

void PlaybkNoteFileRead(const char* path) {
    if (pbfileread && path && path[0]) pbfileread(path);
}

const char* PlaybkFirstScript() {
    return pbfirstscript;
}

static int pbstarts = 0;

int PlaybkStartCount() {
    return pbstarts;
}

const char* PlaybkStandInName() {
    return standinfile[0] ? standinname : "";
}

const char* PlaybkStandInFile() {
    return standinfile;
}

static int PbLoadInto(const char* name) {
    int keep = iscompressed;
    // For a stand-in the script's own file is told: that is what others
    // change on disk.
    PlaybkNoteFileRead(name);
    if (standinname[0] && std::strcmp(name, standinname) == 0) name = standinfile;
    int r = LoadScriptRead(name, pbscript, SCRIPTBUFSIZE, &pbread);
    iscompressed = keep;
    return r;
}

// After the log's line of a load: what of the script was left unread.
static void PbLogRead(const char* name) {
    if (pbread.stop == SCRIPTREAD_WHOLE) return;
    if (pbread.stop == SCRIPTREAD_TOOMANY) {
        PlaybkLog("Script cut at 200 lines\n");
        return;
    }
    char note[PBNAMESIZE + 128];
    ScriptReadNote(&pbread, name, note, sizeof note);
    PlaybkLog("%s\n", note);
}

// A name that does not fit the script name would be cut, and the cut name
// could open some other script.
static bool PbNameFits(const char* name) {
    if (name && std::strlen(name) < static_cast<size_t>(PBNAMESIZE)) return true;
    PlatPathTooLong(name, PBNAMESIZE - 1);
    return false;
}

int PlaybkStart(WindowHandle hwnd, const char* firstscript) {
    if (playingback) PlaybkStop();
    ++pbstarts; // before the first file it reads is told
    playedframes = 0;
    playedframestotal = 0;
    pbclockframes = 0;
    if (OpenPlaybkfile() != 0) return -1;
    pbscriptname[0] = '\0';
    pbmenuname[0] = '\0';
    pbretname[0] = '\0';

    PbFreeBuffers();
    pbscript = static_cast<char*>(PbAlloc(SCRIPTBUFSIZE));
    if (!pbscript) {
        PlatMessageBox(nullptr, "Out of memory!\n(trying to allocate playback scriptbuffer)",
                       "Error", MB_OK | MB_ICONEXCLAMATION);
        return PbFailStart();
    }
    pbmenu = static_cast<MMENU*>(PbAlloc(PBMENUBUFSIZE));
    if (!pbmenu) {
        PlatMessageBox(nullptr, "Out of memory!\n(trying to allocate playback menubuffer)", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
        return PbFailStart();
    }
    pbdislookup = static_cast<unsigned char*>(PbAlloc(PBDISLOOKUPSIZE));
    if (!pbdislookup) {
        PlatMessageBox(nullptr, "Out of memory!\n(trying to allocate dissolve lookup)", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
        return PbFailStart();
    }
    PlaybkFillDisLookup(pbdislookup);

    if (!PbNameFits(firstscript)) {
        PlatMessageBox(nullptr, "Error loading first script for playback!", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
        return PbFailStart();
    }
    char name[PBNAMESIZE];
    CopyField(name, sizeof name, firstscript);
    char pcname[PBNAMESIZE];
    if (ParsePathToPC(name, pcname, theprefs.quopaths, theprefs.pcpaths) == 0)
        CopyField(name, sizeof name, pcname);
    if (PbLoadInto(name) != 0) {
        PlatMessageBox(nullptr, "Error loading first script for playback!", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
        return PbFailStart();
    }
    CopyField(pbscriptname, sizeof pbscriptname, firstscript);
    CopyField(pbfirstscript, sizeof pbfirstscript, firstscript);
    PlaybkLog("Loaded script: %s\n", pbscriptname);
    PbLogRead(pbscriptname);

    pbline = 0;
    playingstate = PBSTATE_PAUSED;
    playingback = 1;
    timerhwnd = hwnd;
    std::memset(pbvars, 0, sizeof pbvars);

    PbClearPlanes();
    PlaybkResetEffect();
    PlayerReset();

    PlaybkSetTitle("Playback - paused");
    PlaybkRepaintDisplay();

    if (PlatSetTimer(hwnd, 1, PBFRAMEMS) == 0) {
        PlatMessageBox(nullptr,
                       "No timer resource available,\nclose other applications and try again",
                       "Warning", MB_OK | MB_ICONEXCLAMATION);
        return PbFailStart();
    }
    PbTell(PBEV_START, nullptr, 0);
    PlaybkCheckpointAtStart();
    return 0;
}

int PlaybkStop() {
    if (!playingback) return 0;
    PbTell(PBEV_STOP, nullptr, 0);
    PlatKillTimer(timerhwnd, 1);
    ClosePlaybkfile();
    PbFreeBuffers();
    PbClearPlanes();
    PlayerReset();
    pbmenuname[0] = '\0';
    standinname[0] = standinfile[0] = '\0';
    playingback = 0;
    PlaybkSetTitle("Playback - stopped");
    PlaybkRepaintDisplay();
    PlaybkRepaintBranch();
    PlaybkReportWriteFailures();
    return 0;
}

void Playbkpp() {
    if (!playingback) return;
    pbtick1 = pbtick2 = PlatGetTickCount();
    if (playingstate == PBSTATE_PAUSED || playingstate == PBSTATE_WAITING) {
        playingstate = PBSTATE_PLAYING;
        PlaybkSetTitleScript("Playback - Script ", pbscriptname);
    } else {
        playingstate = PBSTATE_PAUSED;
        PlaybkSetTitle("Playback - paused");
    }
    PlaybkRepaintBranch();
    PlaybkRepaintDisplay();
}

unsigned char PlaybkLineCut(const SCRIPTLINE* line) {
    const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(pbscript);
    if (!recs || line < recs || line >= recs + SCRIPTMAXLINES) return 0;
    return pbread.cut[line - recs];
}

// whole is false for a target the reader cut: it is never opened, since it
// could name some other script.
static int PbBranch(const char* target, bool whole, int wantreturn, int resumeline) {
    if (wantreturn)
        CopyField(pbretname, sizeof pbretname, pbscriptname);
    else
        pbretname[0] = '\0';
    char pcname[PBNAMESIZE];
    const char* chosen = target;
    if (ParsePathToPC(target, pcname, theprefs.quopaths, theprefs.pcpaths) == 0) chosen = pcname;
    // Timer steps that arrive while a box of the loader or the error box is
    // open find a state other than playing and do nothing.
    playingstate = PBSTATE_STEPPING;
    bool fits = whole && PbNameFits(chosen);
    CopyField(pbscriptname, sizeof pbscriptname, chosen);
    if (!fits || PbLoadInto(pbscriptname) != 0) {
        PlatMessageBox(nullptr, "Error loading script for playback!", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
        PlaybkLog("Error loading script: %s\n", pbscriptname);
        PlaybkStop();
        return -1;
    }
    PlaybkLog("\nLoaded script: %s\n", pbscriptname);
    PbLogRead(pbscriptname);
    PlaybkSetTitleScript("Playback - Script ", pbscriptname);
    pbmenuname[0] = '\0';
    PlayerScriptChanged();
    pbrline = resumeline;
    rplayedframes = playedframes;
    playingstate = PBSTATE_PLAYING;
    pbline = 0;
    playedframes = 0;
    PlaybkRepaintBranch();
    PlaybkRepaintDisplay();
    return 0;
}

int PlaybkBranch(const char* target, int wantreturn, int resumeline) {
    return PbBranch(target, true, wantreturn, resumeline);
}

int PlaybkBranchCut(const char* target, int wantreturn, int resumeline) {
    return PbBranch(target, false, wantreturn, resumeline);
}

// At the end of a script with a return point. 0, or -1 when the return
// script did not load and playback stopped.
static int PbReturn() {
    CopyField(pbscriptname, sizeof pbscriptname, pbretname);
    // The first script keeps the name it was started with, which may be a
    // target path; map it as a branch does, or returning to it would fail.
    char pcname[PBNAMESIZE];
    if (ParsePathToPC(pbretname, pcname, theprefs.quopaths, theprefs.pcpaths) != 0)
        CopyField(pcname, sizeof pcname, pbretname);
    if (PbLoadInto(pcname) != 0) {
        PlatMessageBox(nullptr, "Error loading return script for playback!", "Error",
                       MB_OK | MB_ICONEXCLAMATION);
        PlaybkStop();
        return -1;
    }
    PlaybkLog("\nReturned to script: %s\n", pbscriptname);
    PbLogRead(pbscriptname);
    PlaybkSetTitleScript("Playback - Script ", pbscriptname);
    pbretname[0] = '\0';
    pbmenuname[0] = '\0';
    PlayerScriptChanged();
    pbline = pbrline;
    playingstate = PBSTATE_PLAYING;
    playedframes = rplayedframes;
    PlaybkRepaintBranch();
    PlaybkRepaintDisplay();
    return 0;
}

int Playbkinterrupt() {
    if (!playingback) return 0;
    pbtick2 = PlatGetTickCount();
    if (pbtick2 < pbtick1) pbtick1 = pbtick2; // the counter wrapped
    uint32_t elapsed = pbtick2 - pbtick1;
    uint32_t n = elapsed / PBFRAMEMS;
    pbtick1 = pbtick2 - elapsed % PBFRAMEMS;
    return PlaybkStepFrames(n);
}

int PlaybkStepFrames(uint32_t n) {
    if (!playingback) return 0;
    if (pbclockframes < LONG_MAX - static_cast<long>(n)) pbclockframes += static_cast<long>(n);
    PbTell(PBEV_STEP, nullptr, static_cast<long>(n));
    if (int r = 0; pbplayer && PlayerTimeoutStep(n, &r)) return r;
    if (playingstate != PBSTATE_PLAYING) return 0;

    bool changed = false;
    playingstate = PBSTATE_STEPPING;
    while (n > 0) {
        while (!PbRecordEmpty(pbline) && playingstate == PBSTATE_STEPPING && pbhold == 0 &&
               ParseTime(PbRecord(pbline)->start) == playedframes) {
            const SCRIPTLINE* line = PbRecord(pbline);
            // A composition held back by a run ahead is made before the line
            // can change what it is made of.
            PlaybkComposeFlush();
            if (pbplayer) PlayerLineStarts(line);
            PlaybkLogLine(line);
            PbTell(PBEV_LINE, line, 0);
            int handled = PlaybkExecuteLine(line);
            if (handled == PBX_ENDSTEP) return 0;
            if (handled == PBX_ENDSTEP_FAIL) return -1;
            // The user may have stopped playback from a message box that the
            // line showed; nothing of this step is left to run then.
            if (!playingback) return 0;
            if (handled == PBX_UNHANDLED)
                PlaybkLog("Above command unsupported in Quorvane, ignoring\n");
            if (handled == PBX_CHANGED) changed = true;
            pbline += 1;
        }
        // Pause Video of player mode: the frame passes, the script's clock
        // and the picture stand.
        if (pbhold > 0) {
            pbhold -= 1;
            if (playedframestotal < INT32_MAX) playedframestotal += 1;
            n -= 1;
            continue;
        }
        if (PbRecordEmpty(pbline) && playingstate != PBSTATE_WAITING) {
            if (pbretname[0] != '\0') return PbReturn();
            PlaybkRealiseDisplay();
            PlaybkLog("End of script. Playback stopped.\n");
            if (pbplayer)
                PlayerStopKeepingPicture();
            else
                PlaybkStop();
            pbmenuname[0] = '\0';
            PlaybkRepaintBranch();
            PlatMessageBox(nullptr, "Playback finished.", "Note", MB_OK | MB_ICONINFORMATION);
            return 0;
        }
        if (PlaybkAdvanceEffect()) changed = true;
        if (playingstate != PBSTATE_STEPPING) break;
        // Frames count on for as long as a playback could run; the counters
        // stop at their limit instead of overflowing.
        if (playedframestotal < INT32_MAX) playedframestotal += 1;
        if (playedframes < INT32_MAX) playedframes += 1;
        n -= 1;
    }
    if (changed || pbeffectamount != 0) PlaybkRealiseDisplay();
    if (pbplayer) PlayerStepDone();
    if (playingstate == PBSTATE_STEPPING) playingstate = PBSTATE_PLAYING;
    PlaybkCheckpointAfterStep();
    return 0;
}
