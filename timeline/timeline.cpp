// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline of a script (timeline.h).
#include "timeline/timeline.h"

#include "analysis/analysis.h"
#include "picture/display.h"
#include "platform/markup.h"
#include "platform/plane.h"
#include "project/prefs.h"
#include "script/commands.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// Turns the lines of a script into timeline bars, then shows those bars either as a painted image
// or as SVG text. TimelineBars comes first: it works out each line's start, duration, lane, label,
// warnings and picture path, and the two renderers read only the finished bars. Both renderers
// take their coordinates from TimelineLayout and their pictures from TimelineThumbs, so a bar has
// the same place and size in either form. The lane number is the shared key: it indexes the
// titles, the classes and both colour tables.
struct LaneRow {
    const char* cls;
    const char* title;
};
// The rows stand in the order of QV_TIMELINE_LANES and are indexed by lane number, so the colour
// tables below must keep that order too.
constexpr LaneRow lanes[] = {
#define QV_LANE_ROW(id, cls, title) {cls, title},
    QV_TIMELINE_LANES(QV_LANE_ROW)
#undef QV_LANE_ROW
};

// Each lane's colour: the bar's fill, light, with a darker edge.
constexpr QRgb LANEFILL[LANECOUNT] = {0xffcfe0f7, 0xffe9dcf5, 0xffd6f0d6, 0xfff5e6c8};
// A lane added without a colour here still compiles: its entry becomes 0 and draws as black.
constexpr QRgb LANEEDGE[LANECOUNT] = {0xff4a78b5, 0xff7f5aa8, 0xff3f8f3f, 0xffa8782a};

// A script field may fill its whole array with no terminating zero, so the length is bounded by N
// instead of being left to strlen.
template <size_t N> std::string Slot(const char (&slot)[N]) {
    return std::string(slot, strnlen(slot, N));
}

std::string TimeText(long frames) {
    char t[20];
    RenderTime(t, frames);
    return t;
}

// Control characters have no place in XML 1.0.
std::string Escape(const std::string& s) {
    std::string kept;
    kept.reserve(s.size());
    // The cast keeps bytes from 0x80 up: as a signed char they would be negative and UTF-8 text
    // would lose them. A carriage return is dropped, while a newline stays because the bar texts
    // use it between warnings.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') kept += c;
    return PlatEscapeMarkup(kept);
}

// The ruler's step: a labelled tick every so many frames, wider apart than
// 70 pixels.
long RulerStep(double framewidth) {
    // The steps must stay in ascending order, since the first one that is wide enough wins. At 0.5
    // pixels a frame, 60 frames give 30 pixels and 150 give 75, so the step is 150.
    static const long steps[] = {1,   5,   10,   15,   30,   60,    150,   300,
                                 600, 900, 1800, 3600, 9000, 18000, 36000, 108000};
    for (long s : steps)
        if (s * framewidth >= 70) return s;
    // Also the answer for a frame width of 0. The step is never 0, which the ruler loops and the
    // division in TimelineDraw rely on.
    return 108000;
}

} // namespace

// A lane out of range gives an empty string, not null, so the result can go straight into
// formatted text.
const char* TimelineLaneClass(int lane) {
    return lane >= 0 && lane < LANECOUNT ? lanes[lane].cls : "";
}

const char* TimelineLaneTitle(int lane) {
    return lane >= 0 && lane < LANECOUNT ? lanes[lane].title : "";
}

