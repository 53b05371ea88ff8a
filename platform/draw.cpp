// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing context: every operation is rasterised into the window's
// backing image by our own pixel code (so both backends draw the same pixels)
// and, where the backend asks, recorded for tests. Glyphs are drawn with
// QPainter on the backing image, which needs a GUI application; without one
// (quorvane-cli) text is recorded and its opaque box filled, but no glyphs
// appear. A window shown on a scaled screen has a second, sharp image at the
// screen's pixels (core.h): lines, fills and pictures go there pixel for
// pixel, each logical pixel widened to the device pixels it covers, so a
// picture stays exact; only the glyphs are drawn anew at full resolution.
#include "platform/core.h"
#include "platform/fault.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

struct PlatFont {
    int height;
    std::string face;
};

struct DrawContext {
    PlatWindow* w;
    bool paint;
    PenStyle pen = PenStyle::Solid;
    int penwidth = 1;
    Colour pencolour = PlatRGB(0, 0, 0);
    bool nullbrush = false;
    Colour brush = PlatRGB(255, 255, 255);
    RasterOp rop = RasterOp::CopyPen;
    Colour textcolour = PlatRGB(0, 0, 0);
    Colour bkcolour = PlatRGB(255, 255, 255);
    BkMode bkmode = BkMode::Opaque;
    FontHandle font = nullptr;
    int curx = 0, cury = 0;
    long dotphase = 0; // a dotted pen's pattern runs on across joined lines
};

namespace {

std::unordered_set<DrawContext*> livedcs;
std::unordered_set<PlatFont*> livefonts; // a deleted or foreign handle is never dereferenced
constexpr size_t kMaxOps = 200000;

QRgb ToQRgb(Colour c) {
    return qRgb(static_cast<int>(PlatRed(c)), static_cast<int>(PlatGreen(c)),
                static_cast<int>(PlatBlue(c)));
}

bool Usable(DrawContext* dc) {
    return dc && livedcs.count(dc) && CoreLive(dc->w) && !dc->w->image.isNull();
}

void Record(DrawContext* dc, const DrawOp& op) {
    if (!CoreBackend() || !CoreBackend()->RecordsOps()) return;
    auto& ops = dc->w->ops;
    if (ops.size() >= kMaxOps) ops.erase(ops.begin(), ops.begin() + kMaxOps / 2);
    ops.push_back(op);
}

DrawOp BaseOp(DrawOp::Kind kind) {
    DrawOp op{};
    op.kind = kind;
    op.rect = PlatRect{0, 0, 0, 0};
    op.pen = PenStyle::Solid;
    op.colour = 0;
    op.bkcolour = 0;
    op.rop = RasterOp::CopyPen;
    op.nullbrush = false;
    op.fontheight = 0;
    return op;
}

// The device pixels the logical rectangle r of w covers on its sharp image.
PlatRect DeviceRect(const PlatWindow* w, const PlatRect& r) {
    return PlatRect{CoreDevicePixel(r.left, w->scale), CoreDevicePixel(r.top, w->scale),
                    CoreDevicePixel(r.right, w->scale), CoreDevicePixel(r.bottom, w->scale)};
}

// Row by row: a window's background is most of what gets filled.
void FillArea(QImage& img, PlatRect r, RasterOp rop, QRgb c) {
    int l = std::max(0, r.left), t = std::max(0, r.top);
    int rr = std::min(img.width(), r.right), b = std::min(img.height(), r.bottom);
    for (int y = t; y < b; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        if (rop == RasterOp::Not) {
            for (int x = l; x < rr; ++x)
                row[x] = (~row[x] & 0x00FFFFFFu) | 0xFF000000u;
        } else if (l < rr) {
            std::fill(row + l, row + rr, c);
        }
    }
}

// A fill on the plain image and on the sharp one where there is one.
void FillBoth(PlatWindow* w, const PlatRect& r, RasterOp rop, QRgb c) {
    FillArea(w->image, r, rop, c);
    if (!w->sharp.isNull()) FillArea(w->sharp, DeviceRect(w, r), rop, c);
}

void Plot(QImage& img, int x, int y, RasterOp rop, QRgb colour) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    if (rop == RasterOp::Not)
        row[x] = (~row[x] & 0x00FFFFFFu) | 0xFF000000u;
    else
        row[x] = colour;
}

