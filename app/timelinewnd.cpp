// SPDX-License-Identifier: GPL-3.0-or-later
// The Timeline window (timelinewnd.h).
#include "app/timelinewnd.h"

#include "app/playfrom.h"
#include "app/shell.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "script/script.h"
#include "scriptcreator/editor.h"
#include "shellstate/appstate.h"
#include "timeline/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

WindowHandle timelinewnd = nullptr;

namespace {

constexpr char TIMELINECLASS[] = "QVTIMELINE";
constexpr char TIMELINETITLE[] = "QUORVANE: Timeline";
constexpr double MINZOOM = 0.05, MAXZOOM = 16.0;

bool classregistered = false;
TimelineLayout layout;
int scroll = 0;
TimelineThumbs thumbs;
// A press on a bar: which line, where in it, whether it moved.
int dragline = -1;
int grabdx = 0;
int dragx = 0;
bool dragged = false;

// What the window shows: the running script while playback runs, the
// grid's otherwise.
bool ShowsPlayback() {
    return playingback && pbscript && mulMode == MODE_PLAYBACK;
}

std::vector<TimelineBar> Bars() {
    if (ShowsPlayback())
        return TimelineBars(reinterpret_cast<const SCRIPTLINE*>(pbscript),
                            CountScriptLines(pbscript), PlaybkScriptRead().cut);
    std::vector<SCRIPTLINE> recs;
    for (int i = 0; i < scriptlinemax && i < SCRIPTMAXLINES && scriptlinept[i]; ++i)
        recs.push_back(*scriptlinept[i]);
    return TimelineBars(recs.data(), static_cast<int>(recs.size()));
}

int ClientWidth() {
    PlatRect r{0, 0, 0, 0};
    PlatGetClientRect(timelinewnd, &r);
    return std::max(1, r.right - r.left);
}

// Keeps the view within the timeline.
void ClampScroll(const std::vector<TimelineBar>& bars) {
    const int most = std::max(0, layout.Width(TimelineLength(bars)) - ClientWidth());
    scroll = std::clamp(scroll, 0, most);
}

// Scrolls so that frame is in view.
void ShowFrame(long frame) {
    const int x = layout.X(frame) - layout.left;
    const int view = ClientWidth() - layout.left - 20;
    if (x < scroll) scroll = std::max(0, x - 20);
    if (x > scroll + view) scroll = x - view / 2;
}

// The 24-bit rows the platform draws from.
std::vector<unsigned char> BgrRows(const QImage& img) {
    const QImage bgr = img.convertToFormat(QImage::Format_BGR888);
    std::vector<unsigned char> rows(static_cast<size_t>(bgr.width()) * 3 * bgr.height());
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y) * bgr.width() * 3, bgr.constScanLine(y),
                    static_cast<size_t>(bgr.width()) * 3);
    return rows;
}

// The timeline as the window shows it, at scale device pixels a pixel.
QImage Picture(const std::vector<TimelineBar>& bars, double scale) {
    const bool playing = ShowsPlayback();
    const long playhead = playing ? playedframes : -1;
    const int selected = playing ? (pbline > 0 ? pbline : 1) : scriptlinecur + 1;
    QImage img =
        TimelineDraw(bars, layout, &thumbs, playhead, selected, scroll, ClientWidth(), scale);
    if (dragline < 0 || !dragged) return img;
    // Where the bar would go: its left edge and top, each pixel of them
    // the device pixels it covers.
    auto device = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    for (const TimelineBar& b : bars) {
        if (b.line != dragline + 1) continue;
        int x, y, w, h;
        layout.BarRect(b, &x, &y, &w, &h);
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = dragx - grabdx; xx < dragx - grabdx + std::max(w, 3); ++xx) {
                if (xx < 0 || (xx != dragx - grabdx && yy != y)) continue;
                for (int dy = device(yy); dy < device(yy + 1) && dy < img.height(); ++dy)
                    for (int dx = device(xx); dx < device(xx + 1) && dx < img.width(); ++dx)
                        img.setPixel(dx, dy, 0xff202020);
            }
    }
    return img;
}

void Paint(WindowHandle hwnd) {
    DrawContext* dc = PlatBeginPaint(hwnd);
    if (!dc) return;
    const std::vector<TimelineBar> bars = Bars();
    ClampScroll(bars);
    const QImage img = Picture(bars, 1.0);
    const std::vector<unsigned char> rows = BgrRows(img);
    PlatDrawBitmap(dc, 0, 0, img.width(), img.height(), 0, 0, rows.data(), img.width(),
                   img.height());
    // On a scaled screen the text and lines are drawn again at its pixels.
    const double scale = PlatDeviceScale(dc);
    if (scale != 1.0) {
        const QImage sharp = Picture(bars, scale);
        const PlatRect dest{0, 0, img.width(), img.height()};
        PlatDrawDeviceBitmap(dc, &dest, BgrRows(sharp).data(), sharp.width(), sharp.height());
    }
    PlatEndPaint(hwnd, dc);
}

// The bar under a point of the client area, or null.
const TimelineBar* BarAt(const std::vector<TimelineBar>& bars, int px, int py) {
    const int x = px + scroll;
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        int bx, by, bw, bh;
        layout.BarRect(*it, &bx, &by, &bw, &bh);
        if (x >= bx && x < bx + bw && py >= by && py < by + bh) return &*it;
    }
    return nullptr;
}

