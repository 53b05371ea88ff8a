// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window (see preview.h).
#include "app/preview.h"
#include "app/shell.h"
#include "app/sound.h"

#include "menus/menued.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "playback/player.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "sound/engine.h"
#include "video/recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Draws the composed plane scaled into its own window, maps mouse positions back to display
// coordinates and feeds the same plane to a video file. Painting and the mouse take their layout
// from the same place, CurrentLayout, so a click lands on the pixel seen under it. PreviewFrame
// drives a step: recording first, then an immediate repaint. A non-null recorder marks a recording
// in progress; it lasts from PreviewStartRecording until PreviewStopRecording, which PreviewClose
// also calls, or until a write fails.
WindowHandle previewwnd = nullptr;

namespace {

const char PREVIEWCLASS[] = "QuorvanePreview";
const char PREVIEWTITLE[] = "QUORVANE: Preview";
const char SHARPKEY[] = "preview/sharp";
const char RECORDINGTITLE[] = "QUORVANE: Preview - recording";
// Where the window was when it last closed, as its client rectangle.
const char* const PLACEKEYS[] = {"preview/x", "preview/y", "preview/width", "preview/height"};

const PlatAccel previewaccels[] = {{VK_F11, PVC_FULLSCREEN}, {VK_ESCAPE, PVC_LEAVEFULLSCREEN}};
const PlatAccelResource previewacceltable = {"PREVIEWACCEL", previewaccels, 2};

bool classregistered = false;
bool sharp = true;
bool leftheld = false, rightheld = false; // presses that began on the picture

std::unique_ptr<VideoRecorder> recorder;
long recordedupto = 0; // frames written for the playback being recorded
long soundfrom = -1;   // the sound clock's frame of its first, -1 for no sound
std::vector<int16_t> recordsound;
long recordbase = 0; // the playback clock's frame of its first
bool recordwasplaying = false;

void Tell(const std::string& text) {
    PlatMessageBox(previewwnd, text.c_str(), PREVIEWTITLE, MB_OK | MB_ICONWARNING);
}

// While a recording runs the title says so, and the Settings menu offers to
// stop it rather than start another.
void ShowRecordingState() {
    const bool rec = recorder != nullptr;
    if (previewwnd) PlatSetWindowText(previewwnd, rec ? RECORDINGTITLE : PREVIEWTITLE);
    if (hwndmain) {
        PlatEnableMenuItem(hwndmain, IDM_RECORDPREVIEW, !rec);
        PlatEnableMenuItem(hwndmain, IDM_STOPRECORDING, rec);
    }
}

// The title's own folder: the script's, or in the Menu Creator the menu's.
std::string TitleFolder() {
    const char* doc = mulMode == MODE_MENU && menuname[0] ? menuname : scriptname;
    const char* slash = doc ? std::strrchr(doc, '/') : nullptr;
    return slash ? std::string(doc, static_cast<size_t>(slash - doc)) : std::string();
}

PREVIEWLAYOUT CurrentLayout() {
    PlatRect r{0, 0, 0, 0};
    if (previewwnd) PlatGetClientRect(previewwnd, &r);
    PREVIEWLAYOUT l{};
    PreviewLayout(r.right - r.left, r.bottom - r.top, sharp, &l);
    return l;
}

void Paint(WindowHandle hwnd) {
    DrawContext* dc = PlatBeginPaint(hwnd);
    if (!dc) return;
    PlatRect r{0, 0, 0, 0};
    PlatGetClientRect(hwnd, &r);
    PREVIEWLAYOUT l = CurrentLayout();
    // Black around the picture only, so it does not flicker.
    PlatRect bands[4] = {{0, 0, r.right, l.y},
                         {0, l.y + l.height, r.right, r.bottom},
                         {0, l.y, l.x, l.y + l.height},
                         {l.x + l.width, l.y, r.right, l.y + l.height}};
    for (const PlatRect& b : bands)
        if (b.right > b.left && b.bottom > b.top) PlatFillRect(dc, &b, PlatRGB(0, 0, 0));
    if (ActualPlane && l.width > 0 && l.height > 0) {
        PlatRect dest{l.x, l.y, l.x + l.width, l.y + l.height};
        PlatDrawBitmapScaled(dc, &dest, PlaybkScreenPlane(), PLANEWIDTH, PLANEHEIGHT, !sharp);
    }
    PlatEndPaint(hwnd, dc);
}

// A mouse message of the preview, passed to the CD-i display as its own.
// Only in Playback mode: the Menu Creator's edits would not show here.
void Forward(unsigned msg, WParam keys, LParam lparam) {
    if (mulMode != MODE_PLAYBACK || !cdidispwnd) return;
    int dx, dy;
    // Moves and new presses off the picture are dropped. Only the release of a button pressed on
    // the picture goes on; without it the display would be left with a press that never ends.
    if (!PreviewToDisplay(CurrentLayout(), GetXLParam(lparam), GetYLParam(lparam), &dx, &dy)) {
        // A release off the picture still ends a press that began on it.
        if (msg == WM_LBUTTONUP && leftheld) {
            leftheld = false;
        } else if (msg == WM_RBUTTONUP && rightheld) {
            rightheld = false;
        } else {
            return;
        }
        PREVIEWLAYOUT l = CurrentLayout();
        // The release moves to the nearest pixel of the picture. With the picture at x 240 and
        // 1440 wide, a release at 1900 becomes 1679, the last column.
        int px = std::clamp(GetXLParam(lparam), l.x, l.x + l.width - 1);
        int py = std::clamp(GetYLParam(lparam), l.y, l.y + l.height - 1);
        PreviewToDisplay(l, px, py, &dx, &dy);
    } else if (msg == WM_LBUTTONDOWN) {
        leftheld = true;
    } else if (msg == WM_RBUTTONDOWN) {
        rightheld = true;
    } else if (msg == WM_LBUTTONUP) {
        leftheld = false;
    } else if (msg == WM_RBUTTONUP) {
        rightheld = false;
    }
    PlatSendMessage(cdidispwnd, msg, keys, MakeLParam(dx, dy));
}

void SetSharp(bool on) {
    sharp = on;
    PlatSetSetting(SHARPKEY, on ? 1 : 0);
    if (previewwnd) PlatInvalidateRect(previewwnd, nullptr, false);
}

void ChooseRecording() {
    char file[512] = "";
    PlatFileDialog fd{};
    fd.owner = previewwnd;
    fd.filter = "Lossless video (*.mkv)\0*.mkv\0MP4 video (*.mp4)\0*.mp4\0WebM video "
                "(*.webm)\0*.webm\0";
    fd.filterindex = 1;
    fd.file = file;
    fd.filesize = sizeof file;
    const std::string folder = TitleFolder();
    fd.initialdir = folder.empty() ? nullptr : folder.c_str();
    fd.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!PlatGetSaveFileName(&fd)) return;
    std::string path = file;
    // The filter's extension is what the user meant when the name has none.
    if (!VideoRecorder::IsSupported(path)) {
        static const char* const exts[] = {".mkv", ".mp4", ".webm"};
        int i = std::clamp(fd.filterindex, 1, 3) - 1;
        path += exts[i];
    }
    PreviewStartRecording(path.c_str());
}

