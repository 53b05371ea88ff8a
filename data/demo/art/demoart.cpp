// SPDX-License-Identifier: GPL-3.0-or-later
// demoart: draws every picture of the demo title as a PNG, with its labels
// and captions in the DejaVu fonts. The pictures are then encoded into CD-i picture files by
// quorvane-cli encode (data/demo/encode.cmake); pictures.txt in the output folder says which file
// becomes which picture in which coding.
//
// usage: demoart PNGDIR
//
// RL3 pictures are named .RL: the loader opens a name ending in .RL3 as the
// .CL4 file of that name.
//
// Pictures meant for the few-colour codings (CLUT4, RL3) are drawn without
// anti-aliasing in no more colours than the coding holds, so they encode
// exactly; the others may use as many shades as their coding allows.
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Paints a table of pictures into memory images one by one, saves each as a PNG and lists its name
// and coding in pictures.txt. main takes the rows from Pictures() and, for each, sets gsmooth from
// the coding, opens a painter through Begin, calls the row's draw function, counts the colours and
// saves. The scene functions work in pixels of their own image and share the helpers Fill, Text,
// ShadowText and Button. Those helpers depend on gsmooth through Font and Fill, so it must be set
// before a picture's drawing starts and stay unchanged until it ends.
constexpr int W = 384, H = 280;

// Rewritten by main for each row. Besides the edges of shapes and letters it decides whether Fill
// may draw a gradient, since both would add in-between colours.
bool gsmooth = true; // anti-aliasing for the picture being drawn

