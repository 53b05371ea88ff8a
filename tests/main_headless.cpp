// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for the headless suites: the windowing layer without windows.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The build's own Qt plugins (the picture format) before the system's;
    // CTest's per-test environment takes only one variable here.
    setenv("QT_PLUGIN_PATH", QUORVANE_BINARY_DIR "/plugins", 0);
    PlatInit(PlatBackend::Headless, &argc, argv);
    int rc = RUN_ALL_TESTS();
    PlatShutdown();
    return rc;
}
