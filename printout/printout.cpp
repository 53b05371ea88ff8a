// SPDX-License-Identifier: GPL-3.0-or-later
// Printed pages of scripts and menus (see printout.h). The pages are laid out
// twice: a first pass only measures, so the second can print "Page N of M".
#include "printout/printout.h"

#include "platform/plane.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int MenuUnitsW = 768; // hotspot rectangles count half plane pixels
constexpr int MenuUnitsH = 560;

// strnlen stops at the first zero byte or at size, so a field that fills its whole array without a
// terminator is not read past its end.
QString Text(const char* s, size_t size) {
    return QString::fromLocal8Bit(s, static_cast<qsizetype>(strnlen(s, size)));
}
// f must be a real array: given a pointer, sizeof would yield the pointer's size and cut the text
// there.
#define FIELD(f) Text(f, sizeof(f))

// titles, widths and every row need the same number of cells, since the layout looks up a cell's
// width by its index. Both tables built below have widths that add up to 1, so they fill the page
// exactly.
struct Table {
    std::vector<QString> titles;
    std::vector<double> widths; // fractions of the page width
    std::vector<std::vector<QString>> rows;
};

// Lays pages out in device units; paints only when a painter is given.
class Pages {
  public:
    // Heads the first page at once, so a painter passed in must already be active on device. The
    // fonts and page size have to be set before startPage, which measures with them. total is 0 in
    // the measuring pass, where no footer is drawn.
    Pages(QPagedPaintDevice* device, QPainter* painter, QString heading, int total)
        : dev(device), p(painter), title(std::move(heading)), totalpages(total) {
        // Device units per point, a point being 1/72 inch: at 600 dpi this is 8.33, so pt(24) is
        // 200 units.
        unit = dev->logicalDpiY() / 72.0;
        pagew = dev->width();
        pageh = dev->height();
        body = QFont("DejaVu Sans");
        body.setPointSizeF(8.5);
        bold = body;
        bold.setBold(true);
        head = body;
        head.setPointSizeF(13);
        head.setBold(true);
        startPage();
    }

    double pt(double points) const { return points * unit; }
    double width() const { return pagew; }
    // Height left above the footer strip. It can go below zero after a gap near the foot; the next
    // line or row then sees too little room and starts a new page.
    double room() const { return pageh - pt(FooterPt) - y; }
    int count() const { return page; }
    QPainter* painter() const { return p; }
    // Top of the next item. Public because a layout that paints something itself, as the menu's
    // picture does, must move it on.
    double y = 0;

    // The footer goes first, while the painter is still on the old page and page still holds its
    // number. The measuring pass counts the page but leaves the device alone.
    void newPage() {
        footerLine();
        if (p) dev->newPage();
        ++page;
        startPage();
    }
    // newPage writes the footer of the page it leaves, so the last page gets its footer here.
    void end() { footerLine(); }

    void line(const QString& text, bool strong = false) {
        const QFont& f = strong ? bold : body;
        QFontMetricsF m(f, dev);
        if (m.height() > room()) newPage();
        if (p) {
            p->setFont(f);
            p->setPen(Qt::black);
            p->drawText(QRectF(0, y, pagew, m.height()), Qt::AlignLeft | Qt::TextSingleLine, text);
        }
        // Moves on with or without a painter; otherwise the two passes would break pages at
        // different places and the total would be wrong.
        y += m.height() + pt(2);
    }

    void gap(double points) { y += pt(points); }

    void table(const Table& t) {
        // A row is as tall as its tallest wrapped cell, at least one text line, plus 4 points. The
        // 6 points taken off the width match the insets in draw; if they differed, text would wrap
        // into more lines than were measured. 1e9 leaves the height unbounded.
        auto height = [&](const std::vector<QString>& cells, const QFont& f) {
            QFontMetricsF m(f, dev);
            double h = m.height();
            for (size_t c = 0; c < cells.size(); ++c) {
                QRectF r = m.boundingRect(QRectF(0, 0, t.widths[c] * pagew - pt(6), 1e9),
                                          Qt::TextWrapAnywhere | Qt::AlignLeft, cells[c]);
                h = std::max(h, r.height());
            }
            return h + pt(4);
        };
        auto draw = [&](const std::vector<QString>& cells, const QFont& f, double h) {
            if (p) {
                p->setFont(f);
                p->setPen(Qt::black);
                double x = 0;
                for (size_t c = 0; c < cells.size(); ++c) {
                    double w = t.widths[c] * pagew;
                    p->drawText(QRectF(x + pt(3), y + pt(2), w - pt(6), h - pt(4)),
                                Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, cells[c]);
                    x += w;
                }
            }
            y += h;
        };
        auto header = [&]() {
            double h = height(t.titles, bold);
            if (p) p->fillRect(QRectF(0, y, pagew, h), QColor(220, 220, 220));
            draw(t.titles, bold, h);
        };
        // Keeps the title row from starting at the very foot of a page, cut off from its rows.
        if (room() < 3 * QFontMetricsF(body, dev).height()) newPage();
        header();
        bool shade = false;
        for (const auto& row : t.rows) {
            double h = height(row, body);
            // Rows are not split: one that does not fit moves whole to the next page, under a
            // repeated title row.
            if (h > room()) {
                newPage();
                header();
            }
            // The fill comes before the text, which it would otherwise cover.
            if (p && shade) p->fillRect(QRectF(0, y, pagew, h), QColor(244, 244, 244));
            shade = !shade;
            draw(row, body, h);
        }
        if (p) {
            p->setPen(QPen(Qt::black, pt(0.5)));
            p->drawLine(QPointF(0, y), QPointF(pagew, y));
        }
        gap(8);
    }