// The context menu: scaling, full screen, recording.
void ContextMenu(WindowHandle hwnd, int x, int y) {
    bool rec = PreviewRecording();
    const PlatPopupItem items[] = {
        {PVC_SHARP, "&Sharp Pixels (Whole-Number Scaling)", sharp, true},
        {PVC_SMOOTH, "S&mooth Scaling", !sharp, true},
        {0, nullptr, false, true},
        {PVC_FULLSCREEN, PlatIsFullScreen(hwnd) ? "Leave &Full Screen\tF11" : "&Full Screen\tF11",
         false, true},
        {0, nullptr, false, true},
        {PVC_RECORD, "&Record...", false, !rec},
        {PVC_STOPRECORD, "S&top Recording", false, rec},
    };
    int id = PlatTrackPopupMenu(hwnd, items, static_cast<int>(std::size(items)), x, y);
    // The choice is sent as WM_COMMAND, so the menu and the keys end in the same switch of
    // PreviewWndProc. Zero means nothing was chosen.
    if (id) PlatSendMessage(hwnd, WM_COMMAND, MakeWParam(static_cast<unsigned>(id), 0), 0);
}

// The video runs on the playback clock, one frame for every 33 ms the timer
// steps count while a title plays: a picture held by a wait or a pause is
// repeated, so the video lasts as long as the playback did, and its sound,
// on the same clock, stays with it through a pause.
void RecordFrames() {
    if (!recorder || !ActualPlane) return;
    if (!playingback) {
        recordwasplaying = false;
        return;
    }
    if (!recordwasplaying) {
        recordwasplaying = true;
        // The step just run is the first frame.
        recordbase = std::max(0L, pbclockframes - 1);
        recordedupto = 0;
        soundfrom = ShellSoundRecordingStart();
    }
    const long due = pbclockframes - recordbase;
    while (recordedupto < due) {
        if (!recorder->addFrame(ActualPlane)) {
            std::string why = recorder->error();
            recorder.reset();
            ShowRecordingState();
            ShellSoundRecordingEnd();
            Tell(why);
            return;
        }
        ++recordedupto;
    }
    // The sound of the same frames, on the recording's clock.
    if (soundfrom < 0) return;
    recordsound.clear();
    ShellSoundRecordingTake(soundfrom + recordedupto, &recordsound);
    bool ok = !ShellSoundRecordingHeard() || recorder->soundHeard();
    ok = ok && recorder->addAudio(recordsound.data(), static_cast<long>(recordsound.size() / 2));
    if (!ok) {
        std::string why = recorder->error();
        recorder.reset();
        ShowRecordingState();
        ShellSoundRecordingEnd();
        Tell(why);
    }
}

} // namespace