void PlotBoth(PlatWindow* w, int x, int y, RasterOp rop, QRgb colour) {
    Plot(w->image, x, y, rop, colour);
    if (!w->sharp.isNull() && x >= 0 && y >= 0 && x < w->image.width() && y < w->image.height())
        FillArea(w->sharp, DeviceRect(w, PlatRect{x, y, x + 1, y + 1}), rop, colour);
}

// One pixel of the pen, widened to a square for thick pens.
void PenDot(DrawContext* dc, int x, int y) {
    QRgb c = ToQRgb(dc->pencolour);
    if (dc->pen == PenStyle::Dot) {
        bool on = (dc->dotphase++ & 1) == 0;
        if (!on) return;
    }
    int wdt = dc->pen == PenStyle::Dot ? 1 : std::clamp(dc->penwidth, 1, 16);
    int off = wdt / 2;
    for (int dy = 0; dy < wdt; ++dy)
        for (int dx = 0; dx < wdt; ++dx)
            PlotBoth(dc->w, x - off + dx, y - off + dy, dc->rop, c);
}

// Bresenham from (x0, y0) towards (x1, y1), leaving out the end point, so
// joined lines touch each pixel once and a figure drawn twice with the
// inverting operation vanishes.
void Segment(DrawContext* dc, int x0, int y0, int x1, int y1) {
    if (dc->pen == PenStyle::Null) return;
    long dx = std::labs(static_cast<long>(x1) - x0), dy = -std::labs(static_cast<long>(y1) - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long err = dx + dy;
    int x = x0, y = y0;
    for (long guard = 0; guard < 200000; ++guard) {
        if (x == x1 && y == y1) break;
        PenDot(dc, x, y);
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// False where nobody reads the images (HeadlessKeepImages): drawing is then
// only recorded.
bool Rasterises() {
    return !CoreBackend() || CoreBackend()->KeepsImages();
}

// Rows of blue, green, red bytes into the RGB32 image at r (inside it).
void ConvertBlock(QImage& img, const PlatRect& r, const unsigned char* src, size_t stride) {
    const int w = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y, src += stride) {
        QRgb* dst = reinterpret_cast<QRgb*>(img.scanLine(y)) + r.left;
        for (int x = 0; x < w; ++x)
            dst[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
    }
}

// The logical pixels in r of the sharp image's window, each widened to the
// device pixels it covers; pixel(x, y) gives a logical pixel's colour.
template <typename Pixel> void Widen(PlatWindow* w, const PlatRect& r, Pixel pixel) {
    QImage& sharp = w->sharp;
    const double scale = w->scale;
    const int sw = sharp.width(), sh = sharp.height();
    std::vector<int> from(static_cast<size_t>(std::max(0, r.right - r.left)) + 1);
    for (int x = r.left; x <= r.right; ++x)
        from[static_cast<size_t>(x - r.left)] = std::clamp(CoreDevicePixel(x, scale), 0, sw);
    for (int y = r.top; y < r.bottom; ++y) {
        const int d0 = std::clamp(CoreDevicePixel(y, scale), 0, sh);
        const int d1 = std::clamp(CoreDevicePixel(y + 1, scale), 0, sh);
        if (d0 >= d1) continue;
        QRgb* row = reinterpret_cast<QRgb*>(sharp.scanLine(d0));
        for (int x = r.left; x < r.right; ++x) {
            const size_t i = static_cast<size_t>(x - r.left);
            std::fill(row + from[i], row + from[i + 1], pixel(x, y));
        }
        const size_t bytes = static_cast<size_t>(from.back() - from.front()) * sizeof(QRgb);
        for (int d = d0 + 1; d < d1; ++d)
            std::memcpy(reinterpret_cast<QRgb*>(sharp.scanLine(d)) + from.front(),
                        row + from.front(), bytes);
    }
}

// ConvertBlock's rows on the sharp image too, where the window has one.
void ConvertBoth(PlatWindow* w, const PlatRect& r, const unsigned char* src, size_t stride) {
    ConvertBlock(w->image, r, src, stride);
    if (w->sharp.isNull()) return;
    Widen(w, r, [&](int x, int y) {
        const unsigned char* p =
            src + static_cast<size_t>(y - r.top) * stride + static_cast<size_t>(x - r.left) * 3;
        return qRgb(p[2], p[1], p[0]);
    });
}

int Clamp16(int v) {
    return std::clamp(v, -32768, 32767);
}

bool HaveGuiApp() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The faces the designs name are those of another system; each maps to the
// bundled face of the same kind, so text looks alike on every machine.
QFont MakeQFont(FontHandle f) {
    QString face = QStringLiteral("DejaVu Sans");
    QFont::StyleHint hint = QFont::SansSerif;
    if (f && !f->face.empty()) {
        QString asked = QString::fromLatin1(f->face.c_str());
        QString low = asked.toLower();
        if (low.contains(QLatin1String("courier")) || low.contains(QLatin1String("mono")) ||
            low.contains(QLatin1String("fixed"))) {
            face = QStringLiteral("DejaVu Sans Mono");
            hint = QFont::TypeWriter;
        } else if (low.contains(QLatin1String("times")) || low.contains(QLatin1String("serif")) ||
                   low.contains(QLatin1String("roman"))) {
            face = low.contains(QLatin1String("sans")) ? face : QStringLiteral("DejaVu Serif");
            hint = low.contains(QLatin1String("sans")) ? QFont::SansSerif : QFont::Serif;
        } else if (!low.contains(QLatin1String("arial")) &&
                   !low.contains(QLatin1String("ms sans")) && low != QLatin1String("system")) {
            face = asked;
        }
    }
    QFont qf(face);
    qf.setStyleHint(hint);
    // A negative height is the characters' own height, a positive one the
    // whole cell's, of which the characters take about four fifths.
    int px = 13;
    if (f && f->height < 0)
        px = -f->height;
    else if (f && f->height > 0)
        px = std::max(1, f->height * 4 / 5);
    qf.setPixelSize(std::clamp(px, 1, 500));
    // Plain pixels, so a text's colours can be checked exactly.
    qf.setStyleStrategy(QFont::NoAntialias);
    return qf;
}

// The glyphs again on the sharp image, in its own pixels: the font at the
// device size, the place and the clip mapped as every other drawing is.
void DrawSharpText(DrawContext* dc, int x, int y, const PlatRect* clip, QFont qf,
                   const QString& qs) {
    PlatWindow* w = dc->w;
    const double scale = w->scale;
    // A painter on the image itself would take its pixel ratio and round on
    // its own; the same pixels seen without it are drawn to directly.
    QImage& sharp = w->sharp;
    QImage dev(sharp.bits(), sharp.width(), sharp.height(), sharp.bytesPerLine(), sharp.format());
    QPainter p(&dev);
    qf.setPixelSize(std::max(1, static_cast<int>(std::lround(qf.pixelSize() * scale))));
    p.setFont(qf);
    if (clip) {
        PlatRect c = DeviceRect(w, PlatRect{Clamp16(clip->left), Clamp16(clip->top),
                                            Clamp16(clip->right), Clamp16(clip->bottom)});
        p.setClipRect(
            QRect(c.left, c.top, std::max(0, c.right - c.left), std::max(0, c.bottom - c.top)));
    }
    QFontMetrics fm(qf);
    const int dx = CoreDevicePixel(x, scale), dy = CoreDevicePixel(y, scale);
    if (dc->bkmode == BkMode::Opaque)
        p.fillRect(QRect(dx, dy, fm.horizontalAdvance(qs), fm.height()),
                   QColor(ToQRgb(dc->bkcolour)));
    p.setPen(QColor(ToQRgb(dc->textcolour)));
    p.drawText(dx, dy + fm.ascent(), qs);
}

void DrawText(DrawContext* dc, int x, int y, const PlatRect* clip, bool opaque, const char* text,
              int len) {
    if (!Usable(dc)) return;
    if (!text) len = 0;
    // The text ends at its terminator even where the length says more.
    if (text) len = static_cast<int>(strnlen(text, len < 0 ? 1u << 20 : static_cast<size_t>(len)));
    std::string s(text ? text : "", static_cast<size_t>(len));
    DrawOp op = BaseOp(DrawOp::Text);
    op.rect = clip ? *clip : PlatRect{x, y, x, y};
    op.colour = dc->textcolour;
    op.bkcolour = dc->bkcolour;
    op.text = s;
    op.x = x;
    op.y = y;
    op.clipped = clip != nullptr;
    op.opaque = opaque || dc->bkmode == BkMode::Opaque;
    if (dc->font) {
        op.font = dc->font->face + " " + std::to_string(dc->font->height);
        op.fontheight = dc->font->height;
    }
    Record(dc, op);
    if (!Rasterises()) return;

    CoreSettleImage(dc->w);
    QImage& img = dc->w->image;
    if (clip && opaque) FillBoth(dc->w, *clip, RasterOp::CopyPen, ToQRgb(dc->bkcolour));
    if (!HaveGuiApp() || s.empty()) return;
    // Far outside the image nothing shows; held to 16 bits, no sum overflows.
    x = Clamp16(x);
    y = Clamp16(y);
    QPainter p(&img);
    QFont qf = MakeQFont(dc->font);
    p.setFont(qf);
    if (clip) {
        int l = Clamp16(clip->left), t = Clamp16(clip->top);
        p.setClipRect(QRect(l, t, std::max(0, Clamp16(clip->right) - l),
                            std::max(0, Clamp16(clip->bottom) - t)));
    }
    QFontMetrics fm(qf);
    QString qs = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
    QRect box(x, y, fm.horizontalAdvance(qs), fm.height());
    if (dc->bkmode == BkMode::Opaque) p.fillRect(box, QColor(ToQRgb(dc->bkcolour)));
    p.setPen(QColor(ToQRgb(dc->textcolour)));
    p.drawText(x, y + fm.ascent(), qs);
    p.end();
    if (!dc->w->sharp.isNull()) DrawSharpText(dc, x, y, clip, qf, qs);
}

} // namespace

DrawContext* CoreMakeDC(WindowHandle w, bool paint) {
    if (!CoreLive(w)) return nullptr;
    auto* dc = new DrawContext;
    dc->w = w;
    dc->paint = paint;
    livedcs.insert(dc);
    return dc;
}

void CoreFreeDC(DrawContext* dc) {
    if (!dc || !livedcs.count(dc)) return;
    livedcs.erase(dc);
    delete dc;
}

void CoreFillImage(WindowHandle w, Colour c) {
    if (!CoreLive(w) || w->image.isNull() || !Rasterises()) return;
    w->pending = false; // the fill covers it
    w->image.fill(ToQRgb(c));
    if (!w->sharp.isNull()) w->sharp.fill(ToQRgb(c));
}

Colour CoreImagePixel(WindowHandle w, int x, int y) {
    CoreSettleImage(w);
    if (!CoreLive(w) || w->image.isNull() || x < 0 || y < 0 || x >= w->image.width() ||
        y >= w->image.height())
        return 0;
    QRgb p = w->image.pixel(x, y);
    return PlatRGB(static_cast<unsigned>(qRed(p)), static_cast<unsigned>(qGreen(p)),
                   static_cast<unsigned>(qBlue(p)));
}

void PlatSelectPen(DrawContext* dc, PenStyle style, int width, Colour colour) {
    if (!Usable(dc)) return;
    dc->pen = style;
    dc->penwidth = width < 1 ? 1 : width;
    dc->pencolour = colour;
}

void PlatSelectNullBrush(DrawContext* dc) {
    if (Usable(dc)) dc->nullbrush = true;
}

RasterOp PlatSetROP2(DrawContext* dc, RasterOp op) {
    if (!Usable(dc)) return RasterOp::CopyPen;
    RasterOp old = dc->rop;
    dc->rop = op;
    return old;
}

void PlatMoveTo(DrawContext* dc, int x, int y) {
    if (!Usable(dc)) return;
    dc->curx = Clamp16(x);
    dc->cury = Clamp16(y);
    dc->dotphase = 0;
}

void PlatLineTo(DrawContext* dc, int x, int y) {
    if (!Usable(dc)) return;
    x = Clamp16(x);
    y = Clamp16(y);
    DrawOp op = BaseOp(DrawOp::Line);
    op.rect = PlatRect{dc->curx, dc->cury, x, y};
    op.pen = dc->pen;
    op.colour = dc->pencolour;
    op.rop = dc->rop;
    Record(dc, op);
    CoreSettleImage(dc->w);
    if (Rasterises()) Segment(dc, dc->curx, dc->cury, x, y);
    dc->curx = x;
    dc->cury = y;
}

void PlatRectangle(DrawContext* dc, int left, int top, int right, int bottom) {
    if (!Usable(dc)) return;
    int l = Clamp16(std::min(left, right)), r = Clamp16(std::max(left, right));
    int t = Clamp16(std::min(top, bottom)), b = Clamp16(std::max(top, bottom));
    DrawOp op = BaseOp(DrawOp::Rectangle);
    op.rect = PlatRect{l, t, r, b};
    op.pen = dc->pen;
    op.colour = dc->pencolour;
    op.rop = dc->rop;
    op.nullbrush = dc->nullbrush;
    op.brush = dc->brush;
    Record(dc, op);
    if (r <= l || b <= t || !Rasterises()) return;
    CoreSettleImage(dc->w);
    bool outline = dc->pen != PenStyle::Null;
    if (!dc->nullbrush) {
        PlatRect in = outline ? PlatRect{l + 1, t + 1, r - 1, b - 1} : PlatRect{l, t, r, b};
        FillBoth(dc->w, in, dc->rop, ToQRgb(dc->brush));
    }
    if (!outline) return;
    long savedphase = dc->dotphase;
    dc->dotphase = 0;
    if (r - l == 1 || b - t == 1) {
        // A one-pixel-thin rectangle: each pixel once.
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                PenDot(dc, x, y);
    } else {
        Segment(dc, l, t, r - 1, t);
        Segment(dc, r - 1, t, r - 1, b - 1);
        Segment(dc, r - 1, b - 1, l, b - 1);
        Segment(dc, l, b - 1, l, t);
    }
    dc->dotphase = savedphase;
}

// A fill ignores the raster operation and the selected brush.
void PlatFillRect(DrawContext* dc, const PlatRect* rect, Colour colour) {
    if (!Usable(dc) || !rect) return;
    DrawOp op = BaseOp(DrawOp::Fill);
    op.rect = *rect;
    op.colour = colour;
    Record(dc, op);
    if (!Rasterises()) return;
    CoreSettleImage(dc->w);
    FillBoth(dc->w, *rect, RasterOp::CopyPen, ToQRgb(colour));
}

Colour PlatSetTextColor(DrawContext* dc, Colour colour) {
    if (!Usable(dc)) return 0;
    Colour old = dc->textcolour;
    dc->textcolour = colour;
    return old;
}

Colour PlatSetBkColor(DrawContext* dc, Colour colour) {
    if (!Usable(dc)) return 0;
    Colour old = dc->bkcolour;
    dc->bkcolour = colour;
    return old;
}

BkMode PlatSetBkMode(DrawContext* dc, BkMode mode) {
    if (!Usable(dc)) return BkMode::Opaque;
    BkMode old = dc->bkmode;
    dc->bkmode = mode;
    return old;
}

FontHandle PlatCreateFont(int height, const char* facename) {
    if (PlatFaultShouldFail(PlatFault::Font)) return nullptr;
    if (!facename || !*facename || height < -1000 || height > 1000) return nullptr;
    auto* f = new PlatFont{height, facename};
    livefonts.insert(f);
    return f;
}

// A font deleted while a context holds it leaves that context on the system
// font.
void PlatDeleteFont(FontHandle font) {
    if (!font || !livefonts.erase(font)) return;
    for (DrawContext* dc : livedcs)
        if (dc->font == font) dc->font = nullptr;
    delete font;
}

FontHandle PlatSelectFont(DrawContext* dc, FontHandle font) {
    if (!Usable(dc)) return nullptr;
    FontHandle old = dc->font;
    dc->font = font && livefonts.count(font) ? font : nullptr;
    return old;
}

void PlatTextOut(DrawContext* dc, int x, int y, const char* text, int len) {
    DrawText(dc, x, y, nullptr, false, text, len);
}

void PlatExtTextOut(DrawContext* dc, int x, int y, const PlatRect* clip, bool opaque,
                    const char* text, int len) {
    DrawText(dc, x, y, clip, opaque, text, len);
}

void PlatDrawBitmap(DrawContext* dc, int destx, int desty, int srcw, int srch, int srcx, int srcy,
                    const unsigned char* bits, int srcwidth, int srcheight) {
    if (!Usable(dc) || !bits || srcwidth <= 0 || srcheight <= 0 || srcwidth > 65536 ||
        srcheight > 65536)
        return;
    DrawOp op = BaseOp(DrawOp::Bitmap);
    auto end = [](int from, int len) {
        return static_cast<int>(
            std::min<long long>(static_cast<long long>(from) + std::max(0, len), INT_MAX));
    };
    op.rect = PlatRect{destx, desty, end(destx, srcw), end(desty, srch)};
    op.srcx = srcx;
    op.srcy = srcy;
    Record(dc, op);
    if (!Rasterises()) return;
    // Cut the block to the picture, then to the image.
    long sx0 = srcx, sy0 = srcy, w = srcw, h = srch, dx0 = destx, dy0 = desty;
    if (sx0 < 0) {
        w += sx0;
        dx0 -= sx0;
        sx0 = 0;
    }
    if (sy0 < 0) {
        h += sy0;
        dy0 -= sy0;
        sy0 = 0;
    }
    w = std::min(w, static_cast<long>(srcwidth) - sx0);
    h = std::min(h, static_cast<long>(srcheight) - sy0);
    QImage& img = dc->w->image;
    if (dx0 < 0) {
        w += dx0;
        sx0 -= dx0;
        dx0 = 0;
    }
    if (dy0 < 0) {
        h += dy0;
        sy0 -= dy0;
        dy0 = 0;
    }
    w = std::min(w, static_cast<long>(img.width()) - dx0);
    h = std::min(h, static_cast<long>(img.height()) - dy0);
    if (w <= 0 || h <= 0) return;
    const size_t stride = static_cast<size_t>(srcwidth) * 3;
    const unsigned char* first =
        bits + static_cast<size_t>(sy0) * stride + static_cast<size_t>(sx0) * 3;
    PlatWindow* win = dc->w;
    const PlatRect to{static_cast<int>(dx0), static_cast<int>(dy0), static_cast<int>(dx0 + w),
                      static_cast<int>(dy0 + h)};
    if (!CoreBackend() || !CoreBackend()->DefersBitmaps()) {
        ConvertBoth(win, to, first, stride);
        return;
    }
    // Deferred: keep a copy of the rows, since the caller may change its
    // bitmap before anyone looks. A copy that covers the one still waiting
    // replaces it unconverted.
    const PlatRect& old = win->pendingrect;
    if (win->pending && !(to.left <= old.left && to.top <= old.top && to.right >= old.right &&
                          to.bottom >= old.bottom))
        CoreSettleImage(win);
    const size_t rowbytes = static_cast<size_t>(w) * 3;
    win->pendingbits.resize(rowbytes * static_cast<size_t>(h));
    for (long y = 0; y < h; ++y)
        std::memcpy(win->pendingbits.data() + static_cast<size_t>(y) * rowbytes,
                    first + static_cast<size_t>(y) * stride, rowbytes);
    win->pendingrect = to;
    win->pending = true;
}

void CoreSettleImage(WindowHandle w) {
    if (!CoreLive(w) || !w->pending) return;
    w->pending = false;
    const PlatRect& r = w->pendingrect;
    // A resize settles first; this only keeps a stale rectangle from writing
    // outside the image.
    if (w->image.isNull() || r.right > w->image.width() || r.bottom > w->image.height()) return;
    ConvertBoth(w, r, w->pendingbits.data(), static_cast<size_t>(r.right - r.left) * 3);
}

void CoreSharpFromImage(WindowHandle w) {
    if (!CoreLive(w) || w->sharp.isNull() || w->image.isNull()) return;
    CoreSettleImage(w);
    const QImage& img = w->image;
    Widen(w, PlatRect{0, 0, img.width(), img.height()},
          [&](int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]; });
}

namespace {
void ScaleOnto(QImage& img, const PlatRect& destrect, const unsigned char* bits, int srcwidth,
               int srcheight, bool smooth);
} // namespace

void PlatDrawBitmapScaled(DrawContext* dc, const PlatRect* dest, const unsigned char* bits,
                          int srcwidth, int srcheight, bool smooth) {
    if (!Usable(dc) || !dest || !bits || srcwidth <= 0 || srcheight <= 0 || srcwidth > 65536 ||
        srcheight > 65536)
        return;
    long dw = static_cast<long>(dest->right) - dest->left;
    long dh = static_cast<long>(dest->bottom) - dest->top;
    if (dw <= 0 || dh <= 0 || dw > 65536 || dh > 65536) return;
    DrawOp op = BaseOp(DrawOp::Bitmap);
    op.rect = *dest;
    Record(dc, op);
    if (dc->w->image.isNull()) return;
    ScaleOnto(dc->w->image, *dest, bits, srcwidth, srcheight, smooth);
    PlatWindow* w = dc->w;
    if (w->sharp.isNull()) return;
    // Nearest scales from the picture straight to the device pixels, each
    // one a pixel of the picture. A smoothed picture (a large preview, every
    // frame) is the plain image's widened: smoothing it again at four times
    // the pixels would cost a frame's time and show nothing more.
    if (!smooth) {
        ScaleOnto(w->sharp, DeviceRect(w, *dest), bits, srcwidth, srcheight, false);
        return;
    }
    const QImage& img = w->image;
    const PlatRect cut{std::max(0, dest->left), std::max(0, dest->top),
                       std::min(img.width(), dest->right), std::min(img.height(), dest->bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom) return;
    Widen(w, cut,
          [&](int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]; });
}

double PlatDeviceScale(DrawContext* dc) {
    return Usable(dc) && !dc->w->sharp.isNull() ? dc->w->scale : 1.0;
}

void PlatDrawDeviceBitmap(DrawContext* dc, const PlatRect* dest, const unsigned char* bits,
                          int devwidth, int devheight) {
    if (!Usable(dc) || !dest || !bits || devwidth <= 0 || devheight <= 0 || devwidth > 65536 ||
        devheight > 65536 || dc->w->sharp.isNull())
        return;
    const long dw = static_cast<long>(dest->right) - dest->left;
    const long dh = static_cast<long>(dest->bottom) - dest->top;
    if (dw <= 0 || dh <= 0 || dw > 65536 || dh > 65536) return;
    ScaleOnto(dc->w->sharp, DeviceRect(dc->w, *dest), bits, devwidth, devheight, false);
}

namespace {

void ScaleOnto(QImage& img, const PlatRect& destrect, const unsigned char* bits, int srcwidth,
               int srcheight, bool smooth) {
    const PlatRect* dest = &destrect;
    long dw = static_cast<long>(dest->right) - dest->left;
    long dh = static_cast<long>(dest->bottom) - dest->top;
    if (dw <= 0 || dh <= 0) return;
    // Destination rows and columns that land on the image, each with the
    // picture column it shows (nearest: floor of the centre's position).
    long x0 = std::max<long>(0, dest->left), x1 = std::min<long>(img.width(), dest->right);
    long y0 = std::max<long>(0, dest->top), y1 = std::min<long>(img.height(), dest->bottom);
    if (x0 >= x1 || y0 >= y1) return;
    if (smooth) {
        QImage src(bits, srcwidth, srcheight, srcwidth * 3, QImage::Format_BGR888);
        QImage scaled = src.scaled(static_cast<int>(dw), static_cast<int>(dh),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
        if (scaled.isNull()) return; // more than memory allows
        for (long y = y0; y < y1; ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(
                                scaled.constScanLine(static_cast<int>(y - dest->top))) +
                            (x0 - dest->left);
            QRgb* d = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(y))) + x0;
            std::memcpy(d, s, static_cast<size_t>(x1 - x0) * sizeof(QRgb));
        }
        return;
    }
    std::vector<long> col(static_cast<size_t>(x1 - x0));
    for (long x = x0; x < x1; ++x)
        col[static_cast<size_t>(x - x0)] = (x - dest->left) * srcwidth / dw;
    for (long y = y0; y < y1; ++y) {
        long sy = (y - dest->top) * srcheight / dh;
        const unsigned char* row = bits + static_cast<size_t>(sy) * srcwidth * 3;
        QRgb* d = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(y))) + x0;
        for (long x = x0; x < x1; ++x) {
            const unsigned char* p = row + col[static_cast<size_t>(x - x0)] * 3;
            *d++ = qRgb(p[2], p[1], p[0]);
        }
    }
}

} // namespace
