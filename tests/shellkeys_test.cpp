// SPDX-License-Identifier: GPL-3.0-or-later
// The keys beside the design's accelerators, through the whole program on
// the headless backend: the grid's Up, Down and Escape, and the Menu
// Creator's Delete, arrows and Ctrl+D, each an edit of its document.
#include "app/shell.h"
#include "menus/menudoc.h"
#include "menus/menued.h"
#include "menus/menukeys.h"
#include "platform/textutil.h"
#include "resources/app_res.h"
#include "resources/editor_res.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"
#include "support/shell_fixture.h"

#include <string>
#include <vector>

namespace {

using Shell = ShellFixture;
enum { START = 0, DURATION = 1 };

bool Key(int vk, unsigned mods = 0) {
    const bool took = HeadlessKeyDown(hwndmain, vk, mods);
    HeadlessPump();
    return took;
}

std::vector<int> Rect(int i) {
    const MMENU* r = mmenulinept[i];
    return {r->xpos1, r->ypos1, r->xpos2, r->ypos2};
}

// A hotspot drawn over window (100, 60) to (200, 120): menu 200,80 to 400,200.
void DrawHotspot() {
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 100, 60);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 200, 120);
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 200, 120);
    HeadlessPump();
}

} // namespace

TEST_F(Shell, GridUpAndDownStoreTheBoxAndMoveToTheSameBoxOfTheNextLine) {
    MakeLines(10);
    HeadlessFocus(Box(START, 2));
    HeadlessType(hwndmain, SEFIRSTID + 2, "1:75"); // a start of 03:15
    EXPECT_TRUE(Key(VK_DOWN));
    EXPECT_EQ(PlatGetFocus(), Box(START, 3));
    EXPECT_EQ(std::string(scriptbuffer[2].start), "03:15"); // stored as leaving stores it
    EXPECT_EQ(std::string(scriptbuffer[1].duration), "02:15");
    EXPECT_EQ(scriptlinecur, 3);
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(PlatGetFocus(), Box(START, 2));

    // At the top of the grid the script scrolls and the box stays in row 0.
    ChangeScriptLine(3);
    HeadlessFocus(Box(DURATION, 0));
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(scriptlinenum, 2);
    EXPECT_EQ(PlatGetFocus(), Box(DURATION, 0));
    EXPECT_EQ(scriptlinecur, 2);
    // At the bottom, as far as the end row and no further.
    HeadlessFocus(Box(DURATION, 6));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Key(VK_DOWN));
    EXPECT_EQ(scriptlinenum, 4);
    EXPECT_EQ(PlatGetFocus(), Box(DURATION, 6));
    EXPECT_EQ(BoxText(START, 6), "END");
    // Keys a box keeps for itself, and keys outside the time boxes.
    EXPECT_FALSE(Key(VK_LEFT));
    EXPECT_FALSE(Key(VK_DELETE));
}

TEST_F(Shell, GridEscapePutsBackTheBoxWithoutAnEdit) {
    MakeLines(3);
    ScriptDocDiscard();
    struct Case {
        int column, row;
    } cases[] = {{START, 1}, {DURATION, 2}, {START, 3}, {DURATION, 3}}; // row 3: the end row
    for (const Case& c : cases) {
        const std::string before = BoxText(c.column, c.row);
        HeadlessFocus(Box(c.column, c.row));
        HeadlessType(hwndmain, SEFIRSTID + 10 * c.column + c.row, "9:99");
        EXPECT_TRUE(Key(VK_ESCAPE));
        EXPECT_EQ(BoxText(c.column, c.row), before) << c.row;
        EXPECT_EQ(PlatGetFocus(), Box(c.column, c.row));
    }
    // Nothing to undo: leaving the restored box is no change.
    HeadlessFocus(Box(START, 0));
    EXPECT_FALSE(ScriptDocRecord().CanUndo());
    EXPECT_EQ(std::string(scriptbuffer[1].start), "01:00");
    EXPECT_EQ(BoxText(START, 3), "END");
}

