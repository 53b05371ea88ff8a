// SPDX-License-Identifier: GPL-3.0-or-later
// Play From Line: the Script Creator's content, saved or not, played from
// the start of its current line, with everything before it as a play from
// the start leaves it, and the user's file untouched.
#include "app/playfrom.h"
#include "app/shell.h"
#include "picture/display.h"
#include "playback/playbk.h"
#include "resources/app_res.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class PlayFrom : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        WritePicFile(dir.file("R.CL8"), PicSolid(384, 280, 200, 0, 0));
        WritePicFile(dir.file("G.CL8"), PicSolid(384, 280, 0, 200, 0));
        WritePicFile(dir.file("B.CL8"), PicSolid(384, 280, 0, 0, 200));
        ScriptFile("SUB.SCR", {"00:00\tAdd_var\tS 5", "00:10\tCut\t/h0/B.CL8"});
        script = ScriptFile("A.SCR", {"00:00\tCut\t/h0/R.CL8", "01:00\tBr_alwys_r\t/h0/SUB.SCR",
                                      "01:00\tSet_var\tA 2", "02:00\tDissolve\t/h0/G.CL8 00:20",
                                      "03:00\tCut\t/h0/R.CL8", "04:00\tOff"});
        saved = ReadFileBytes(script);
        driver.files = {script};
        Command(IDM_OPEN);
        ASSERT_EQ(scriptlinemax, 6);
    }
    void TearDown() override {
        PlaybkStop();
        ShellFixture::TearDown();
    }
    // One timer step of 33 ms.
    void Step() {
        tick += 33;
        HeadlessSetTickCount(tick);
        HeadlessFireTimer(hwndmain, 1);
    }
    std::string script, saved;
    uint32_t tick = 100000;
};

TEST_F(PlayFrom, PlaysTheUnsavedGridFromTheCurrentLine) {
    // An edit not saved: the line at 03:00 cuts to blue.
    ScriptDocBegin("Edit Line");
    std::strcpy(scriptlinept[4]->filename, "B.CL8");
    ScriptDocCommit();
    ASSERT_EQ(scriptaltered, 1);
    scriptlinecur = 4;
    HeadlessSetTickCount(tick);
    Command(IDM_PLAYFROMLINE);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(mulMode, MODE_PLAYBACK);
    ASSERT_EQ(playingback, 1);
    EXPECT_EQ(playingstate, PBSTATE_PLAYING);
    // Where a play from the start is at 03:00: back from the called script
    // (its variable set), past the dissolve to green, the line not yet run.
    EXPECT_EQ(std::string(pbscriptname), script);
    EXPECT_EQ(playedframes, 90);
    EXPECT_EQ(pbline, 4);
    EXPECT_STREQ(pbretname, "");
    EXPECT_EQ(pbvars[0], 2);
    EXPECT_EQ(pbvars['S' - 'A'], 5);
    EXPECT_EQ(PlanePixel(ActualPlane, 20, 20), 0x00C800u);
    EXPECT_STREQ(pbcditext, "Playback - Script /h0/A.SCR");
    Step();
    EXPECT_EQ(PlanePixel(ActualPlane, 20, 20), 0x0000C8u) << "the unsaved line plays";
    // The user's file and the script's state are as they were.
    EXPECT_EQ(ReadFileBytes(script), saved);
    EXPECT_EQ(std::string(scriptname), script);
    EXPECT_EQ(scriptaltered, 1);
    // The log is that of a play from the start.
    const std::string log = ReadFileBytes(dir.file("PLAYBK.TXT"));
    EXPECT_NE(log.find("Loaded script: " + script), std::string::npos);
    EXPECT_NE(log.find("Returned to script: " + script), std::string::npos);
    EXPECT_NE(log.find("03:00\tCut\t/h0/B.CL8"), std::string::npos);
}