// The order of the tests matters: the keywords named here get their lane before their play kind is
// looked at.
int TimelineLaneOf(int kw) {
    switch (kw) {
    case KW_RECT:
    case KW_RECT_BG:
    case KW_TEXT:
    case KW_TEXT_BG:
    case KW_TEXTFILE:
    case KW_TEXTFILE_BG:
    case KW_FONT:
        return LANE_TEXT;
    case KW_PLAY:
    case KW_LOOP:
    case KW_STOP:
    case KW_PAUSE_AUDIO:
    case KW_VOLUME:
    case KW_MASTERVOL:
        return LANE_SOUND;
    default:
        break;
    }
    // A keyword below 0 is settled here, before it can reach the keyword lookups.
    if (kw < 0) return LANE_CONTROL;
    switch (ScriptKeywordPlayKind(kw)) {
    case PK_PICTURE:
    case PK_TRANSITION:
        return LANE_PICTURES;
    case PK_COLOUR:
        return LANE_TEXT;
    default:
        break;
    }
    // The picture commands playback does not carry out (animations, movies,
    // EP loads) are still pictures to the author.
    return ScriptKeywordCheck(kw) == AC_PICTURE ? LANE_PICTURES : LANE_CONTROL;
}

std::vector<TimelineBar> TimelineBars(const SCRIPTLINE* recs, int lines, const unsigned char* cut) {
    std::vector<TimelineBar> bars;
    if (!recs || lines <= 0) return bars;
    lines = std::min(lines, SCRIPTMAXLINES);
    // One byte of warning bits for each line, filled in a single call over the whole script and
    // read back by index in the loop.
    std::vector<unsigned char> warn(static_cast<size_t>(lines));
    ANLineWarnings(recs, lines, cut, warn.data());
    for (int i = 0; i < lines; ++i) {
        const SCRIPTLINE& r = recs[i];
        TimelineBar b;
        b.line = i + 1;
        b.start = std::max(0L, ParseTime(Slot(r.start).c_str()));
        long d = ParseTime(Slot(r.duration).c_str());
        // A line with no duration, unless it is the last, lasts until the next line starts: a
        // start of 0 followed by one of 150 gives 150 frames. A next start that is not later gives
        // 0. A duration that parses below 0 is treated the same way, and on the last line becomes
        // 0.
        if (d < 0 || (r.duration[0] == '\0' && i + 1 < lines)) {
            // On the last line the index stays at i, so nothing past the end of recs is read; the
            // value is then not used.
            const long next = ParseTime(Slot(recs[i + 1 < lines ? i + 1 : i].start).c_str());
            d = i + 1 < lines && next > b.start ? next - b.start : 0;
        }
        b.duration = d;
        const std::string command = Slot(r.command);
        const int kw = FindScriptKeyword(command.c_str());
        b.lane = TimelineLaneOf(kw);
        b.label = std::to_string(b.line) + " " + command;
        std::string text = TimeText(b.start) + "  " + command;
        // The two fields are joined with nothing between them, so the path has to bring its own
        // separator. A result ending in a slash names no file and gets no picture below.
        const std::string file = Slot(r.filepath) + Slot(r.filename);
        for (const std::string& f : {file, Slot(r.param1), Slot(r.param2)})
            if (!f.empty()) text += "  " + f;
        b.warnings = warn[static_cast<size_t>(i)];
        if (b.warnings & ANLINE_TOOCLOSE) text += "\nToo close to the picture change before it";
        if (b.warnings & ANLINE_MISSING) text += "\n" + file + " doesn't exist";
        b.text = text;
        // A picture change shows its picture.
        if (b.lane == LANE_PICTURES && !file.empty() && file.back() != '/' &&
            ScriptKeywordCheck(kw) == AC_PICTURE) {
            // A path too long for the buffer, or one that ParsePathToPC does not convert, is kept
            // as the script spells it.
            char pc[PATHBUFSIZE];
            if (file.size() < sizeof pc &&
                ParsePathToPC(file.c_str(), pc, theprefs.quopaths, theprefs.pcpaths) == 0)
                b.picture = pc;
            else
                b.picture = file;
        }
        bars.push_back(std::move(b));
    }
    return bars;
}

long TimelineLength(const std::vector<TimelineBar>& bars) {
    // Starting at 1 keeps the length positive with no bars. A bar of no duration counts as one
    // frame, so one at 150 ends at 151.
    long end = 1;
    for (const TimelineBar& b : bars)
        end = std::max(end, b.start + std::max(b.duration, 1L));
    return end;
}

