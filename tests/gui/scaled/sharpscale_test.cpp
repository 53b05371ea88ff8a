// SPDX-License-Identifier: GPL-3.0-or-later
// Painted windows on a screen scaled by two: the glyphs of a caption are
// drawn at the screen's own pixels, not as a small image doubled, while a
// picture copied to the window keeps every pixel exact, each one a clean two
// by two block (four by four when zoomed twice), and fills meet it without a
// seam.
#include "gui/settle.h"
#include "platform/platform.h"
#include "platform/qt/qtbackend.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kPicX = 200, kPicY = 40, kPicW = 8, kPicH = 6, kZoomX = 214;
constexpr Colour kBar = PlatRGB(112, 128, 144);

std::vector<unsigned char> Picture() {
    std::vector<unsigned char> bits(kPicW * kPicH * 3);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            unsigned char* p = &bits[static_cast<size_t>((y * kPicW + x) * 3)];
            p[0] = static_cast<unsigned char>(x * 30);      // blue
            p[1] = static_cast<unsigned char>(y * 40);      // green
            p[2] = static_cast<unsigned char>(255 - x * y); // red
        }
    return bits;
}

LResult SharpProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    if (msg != WM_PAINT) return PlatDefWindowProc(hwnd, msg, wparam, lparam);
    DrawContext* dc = PlatBeginPaint(hwnd);
    const PlatRect bar{0, 0, 180, 20};
    PlatFillRect(dc, &bar, kBar);
    PlatSetTextColor(dc, PlatRGB(255, 255, 255));
    PlatSetBkColor(dc, kBar);
    PlatTextOut(dc, 4, 1, "CD-i Display", -1);
    // A black frame right round the picture.
    const PlatRect frame{kPicX - 1, kPicY - 1, kPicX + kPicW + 1, kPicY + kPicH + 1};
    PlatFillRect(dc, &frame, PlatRGB(0, 0, 0));
    const std::vector<unsigned char> bits = Picture();
    PlatDrawBitmap(dc, kPicX, kPicY, kPicW, kPicH, 0, 0, bits.data(), kPicW, kPicH);
    // And zoomed to twice its size, nearest.
    const PlatRect zoom{kZoomX, kPicY, kZoomX + 2 * kPicW, kPicY + 2 * kPicH};
    PlatDrawBitmapScaled(dc, &zoom, bits.data(), kPicW, kPicH, false);
    PlatEndPaint(hwnd, dc);
    return 0;
}

QRgb Rgb(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFFu;
}

} // namespace

TEST(SharpScale, CaptionsHaveDevicePixelDetailAndPicturesStayExact) {
    PlatWindowClass wc{"SharpWnd", SharpProc, false, true, PlatRGB(255, 255, 255)};
    ASSERT_EQ(PlatRegisterClass(&wc), 0);
    WindowHandle w =
        PlatCreateWindow("SharpWnd", "Sharp", WS_OVERLAPPEDWINDOW, 10, 10, 240, 80, nullptr, 0);
    ASSERT_NE(w, nullptr);
    PlatShowWindow(w, true);
    Settle(50);
    QWidget* canvas = PlatQtWidget(w);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->devicePixelRatioF(), 2.0);
    const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(480, 160));

    // A 1x caption doubled is made of uniform 2x2 blocks; glyphs drawn at the
    // device size have edges inside them.
    int light = 0, split = 0;
    for (int y = 0; y < 40; y += 2)
        for (int x = 0; x < 360; x += 2) {
            const QRgb a = Rgb(shot, x, y);
            if (a == 0xFFFFFFu) ++light;
            if (a != Rgb(shot, x + 1, y) || a != Rgb(shot, x, y + 1) ||
                a != Rgb(shot, x + 1, y + 1))
                ++split;
        }
    EXPECT_GT(light, 20) << "no glyphs in the caption";
    EXPECT_GT(split, 20) << "the caption is a doubled small image";

    // Each picture pixel is its own colour on a 2x2 block, and the frame
    // around it is black right up to its edge.
    const std::vector<unsigned char> bits = Picture();
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            const unsigned char* p = &bits[static_cast<size_t>((y * kPicW + x) * 3)];
            const QRgb want = qRgb(p[2], p[1], p[0]) & 0xFFFFFFu;
            const int dx = (kPicX + x) * 2, dy = (kPicY + y) * 2;
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(Rgb(shot, dx + i % 2, dy + i / 2), want) << x << "," << y;
            const int zx = (kZoomX + 2 * x) * 2, zy = (kPicY + 2 * y) * 2;
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(Rgb(shot, zx + i % 4, zy + i / 4), want) << "zoomed " << x << "," << y;
        }
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(Rgb(shot, kPicX * 2 - 1 - d, kPicY * 2), 0u);
        EXPECT_EQ(Rgb(shot, (kPicX + kPicW) * 2 + d, kPicY * 2), 0u);
        EXPECT_EQ(Rgb(shot, kPicX * 2, (kPicY + kPicH) * 2 + d), 0u);
    }
    EXPECT_EQ(Rgb(shot, (kPicX + kPicW + 1) * 2, kPicY * 2), 0xFFFFFFu);

    // Drawn between paints, as a playback draws its frames, it shows at once
    // at the device size too.
    DrawContext* dc = PlatGetDC(w);
    const PlatRect spot{100, 50, 101, 51};
    PlatFillRect(dc, &spot, PlatRGB(0, 200, 0));
    PlatReleaseDC(w, dc);
    const QImage after = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Rgb(after, 200, 100), qRgb(0, 200, 0) & 0xFFFFFFu);
    EXPECT_EQ(Rgb(after, 201, 101), qRgb(0, 200, 0) & 0xFFFFFFu);
    EXPECT_EQ(Rgb(after, 202, 100), 0xFFFFFFu);
    PlatDestroyWindow(w);
    Settle();
}
