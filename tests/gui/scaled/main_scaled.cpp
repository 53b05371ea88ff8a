// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for the suites that run the real Qt widgets offscreen on a screen
// scaled by two, as a high-resolution desktop shows them.
#include "platform/platform.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", "2", 1);
    testing::InitGoogleTest(&argc, argv);
    if (PlatInit(PlatBackend::Qt, &argc, argv) != 0) {
        std::fprintf(stderr, "main_scaled: the Qt backend did not start\n");
        return 1;
    }
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    int rc = RUN_ALL_TESTS();
    PlatShutdown();
    return rc;
}
