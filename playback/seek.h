// SPDX-License-Identifier: GPL-3.0-or-later
// Getting to any frame of a playback at once: running ahead without pacing
// and without painting, and checkpoints of the whole state of playback taken
// as it plays, so that a seek restores the nearest one and runs the rest.
//
// The frame a run ahead or a seek goes to is a frame of the title's clock,
// playedframestotal, which goes on across branches and returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Nonzero while a run ahead holds off the copies to the screen and the
// repaints of the display window and the Branch Viewer.
extern bool pbunpainted;

// How a run ahead treats a Wait or a menu that halts the clock.
enum PlaybkWaits {
    PBWAITS_STOP, // the run ends there, waiting
    PBWAITS_PASS, // it goes on as after a press of play (a menu stays active)
};

// Runs timer steps of one frame each, unpainted and unpaced, until `reached`
// says so (asked before every step), playback ends, or maxsteps have run; a
// paused playback is played. The picture is composed and shown once at the
// end, and the clock starts afresh, so the time the run took is no playing
// time. Returns the steps run, or -1 when a step stopped playback on an
// error.
long PlaybkRunAhead(const std::function<bool()>& reached, long maxsteps, PlaybkWaits waits);

// Called now and then during a run ahead and at its end, if set: the sound
// beside playback takes what was played unheard and lets it go, so that it
// neither piles up nor comes out late.
extern void (*pbaheadhook)();

// Runs ahead to frame `frame` of the title's clock (see above).
long PlaybkRunToFrame(long frame, long maxsteps, PlaybkWaits waits);

// The whole state of a playback at the end of a timer step: planes,
// transition, script and line, return point, menu and hotspots, variables,
// colours, random numbers, title text, and what the parts beside playback
// keep (the sound's positions, through PlaybkCheckpointPart). Not in it: the
// log, which goes on, and the buffers that stay the same for a playback.
struct PlaybkState;

// Takes the state now. Buffers equal to those of `previous` (may be null)
// are shared with it, so a row of checkpoints of a title that shows the
// same picture for a while costs that picture once.
std::shared_ptr<const PlaybkState> PlaybkSaveState(const PlaybkState* previous);
// Puts a state back into a playback that is active. The picture is
// composed but not shown.
void PlaybkRestoreState(const PlaybkState& state);
long PlaybkStateFrame(const PlaybkState& state); // its playedframestotal
// Bytes the state holds that no earlier state shares.
size_t PlaybkStateBytes(const PlaybkState& state);

// A part beside playback that keeps state of its own keyed to the frame
// clock (the sound engine) takes part in every checkpoint. save returns an
// opaque copy; restore puts one back; bytes, if set, says what a copy holds,
// for the checkpoints' memory. Removed by its key.
struct PlaybkCheckpointPart {
    std::function<std::shared_ptr<const void>()> save;
    std::function<void(const std::shared_ptr<const void>&)> restore;
    std::function<size_t(const void*)> bytes;
};
void PlaybkAddCheckpointPart(const void* key, PlaybkCheckpointPart part);
void PlaybkRemoveCheckpointPart(const void* key);

// Checkpoints of the playback under way, taken every `interval` frames of
// the title's clock while they are kept (off by default: nothing is taken or
// held). A start drops them and takes the first. When they
// would pass maxbytes, every second one is dropped and the interval doubles.
constexpr long PBCHECKINTERVAL = 150;
constexpr size_t PBCHECKMAXBYTES = size_t{48} << 20;
void PlaybkKeepCheckpoints(bool on, long interval = PBCHECKINTERVAL,
                           size_t maxbytes = PBCHECKMAXBYTES);
bool PlaybkKeepingCheckpoints();
size_t PlaybkCheckpointBytes(); // all held checkpoints
int PlaybkCheckpointCount();
long PlaybkCheckpointInterval();
// The start calls the first, timer steps the second at their end.
void PlaybkCheckpointAtStart();
void PlaybkCheckpointAfterStep();

// Seeks the playback under way to frame `frame` of the title's clock: the
// latest checkpoint at or before it is restored (the start of playback when
// none is), the rest is run ahead with waits passed, and the picture is
// shown. Checkpoints after the restored one are dropped: what comes after a
// seek may differ from what a click made before it. The log gets one line
// "Seek to TIME" and none of the lines run on the way. Returns 0, or -1 when
// no playback is active or the run stopped it.
int PlaybkSeek(long frame);