TEST_F(Shell, MenuCreatorArrowsMoveTheHotspotAsOneEditPerBurst) {
    Command(IDM_MENUCREATOR);
    DrawHotspot();
    ASSERT_EQ(numhotspots, 1);
    ASSERT_EQ(Rect(0), (std::vector<int>{200, 80, 400, 200}));
    // The click gave the display the focus: the keys reach the Menu Creator.
    EXPECT_EQ(PlatGetFocus(), cdidispwnd);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Key(VK_RIGHT));
    EXPECT_TRUE(Key(VK_DOWN, MK_SHIFT));
    EXPECT_TRUE(Key(VK_UP));
    EXPECT_EQ(Rect(0), (std::vector<int>{206, 98, 406, 218}));
    // The burst ends when the keys stop: one step to undo.
    EXPECT_TRUE(HeadlessFireTimer(cdidispwnd, NUDGETIMER));
    EXPECT_STREQ(MenuDocRecord().UndoLabel(), "Move Hotspot");
    EXPECT_EQ(menualtered, 1);
    Command(IDM_UNDO);
    EXPECT_EQ(Rect(0), (std::vector<int>{200, 80, 400, 200}));
    EXPECT_STREQ(MenuDocRecord().UndoLabel(), "Draw Hotspot");

    // A burst also ends at the next command, which then sees the move done;
    // the picture's edge stops a hotspot whole.
    for (int i = 0; i < 40; ++i)
        Key(VK_LEFT, MK_SHIFT);
    Command(IDM_UNDO);
    EXPECT_EQ(Rect(0), (std::vector<int>{200, 80, 400, 200}));
    for (int i = 0; i < 40; ++i)
        Key(VK_LEFT, MK_SHIFT);
    EXPECT_EQ(Rect(0), (std::vector<int>{0, 80, 200, 200}));
    Command(IDM_REDO); // ends the burst: nothing is left to redo
    EXPECT_EQ(Rect(0), (std::vector<int>{0, 80, 200, 200}));
    Command(IDM_UNDO);
    EXPECT_EQ(Rect(0), (std::vector<int>{200, 80, 400, 200}));
}

TEST_F(Shell, MenuCreatorDeleteCutsAndCtrlDDuplicates) {
    Command(IDM_MENUCREATOR);
    DrawHotspot();
    CopyField(mmenulinept[0]->menubranchto, sizeof mmenulinept[0]->menubranchto,
              "/h0/SCRIPTS/A.SCR");
    // Ctrl+D is an accelerator: it works with the focus anywhere.
    EXPECT_TRUE(HeadlessKey(hwndmain, 'D' - 64));
    HeadlessPump();
    ASSERT_EQ(numhotspots, 2);
    EXPECT_EQ(activehotspot, 0);
    EXPECT_EQ(Rect(0), (std::vector<int>{216, 96, 416, 216}));
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "/h0/SCRIPTS/A.SCR");
    EXPECT_EQ(Rect(1), (std::vector<int>{200, 80, 400, 200}));
    EXPECT_STREQ(MenuDocRecord().UndoLabel(), "Duplicate Hotspot");

    EXPECT_TRUE(Key(VK_DELETE));
    EXPECT_EQ(numhotspots, 1);
    EXPECT_EQ(activehotspot, -1);
    EXPECT_STREQ(MenuDocRecord().UndoLabel(), "Cut Hotspot");
    // Nothing selected: Delete, the arrows and Ctrl+D change nothing.
    EXPECT_TRUE(Key(VK_DELETE));
    EXPECT_TRUE(Key(VK_RIGHT));
    EXPECT_TRUE(HeadlessKey(hwndmain, 'D' - 64));
    HeadlessPump();
    EXPECT_EQ(numhotspots, 1);
    EXPECT_EQ(Rect(0), (std::vector<int>{200, 80, 400, 200}));
    Command(IDM_UNDO);
    EXPECT_EQ(numhotspots, 2);

    // Outside the Menu Creator the keys are the boxes' own, and Ctrl+D's
    // item is greyed.
    Command(IDM_SCRIPTCREATOR);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_DUPLICATE));
    EXPECT_FALSE(Key(VK_DELETE));
    EXPECT_EQ(numhotspots, 2);
}

TEST_F(Shell, TheWindowIsMarkedWhileAMenuOrScriptHoldsUnsavedWork) {
    EXPECT_FALSE(PlatIsWindowModified(hwndmain));
    Command(IDM_MENUCREATOR);
    DrawHotspot();
    EXPECT_TRUE(PlatIsWindowModified(hwndmain));
    char title[64];
    PlatGetWindowText(hwndmain, title, sizeof title);
    EXPECT_STREQ(title, "QUORVANE: Menu Creator"); // the title's own text stays
    driver.files = {dir.file("M.MNU")};
    Command(IDM_SAVEAS);
    EXPECT_FALSE(PlatIsWindowModified(hwndmain));
    Command(IDM_UNDO); // back behind what was saved: unsaved again
    EXPECT_TRUE(PlatIsWindowModified(hwndmain));
}