// The size is in pixels, so the letters do not depend on the image's resolution in dots per inch.
// The family must be the one main loads, or Qt substitutes another and the layout shifts. The
// style strategy carries gsmooth into the font itself, beside the painter's own hint.
QFont Font(int px, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(gsmooth ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

// Render hints belong to one painter, so this runs for every new one, before anything is drawn
// with it.
void Begin(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, gsmooth);
    p.setRenderHint(QPainter::TextAntialiasing, gsmooth);
}

// Leaves the painter's font and pen changed. Code that draws an outlined or unoutlined shape
// afterwards must set its own pen first, as Button and DrawMotif do. The text is laid out inside
// r, and what does not fit is cut at its edge.
void Text(QPainter& p, const QRect& r, int flags, int px, bool bold, QColor c, const QString& s) {
    p.setFont(Font(px, bold));
    p.setPen(c);
    p.drawText(r, flags, s);
}

// Text with a dark edge, so it reads over any picture.
void ShadowText(QPainter& p, const QRect& r, int flags, int px, bool bold, QColor c, QColor edge,
                const QString& s) {
    // The edge copy goes first, two pixels right and down; in the other order it would cover the
    // letters.
    Text(p, r.translated(2, 2), flags, px, bold, edge, s);
    Text(p, r, flags, px, bold, c, s);
}

// Without smoothing the bottom colour is ignored and the area is flat in the top one, because a
// gradient would use up the few colours. The clut4 and rl3 tour cards pass the same colour twice,
// so they lose nothing by it.
void Fill(QPainter& p, const QRect& r, QColor top, QColor bottom) {
    if (!gsmooth || top == bottom) {
        p.fillRect(r, top);
        return;
    }
    // Both points have the same x, so the colour changes only from row to row. bottomLeft() is the
    // last row inside r: for a full picture the gradient runs from y 0 to 279.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// A rounded label of the kind a menu hotspot lies over.
void Button(QPainter& p, const QRect& r, QColor fill, QColor edge, QColor ink, const QString& label,
            const QString& hint) {
    // A pen 3 wide reaches 1.5 pixels to either side of the outline. The inset of 2 keeps the
    // whole border inside r, so nothing is painted outside the label's area.
    p.setPen(QPen(edge, 3));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 10, 10);
    // Moving only the top of the rectangle moves the centred text by half as much. In a label 70
    // high, -12 puts the name's centre at 29 instead of 35, and 30 puts the hint's centre at 50.
    // With no hint the name stays in the middle.
    Text(p, r.adjusted(0, hint.isEmpty() ? 0 : -12, 0, 0), Qt::AlignCenter, 24, true, ink, label);
    if (!hint.isEmpty()) Text(p, r.adjusted(0, 30, 0, 0), Qt::AlignCenter, 11, false, ink, hint);
}

// The menu's hotspots, in plane pixels; MAIN.MNU holds twice these numbers.
struct MenuButton {
    QRect rect;
    const char* label;
    const char* hint;
    // Used for the plain menu only; the lit one gives all labels the same yellow.
    QColor fill;
};
// Two columns, 144 wide with 32 between them and at both sides: 32 + 144 + 32 = 208, and 208 + 144
// + 32 = 384. A label moved here must be moved in MAIN.MNU too, where Tour's left and top, 32 and
// 84, are 64 and 168; otherwise the hotspot no longer lies over its picture.
const MenuButton MENUBUTTONS[] = {
    {QRect(32, 84, 144, 70), "Tour", "every transition", QColor(40, 90, 170)},
    {QRect(208, 84, 144, 70), "Gallery", "every picture coding", QColor(150, 60, 120)},
    {QRect(32, 170, 144, 70), "Credits", "who made this", QColor(40, 130, 90)},
    {QRect(208, 170, 144, 70), "Quit", "end the title", QColor(150, 70, 40)},
};

// Both versions share the background, the texts and the rectangles and differ only in the colours
// of the labels. Any part of the lit picture therefore fits exactly over the same part of the
// plain one.
void DrawMenu(QPainter& p, bool lit) {
    Fill(p, QRect(0, 0, W, H), QColor(16, 22, 52), QColor(40, 30, 80));
    ShadowText(p, QRect(0, 14, W, 36), Qt::AlignCenter, 28, true, QColor(250, 220, 90),
               QColor(0, 0, 0), QStringLiteral("Main menu"));
    Text(p, QRect(0, 50, W, 20), Qt::AlignCenter, 13, false, QColor(210, 215, 240),
         QStringLiteral("Click a label to choose"));
    for (const MenuButton& b : MENUBUTTONS) {
        if (lit)
            Button(p, b.rect, QColor(255, 230, 110), QColor(255, 255, 255), QColor(40, 20, 0),
                   QString::fromLatin1(b.label), QString::fromLatin1(b.hint));
        else
            Button(p, b.rect, b.fill, QColor(200, 205, 230), QColor(255, 255, 255),
                   QString::fromLatin1(b.label), QString::fromLatin1(b.hint));
    }
    Text(p, QRect(0, 250, W, 20), Qt::AlignCenter, 11, false, QColor(170, 175, 210),
         QStringLiteral("Gallery and Credits light up under the pointer"));
}

void Title(QPainter& p) {
    Fill(p, QRect(0, 0, W, H), QColor(8, 16, 48), QColor(30, 60, 120));
    // The two stops differ only in alpha, so the light fades out without changing hue. Past the
    // radius of 150 the last, fully transparent stop continues, which is why the whole picture can
    // be filled without a visible edge.
    QRadialGradient glow(QPointF(W / 2.0, 110), 150);
    glow.setColorAt(0, QColor(90, 130, 220, 160));
    glow.setColorAt(1, QColor(90, 130, 220, 0));
    p.fillRect(QRect(0, 0, W, H), glow);
    p.setPen(QPen(QColor(250, 210, 80), 4));
    p.setBrush(Qt::NoBrush);
    // The centre, y 100, is also the middle of the name's rectangle (70 to 130), so the two must
    // move together.
    p.drawEllipse(QPointF(W / 2.0, 100), 156, 52);
    ShadowText(p, QRect(0, 70, W, 60), Qt::AlignCenter, 44, true, QColor(255, 255, 255),
               QColor(10, 10, 40), QStringLiteral("Quorvane"));
    ShadowText(p, QRect(0, 186, W, 30), Qt::AlignCenter, 22, true, QColor(250, 220, 90),
               QColor(10, 10, 40), QStringLiteral("Demo title"));
    Text(p, QRect(0, 238, W, 20), Qt::AlignCenter, 13, false, QColor(210, 220, 250),
         QStringLiteral("A short tour of what the preview plays"));
}

void Welcome(QPainter& p) {
    Fill(p, QRect(0, 0, W, H), QColor(20, 70, 70), QColor(10, 30, 50));
    ShadowText(p, QRect(0, 30, W, 40), Qt::AlignCenter, 32, true, QColor(255, 255, 255),
               QColor(0, 0, 0), QStringLiteral("Welcome"));
    Text(p, QRect(30, 90, W - 60, 120), Qt::AlignCenter | Qt::TextWordWrap, 16, false,
         QColor(230, 245, 240),
         QStringLiteral("This is your first visit.\nOn the menu that follows, click Tour, "
                        "Gallery, Credits or Quit."));
    Text(p, QRect(0, 236, W, 20), Qt::AlignCenter, 14, true, QColor(255, 255, 0),
         QStringLiteral("Click anywhere to go on"));
}

// The tour's cards: each names the transition that brought it on screen.
enum class Motif { Bars, Circles, ArrowRight, ArrowLeft, ArrowDown, ArrowUp, Open, Close, Sun };

// Shapes have no outline, only the fill c, and are centred on (192, 96) to stay above the caption
// band that TourCard draws from y 172. The painter is left without a pen and with a changed brush.
void DrawMotif(QPainter& p, Motif m, QColor c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF mid(W / 2.0, 96);
    // Turns an arrow that points right, given relative to mid, by angle in radians. As y grows
    // downwards, a positive angle turns it clockwise on the screen: pi / 2 takes the tip from (70,
    // 0) to (0, 70), which is y 166 in the picture, just above the caption band.
    auto arrow = [&](double angle) {
        QPolygonF a;
        const double pts[][2] = {{-70, -16}, {20, -16}, {20, -40}, {70, 0},
                                 {20, 40},   {20, 16},  {-70, 16}};
        for (const auto& q : pts) {
            const double x = q[0] * std::cos(angle) - q[1] * std::sin(angle);
            const double y = q[0] * std::sin(angle) + q[1] * std::cos(angle);
            a << QPointF(mid.x() + x, mid.y() + y);
        }
        p.drawPolygon(a);
    };
    switch (m) {
    case Motif::Bars:
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRect(92 + i * 42, 50, 26, 92));
        break;
    case Motif::Circles:
        p.drawEllipse(QPointF(mid.x() - 34, mid.y()), 46, 46);
        // Partly transparent, so the left disc shows through where they overlap. The centres are
        // 68 apart and the radii 46, which makes the overlap 24 pixels wide. The blending adds
        // colours, which matters if this motif is given to a clut4 or rl3 card.
        p.setBrush(QColor(c.red(), c.green(), c.blue(), 140));
        p.drawEllipse(QPointF(mid.x() + 34, mid.y()), 46, 46);
        break;
    case Motif::ArrowRight:
        arrow(0);
        break;
    case Motif::ArrowLeft:
        arrow(std::numbers::pi);
        break;
    case Motif::ArrowDown:
        arrow(std::numbers::pi / 2);
        break;
    case Motif::ArrowUp:
        arrow(-std::numbers::pi / 2);
        break;
    case Motif::Open:
    case Motif::Close: {
        // Two drapes, drawn apart or meeting in the middle.
        const int gap = m == Motif::Open ? 70 : 4;
        // The drapes keep their outer edges at 60 and 324, and the gap is taken from the middle,
        // 192. Open, with a gap of 70, gives 60 to 157 and 227 to 324; Close, with 4, gives 60 to
        // 190 and 194 to 324.
        p.drawRect(QRect(60, 40, int(mid.x()) - 60 - gap / 2, 110));
        p.drawRect(QRect(int(mid.x()) + gap / 2, 40, W - 60 - int(mid.x()) - gap / 2, 110));
        // The rail is drawn last, so it covers the top two rows of the drapes.
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRect(50, 34, W - 100, 8));
        break;
    }
    case Motif::Sun:
        p.drawEllipse(mid, 44, 44);
        // Twelve dots, 30 degrees apart, on a circle of radius 62. Each reaches from 56 to 68,
        // which leaves a ring of 12 pixels free around the disc of radius 44.
        for (int i = 0; i < 12; ++i) {
            const double a = i * std::numbers::pi / 6;
            p.drawEllipse(QPointF(mid.x() + 62 * std::cos(a), mid.y() + 62 * std::sin(a)), 6, 6);
        }
        break;
    }
}

