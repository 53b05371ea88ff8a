// SPDX-License-Identifier: GPL-3.0-or-later
// Player mode: playback as a CD-i player would carry the title out, beside
// the preview's own rules. Off, nothing here is reached and playback runs
// exactly as it always has; on, a menu's timeout runs, its picture is shown,
// Pause Video holds, text files and text lines are drawn, the pointer follows
// Cursor_pos and Change_crsr, and every other command the preview does not
// carry out shows a caption at the foot of the desktop's display for its
// line's duration. Captions never enter ActualPlane: snapshots and
// recordings read that plane, the windows read PlaybkScreenPlane.
#pragma once

#include "hotspot/menuread.h"
#include "platform/platform.h"
#include "script/script.h"

#include <string>
#include <vector>

// Nonzero: the next lines run in player mode. Read at every line, so the
// shell sets it before a start.
extern int pbplayer;

// What player mode does with a keyword the preview leaves out, as
// X(keyword id, what). Keywords not listed (and Call of a subroutine the
// preview does not know) get a caption.
enum PlayerAction {
    PA_CAPTION,  // shown as "KEYWORD FILE P1,P2 — not previewed"
    PA_PAUSE,    // holds the display and the script's clock for param1
    PA_TEXTFILE, // the text of the file, drawn as Text draws its text
    PA_TEXTFILE_BG,
    PA_CURSORPOS, // moves the pointer to (param1, param2)
    PA_CURSOR,    // the named picture becomes the pointer
    PA_SOUND      // heard through the sound engine: no caption
};
#define QV_PLAYER_COMMANDS(X)                                                                      \
    X(PAUSE_VIDEO, PA_PAUSE)                                                                       \
    X(TEXTFILE, PA_TEXTFILE)                                                                       \
    X(TEXTFILE_BG, PA_TEXTFILE_BG)                                                                 \
    X(CURSOR_POS, PA_CURSORPOS)                                                                    \
    X(CHANGE_CRSR, PA_CURSOR)                                                                      \
    X(PLAY, PA_SOUND)                                                                              \
    X(LOOP, PA_SOUND)                                                                              \
    X(STOP, PA_SOUND)                                                                              \
    X(VOLUME, PA_SOUND)                                                                            \
    X(MASTERVOL, PA_SOUND)                                                                         \
    X(PAUSE_AUDIO, PA_SOUND)

PlayerAction PlayerActionOf(int kw);

// The interpreter's entry: a line the preview does not carry out. Returns a
// PBX_ result: what player mode did, or PBX_UNHANDLED after putting up its
// caption.
int PlayerExecuteLine(const SCRIPTLINE* line, int kw);
// A line the interpreter did not know (an unknown Call): its caption.
void PlayerCaption(const SCRIPTLINE* line);

// A menu just became active through line (Menu or Wait), read as read: its
// timeout is set from the line's param1 (none when either has none).
void PlayerArmTimeout(const SCRIPTLINE* line, const MENUREAD* read);
// From the interpreter: a Textfile line (bg: Textfile_bg), and the menu's
// picture cut onto the display unless it shows it already; PBX_ results.
int PlaybkTextFile(const SCRIPTLINE* line, bool bg);
int PlaybkShowMenuPicture(const MENUREAD* read);

// Called by the timer step with the frames it counts, before it looks at
// the state: runs the menu's timeout when it is due. 1 when it branched
// (the step ends: 0 when the branch worked, as the step's result), else 0.
int PlayerTimeoutStep(unsigned frames, int* result);
// Frames the clock is still held by Pause Video.
extern int pbhold;

// The start and the stop of a playback, and a new script (branch, return).
void PlayerReset();
void PlayerScriptChanged();
// Before each line runs: a caption meant to last until the next line goes.
void PlayerLineStarts(const SCRIPTLINE* line);
// The end of the title: playback stops, and the display keeps the last
// picture, as a player's planes hold what was shown last (the last line of
// a script has no duration, so its picture would otherwise never be seen).
void PlayerStopKeepingPicture();
// After each step: the desktop's display is drawn again when the captions
// it shows are no longer the ones due.
void PlayerStepDone();

// From the interpreter: a running transition jumps to its end.
void PlaybkSettle();

// A picture loaded whole into plane (FrontPlane or BackPlane) under a PC
// name, or drawn over (name null): so the menu's picture is not cut again
// over itself.
void PlayerPlaneLoaded(const unsigned char* plane, const char* name);
const std::string& PlayerPlaneName(const unsigned char* plane);

// The picture the desktop shows: ActualPlane, or a copy of it with the
// captions drawn at its foot.
const unsigned char* PlaybkScreenPlane();
// The captions shown now, from the top.
std::vector<std::string> PlayerCaptions();

// The player's text face: 6 x 10 pixel cells, printable ASCII (others show
// as a blank; an em dash in UTF-8 as a dash). Draws text with its top-left
// at (x, y) into plane, clipped to it.
constexpr int PLAYERGLYPHW = 6;
constexpr int PLAYERGLYPHH = 10;
void PlayerDrawText(unsigned char* plane, const char* text, int x, int y, unsigned char r,
                    unsigned char g, unsigned char b);
// The width in pixels PlayerDrawText gives text.
int PlayerTextWidth(const char* text);

// The pointer over the CD-i display, as the shell shows it: where
// Cursor_pos put it (CD-i display units) and the picture Change_crsr chose.
struct PLAYERPOINTER {
    int moved;                       // a Cursor_pos ran since the last call of PlayerTakePointer
    int x, y;                        // window coordinates of the CD-i display
    int changed;                     // a Change_crsr ran since the last call
    int width, height;               // 0 for the default pointer
    std::vector<unsigned char> bgra; // width x height pixels, top row first
};
// Hands over what the pointer commands asked for and clears the marks.
void PlayerTakePointer(PLAYERPOINTER* out);
// Told when a pointer command ran, so the shell can act at once; null by
// default.
extern void (*pbpointerchanged)();