void ButtonDown(int px, int py) {
    if (px < layout.left) return;
    PlatSetFocus(timelinewnd);
    const long frame = layout.FrameAt(px + scroll);
    if (py < layout.ruler) {
        // A seek within the running script, on the title's clock.
        if (playingback && mulMode == MODE_PLAYBACK) {
            PlaybkSeek(playedframestotal - playedframes + frame);
            ShellShowPlayingLine();
            TimelineRefresh();
        }
        return;
    }
    if (ShowsPlayback()) return;
    const std::vector<TimelineBar> bars = Bars();
    const TimelineBar* b = BarAt(bars, px, py);
    if (!b) return;
    ScriptSelectLine(b->line - 1);
    dragline = b->line - 1;
    grabdx = px + scroll - layout.X(b->start);
    dragx = px + scroll;
    dragged = false;
    TimelineRefresh();
}

void ButtonUp(int px) {
    if (dragline < 0) return;
    const int line = dragline;
    dragline = -1;
    if (dragged && mulMode == MODE_SCRIPT) {
        ScriptSetLineStart(line, layout.FrameAt(px + scroll - grabdx));
    }
    dragged = false;
    TimelineRefresh();
}

// Zooms by factor keeping the frame under pixel px of the view where it is.
void ZoomAbout(int px, double factor) {
    px = std::max(px, layout.left);
    const long frame = layout.FrameAt(px + scroll);
    TimelineSetZoom(layout.framewidth * factor);
    scroll = layout.X(frame) - px;
}

constexpr double ZOOMSTEP = 1.5; // a key press or a notch of the wheel

bool Key(int vk, unsigned mods) {
    const std::vector<TimelineBar> bars = Bars();
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
        // About the middle of the view.
        ZoomAbout(ClientWidth() / 2, vk == VK_UP ? ZOOMSTEP : 1 / ZOOMSTEP);
        break;
    case VK_ADD:
    case VK_SUBTRACT:
        if (!(mods & MK_CONTROL)) return false;
        ZoomAbout(ClientWidth() / 2, vk == VK_ADD ? ZOOMSTEP : 1 / ZOOMSTEP);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (mods & MK_SHIFT) {
            scroll += (vk == VK_LEFT ? -1 : 1) * (ClientWidth() - layout.left) * 3 / 4;
        } else if (!ShowsPlayback() && !bars.empty()) {
            const int line = std::clamp(scriptlinecur + (vk == VK_LEFT ? -1 : 1), 0,
                                        static_cast<int>(bars.size()) - 1);
            ScriptSelectLine(line);
            ShowFrame(bars[static_cast<size_t>(line)].start);
        }
        break;
    default:
        return false;
    }
    ClampScroll(bars);
    TimelineRefresh();
    return true;
}

// Ctrl+wheel zooms about the pointer; the wheel alone scrolls along the
// time, a tenth of the view a notch, towards later times as it turns
// towards the user.
void Wheel(int px, int delta, unsigned keys) {
    if (keys & MK_CONTROL) {
        ZoomAbout(px, std::pow(ZOOMSTEP, delta / static_cast<double>(WHEEL_DELTA)));
    } else {
        const int view = std::max(1, ClientWidth() - layout.left);
        scroll -=
            static_cast<int>(std::lround(static_cast<double>(delta) * view / (10.0 * WHEEL_DELTA)));
    }
    ClampScroll(Bars());
    TimelineRefresh();
}

} // namespace

double TimelineZoom() {
    return layout.framewidth;
}

void TimelineSetZoom(double framewidth) {
    layout.framewidth = std::clamp(framewidth, MINZOOM, MAXZOOM);
}

int TimelineScroll() {
    return scroll;
}

int TimelineOpen() {
    if (timelinewnd) {
        PlatShowWindow(timelinewnd, true);
        return 0;
    }
    if (!classregistered) {
        PlatWindowClass wc{TIMELINECLASS, TimelineWndProc, false, true, PlatRGB(255, 255, 255)};
        if (PlatRegisterClass(&wc) != 0) return -1;
        classregistered = true;
    }
    int sw = 0, sh = 0;
    PlatGetScreenSize(&sw, &sh);
    const int w = sw ? std::min(1000, sw - 40) : 1000;
    WindowHandle wnd = PlatCreateWindow(TIMELINECLASS, TIMELINETITLE, WS_OVERLAPPEDWINDOW, 20,
                                        sh ? std::max(0, sh - layout.Height() - 120) : 500, w,
                                        layout.Height() + 30, nullptr, 0);
    if (!wnd) return -1;
    timelinewnd = wnd;
    PlatShowWindow(wnd, true);
    return 0;
}

void TimelineClose() {
    if (!timelinewnd) return;
    WindowHandle w = timelinewnd;
    timelinewnd = nullptr;
    dragline = -1;
    PlatDestroyWindow(w);
}

void TimelineRefresh() {
    if (!timelinewnd) return;
    // The playhead stays in view while it plays.
    if (ShowsPlayback() && dragline < 0) ShowFrame(playedframes);
    PlatInvalidateRect(timelinewnd, nullptr, false);
}

LResult TimelineWndProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        ButtonDown(GetXLParam(lparam), GetYLParam(lparam));
        return 0;
    case WM_MOUSEMOVE:
        if (dragline >= 0 && (wparam & MK_LBUTTON)) {
            dragx = GetXLParam(lparam) + scroll;
            dragged = true;
            PlatInvalidateRect(hwnd, nullptr, false);
        }
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(GetXLParam(lparam));
        return 0;
    case WM_KEYDOWN:
        return Key(static_cast<int>(LoWord(wparam)), HiWord(wparam)) ? 1 : 0;
    case WM_MOUSEWHEEL:
        Wheel(GetXLParam(lparam), GetWheelDelta(wparam), LoWord(wparam));
        return 0;
    case WM_CLOSE:
        TimelineClose();
        return 0;
    }
    return PlatDefWindowProc(hwnd, msg, wparam, lparam);
}