  private:
    // Strip kept free at the foot of each page; the page number uses its lower 16 points.
    static constexpr double FooterPt = 24;

    void startPage() {
        QFontMetricsF m(head, dev);
        if (p) {
            p->setFont(head);
            p->setPen(Qt::black);
            p->drawText(QRectF(0, 0, pagew, m.height()), Qt::AlignLeft | Qt::TextSingleLine, title);
        }
        // Set in both passes, so content starts at the same height below the heading whether or
        // not it is painted.
        y = m.height() + pt(4);
        if (p) {
            p->setPen(QPen(Qt::black, pt(0.8)));
            p->drawLine(QPointF(0, y), QPointF(pagew, y));
        }
        y += pt(8);
    }

    void footerLine() {
        if (!p) return;
        p->setFont(body);
        p->setPen(Qt::black);
        QString text = QString("Page %1 of %2").arg(page).arg(totalpages);
        p->drawText(QRectF(0, pageh - pt(FooterPt) + pt(8), pagew, pt(FooterPt) - pt(8)),
                    Qt::AlignRight | Qt::AlignTop, text);
    }

    QPagedPaintDevice* dev;
    QPainter* p;
    QString title;
    int totalpages;
    double unit = 1, pagew = 0, pageh = 0;
    QFont body, bold, head;
    int page = 1;
};

// Runs layout once to count the pages, then again to paint them.
int TwoPass(QPagedPaintDevice* device, const QString& heading,
            const std::function<void(Pages&)>& layout) {
    // layout must take the same steps in both runs, with or without a painter; total is right only
    // if the page breaks agree.
    int total;
    {
        Pages dry(device, nullptr, heading, 0);
        layout(dry);
        total = dry.count();
    }
    QPainter painter;
    if (!painter.begin(device)) return -1;
    Pages pages(device, &painter, heading, total);
    layout(pages);
    pages.end();
    // The page count is returned only if the painter also finished well, else -1.
    return painter.end() ? pages.count() : -1;
}

QString Joined(const char* a, size_t asize, const char* b, size_t bsize) {
    QString first = Text(a, asize), second = Text(b, bsize);
    if (first.isEmpty()) return second;
    if (second.isEmpty()) return first;
    return first + "  " + second;
}

// The bits combine: ACT_LDOWN with ACT_RUP gives "left down, right up".
QString Activator(uint8_t act) {
    QStringList names;
    if (act & ACT_LDOWN) names << "left down";
    if (act & ACT_LUP) names << "left up";
    if (act & ACT_RDOWN) names << "right down";
    if (act & ACT_RUP) names << "right up";
    return names.isEmpty() ? QString("none") : names.join(", ");
}

} // namespace

int PrintScriptPages(QPagedPaintDevice* device, const PRINTSCRIPT& script) {
    QString heading = QString("Script ") + QString::fromLocal8Bit(script.target);
    if (script.compressed) heading += " (compressed)";
    Table t;
    t.titles = {"#", "Start", "Duration", "Command", "File", "Parameters"};
    t.widths = {0.05, 0.11, 0.11, 0.15, 0.33, 0.25};
    for (int i = 0; i < script.count; ++i) {
        const SCRIPTLINE& l = script.lines[i];
        t.rows.push_back({QString::number(i + 1), FIELD(l.start), FIELD(l.duration),
                          FIELD(l.command), QString(FIELD(l.filepath)) + FIELD(l.filename),
                          Joined(l.param1, sizeof l.param1, l.param2, sizeof l.param2)});
    }
    // The layout captures the table by reference, which holds because both runs finish before
    // TwoPass returns.
    return TwoPass(device, heading, [&](Pages& pages) {
        pages.line(QString("%1 line%2").arg(script.count).arg(script.count == 1 ? "" : "s"));
        pages.gap(4);
        pages.table(t);
    });
}