int TimelineLayout::Width(long length) const {
    return left + static_cast<int>(std::ceil(static_cast<double>(length) * framewidth)) + 24;
}

int TimelineLayout::X(long frame) const {
    return left + static_cast<int>(std::lround(static_cast<double>(frame) * framewidth));
}

long TimelineLayout::FrameAt(int x) const {
    if (x <= left || framewidth <= 0) return 0;
    return static_cast<long>(std::floor((x - left) / framewidth));
}

// The width is the difference of two rounded edges, so a bar ends on the pixel where one starting
// at its end begins. The minimum of 3 pixels keeps very short bars visible, even if they then
// overlap the next.
void TimelineLayout::BarRect(const TimelineBar& b, int* x, int* y, int* w, int* h) const {
    *x = X(b.start);
    *w = std::max(3, X(b.start + b.duration) - *x);
    *y = LaneY(b.lane) + 4;
    *h = laneh - 8;
}

// The file is checked with stat on every call, so a changed picture is reloaded. The reference
// points into the cache, and a later call for the same path may replace the image behind it.
const QImage& TimelineThumbs::Get(const std::string& pcpath, int w, int h) {
    struct stat info {};
    const bool exists = stat(pcpath.c_str(), &info) == 0;
    Entry& e = cache[pcpath];
    const long long mtime =
        exists ? static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec
               : 0;
    const long long size = exists ? static_cast<long long>(info.st_size) : -1;
    // A null image also counts as a hit, so a picture that failed to load is not tried again until
    // its size or time changes. Size -1 stands for a file that is not there.
    if (e.size == size && e.mtime == mtime && (e.image.isNull() || e.image.width() == w))
        return e.image;
    e.mtime = mtime;
    e.size = size;
    e.image = QImage();
    if (!exists) return e.image;
    auto plane = std::make_unique<unsigned char[]>(PLANESIZE);
    std::memset(plane.get(), 0, PLANESIZE);
    if (DisplayLoad(pcpath.c_str(), plane.get(), 0, 0) != 0) return e.image;
    // This image only borrows the plane's memory, which is freed on return. The conversion to
    // another pixel format below gives the cached thumbnail pixels of its own.
    QImage full(plane.get(), PLANEWIDTH, PLANEHEIGHT, PLANEROWBYTES, QImage::Format_BGR888);
    e.image = full.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    return e.image;
}

