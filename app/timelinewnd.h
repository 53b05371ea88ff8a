// SPDX-License-Identifier: GPL-3.0-or-later
// The Timeline window, "QUORVANE: Timeline": the current script as time
// (timeline/timeline.h). Out of playback it shows the Script Creator's
// grid: a click on a bar selects its line, a drag moves its start as one
// edit of the script's document. During playback it shows the running
// script with a playhead on the frame clock; a click on the time ruler
// seeks there.
#pragma once

#include "platform/platform.h"

extern WindowHandle timelinewnd; // null while the window is closed

// Opens the window (or shows it again); 0 or -1.
int TimelineOpen();
void TimelineClose();
// After each timer step and each change of the grid: redraws.
void TimelineRefresh();

// The view: pixels a frame and the first pixel shown.
double TimelineZoom();
void TimelineSetZoom(double framewidth);
int TimelineScroll();

LResult TimelineWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
