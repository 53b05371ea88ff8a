// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry for the headless suites: the windowing layer without windows.
#include "platform/platform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    PlatInit(PlatBackend::Headless, &argc, argv);
    int rc = RUN_ALL_TESTS();
    PlatShutdown();
    return rc;
}