// Where playback is: the grid shows the running script again with its
// line marked, only while the grid holds that script.
TEST_F(PlayFrom, TheGridMarksTheLinePlaybackIsAt) {
    auto marked = [this] {
        std::vector<int> rows;
        for (int r = 0; r < 7; ++r)
            if (PlatIsHighlighted(Box(0, r)) && PlatIsHighlighted(Box(5, r))) rows.push_back(r);
        return rows;
    };
    scriptlinecur = 1;
    HeadlessSetTickCount(tick);
    Command(IDM_PLAYFROMLINE);
    ASSERT_EQ(playedframes, 30);
    EXPECT_EQ(ScriptPlayingLine(), 0) << "the last line that ran";
    EXPECT_EQ(BoxText(2, 0), "Cut");
    EXPECT_EQ(marked(), std::vector<int>{0});
    Step(); // the branch: the called script is not the grid's
    EXPECT_EQ(ScriptPlayingLine(), -1);
    EXPECT_EQ(BoxText(2, 1), "");
    EXPECT_TRUE(marked().empty());
    for (int i = 0; i < 20 && !PlaybkSameScript(pbscriptname, script.c_str()); ++i)
        Step();
    Step();
    EXPECT_EQ(ScriptPlayingLine(), 2) << "back after the branch line";
    EXPECT_EQ(BoxText(2, 2), "Set_var");
    EXPECT_EQ(marked(), std::vector<int>{2});
    Command(IDB_STOP);
    EXPECT_EQ(ScriptPlayingLine(), -1);
    EXPECT_EQ(BoxText(2, 0), "");
    EXPECT_TRUE(marked().empty());
    Command(IDM_SCRIPTCREATOR);
    EXPECT_EQ(BoxText(2, 0), "Cut");
    EXPECT_TRUE(marked().empty());
}

// The grid's context menu comes from the keyboard (a right-click enters the
// row's box): the menu bar's own items, and its Play From Line plays from
// the line of the box that has the focus.
TEST_F(PlayFrom, TheGridsContextMenuFromTheKeyboardPlaysFromTheBoxsLine) {
    Strings want;
    for (int id : {IDM_PLAYFROMLINE, 0, IDM_INSERTBLANK, IDM_CUT, IDM_COPY, IDM_PASTE}) {
        char text[128] = "-";
        if (id) PlatGetMenuItemText(hwndmain, id, text, sizeof text);
        want.emplace_back(text);
    }
    HeadlessFocus(Box(0, 3));
    ASSERT_EQ(scriptlinecur, 3);
    EXPECT_TRUE(HeadlessKeyDown(hwndmain, VK_APPS)); // dismissed
    ASSERT_EQ(driver.popups.size(), 1u);
    EXPECT_EQ(driver.popups[0], want);
    EXPECT_EQ(want[0], "Play From &Line\tCtrl+F5");
    EXPECT_EQ(mulMode, MODE_SCRIPT);
    // F10 without Shift is no menu key.
    EXPECT_FALSE(HeadlessKeyDown(hwndmain, VK_F10));
    EXPECT_EQ(driver.popups.size(), 1u);

    driver.popupanswers = {IDM_PLAYFROMLINE};
    HeadlessSetTickCount(tick);
    EXPECT_TRUE(HeadlessKeyDown(hwndmain, VK_F10, MK_SHIFT));
    EXPECT_EQ(driver.popups.size(), 2u);
    EXPECT_EQ(mulMode, MODE_PLAYBACK);
    ASSERT_EQ(playingback, 1);
    EXPECT_EQ(playedframes, 60) << "the start of line 3, 02:00";
    EXPECT_EQ(pbline, 3);
    EXPECT_EQ(ReadFileBytes(script), saved);
    // In playback the grid shows the running script: no menu there.
    EXPECT_FALSE(HeadlessKeyDown(hwndmain, VK_APPS));
    EXPECT_EQ(driver.popups.size(), 2u);
}

