// SPDX-License-Identifier: GPL-3.0-or-later
// Playback (module PLAYBK): the state of playback control shared by the
// files of this folder and read by the shell. control.cpp owns start, stop,
// play/pause, the timer step, the branch and the return; interp.cpp carries
// out one script line; vars.cpp the variables; pblog.cpp the log "PLAYBK.TXT";
// screen.cpp the copy to the CD-i display; rng.cpp our own random numbers.
// Composition and transitions live in compose.h, menus and hotspots in
// pbmenu.h.
#pragma once

#include "hotspot/mmenu.h"
#include "platform/platform.h"
#include "script/script.h"

#include <cstdint>
#include <ctime>

// ---------------------------------------------------------------------------
// Sizes

constexpr long PBMENUBUFSIZE = 68608; // MAXHOTSPOTS MMENU records
constexpr long PBDISLOOKUPSIZE = 25600;
constexpr int PBNAMESIZE = 256;
// Holds a line's file name even when it is too long to open (a PC directory
// of PBNAMESIZE - 1 characters and a whole filename), for the log.
constexpr int PBLOGNAMESIZE = PBNAMESIZE + 40;
constexpr int PBTITLESIZE = 128;
constexpr int PBNUMVARS = 26;

// playingstate
constexpr int PBSTATE_PAUSED = 0;
constexpr int PBSTATE_PLAYING = 1;
constexpr int PBSTATE_WAITING = 2;
constexpr int PBSTATE_STEPPING = 3;

// ---------------------------------------------------------------------------
// Playback control state (control.cpp)

extern int playingback;  // nonzero from a successful start to the stop
extern int playingstate; // PBSTATE_*
extern char* pbscript;   // SCRIPTBUFSIZE bytes while playing, else null
extern char pbscriptname[PBNAMESIZE];
extern int pbline;
extern int playedframes;
// The timer step: one frame of playback every 33 ms.
constexpr unsigned PBFRAMEMS = 33;
extern int playedframestotal;
// The 33 ms units the timer steps have counted since the start, in every
// state: a pause and a wait count as much as play. A recording's frames and
// its sound follow this clock, so a held picture and its silence last as
// long as the pause did.
extern long pbclockframes;
extern char pbretname[PBNAMESIZE]; // the one return point; empty for none
extern int pbrline;
extern int rplayedframes;
extern uint32_t pbtick1;
extern uint32_t pbtick2;
extern WindowHandle timerhwnd;
extern char pbcditext[PBTITLESIZE]; // title text of the CD-i display while playing

// Buffers PlaybkStart allocates and PlaybkStop frees (null in between).
extern MMENU* pbmenu;              // MAXHOTSPOTS records
extern unsigned char* pbdislookup; // PBDISLOOKUPSIZE bytes, filled by compose.cpp
// PC name of the active menu; empty when none is active. Start, stop, branch
// and return clear it here; the menu commands in pbmenu.cpp set it.
extern char pbmenuname[PBNAMESIZE];

// Interfaces called by the shell.
int PlaybkStart(WindowHandle hwnd, const char* firstscript); // 0 active (paused), -1
int PlaybkStop();                                            // 0
void Playbkpp();
int Playbkinterrupt(); // 0, or -1 when the step stopped playback on an error
// The step after its clock: runs n frames as a timer step that counted them
// (Playbkinterrupt's result). Running ahead calls it without a clock.
int PlaybkStepFrames(uint32_t n);

// A script that plays from another file than its own, the Script Creator's
// unsaved content: until the stop, every load of the script `name` (a
// target or PC path) by the start, a branch or a return reads `file`
// instead, while the log and the titles name the script. Set it after a
// stop and before the start; null clears it.
void PlaybkSetStandIn(const char* name, const char* file);
// Told of every file playback reads (scripts, pictures, menus) by its PC
// path, whether it could be read or not; null, the default, hears nothing.
extern void (*pbfileread)(const char* path);
void PlaybkNoteFileRead(const char* path);
// The name the playback was started with (its first script), "" when none,
// and how many starts there were.
const char* PlaybkFirstScript();
int PlaybkStartCount();
// The stand-in set for this playback (PC path of the script, the file
// read instead); "" for none.
const char* PlaybkStandInName();
const char* PlaybkStandInFile();