void TourCard(QPainter& p, int n, Motif m, QColor top, QColor bottom, QColor motif,
              const QString& caption, const QString& sub) {
    // The order counts: the motif goes over the background, and the black band over whatever of
    // the motif might reach it. fillRect takes its colour as an argument, so the pen and brush
    // left by Text and DrawMotif do not affect it. The total of 10 is fixed text and has to match
    // the cards in Pictures().
    Fill(p, QRect(0, 0, W, H), top, bottom);
    p.fillRect(QRect(0, 0, 104, 24), QColor(0, 0, 0));
    Text(p, QRect(10, 3, 94, 18), Qt::AlignLeft | Qt::AlignVCenter, 12, true, QColor(255, 255, 255),
         QStringLiteral("Tour %1 of 10").arg(n));
    DrawMotif(p, m, motif);
    p.fillRect(QRect(0, 172, W, 96), QColor(0, 0, 0));
    Text(p, QRect(0, 178, W, 44), Qt::AlignCenter, 30, true, QColor(255, 255, 255), caption);
    Text(p, QRect(12, 222, W - 24, 40), Qt::AlignCenter | Qt::TextWordWrap, 13, false,
         QColor(255, 230, 120), sub);
}

// The gallery's six slots, in plane pixels; GALLERY.SCR places the thumbnails
// and their frames at twice these numbers.
const QPoint SLOTS[] = {QPoint(24, 64),  QPoint(144, 64),  QPoint(264, 64),
                        QPoint(24, 158), QPoint(144, 158), QPoint(264, 158)};
