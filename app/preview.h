// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window: ActualPlane scaled to a window of any size or the whole
// screen, for showing a title to someone without a player. It follows the CD-i
// display step for step, passes the pointer back to the display as the
// display's own mouse messages, and can record what playback composes to a
// video file.
#pragma once

#include "platform/platform.h"

extern WindowHandle previewwnd; // null while the window is closed

// Commands of the window's keys and context menu (WM_COMMAND to the window).
enum PreviewCommand {
    PVC_FULLSCREEN = 1,  // F11, double click: toggles
    PVC_LEAVEFULLSCREEN, // Escape
    PVC_SHARP,
    PVC_SMOOTH,
    PVC_RECORD,
    PVC_STOPRECORD,
};

// Where the picture goes in a client area of winw x winh. Sharp scaling uses
// the largest whole multiple of the plane that fits (square pixels, the
// nearest whole-number shape to the display's 4:3); smooth scaling fills the
// largest 4:3 area. Both are centred on black. A window smaller than the
// plane gets the smooth fit in either mode.
struct PREVIEWLAYOUT {
    int x, y, width, height;
};
void PreviewLayout(int winw, int winh, bool sharp, PREVIEWLAYOUT* out);

// A point of the preview's client area as a point of the CD-i display window
// (the plane sits at (0, 20) there). False for a point on the black border.
bool PreviewToDisplay(const PREVIEWLAYOUT& layout, int px, int py, int* dx, int* dy);

// Opens the window (or brings it back from full screen); 0 or -1.
int PreviewOpen();
void PreviewClose(); // finishes a recording in progress
// After each timer step: shows the new frame at once and records the frames
// played since the last call.
void PreviewFrame();
// The CD-i display was repainted: the preview follows at its next paint.
void PreviewDisplayChanged();

bool PreviewSharp();
bool PreviewRecording();
// Starts recording to path (.mkv, .mp4, .webm); 0, or -1 after telling why.
int PreviewStartRecording(const char* path);
// Settings, Record Preview: opens the window and asks for the file, in the
// title's folder.
void PreviewChooseRecording();
// Finishes the recording; 0, or -1 after telling why (nothing is kept then).
int PreviewStopRecording();

LResult PreviewWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