// The cross-multiplied test finds which side limits a 4:3 fit without fractions. For a smooth 1920
// x 1080, 5760 is more than 4320, so the height limits: 1080 high, 1440 wide, x = 240. The results
// are at least 1, as a 1 x 1 window would otherwise get a height of 3 / 4 = 0.
void PreviewLayout(int winw, int winh, bool sharpmode, PREVIEWLAYOUT* out) {
    *out = PREVIEWLAYOUT{0, 0, 0, 0};
    if (winw <= 0 || winh <= 0) return;
    int k = std::min(winw / PLANEWIDTH, winh / PLANEHEIGHT);
    int w, h;
    if (sharpmode && k >= 1) {
        w = PLANEWIDTH * k;
        h = PLANEHEIGHT * k;
    } else if (static_cast<long>(winw) * 3 <= static_cast<long>(winh) * 4) {
        w = winw;
        h = static_cast<int>(static_cast<long>(winw) * 3 / 4);
    } else {
        h = winh;
        w = static_cast<int>(static_cast<long>(winh) * 4 / 3);
    }
    out->width = std::max(1, w);
    out->height = std::max(1, h);
    out->x = (winw - out->width) / 2;
    out->y = (winh - out->height) / 2;
}

// The division truncates, so the last column, width - 1, gives PLANEWIDTH - 1 at most and a hit
// stays inside the plane. At three times the size, u of 0 to 2 all give column 0. On false, dx and
// dy are left untouched.
bool PreviewToDisplay(const PREVIEWLAYOUT& l, int px, int py, int* dx, int* dy) {
    if (l.width <= 0 || l.height <= 0) return false;
    long u = static_cast<long>(px) - l.x, v = static_cast<long>(py) - l.y;
    if (u < 0 || v < 0 || u >= l.width || v >= l.height) return false;
    *dx = static_cast<int>(u * PLANEWIDTH / l.width);
    *dy = static_cast<int>(v * PLANEHEIGHT / l.height) + 20; // below the display's title bar
    return true;
}

int PreviewOpen() {
    if (previewwnd) {
        PlatShowWindow(previewwnd, true);
        return 0;
    }
    if (!classregistered) {
        PlatWindowClass wc{PREVIEWCLASS, PreviewWndProc, true, true, PlatRGB(0, 0, 0)};
        if (PlatRegisterClass(&wc) != 0) return -1;
        classregistered = true;
    }
    sharp = PlatGetSetting(SHARPKEY, 1) != 0;
    int sw = 0, sh = 0;
    PlatGetScreenSize(&sw, &sh);
    // Twice the plane where the screen has room for it.
    int w = PLANEWIDTH * 2, h = PLANEHEIGHT * 2;
    if (sw && (w > sw - 80 || h > sh - 120)) {
        w = PLANEWIDTH;
        h = PLANEHEIGHT;
    }
    // Beside the main window, on the side with room, not over it.
    int x = std::max(0, (sw - w) / 2), y = std::max(0, (sh - h) / 2);
    PlatRect main{0, 0, 0, 0};
    if (hwndmain && sw) {
        PlatGetWindowRect(hwndmain, &main);
        const int right = sw - main.right - 8, left = main.left - 8;
        const int room = std::max(right, left);
        if (room >= PLANEWIDTH) {
            if (w > room) {
                w = room;
                h = room * PLANEHEIGHT / PLANEWIDTH;
            }
            x = right >= left ? main.right + 8 : main.left - 8 - w;
            y = std::clamp(main.top, 0, std::max(0, sh - h));
        } else {
            // No room beside it: the plane's own size below it or above it
            // (past its menu bar and a frame's title), else at the screen's
            // edge on the roomier side, over as little of it as can be.
            w = PLANEWIDTH;
            h = PLANEHEIGHT;
            const int gap = 40;
            x = std::clamp(main.left, 0, std::max(0, sw - w));
            if (main.bottom + gap + h <= sh) {
                y = main.bottom + gap;
            } else if (main.top - gap - h >= 0) {
                y = main.top - gap - h;
            } else {
                x = right >= left ? std::max(0, sw - w) : 0;
                y = std::clamp(main.top, 0, std::max(0, sh - h));
            }
        }
    }
    // Where it was last, when that is still on the screen.
    int place[4];
    for (int i = 0; i < 4; ++i)
        place[i] = PlatGetSetting(PLACEKEYS[i], -1);
    if (place[0] >= 0 && place[1] >= 0 && place[2] >= 64 && place[3] >= 64 &&
        (!sw || (place[0] + 32 <= sw && place[1] + 32 <= sh))) {
        x = place[0];
        y = place[1];
        w = place[2];
        h = place[3];
    }
    WindowHandle wnd =
        PlatCreateWindow(PREVIEWCLASS, PREVIEWTITLE, WS_OVERLAPPEDWINDOW, x, y, w, h, nullptr, 0);
    if (!wnd) return -1;
    previewwnd = wnd;
    ShowRecordingState();
    PlatSetAccelerators(wnd, &previewacceltable);
    PlatShowWindow(wnd, true);
    return 0;
}