// Left and Right on the CD-i display seek a second, Shift ten.
TEST_F(PlayFrom, ArrowKeysOnTheDisplaySeek) {
    scriptlinecur = 4;
    HeadlessSetTickCount(tick);
    Command(IDM_PLAYFROMLINE);
    ASSERT_EQ(playedframestotal, 90 + 10) << "with the called script's ten frames";
    PlatSetFocus(cdidispwnd);
    EXPECT_TRUE(HeadlessKeyDown(hwndmain, VK_LEFT));
    EXPECT_EQ(playedframestotal, 70);
    EXPECT_EQ(playedframes, 60);
    EXPECT_EQ(PlanePixel(ActualPlane, 20, 20), 0x0000C8u) << "the called script's picture";
    EXPECT_TRUE(HeadlessKeyDown(hwndmain, VK_LEFT, MK_SHIFT));
    EXPECT_EQ(playedframestotal, 0);
    EXPECT_EQ(PlanePixel(ActualPlane, 20, 20), 0u);
    EXPECT_TRUE(HeadlessKeyDown(hwndmain, VK_RIGHT));
    EXPECT_EQ(playedframestotal, 30);
    EXPECT_EQ(PlanePixel(ActualPlane, 20, 20), 0xC80000u);
    EXPECT_TRUE(HeadlessKeyDown(hwndmain, VK_RIGHT, MK_SHIFT));
    EXPECT_EQ(playingback, 0) << "past the end: the title ends";
    EXPECT_EQ(TakeBoxes(), Strings{"Note: Playback finished."});
}

TEST_F(PlayFrom, CtrlF5OnlyInTheScriptCreatorAndNeverOnAnEmptyGrid) {
    scriptlinecur = 3;
    HeadlessSetTickCount(tick);
    EXPECT_TRUE(HeadlessKey(hwndmain, ACCEL_CTRL | VK_F5));
    EXPECT_EQ(mulMode, MODE_PLAYBACK);
    EXPECT_EQ(playedframes, 60);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_PLAYFROMLINE));
    Command(IDM_PLAYFROMLINE);
    EXPECT_EQ(playedframes, 60) << "no second start in Playback mode";

    Command(IDM_SCRIPTCREATOR);
    EXPECT_TRUE(PlatIsMenuItemEnabled(hwndmain, IDM_PLAYFROMLINE));
    ScriptDocNew(hwndmain);
    TakeBoxes();
    ASSERT_EQ(scriptlinemax, 0);
    Command(IDM_PLAYFROMLINE);
    EXPECT_EQ(TakeBoxes(), Strings{"Note: The script has no line to play from."});
    EXPECT_EQ(playingback, 0);
    EXPECT_EQ(mulMode, MODE_SCRIPT);
}

TEST_F(PlayFrom, ANeverSavedScriptPlaysUnderItsOwnName) {
    ScriptDocNew(hwndmain);
    TakeBoxes();
    ScriptDocBegin("Add Line");
    ScriptDocInsertLine(0);
    std::strcpy(scriptlinept[0]->start, "00:00");
    std::strcpy(scriptlinept[0]->duration, "00:20");
    std::strcpy(scriptlinept[0]->command, "Cut");
    std::strcpy(scriptlinept[0]->filepath, "/h0/");
    std::strcpy(scriptlinept[0]->filename, "G.CL8");
    ScriptDocInsertLine(1);
    std::strcpy(scriptlinept[1]->start, "00:20");
    std::strcpy(scriptlinept[1]->command, "Off");
    ScriptDocCommit();
    scriptlinecur = 1;
    HeadlessSetTickCount(tick);
    Command(IDM_PLAYFROMLINE);
    EXPECT_TRUE(TakeBoxes().empty());
    ASSERT_EQ(playingback, 1);
    EXPECT_EQ(playedframes, 20);
    EXPECT_EQ(PlanePixel(ActualPlane, 20, 20), 0x00C800u);
    EXPECT_STREQ(scriptname, "");
}

} // namespace