// Same order as SLOTS and as the kind numbers of Thumb; a change to one needs the others changed
// too.
const char* const SLOTNAMES[] = {"DYUV", "CLUT8", "CLUT7", "CLUT4", "RL7", "RL3"};
constexpr int TW = 96, TH = 64;

void Gallery(QPainter& p) {
    Fill(p, QRect(0, 0, W, H), QColor(50, 20, 50), QColor(20, 10, 30));
    ShadowText(p, QRect(0, 8, W, 32), Qt::AlignCenter, 26, true, QColor(255, 255, 255),
               QColor(0, 0, 0), QStringLiteral("Gallery"));
    Text(p, QRect(0, 38, W, 18), Qt::AlignCenter, 12, false, QColor(240, 200, 240),
         QStringLiteral("One small picture in every coding"));
    for (int i = 0; i < 6; ++i) {
        // Only a flat panel: the thumbnails are pictures of their own, placed here when the title
        // plays.
        p.fillRect(QRect(SLOTS[i], QSize(TW, TH)), QColor(80, 50, 80));
        // The name may be 10 pixels wider than the slot on both sides, 116 in all, which still
        // fits the column step of 120. In the upper row it takes y 134 to 150, clear of the next
        // slots at 158.
        Text(p, QRect(SLOTS[i].x() - 10, SLOTS[i].y() + TH + 6, TW + 20, 16), Qt::AlignCenter, 13,
             true, QColor(255, 220, 120), QString::fromLatin1(SLOTNAMES[i]));
    }
}

