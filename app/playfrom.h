// SPDX-License-Identifier: GPL-3.0-or-later
// Play From Line: the script in the Script Creator, saved or not, played
// from the start of its current line. Everything before that frame runs
// ahead unseen, so the pictures, variables, return point, menu and sound at
// the line are those of a play from the start.
#pragma once

#include "platform/platform.h"

// The command: switches to Playback mode and plays. 0, or -1 when nothing
// could be played (with the reason shown).
int ShellPlayFromLine(WindowHandle hwnd);
// Marks in the Script Creator's grid the line playback is at while the
// grid holds the running script, and shows none otherwise. After every
// timer step and command.
void ShellShowPlayingLine();
// The copy of the grid's content it plays from (removed at exit).
const char* ShellPlayFromFile();