// Whether two names (target or PC paths) name the same script.
bool PlaybkSameScript(const char* one, const char* other);

// Switches to another script. target is a target path or a PC path;
// wantreturn makes the current script the return point, resuming at
// resumeline. Hotspot clicks call this with resumeline = pbline. Returns 0,
// or -1 when the target did not load (the error box was shown and playback
// is stopped). Timer steps that arrive while that box is open do nothing.
int PlaybkBranch(const char* target, int wantreturn, int resumeline);
// The same for a target that was cut when it was read (a script line's or a
// hotspot's): it fails as a missing script does, without opening anything.
int PlaybkBranchCut(const char* target, int wantreturn, int resumeline);
// What the read of the playing script found; a restored checkpoint puts it back.
const SCRIPTREAD& PlaybkScriptRead();
void PlaybkSetScriptRead(const SCRIPTREAD& read);
// The fields of a line of the playing script that its read cut (SCRIPTCUT_*).
unsigned char PlaybkLineCut(const SCRIPTLINE* line);
// Branches to the script a line names (filepath followed by filename).
int PlaybkBranchLine(const SCRIPTLINE* line, int wantreturn);

// Title text of the CD-i display (cut to 127 characters), and repaints of the
// display window and the Branch Viewer without erasing; both are safe when
// the shell has no such window.
void PlaybkSetTitle(const char* text);
void PlaybkSetTitleScript(const char* prefix, const char* pcname); // prefix + target path
void PlaybkRepaintDisplay();
void PlaybkRepaintBranch();

// A listener beside the interpreter (the sound engine): told of the start,
// of the frames each timer step counts (in every state: playingstate tells a
// pause from a wait), of each line a step reaches, before it runs, and of the
// stop. It changes nothing of playback; null, the default, hears nothing.
enum PlaybkEvent { PBEV_START, PBEV_STEP, PBEV_LINE, PBEV_STOP };
using PlaybkListener = void (*)(int event, const SCRIPTLINE* line, long frames);
extern PlaybkListener pblistener;

// ---------------------------------------------------------------------------
// Interpreter (interp.cpp)

// Results of one line. The first three are the "handled" values; the last
// two end the timer step at once (a taken branch, or an error that stopped
// playback).
constexpr int PBX_UNHANDLED = 0;
constexpr int PBX_HANDLED = 1;
constexpr int PBX_CHANGED = 2;
constexpr int PBX_ENDSTEP = 3;      // step returns 0
constexpr int PBX_ENDSTEP_FAIL = 4; // step returns -1

int PlaybkExecuteLine(const SCRIPTLINE* line);

// The file name of a line: PC path of filepath followed by filename (the
// Menu and Wait commands use it too), in out. Returns 0, or -1 when that is
// not the name the script gives: its read cut the fields, or it is longer
// than PBNAMESIZE - 1 characters (or outsize - 1). Such a name is never
// opened; out then holds as much of it as fits (all of it in
// PBLOGNAMESIZE), for the log.
int PlaybkLineFileName(const SCRIPTLINE* line, char* out, size_t outsize);

// Decimal number at the start of a field: blanks, a sign, digits; 0 without
// digits; saturated at the 32-bit range.
int32_t PlaybkParseNumber(const char* text);

// Drawing colours; they survive from one playback to the next.
extern unsigned char pbrectcolor[3]; // red, green, blue
extern unsigned char pbtextcolor[3];

// ---------------------------------------------------------------------------
// Menus (pbmenu.cpp): the interpreter hands the menu commands over here. name
// is PlaybkLineFileName of the line; a Wait whose filename is empty waits
// without a menu.