// A small landscape; the coding decides how many colours it may use.
void Thumb(QPainter& p, int kind) {
    const QRect all(0, 0, TW, TH);
    // Drawn from (0, 0) in an image of its own, not at its slot in the gallery. Kinds 3 and 5 are
    // drawn without smoothing, so they use plain rectangles only.
    switch (kind) {
    case 0: // DYUV: smooth shades
        Fill(p, all, QColor(40, 90, 200), QColor(250, 170, 90));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 240, 160));
        p.drawEllipse(QPointF(64, 30), 12, 12);
        p.setBrush(QColor(30, 90, 50));
        // The hills are ellipses that run past the image's edges; only their tops remain visible.
        p.drawEllipse(QRectF(-30, 44, 110, 60));
        p.setBrush(QColor(50, 120, 60));
        p.drawEllipse(QRectF(40, 48, 100, 50));
        break;
    case 1: { // CLUT8: a colour wheel
        p.fillRect(all, QColor(20, 20, 30));
        for (int i = 0; i < 24; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromHsv(i * 15, 220, 240));
            // Qt counts pie angles in sixteenths of a degree, hence the factor 16. 24 slices of 15
            // degrees close the circle, and each slice's hue equals its starting angle.
            p.drawPie(QRectF(20, 4, 56, 56), i * 15 * 16, 15 * 16);
        }
        p.setBrush(QColor(20, 20, 30));
        p.drawEllipse(QPointF(48, 32), 10, 10);
        break;
    }
    case 2: // CLUT7: a sunset over water
        Fill(p, QRect(0, 0, TW, 40), QColor(250, 120, 60), QColor(250, 210, 120));
        Fill(p, QRect(0, 40, TW, 24), QColor(40, 60, 120), QColor(10, 20, 60));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 200));
        p.drawEllipse(QPointF(48, 40), 14, 14);
        // Laid over the sun, which reaches from y 26 to 54. At an alpha of 200 its lower half
        // still shimmers through the water.
        p.fillRect(QRect(0, 40, TW, 24), QColor(30, 50, 110, 200));
        break;
    case 3: // CLUT4: fourteen hues in tiles, with black and white: sixteen colours
        // i % 14 gives the hues 0 to 325 in steps of 25, and the last two tiles repeat the first
        // two. With white and black that is exactly the 16 colours main allows for clut4; one more
        // hue would fail its check.
        for (int i = 0; i < 16; ++i)
            p.fillRect(QRect((i % 8) * 12, (i / 8) * 32, 12, 32),
                       QColor::fromHsv((i % 14) * 25, 200, 230));
        p.fillRect(QRect(24, 16, 48, 32), QColor(255, 255, 255));
        p.fillRect(QRect(30, 22, 36, 20), QColor(0, 0, 0));
        break;
    case 4: // RL7: stripes in long runs
        for (int i = 0; i < 8; ++i)
            p.fillRect(QRect(0, i * 8, TW, 8), QColor::fromHsv(i * 40, 200, 230));
        // No row has more than three runs: 38 pixels of stripe, 20 of white, 38 of stripe.
        p.fillRect(QRect(38, 0, 20, TH), QColor(255, 255, 255));
        break;
    default: // RL3: a flag in eight colours
        p.fillRect(all, QColor(200, 30, 30));
        p.fillRect(QRect(0, 21, TW, 22), QColor(255, 255, 255));
        p.fillRect(QRect(30, 0, 14, TH), QColor(30, 40, 160));
        // Later rectangles cover earlier ones. The white band spans y 21 to 43 and the blue bar 26
        // to 38, which leaves a white edge of 5 above and below it. Red, white, blue and yellow
        // are four colours, within the limit for rl3.
        p.fillRect(QRect(0, 26, TW, 12), QColor(30, 40, 160));
        p.fillRect(QRect(70, 4, 20, 12), QColor(250, 220, 40));
        break;
    }
}

void PlaneTwo(QPainter& p) {
    Fill(p, QRect(0, 0, W, H), QColor(10, 60, 40), QColor(10, 30, 20));
    ShadowText(p, QRect(0, 16, W, 36), Qt::AlignCenter, 24, true, QColor(255, 255, 255),
               QColor(0, 0, 0), QStringLiteral("The other picture plane"));
    Text(p, QRect(24, 200, W - 48, 60), Qt::AlignCenter | Qt::TextWordWrap, 13, false,
         QColor(200, 240, 210),
         QStringLiteral("Drawn out of sight, then brought forward by an overlay; the "
                        "gallery comes back the same way."));
}