// A width of 0 or less draws the whole timeline, a negative playhead draws none, and thumbs may be
// null.
QImage TimelineDraw(const std::vector<TimelineBar>& bars, const TimelineLayout& lay,
                    TimelineThumbs* thumbs, long playhead, int selected, int scroll, int width,
                    double scale) {
    const long length = TimelineLength(bars);
    const int full = lay.Width(length);
    const int w = width > 0 ? width : full;
    const bool scaled = scale > 0 && scale != 1.0;
    auto device = [&](int v) { return scaled ? static_cast<int>(std::lround(v * scale)) : v; };
    QImage img(device(std::max(1, w)), device(lay.Height()), QImage::Format_RGB32);
    // The painter then works in the layout's pixels; without smoothing, a
    // thumbnail drawn at the device's size takes each of its pixels whole.
    if (scaled) img.setDevicePixelRatio(scale);
    img.fill(0xffffffff);
    QPainter p(&img);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const int left = lay.left;
    // Everything right of the lane titles moves with the scroll.
    p.save();
    // The clip is set before the translation, so it stays fixed in the window and keeps scrolled
    // bars off the lane titles.
    p.setClipRect(left, 0, w - left, lay.Height());
    p.translate(-scroll, 0);
    const long first = lay.FrameAt(left + scroll);
    const long last = lay.FrameAt(left + scroll + w) + 1;
    // Ruler.
    p.fillRect(left + scroll, 0, w, lay.ruler, QColor(0xee, 0xee, 0xee));
    const long step = RulerStep(lay.framewidth);
    // Starts at the tick at or before the first visible frame, so a label cut by the left edge is
    // still drawn: with first at 400 and a step of 150, it begins at 300.
    for (long f = first / step * step; f <= last; f += step) {
        const int x = lay.X(f);
        p.setPen(QColor(0x88, 0x88, 0x88));
        p.drawLine(x, lay.ruler - 6, x, lay.Height());
        p.setPen(Qt::black);
        p.drawText(x + 3, 14, QString::fromStdString(TimeText(f)));
    }
    // Runs one past the last lane to draw the line that closes it below.
    for (int l = 0; l <= LANECOUNT; ++l) {
        p.setPen(QColor(0xcc, 0xcc, 0xcc));
        p.drawLine(left + scroll, lay.LaneY(l), left + scroll + w, lay.LaneY(l));
    }
    for (const TimelineBar& b : bars) {
        if (b.start > last || b.start + b.duration < first) continue;
        int x, y, bw, bh;
        lay.BarRect(b, &x, &y, &bw, &bh);
        const bool warn = b.warnings != 0;
        p.fillRect(x, y, bw, bh, QColor::fromRgb(LANEFILL[b.lane]));
        QPen edge(QColor::fromRgb(warn ? 0xffd02020 : LANEEDGE[b.lane]));
        edge.setWidth(b.line == selected ? 3 : (warn ? 2 : 1));
        // Selection overrides the warning colour; the exclamation mark still shows the warning.
        if (b.line == selected) edge.setColor(QColor(0x10, 0x10, 0x10));
        p.setPen(edge);
        // QPainter's outline reaches one pixel beyond the given width and height, hence the
        // subtraction.
        p.drawRect(x, y, bw - 1, bh - 1);
        int tx = x + 3;
        if (thumbs && !b.picture.empty() && bw > 8) {
            const QImage& t = thumbs->Get(b.picture, lay.thumbw, lay.thumbh);
            const int th = std::min(lay.thumbh, bh - 4);
            if (!t.isNull()) {
                // Source and target have the same size, so a narrow bar crops the thumbnail
                // instead of squeezing it: a bar 40 wide shows at most its first 36 pixels.
                p.drawImage(QRect(x + 2, y + 2, std::min(lay.thumbw, bw - 4), th), t,
                            QRect(0, 0, std::min(lay.thumbw, bw - 4), th));
                tx = x + 2 + std::min(lay.thumbw, bw - 4) + 3;
            }
        }
        if (warn) {
            p.setPen(QColor(0xd0, 0x20, 0x20));
            p.drawText(x + bw - 9, y + 12, QStringLiteral("!"));
        }
        // The 10 pixels held back leave space for the warning mark at the right end.
        const int room = x + bw - tx - 10;
        if (room > 12) {
            p.setPen(Qt::black);
            const QString label =
                p.fontMetrics().elidedText(QString::fromStdString(b.label), Qt::ElideRight, room);
            p.drawText(tx, y + bh / 2 + 4, label);
        }
    }
    if (playhead >= 0) {
        const int x = lay.X(playhead);
        p.setPen(QPen(QColor(0xe0, 0x10, 0x10), 2));
        p.drawLine(x, 0, x, lay.Height());
    }
    // Drops the clip and the scroll, so the titles are painted at fixed places.
    p.restore();
    // Lane titles, fixed on the left.
    p.fillRect(0, 0, left, lay.Height(), QColor(0xf4, 0xf4, 0xf4));
    p.setPen(Qt::black);
    for (int l = 0; l < LANECOUNT; ++l)
        p.drawText(6, lay.LaneY(l) + lay.laneh / 2 + 4, QString::fromUtf8(TimelineLaneTitle(l)));
    p.setPen(QColor(0xaa, 0xaa, 0xaa));
    p.drawLine(left - 1, 0, left - 1, lay.Height());
    p.end();
    return img;
}

