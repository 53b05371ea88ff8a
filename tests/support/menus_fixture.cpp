// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/menus_fixture.h"
#include "platform/fault.h"

#include "app/shell.h"

#include "picture/display.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"
#include "support/titlemap.h"

#include <cstring>
#include <filesystem>

// Builds and tears down what Menu Creator tests run on. SetUp lays out a project directory, points
// the preferences at it, allocates the planes, starts the menu state and hooks up the driver; a
// test that needs windows then calls MakeWindows itself. TearDown closes those windows before it
// ends the menu state and frees the planes and the preferences.
void MenuFixture::SetUp() {
    cd = dir.path() + "cd/";
    for (const char* sub : {"", "SCRIPTS", "MENUS", "PICS"})
        std::filesystem::create_directories(cd + sub);
    ASSERT_EQ(InitPrefs(), 0);
    // A path outside /cd/ really lies outside the project.
    MapTitle({{"/cd/", cd}}, OtherEntries::Unreachable);
    CopyField(theprefs.scrptpath, PREFTEXTSIZE, "/cd/SCRIPTS/");
    CopyField(theprefs.menuspath, PREFTEXTSIZE, "/cd/MENUS/");
    CopyField(theprefs.videopath, PREFTEXTSIZE, "/cd/PICS/");
    ASSERT_EQ(AllocPlanes(), 0);
    ASSERT_EQ(StartMMenu(), 0);
    HeadlessSetDriver(&driver);
}

void MenuFixture::TearDown() {
    // Disarmed first, so that a fault left by the test cannot strike the clean-up.
    PlatClearFaults();
    HeadlessSetDriver(nullptr);
    // Without windows there is no closing to post a quit message, and the loop would have nothing
    // to end on.
    if (hwndmain) {
        ShellCloseWindows();
        PlatRunMessageLoop(); // takes the quit message the closing posted
    }
    EndMMenu();
    FreePlanes();
    FreePrefs();
}

void MenuFixture::MakeWindows() {
    // The application's own windows, in Menu Creator mode as after pressing
    // "Menu Cr." once start-up has run.
    ASSERT_EQ(ShellCreateWindows(), 0);
    ShellShowWindows();
    HeadlessPump();
    ShellSetMode(hwndmain, 117);
    HeadlessPump();
    ASSERT_NE(cdidispwnd, nullptr);
    ASSERT_NE(cdibranchwnd, nullptr);
}

void MenuFixture::SetHotspot(int i, int x1, int y1, int x2, int y2, const char* branch,
                             int activator, int transparent, int returner) {
    MMENU* r = mmenulinept[i];
    // Fields not set below become zero, whatever the record held before. The index must be that of
    // an existing record.
    std::memset(r, 0, sizeof *r);
    // Coordinates are stored in 16 bits without a sign, so -1 ends up as 65535.
    r->xpos1 = static_cast<uint16_t>(x1);
    r->ypos1 = static_cast<uint16_t>(y1);
    r->xpos2 = static_cast<uint16_t>(x2);
    r->ypos2 = static_cast<uint16_t>(y2);
    CopyField(r->menubranchto, sizeof r->menubranchto, branch);
    r->activator = static_cast<uint8_t>(activator);
    r->transparent = static_cast<uint8_t>(transparent);
    r->returner = static_cast<uint8_t>(returner);
}

std::vector<std::string> MenuBoxes(const ScriptedDriver& d) {
    std::vector<std::string> out;
    for (const auto& b : d.boxes)
        out.push_back(b.title + ": " + b.text);
    return out;
}