int PrintMenuPages(QPagedPaintDevice* device, const PRINTMENU& menu) {
    QString heading = QString("Menu ") + QString::fromLocal8Bit(menu.name);
    QImage picture;
    if (menu.plane) {
        picture = QImage(PLANEWIDTH, PLANEHEIGHT, QImage::Format_RGB888);
        for (int y = 0; y < PLANEHEIGHT; ++y) {
            const unsigned char* s = menu.plane + static_cast<size_t>(y) * PLANEWIDTH * 3;
            // Asked for anew on each row because QImage may pad its rows, while the plane's rows
            // follow one another without gaps. The copy swaps the first and third byte of each
            // pixel to get red, green, blue.
            unsigned char* d = picture.scanLine(y);
            for (int x = 0; x < PLANEWIDTH; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
    }
    Table t;
    t.titles = {"#", "Rectangle", "Target", "Transparent", "Activator", "Returner"};
    t.widths = {0.05, 0.19, 0.33, 0.14, 0.17, 0.12};
    for (int i = 0; i < menu.count; ++i) {
        const MMENU& h = *menu.hotspots[i];
        t.rows.push_back(
            {QString::number(i + 1),
             QString("%1,%2 - %3,%4").arg(h.xpos1).arg(h.ypos1).arg(h.xpos2).arg(h.ypos2),
             FIELD(h.menubranchto), h.transparent ? "yes" : "no", Activator(h.activator),
             h.returner ? "yes" : "no"});
    }
    return TwoPass(device, heading, [&](Pages& pages) {
        pages.line(QString("Background picture: ") +
                   (menu.video[0] ? QString::fromLocal8Bit(menu.video) : QString("none")));
        pages.gap(4);
        // The picture at the display's 4:3 shape, as wide as the page allows
        // while leaving room for the start of the table.
        double w = pages.width();
        double h = w * 3 / 4;
        // The picture takes at most 70% of the room left. With a width of 600 and room of 500, h
        // starts at 450, is cut to 350, and w shrinks to about 467 to keep the shape.
        if (h > pages.room() * 0.7) {
            h = pages.room() * 0.7;
            w = h * 4 / 3;
        }
        QRectF area(0, pages.y, w, h);
        if (QPainter* p = pages.painter()) {
            if (!picture.isNull())
                p->drawImage(area, picture);
            else
                p->fillRect(area, QColor(40, 40, 40));
            // Scales hotspot units to the printed picture: the point 384,280 lands at its centre,
            // whatever its size.
            double sx = w / MenuUnitsW, sy = h / MenuUnitsH;
            QFont f("DejaVu Sans");
            f.setPointSizeF(8);
            f.setBold(true);
            p->setFont(f);
            QFontMetricsF m(f, p->device());
            // Back to front, so the front-most hotspot's outline is on top.
            for (int i = menu.count - 1; i >= 0; --i) {
                const MMENU& hs = *menu.hotspots[i];
                // The corners may be stored in either order: xpos1 300 and xpos2 100 give a left
                // edge of 100 and a width of 200.
                QRectF r(area.left() + std::min(hs.xpos1, hs.xpos2) * sx,
                         area.top() + std::min(hs.ypos1, hs.ypos2) * sy,
                         std::abs(hs.xpos2 - hs.xpos1) * sx, std::abs(hs.ypos2 - hs.ypos1) * sy);
                r = r.intersected(area);
                // Outlined just outside the rectangle, so the picture inside
                // it stays as the title shows it.
                double pen = pages.pt(1.2);
                // Both strokes run 1.5 pens outside the edge. The white one is 2.5 pens wide, so
                // it covers 0.25 to 2.75 pens outside; the red one on top leaves a white rim of
                // 0.75 pens on each side, visible on any background.
                p->setPen(QPen(Qt::white, pen * 2.5));
                p->setBrush(Qt::NoBrush);
                p->drawRect(r.adjusted(-pen * 1.5, -pen * 1.5, pen * 1.5, pen * 1.5));
                p->setPen(QPen(QColor(200, 0, 0), pen));
                p->drawRect(r.adjusted(-pen * 1.5, -pen * 1.5, pen * 1.5, pen * 1.5));
                // The same number as the hotspot's row in the table.
                QString num = QString::number(i + 1);
                QRectF tag(r.left() - pen * 1.5, r.top() - pen * 1.5 - m.height(),
                           m.horizontalAdvance(num) + pages.pt(4), m.height());
                // The tag sits above the outline, but for a hotspot near the picture's top it
                // moves inside the rectangle, so it does not run into the text above.
                if (tag.top() < area.top()) tag.moveTop(r.top());
                p->fillRect(tag, QColor(200, 0, 0));
                p->setPen(Qt::white);
                p->drawText(tag, Qt::AlignCenter, num);
            }
        }
        // Outside the painter check, so the measuring pass reserves the picture's height too.
        pages.y += h + pages.pt(10);
        pages.line(QString("%1 hotspot%2").arg(menu.count).arg(menu.count == 1 ? "" : "s"), true);
        pages.table(t);
        pages.line(QString("Timeout script: ") +
                   (menu.timeout[0] ? QString::fromLocal8Bit(menu.timeout) +
                                          (menu.timeoutreturn ? " (with return)" : "")
                                    : QString("none")));
    });
}
