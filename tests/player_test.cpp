// SPDX-License-Identifier: GPL-3.0-or-later
// Player mode: the menu's timeout in the cases a click, a pause or a closed
// menu change it; the captions on the desktop's display and never in the
// plane; the pointer commands; the kept menu choice. The frames of a timeout
// branch, a menu picture, Pause Video and text are the golden set "player".
#include "app/shell.h"
#include "platform/core.h"
#include "playback/player.h"

#include "app/playermode.h"
#include "picture/display.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "support/pb_fixture.h"
#include "support/picfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class Player : public PbFixture {
  protected:
    void SetUp() override {
        PbFixture::SetUp();
        pbplayer = 1;
    }
    void TearDown() override {
        pbplayer = 0;
        PbFixture::TearDown();
    }
    // A menu of one hotspot over the whole picture, with a timeout script.
    void Menu(const std::string& timeout = "/cd/idle RETURN") {
        WriteFileBytes(dir.file("menu.mnu"), "VIDEO /\rREGION /cd/hot NO_RETURN D_RECT 0 40 768 "
                                             "560 4\rTIMEOUT " +
                                                 timeout + "\r");
        Script("idle", {"0 Off"});
        Script("hot", {"0 Off"});
    }
};

// A Wait with a timeout of 5 frames, and what happens before it runs out.
TEST_F(Player, TheTimeoutBranchesOnlyWhenNothingEndsTheMenuFirst) {
    struct Case {
        const char* name;
        std::function<void()> before; // at the second step of the wait
        const char* timeoutline;      // in the log, or null
        const char* branch;           // the script loaded next, or null
    };
    const Case cases[] = {
        {"no click", [] {}, "Timeout of ", "idle"},
        {"a click", [] { HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 100, 100); }, nullptr, "hot"},
        {"the menu closed", [] { pbmenuname[0] = '\0'; }, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu();
        const std::string main = Script("main", {"0 Wait /cd/menu.mnu 00:05"});
        ASSERT_EQ(StartAndPlay(main), 0);
        Step();
        Step();
        c.before();
        Steps(10);
        const std::string log = LogBody();
        if (c.timeoutline) {
            EXPECT_NE(log.find("Timeout of " + dir.path() + "menu.mnu: branch to /cd/idle\n"),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("Loaded script: " + dir.path() + "idle"), std::string::npos);
            EXPECT_NE(log.find("Returned to script: /cd/main"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("Timeout of"), std::string::npos) << log;
        }
        if (c.branch) {
            EXPECT_NE(log.find(std::string("Loaded script: ") + dir.path() + c.branch),
                      std::string::npos)
                << log;
        }
        PlaybkStop();
    }
}

TEST_F(Player, PausedTimeDoesNotCountAndTheMenusWordsDecide) {
    // A Menu line's timeout while the script plays on, paused for 20 steps
    // after its first frame: the 5 frames run out after 4 more playing steps.
    Menu();
    ASSERT_EQ(StartAndPlay(Script("main", {"0 Menu /cd/menu.mnu 00:05", "30 Off"})), 0);
    Step();
    Step();
    Playbkpp();
    Steps(20);
    Playbkpp();
    Steps(3);
    EXPECT_EQ(LogBody().find("Timeout of"), std::string::npos);
    Step();
    EXPECT_NE(LogBody().find("Timeout of"), std::string::npos) << LogBody();
    PlaybkStop();

    // No timeout on the line, a "/" timeout script, a special target: no
    // branch (the special target is logged as a hotspot's is).
    const struct {
        const char* line;
        const char* timeout;
        bool logged;
    } words[] = {{"0 Wait /cd/menu.mnu", "/cd/idle RETURN", false},
                 {"0 Wait /cd/menu.mnu 00:02", "/ NO_RETURN", false},
                 {"0 Wait /cd/menu.mnu 00:02", "$MM_continue NO_RETURN", true}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.line + std::string(" / ") + w.timeout);
        Menu(w.timeout);
        ASSERT_EQ(StartAndPlay(Script("main", {w.line})), 0);
        Steps(10);
        EXPECT_EQ(LogBody().find("Timeout of") != std::string::npos, w.logged) << LogBody();
        EXPECT_EQ(LogBody().find("Loaded script: " + dir.path()), std::string::npos);
        EXPECT_EQ(playingstate, PBSTATE_WAITING);
        PlaybkStop();
    }
}