void ClickStrip(QPainter& p) {
    // Drawn for an image only 28 high. The size in its row of Pictures() must agree, as whatever
    // falls outside the image is lost.
    p.fillRect(QRect(0, 0, W, 28), QColor(0, 0, 0));
    Text(p, QRect(0, 0, W, 28), Qt::AlignCenter, 14, true, QColor(255, 255, 0),
         QStringLiteral("Click anywhere to return to the menu"));
}

void Credits(QPainter& p) {
    Fill(p, QRect(0, 0, W, H), QColor(10, 40, 30), QColor(0, 10, 10));
    ShadowText(p, QRect(0, 12, W, 36), Qt::AlignCenter, 28, true, QColor(255, 255, 255),
               QColor(0, 0, 0), QStringLiteral("Credits"));
    const char* const lines[] = {
        "Pictures: drawn by demoart in DejaVu Sans",
        "and encoded by quorvane-cli encode",
        "Scripts and menus: written by hand",
        "Preview: Quorvane, frame by frame",
    };
    // The bound is the number of entries in lines and has to follow it. The rows start at 64, 94,
    // 124 and 154, above the Back button at 226.
    for (int i = 0; i < 4; ++i)
        Text(p, QRect(0, 64 + i * 30, W, 24), Qt::AlignCenter, 14, false, QColor(210, 240, 225),
             QString::fromLatin1(lines[i]));
    Button(p, QRect(264, 226, 104, 44), QColor(40, 130, 90), QColor(220, 240, 230),
           QColor(255, 255, 255), QStringLiteral("Back"), QString());
    Text(p, QRect(12, 230, 240, 36), Qt::AlignLeft | Qt::AlignVCenter, 12, false,
         QColor(150, 190, 170), QStringLiteral("Click Back, or wait for the menu"));
}

void Thanks(QPainter& p) {
    p.fillRect(QRect(0, 0, 160, 40), QColor(250, 220, 40));
    // Inset by 3 pixels over the yellow, which leaves a yellow frame of that width.
    p.fillRect(QRect(3, 3, 154, 34), QColor(120, 20, 20));
    Text(p, QRect(0, 0, 160, 40), Qt::AlignCenter, 16, true, QColor(255, 255, 255),
         QStringLiteral("Thank you!"));
}

void Goodbye(QPainter& p) {
    p.fillRect(QRect(0, 0, W, H), QColor(0, 0, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 40));
    p.drawEllipse(QPointF(W / 2.0, 96), 40, 40);
    Text(p, QRect(0, 160, W, 44), Qt::AlignCenter, 32, true, QColor(255, 255, 255),
         QStringLiteral("Goodbye"));
    Text(p, QRect(0, 210, W, 24), Qt::AlignCenter, 14, false, QColor(250, 220, 40),
         QStringLiteral("The end of the demo title"));
}

// One output picture. The size is that of the image main creates, and draw paints it from its top
// left corner. The coding does double duty: it goes into pictures.txt, and it decides about
// smoothing and the colour limit.
struct Picture {
    const char* file; // under /cd/PICS/
    const char* coding;
    int width, height;
    std::function<void(QPainter&)> draw;
};

