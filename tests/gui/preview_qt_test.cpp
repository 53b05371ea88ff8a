// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window through the Qt widgets: grabbed at twice the plane's
// size, every plane pixel is a 2 x 2 block of its own colour.
#include "app/preview.h"
#include "gui/settle.h"
#include "picture/display.h"
#include "platform/platform.h"
#include "platform/qt/qtbackend.h"
#include "support/testutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(PreviewQt, TwiceThePlaneShowsEachPixelAsATwoByTwoBlock) {
    // The scaling choice is a user setting: keep it out of the user's files.
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    PlatSetSetting("preview/sharp", 1);
    ASSERT_EQ(AllocPlanes(), 0);
    for (int y = 0; y < PLANEHEIGHT; ++y)
        for (int x = 0; x < PLANEWIDTH; ++x) {
            unsigned char* p = ActualPlane + (y * PLANEWIDTH + x) * 3;
            p[0] = static_cast<unsigned char>(x ^ y); // blue
            p[1] = static_cast<unsigned char>(y);     // green
            p[2] = static_cast<unsigned char>(x);     // red
        }
    ASSERT_EQ(PreviewOpen(), 0);
    PlatMoveWindow(previewwnd, 10, 10, 2 * PLANEWIDTH, 2 * PLANEHEIGHT);
    PreviewFrame();
    Settle(100);
    QWidget* view = PlatQtWidget(previewwnd);
    ASSERT_NE(view, nullptr);
    QImage shot = view->grab().toImage();
    ASSERT_EQ(shot.width(), 2 * PLANEWIDTH);
    ASSERT_EQ(shot.height(), 2 * PLANEHEIGHT);
    int wrong = 0;
    for (int v = 0; v < PLANEHEIGHT; ++v)
        for (int u = 0; u < PLANEWIDTH; ++u) {
            QRgb want = qRgb(u & 255, v & 255, (u ^ v) & 255);
            for (int k = 0; k < 4; ++k)
                if ((shot.pixel(2 * u + (k & 1), 2 * v + (k >> 1)) & 0xFFFFFF) != (want & 0xFFFFFF))
                    ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    PreviewClose();
    FreePlanes();
}

} // namespace
