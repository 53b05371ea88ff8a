// SPDX-License-Identifier: GPL-3.0-or-later
// A script as time: each line a bar from its start for its duration, in a
// lane by what the line does, with a small picture where the picture
// changes and the Analysis's warnings on their bars. The desktop's Timeline
// window and quorvane-cli timeline draw the same layout.
#pragma once

#include "script/script.h"

#include <QImage>

#include <map>
#include <string>
#include <vector>

// The lanes, as X(ID, class name in the SVG, title on the left).
#define QV_TIMELINE_LANES(X)                                                                       \
    X(PICTURES, "pictures", "Pictures")                                                            \
    X(TEXT, "text", "Text, rects")                                                                 \
    X(SOUND, "sound", "Sound")                                                                     \
    X(CONTROL, "control", "Control")

enum TimelineLane {
#define QV_LANE_ENUM(id, cls, title) LANE_##id,
    QV_TIMELINE_LANES(QV_LANE_ENUM)
#undef QV_LANE_ENUM
        LANECOUNT
};
const char* TimelineLaneClass(int lane);
const char* TimelineLaneTitle(int lane);
// The lane of a line's command (its keyword, KW_*, or -1 for one not known).
int TimelineLaneOf(int keyword);

struct TimelineBar {
    int line;               // from 1, as the grid counts
    long start, duration;   // frames
    int lane;               // LANE_*
    std::string label;      // "7 Curtain Open"
    std::string text;       // the whole line, for the tooltip
    unsigned char warnings; // ANLINE_* of the Analysis
    std::string picture;    // PC path of the picture it shows, "" for none
};

// The bars of the first `lines` records. Durations are the records' own
// (the grid's); a line without one lasts until the next line's start.
std::vector<TimelineBar> TimelineBars(const SCRIPTLINE* recs, int lines,
                                      const unsigned char* cut = nullptr);
// The frame after the last bar ends (at least 1).
long TimelineLength(const std::vector<TimelineBar>& bars);

// Where things are drawn, in pixels, for a zoom of `framewidth` pixels a
// frame.
struct TimelineLayout {
    double framewidth = 2.0;
    int left = 96;   // the lane titles
    int ruler = 22;  // the time ruler on top
    int laneh = 46;  // height of a lane
    int thumbw = 44; // a picture, 384 x 280 scaled
    int thumbh = 32;
    int Width(long length) const;
    int Height() const { return ruler + laneh * LANECOUNT + 4; }
    int X(long frame) const;
    long FrameAt(int x) const; // the frame under x, clamped at 0
    int LaneY(int l) const { return ruler + l * laneh; }
    // The bar's rectangle: its line at least 3 pixels wide.
    void BarRect(const TimelineBar& b, int* x, int* y, int* w, int* h) const;
};

// Small pictures by PC path, decoded once each while their files stay as
// they are.
class TimelineThumbs {
  public:
    // The picture's thumbnail; a null image when it cannot be read.
    const QImage& Get(const std::string& pcpath, int w, int h);
    void Clear() { cache.clear(); }

  private:
    struct Entry {
        QImage image;
        long long mtime = 0, size = -1;
    };
    std::map<std::string, Entry> cache;
};

// The whole timeline as a picture, frames [from, to) of it across `width`
// pixels when width > 0 (a window's view), else all of it. playhead >= 0
// draws the playhead at that frame; selected >= 1 marks that line. A scale
// other than 1 draws it for a scaled screen: the same layout in that many
// pixels a pixel (its device pixel ratio), text and lines at full
// resolution, each pixel of a thumbnail a block.
QImage TimelineDraw(const std::vector<TimelineBar>& bars, const TimelineLayout& lay,
                    TimelineThumbs* thumbs, long playhead = -1, int selected = 0, int scroll = 0,
                    int width = 0, double scale = 1.0);
// The same as SVG: one <g> per line with class "bar LANE" (and
// "warn-tooclose", "warn-missing"), data-line, data-start and
// data-duration (frames), its tooltip as <title>.
std::string TimelineSvg(const std::vector<TimelineBar>& bars, const TimelineLayout& lay,
                        TimelineThumbs* thumbs);