std::vector<Picture> Pictures() {
    // The drawing functions run after this function has returned, so the lambda that uses this
    // local must capture it by value; a reference would dangle.
    const QColor white(255, 255, 255);
    std::vector<Picture> list = {
        {"TITLE.CL8", "clut8", W, H, Title},
        {"WELCOME.CL7", "clut7", W, H, Welcome},
        {"MENU.CL8", "clut8", W, H, [](QPainter& p) { DrawMenu(p, false); }},
        {"MENUHI.CL7", "clut7", W, H, [](QPainter& p) { DrawMenu(p, true); }},
        {"CUT.RL", "rl3", W, H,
         [=](QPainter& p) {
             // Equal top and bottom colours keep the card flat. With the yellow bars, black, white
             // and the subtitle's yellow it has five colours, of the eight allowed.
             TourCard(p, 1, Motif::Bars, QColor(0, 0, 160), QColor(0, 0, 160), QColor(255, 255, 0),
                      QStringLiteral("Cut"), QStringLiteral("The picture changes at once"));
         }},
        {"DISSOLVE.DYV", "dyuv", W, H,
         [=](QPainter& p) {
             TourCard(p, 2, Motif::Circles, QColor(120, 40, 140), QColor(240, 140, 90),
                      QColor(255, 240, 200), QStringLiteral("Dissolve"),
                      QStringLiteral("The new picture shows through the old one"));
         }},
        {"WIPELR.RL7", "rl7", W, H,
         [=](QPainter& p) {
             TourCard(p, 3, Motif::ArrowRight, QColor(20, 110, 60), QColor(20, 110, 60),
                      QColor(200, 255, 200), QStringLiteral("Wipe left to right"),
                      QStringLiteral("An edge sweeps in from the left"));
         }},
        {"WIPERL.CL4", "clut4", W, H,
         [=](QPainter& p) {
             TourCard(p, 4, Motif::ArrowLeft, QColor(160, 40, 0), QColor(160, 40, 0),
                      QColor(255, 200, 0), QStringLiteral("Wipe right to left"),
                      QStringLiteral("An edge sweeps in from the right"));
         }},
        {"WIPETB.CL8", "clut8", W, H,
         [=](QPainter& p) {
             TourCard(p, 5, Motif::ArrowDown, QColor(20, 60, 140), QColor(60, 150, 210),
                      QColor(220, 240, 255), QStringLiteral("Wipe top to bottom"),
                      QStringLiteral("An edge sweeps down from the top"));
         }},
        {"WIPEBT.CL7", "clut7", W, H,
         [=](QPainter& p) {
             TourCard(p, 6, Motif::ArrowUp, QColor(110, 90, 10), QColor(190, 150, 30),
                      QColor(255, 250, 210), QStringLiteral("Wipe bottom to top"),
                      QStringLiteral("An edge sweeps up from the bottom"));
         }},
        {"CURTOPEN.CL8", "clut8", W, H,
         [=](QPainter& p) {
             TourCard(p, 7, Motif::Open, QColor(100, 10, 30), QColor(170, 30, 50),
                      QColor(220, 60, 70), QStringLiteral("Curtain open"),
                      QStringLiteral("The picture opens from the middle outwards"));
         }},
        {"CURTCLOS.RL7", "rl7", W, H,
         [=](QPainter& p) {
             TourCard(p, 8, Motif::Close, QColor(30, 30, 30), QColor(30, 30, 30),
                      QColor(200, 40, 60), QStringLiteral("Curtain close"),
                      QStringLiteral("The picture closes in from both sides"));
         }},
        {"FADE.DYV", "dyuv", W, H,
         [=](QPainter& p) {
             TourCard(p, 9, Motif::Sun, QColor(250, 150, 40), QColor(120, 30, 90),
                      QColor(255, 245, 150), QStringLiteral("Fade down, fade up"),
                      QStringLiteral("Listen: a chime in level A sound (8 bits at 37.8 kHz) "
                                     "rings, fades away, and stops as the picture goes off"));
         }},
        {"TOUREND.CL4", "clut4", W, H,
         [=](QPainter& p) {
             TourCard(p, 10, Motif::Bars, QColor(0, 90, 90), QColor(0, 90, 90), white,
                      QStringLiteral("Off, then a cut"),
                      QStringLiteral("End of the tour. Click anywhere to return to the menu"));
         }},
        {"GALLERY.CL8", "clut8", W, H, Gallery},
        {"GDYUV.DYV", "dyuv", TW, TH, [](QPainter& p) { Thumb(p, 0); }},
        {"GCLUT8.CL8", "clut8", TW, TH, [](QPainter& p) { Thumb(p, 1); }},
        {"GCLUT7.CL7", "clut7", TW, TH, [](QPainter& p) { Thumb(p, 2); }},
        {"GCLUT4.CL4", "clut4", TW, TH, [](QPainter& p) { Thumb(p, 3); }},
        {"GRL7.RL7", "rl7", TW, TH, [](QPainter& p) { Thumb(p, 4); }},
        {"GRL3.RL", "rl3", TW, TH, [](QPainter& p) { Thumb(p, 5); }},
        {"PLANE2.RL7", "rl7", W, H, PlaneTwo},
        {"CLICK.RL", "rl3", W, 28, ClickStrip},
        {"CREDITS.RL7", "rl7", W, H, Credits},
        {"THANKS.RL", "rl3", 160, 40, Thanks},
        {"GOODBYE.RL", "rl3", W, H, Goodbye},
    };
    return list;
}