TEST_F(Player, CaptionsShowOnTheDisplayWindowAndNeverInThePlane) {
    Picture("blue.rl7", 0, 0, 255);
    const std::string main =
        Script("main", {"0 Cut /h0/blue.rl7", "1 Transp_on", "3 Cut /h0/blue.rl7", "5 Off"});
    for (int player = 0; player < 2; ++player) {
        SCOPED_TRACE(player ? "player" : "preview");
        pbplayer = player;
        ASSERT_EQ(StartAndPlay(main), 0);
        Steps(2); // Transp_on ran in the second step
        // The foot of the picture: a dark band in player mode on the window,
        // blue in the plane either way.
        const Colour foot = HeadlessPixel(cdidispwnd, 2, 20 + PLANEHEIGHT - 3);
        EXPECT_EQ(PbPixel(ActualPlane, 2, PLANEHEIGHT - 3), 0x0000FFu);
        EXPECT_EQ(foot == PlatRGB(0, 0, 255), !player);
        if (player) {
            ASSERT_EQ(PlayerCaptions().size(), 1u);
            EXPECT_EQ(PlayerCaptions()[0], "Transp_on \xE2\x80\x94 not previewed");
        }
        // The caption lasts the line, whose duration is up to the next line.
        Steps(2);
        EXPECT_TRUE(PlayerCaptions().empty());
        EXPECT_EQ(HeadlessPixel(cdidispwnd, 2, 20 + PLANEHEIGHT - 3), PlatRGB(0, 0, 255));
        EXPECT_NE(LogBody().find("Transp_on\t\t\t\nAbove command unsupported"), std::string::npos)
            << LogBody();
        PlaybkStop();
    }
}

TEST_F(Player, CursorPosMovesThePointerAndChangeCrsrShowsAPicture) {
    WritePicFile(dir.file("crsr.rl7"), PicSolid(16, 8, 255, 0, 0));
    WriteFileBytes(dir.file("notapic"), "hello");
    ShellPlayerInit(hwndmain);
    const std::string main = Script("main", {"0 Cursor_pos 200 100", "1 Change_crsr /h0/crsr.rl7",
                                             "2 Change_crsr /h0/notapic", "3 Wait"});
    ASSERT_EQ(StartAndPlay(main), 0);
    Step();
    EXPECT_EQ(cdidispwnd->pointerx, 100);
    EXPECT_EQ(cdidispwnd->pointery, 70);
    Step();
    ASSERT_EQ(cdidispwnd->pointerw, 16);
    EXPECT_EQ(cdidispwnd->pointerh, 8);
    EXPECT_EQ(cdidispwnd->pointerbgra[2], 255); // red, opaque
    EXPECT_EQ(cdidispwnd->pointerbgra[3], 255);
    Step();
    EXPECT_EQ(cdidispwnd->pointerw, 0); // the arrow
    EXPECT_NE(LogBody().find("Error loading " + dir.path() + "notapic"), std::string::npos);
    EXPECT_EQ(LogBody().find("unsupported"), std::string::npos) << LogBody();
}

TEST_F(Player, TheMenuItemIsKeptAndTakesEffectAtTheNextStart) {
    pbplayer = 0;
    PlatSetSetting("playback/player", 0);
    ShellPlayerInit(hwndmain);
    EXPECT_FALSE(PlatIsMenuItemChecked(hwndmain, IDM_PLAYER));
    ShellCommand(hwndmain, IDM_PLAYER);
    EXPECT_TRUE(PlatIsMenuItemChecked(hwndmain, IDM_PLAYER));
    EXPECT_EQ(PlatGetSetting("playback/player", 0), 1);
    EXPECT_EQ(pbplayer, 0); // until a playback starts
    ShellPlayerApply();
    EXPECT_EQ(pbplayer, 1);
    ShellCommand(hwndmain, IDM_PLAYER);
    EXPECT_EQ(PlatGetSetting("playback/player", 1), 0);
    ShellPlayerApply();
    EXPECT_EQ(pbplayer, 0);
}

} // namespace