void PreviewClose() {
    if (!previewwnd) return;
    if (recorder) PreviewStopRecording();
    if (!PlatIsFullScreen(previewwnd)) {
        PlatRect r{0, 0, 0, 0};
        PlatGetWindowRect(previewwnd, &r);
        const int place[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
        for (int i = 0; i < 4; ++i)
            PlatSetSetting(PLACEKEYS[i], place[i]);
    }
    WindowHandle w = previewwnd;
    previewwnd = nullptr;
    leftheld = rightheld = false;
    PlatDestroyWindow(w);
}

// Recording comes before the window test, so a recording started with no window open still gets
// its frames.
void PreviewFrame() {
    RecordFrames();
    if (!previewwnd) return;
    PlatInvalidateRect(previewwnd, nullptr, false);
    PlatUpdateWindow(previewwnd);
}

void PreviewDisplayChanged() {
    if (previewwnd) PlatInvalidateRect(previewwnd, nullptr, false);
}

bool PreviewSharp() {
    return sharp;
}

bool PreviewRecording() {
    return recorder != nullptr;
}

int PreviewStartRecording(const char* path) {
    if (recorder) PreviewStopRecording();
    auto rec = std::make_unique<VideoRecorder>();
    // With Settings, Sound on, the recording has the title's sound.
    if (!rec->open(path ? path : "", ShellSoundRecordable() ? SoundEngine::Rate : 0)) {
        Tell(rec->error());
        return -1;
    }
    if (!rec->notice().empty()) Tell(rec->notice());
    recorder = std::move(rec);
    recordwasplaying = false;
    recordedupto = 0;
    soundfrom = -1;
    ShowRecordingState();
    return 0;
}

void PreviewChooseRecording() {
    if (PreviewOpen() == 0) ChooseRecording();
}

int PreviewStopRecording() {
    if (!recorder) return 0;
    std::unique_ptr<VideoRecorder> rec = std::move(recorder);
    ShowRecordingState();
    ShellSoundRecordingEnd();
    if (!rec->finish()) {
        Tell(rec->error());
        return -1;
    }
    return 0;
}

LResult PreviewWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        Forward(msg, wparam, lparam);
        return 0;
    case WM_RBUTTONDOWN: {

        // The title owns the right button over the picture; the context
        // menu comes off it, or with Shift or Ctrl held.
        int dx, dy;
        bool onpicture =
            PreviewToDisplay(CurrentLayout(), GetXLParam(lparam), GetYLParam(lparam), &dx, &dy);
        if (!onpicture || (wparam & (MK_SHIFT | MK_CONTROL)) || mulMode != MODE_PLAYBACK)
            ContextMenu(hwnd, GetXLParam(lparam), GetYLParam(lparam));
        else
            Forward(msg, wparam, lparam);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // The second press of a double click still reaches the title.
        Forward(WM_LBUTTONDOWN, wparam, lparam);
        PlatSetFullScreen(hwnd, !PlatIsFullScreen(hwnd));
        return 0;
    case WM_COMMAND:
        switch (LoWord(wparam)) {
        case PVC_FULLSCREEN:
            PlatSetFullScreen(hwnd, !PlatIsFullScreen(hwnd));
            break;
        case PVC_LEAVEFULLSCREEN:
            PlatSetFullScreen(hwnd, false);
            break;
        case PVC_SHARP:
            SetSharp(true);
            break;
        case PVC_SMOOTH:
            SetSharp(false);
            break;
        case PVC_RECORD:
            ChooseRecording();
            break;
        case PVC_STOPRECORD:
            PreviewStopRecording();
            break;
        }
        return 0;
    case WM_CLOSE:
        PreviewClose();
        return 0;
    }
    return PlatDefWindowProc(hwnd, msg, wparam, lparam);
}