// Compares the exact lower-case spelling. A row with any other spelling would be drawn smoothed
// and skip the colour check.
bool FewColours(const char* coding) {
    return std::strcmp(coding, "clut4") == 0 || std::strcmp(coding, "rl3") == 0;
}

// Stops at the 257th colour, so 257 means "more than 256". That also keeps the linear search
// through seen short for pictures with smooth shading.
int CountColours(const QImage& img) {
    std::vector<QRgb> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            if (seen.size() > 256) return 257;
        }
    return static_cast<int>(seen.size());
}

} // namespace

// Returns 2 for wrong usage and 1 for a font, list or PNG failure, which ends the run at once. A
// picture with too many colours also gives 1, but only after the remaining ones are drawn. PNGDIR
// must exist already, as nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demoart PNGDIR\n");
        return 2;
    }
    // Has to come before the application object, which chooses its platform when it is built. A
    // value set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // Bold is a separate file, so both are loaded. A missing one ends the program, because Qt
    // would otherwise quietly use another font or an imitated bold and the pictures would come out
    // different.
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const QString path = QStringLiteral("/usr/share/fonts/truetype/dejavu/") + f;
        if (QFontDatabase::addApplicationFont(path) < 0) {
            std::fprintf(stderr, "demoart: cannot load %s (install fonts-dejavu-core)\n",
                         path.toLocal8Bit().constData());
            return 1;
        }
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + "/";
    QFile list(dir + "pictures.txt");
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "demoart: cannot write %s\n",
                     list.fileName().toLocal8Bit().constData());
        return 1;
    }
    // Declared after list and so destroyed before it: the stream writes out its buffer while the
    // file is still open.
    QTextStream out(&list);
    int status = 0;
    for (const Picture& pic : Pictures()) {
        gsmooth = !FewColours(pic.coding);
        QImage img(pic.width, pic.height, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before drawing.
        img.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels are counted and saved.
            QPainter p(&img);
            Begin(p);
            pic.draw(p);
        }
        const int colours = CountColours(img);
        // The picture is still saved and the loop goes on, so one run reports every picture over
        // its limit.
        if (!gsmooth && colours > (std::strcmp(pic.coding, "rl3") == 0 ? 8 : 16)) {
            std::fprintf(stderr, "demoart: %s has %d colours, more than %s holds\n", pic.file,
                         colours, pic.coding);
            status = 1;
        }
        // The suffix is added to the whole name: TITLE.CL8 is saved as TITLE.CL8.png, and its line
        // in the list reads "TITLE.CL8 clut8".
        const QString png = dir + QString::fromLatin1(pic.file) + ".png";
        if (!img.convertToFormat(QImage::Format_RGB888).save(png, "PNG")) {
            std::fprintf(stderr, "demoart: cannot write %s\n", png.toLocal8Bit().constData());
            return 1;
        }
        // Written only once the PNG is saved, so the list never names a picture whose saving
        // failed.
        out << pic.file << ' ' << pic.coding << '\n';
    }
    return status;
}