// Writes the full length, with no scroll, selection or playhead. Null thumbs leave the pictures
// out.
std::string TimelineSvg(const std::vector<TimelineBar>& bars, const TimelineLayout& lay,
                        TimelineThumbs* thumbs) {
    const long length = TimelineLength(bars);
    const int w = lay.Width(length), h = lay.Height();
    std::string s;
    // Holds only pieces of limited length, the header being the longest. Script text and image
    // data are appended to the string directly, because snprintf would cut them at 511 bytes.
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\" data-frames=\"%ld\">\n"
                  "<style>.bar text{font:11px sans-serif}.lane text{font:12px sans-serif}"
                  ".ruler text{font:10px sans-serif}.warn-tooclose rect,.warn-missing rect"
                  "{stroke:#d02020;stroke-width:2}</style>\n",
                  w, h, w, h, length);
    s += buf;
    s += "<g class=\"ruler\">\n";
    const long step = RulerStep(lay.framewidth);
    for (long f = 0; f <= length; f += step) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#888\"/>"
                      "<text x=\"%d\" y=\"14\">%s</text>\n",
                      lay.X(f), lay.ruler - 6, lay.X(f), h, lay.X(f) + 3, TimeText(f).c_str());
        s += buf;
    }
    s += "</g>\n";
    for (int l = 0; l < LANECOUNT; ++l) {
        std::snprintf(buf, sizeof buf,
                      "<g class=\"lane %s\"><line x1=\"0\" y1=\"%d\" x2=\"%d\" y2=\"%d\" "
                      "stroke=\"#ccc\"/><text x=\"6\" y=\"%d\">%s</text></g>\n",
                      TimelineLaneClass(l), lay.LaneY(l), w, lay.LaneY(l),
                      lay.LaneY(l) + lay.laneh / 2 + 4, TimelineLaneTitle(l));
        s += buf;
    }
    for (const TimelineBar& b : bars) {
        int x, y, bw, bh;
        lay.BarRect(b, &x, &y, &bw, &bh);
        std::string cls = std::string("bar ") + TimelineLaneClass(b.lane);
        // The style sheet's stroke for these classes wins over the stroke attribute on the
        // rectangle, so the lane's edge colour can be written regardless.
        if (b.warnings & ANLINE_TOOCLOSE) cls += " warn-tooclose";
        if (b.warnings & ANLINE_MISSING) cls += " warn-missing";
        std::snprintf(buf, sizeof buf,
                      "<g class=\"%s\" data-line=\"%d\" data-start=\"%ld\" data-duration=\"%ld\">",
                      cls.c_str(), b.line, b.start, b.duration);
        s += buf;
        s += "<title>" + Escape(b.text) + "</title>";
        // The mask removes the alpha byte so that six digits remain: 0xffcfe0f7 becomes #cfe0f7.
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06x\" "
                      "stroke=\"#%06x\"/>",
                      x, y, bw, bh, LANEFILL[b.lane] & 0xffffff, LANEEDGE[b.lane] & 0xffffff);
        s += buf;
        int tx = x + 3;
        if (thumbs && !b.picture.empty()) {
            const QImage& t = thumbs->Get(b.picture, lay.thumbw, lay.thumbh);
            if (!t.isNull()) {
                // The thumbnail is embedded as PNG data, so the SVG needs no other file. It is
                // written at full thumbnail size whatever the bar's width.
                QByteArray png;
                QBuffer out(&png);
                out.open(QIODevice::WriteOnly);
                t.save(&out, "PNG");
                std::snprintf(buf, sizeof buf,
                              "<image x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                              "xlink:href=\"data:image/png;base64,",
                              x + 2, y + 2, lay.thumbw, lay.thumbh);
                s += buf;
                s += png.toBase64().toStdString();
                s += "\"/>";
                tx = x + 2 + lay.thumbw + 3;
            }
        }
        std::snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\">", tx, y + bh / 2 + 4);
        s += buf;
        // The label carries the command as the script has it, so it must be escaped or a stray <
        // would break the XML.
        s += Escape(b.label) + "</text></g>\n";
    }
    s += "</svg>\n";
    return s;
}
