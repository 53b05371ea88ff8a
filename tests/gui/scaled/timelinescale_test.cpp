// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline drawn for a screen scaled by two: the same picture as at 1x
// wherever that is one colour, with the text drawn at the screen's pixels;
// and the platform putting such a picture on the screen pixel for pixel.
#include "gui/settle.h"
#include "platform/platform.h"
#include "platform/qt/qtbackend.h"
#include "project/prefs.h"
#include "support/picfile.h"
#include "support/testutil.h"
#include "timeline/timeline.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

TEST(TimelineScale, TheLayoutOfOneXWithTextAtTheScreensPixels) {
    if (!theprefsblock) {
        ASSERT_EQ(InitPrefs(), 0);
    }
    TempDir dir;
    WritePicFile(dir.file("a.cl8"), PicSolid(384, 280, 250, 0, 0));
    const std::vector<TimelineBar> bars = {
        {1, 0, 60, LANE_PICTURES, "1 Cut", "", 0, dir.file("a.cl8")},
        {2, 10, 40, LANE_TEXT, "2 Text Hello there", "", 0, ""},
    };
    TimelineLayout lay;
    TimelineThumbs thumbs;
    const QImage one = TimelineDraw(bars, lay, &thumbs, 20, 2, 0, 300);
    const QImage two = TimelineDraw(bars, lay, &thumbs, 20, 2, 0, 300, 2.0);
    ASSERT_EQ(two.width(), one.width() * 2);
    ASSERT_EQ(two.height(), one.height() * 2);
    // Where a 1x pixel and its neighbours are one colour (fills, the
    // thumbnail), the 2x picture has that colour on its whole block.
    int uniform = 0, wrong = 0;
    for (int y = 1; y + 1 < one.height(); ++y)
        for (int x = 1; x + 1 < one.width(); ++x) {
            const QRgb c = one.pixel(x, y);
            bool flat = true;
            for (int i = 0; i < 9 && flat; ++i)
                flat = one.pixel(x - 1 + i % 3, y - 1 + i / 3) == c;
            if (!flat) continue;
            ++uniform;
            for (int i = 0; i < 4; ++i)
                wrong += two.pixel(2 * x + i % 2, 2 * y + i / 2) != c;
        }
    EXPECT_GT(uniform, one.width() * one.height() / 2);
    EXPECT_EQ(wrong, 0);
    // The thumbnail is there, block for block.
    int x, y, w, h;
    lay.BarRect(bars[0], &x, &y, &w, &h);
    EXPECT_EQ(two.pixel(2 * (x + 2) + 1, 2 * (y + 2) + 1) & 0xffffffu, 0xfa0000u);
    // Text drawn at 2x has edges inside the 2x2 blocks a doubled 1x would
    // be made of: the lane titles on the left, the labels on the bars.
    int split = 0;
    for (int yy = 0; yy + 1 < two.height(); yy += 2)
        for (int xx = 0; xx + 1 < two.width(); xx += 2) {
            const QRgb a = two.pixel(xx, yy);
            split += a != two.pixel(xx + 1, yy) || a != two.pixel(xx, yy + 1) ||
                     a != two.pixel(xx + 1, yy + 1);
        }
    EXPECT_GT(split, 100) << "the text is a doubled small image";
}

namespace {

double paintedscale = 0;

// The 1x picture all grey; the device one a pattern no widening makes.
LResult DeviceProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    if (msg != WM_PAINT) return PlatDefWindowProc(hwnd, msg, wparam, lparam);
    DrawContext* dc = PlatBeginPaint(hwnd);
    paintedscale = PlatDeviceScale(dc);
    std::vector<unsigned char> plain(4 * 2 * 3, 128);
    PlatDrawBitmap(dc, 10, 10, 4, 2, 0, 0, plain.data(), 4, 2);
    std::vector<unsigned char> device(8 * 4 * 3, 0);
    for (int i = 0; i < 8 * 4; ++i)
        device[static_cast<size_t>(i) * 3 + 2] = (i % 8 + i / 8) % 2 ? 255 : 0; // red checks
    const PlatRect dest{10, 10, 14, 12};
    PlatDrawDeviceBitmap(dc, &dest, device.data(), 8, 4);
    PlatEndPaint(hwnd, dc);
    return 0;
}

} // namespace

TEST(TimelineScale, ADevicePictureShowsPixelForPixel) {
    PlatWindowClass wc{"DeviceWnd", DeviceProc, false, true, PlatRGB(255, 255, 255)};
    ASSERT_EQ(PlatRegisterClass(&wc), 0);
    WindowHandle w =
        PlatCreateWindow("DeviceWnd", "Device", WS_OVERLAPPEDWINDOW, 10, 10, 60, 40, nullptr, 0);
    ASSERT_NE(w, nullptr);
    PlatShowWindow(w, true);
    Settle(50);
    QWidget* canvas = PlatQtWidget(w);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(paintedscale, 2.0);
    const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 8 * 4; ++i) {
        const QRgb want = (i % 8 + i / 8) % 2 ? 0xff0000u : 0u;
        EXPECT_EQ(shot.pixel(20 + i % 8, 20 + i / 8) & 0xffffffu, want) << i;
    }
    EXPECT_EQ(shot.pixel(28, 20) & 0xffffffu, 0xffffffu) << "beside it";
    PlatDestroyWindow(w);
    Settle();
}
