// SPDX-License-Identifier: GPL-3.0-or-later
// A Menu Creator ready to use in a scratch project: preferences mapping /cd/
// to a temporary directory, the planes, the hotspot table, a scripted
// driver, and on request the CD-i display and Branch Viewer windows.
#pragma once

#include "menus/menued.h"
#include "platform/headless/headless.h"
#include "support/testutil.h"

#include <gtest/gtest.h>
#include <string>

class MenuFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The application's main window with its CD-i display and Branch Viewer,
    // in Menu Creator mode.
    void MakeWindows();

    // Path of a file under the PC directory of /cd/.
    std::string Pc(const std::string& rel) const { return cd + rel; }
    // Puts a hotspot into record i (numhotspots is not changed).
    static void SetHotspot(int i, int x1, int y1, int x2, int y2,
                           const char* branch = "/cd/SCRIPTS/a", int activator = 0x24,
                           int transparent = 0, int returner = 0);

    TempDir dir;
    std::string cd; // PC directory mapped from /cd/, with a trailing '/'
    ScriptedDriver driver;
};

// Message boxes as "TITLE: TEXT", to compare in one line.
std::vector<std::string> MenuBoxes(const ScriptedDriver& d);