void PBMenuCommand(const SCRIPTLINE* line, const char* name);
void PBMenuOffCommand(const SCRIPTLINE* line);
void PBWaitCommand(const SCRIPTLINE* line, const char* name);

// ---------------------------------------------------------------------------
// Screen (screen.cpp)

extern FontHandle courfont; // made by the first Text line, deleted at stop
void PlaybkRenderScreen();  // ActualPlane to the display window at (0, 20)
void PlaybkRenderTextString(unsigned char* destpt, const char* tstring, int x, int y);

// ---------------------------------------------------------------------------
// Variables (vars.cpp)

extern int32_t pbvars[PBNUMVARS];
extern int32_t pbvarload[PBNUMVARS];

// Index 0..25 of a variable letter (either case), -1 for any other character.
int PlaybkVarIndex(char c);
// The variable commands; each returns a PBX_ result.
int PlaybkSetVar(const SCRIPTLINE* line, int add);
int PlaybkBrIfEq(const SCRIPTLINE* line, int wantreturn);
int PlaybkRandomVar(const SCRIPTLINE* line);
int PlaybkSaveVar(const SCRIPTLINE* line);
int PlaybkLoadVar(const SCRIPTLINE* line);
int PlaybkSaveVarAll();
int PlaybkLoadVarAll();

// ---------------------------------------------------------------------------
// Log (pblog.cpp)

int OpenPlaybkfile();   // 0, or -1 after its warning box
void ClosePlaybkfile(); // closing block; clears playingback
bool PlaybkLogOpen();
// Every log text goes through here; "\n" becomes CR LF in the file. Does
// nothing while no log is open.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void PlaybkLog(const char* fmt, ...);
// Called with the PC path of each picture playback could not load, after
// its log line; quorvane-cli tells the reason. None by default.
extern void (*pbpicturefailed)(const char* path);
void PlaybkLogLine(const SCRIPTLINE* line); // a script line as it runs
// While held, PlaybkLog writes nothing: a seek runs lines the log has had.
void PlaybkHoldLog(bool hold);

// The log takes at most this many bytes (tests lower it); past it comes one
// line "Log stopped at 256 MiB" and playback goes on without logging, until
// the closing block is written at its stop.
constexpr long long PBLOGMAXBYTES = 256LL * 1024 * 1024;
// Kept free below the limit for "Log stopped at 256 MiB" and the closing
// block (stop time, frames, variables: under 600 bytes), which always get in.
constexpr long long PBLOGCLOSEROOM = 1024;
extern long long pblogmaxbytes;

// Files playback failed to write during the current (or last) playback: the
// log and "vars.raw". Cleared by the next start; PlaybkStop shows one box
// per file, once per playback ("Couldn't write PLAYBK.TXT").
constexpr int PBWRITE_LOG = 1;
constexpr int PBWRITE_VARS = 2;
extern int pbwritefailed;
void PlaybkWriteFailed(int which);
void PlaybkReportWriteFailures();

// Formats a stamp with strftime (English names) and puts in the ordinal
// suffix of the day in place of "**". out holds at least 80 bytes.
void PlaybkFormatStamp(char* out, size_t outsize, const char* fmt, const struct tm* when);

// Tests and quorvane-cli: fix the clock the log and the seed read (-1: the
// real time).
void PlaybkSetClock(time_t when);

// ---------------------------------------------------------------------------
// Random numbers (rng.cpp): values 0 to 32767, the same on every platform.

void PlaybkSeedRandom(uint32_t seed);
int PlaybkRandom();
// The generator's state, for checkpoints.
uint32_t PlaybkRandomState();
void PlaybkSetRandomState(uint32_t state);
// quorvane-cli --seed: the start seeds with this instead of the time.
void PlaybkFixSeed(bool fixed, uint32_t seed);
