// SPDX-License-Identifier: GPL-3.0-or-later
// "Hotspot properties" and "Timeout" opened, changed and closed by OK and by
// the close box; the background picture; the "Menu Information" panel.
#include "menus/menued.h"

#include "picture/display.h"
#include "platform/textutil.h"
#include "resources/menued_res.h"
#include "shellstate/appstate.h"
#include "support/menus_fixture.h"
#include "support/picfile.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The fixture gives each test one selected hotspot in record 0 and drives the two dialogs without
// a user. A test queues a callback in driver.dialogactions, then makes the call that opens the
// dialog; the callback types, clicks and closes it before that call returns. What was stored is
// then read from the shared globals: mmenulinept[0], timeoutname, timeoutreturn, menuvideo and
// menualtered. Since these outlive a dialog, loops and multi-step tests reset them between runs.
// The later tests set the background picture directly and compare the information panel through
// its recorded drawing operations.
class MenuDialogs : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        MakeWindows();
        SetHotspot(0, 100, 80, 300, 200, "/cd/SCRIPTS/intro", ACT_LDOWN | ACT_RDOWN);
        numhotspots = 1;
        activehotspot = 0;
    }
    // Opens "Hotspot properties" the way a double click does; act runs while
    // it is open.
    void Properties(std::function<void(WindowHandle)> act) {
        // The callback has to be queued before the double click, because the dialog opens and
        // closes inside that mouse message. Callers can therefore capture locals by reference and
        // read them as soon as this helper returns.
        driver.dialogactions.push_back(std::move(act));
        // The click must fall inside the selected hotspot. Records use twice the window's scale
        // and the picture starts 20 pixels down, so 100,80 to 300,200 covers 50..150 by 60..120 in
        // the window, and (100, 80) lies inside.
        HeadlessMouse(cdidispwnd, WM_LBUTTONDBLCLK, 100, 80);
        // The whole list is compared, so a test that opens the dialog again must clear
        // driver.dialogs first. A failed ASSERT leaves just this helper; the calling test carries
        // on.
        ASSERT_EQ(driver.dialogs, std::vector<std::string>{"MEMAIN"});
    }
    static std::string Text(WindowHandle dlg, int id) {
        char buf[256];
        PlatGetDlgItemText(dlg, id, buf, sizeof buf);
        return buf;
    }
    // Left, top, right, bottom of record 0. The record stores two corners, whereas the dialog
    // shows a corner with a width and height.
    static std::vector<int> Rect() {
        const MMENU* r = mmenulinept[0];
        return {r->xpos1, r->ypos1, r->xpos2, r->ypos2};
    }
};

TEST_F(MenuDialogs, PropertiesOpenWithTheHotspotAndOkKeepsIt) {
    mmenulinept[0]->returner = 1;
    std::vector<std::string> items;
    std::vector<int> checks;
    std::string x, y, w, h, branch;
    // Neither this start value nor the empty strings above match what is expected below, so a
    // callback that did not run fails the checks.
    int sel = -2;
    Properties([&](WindowHandle dlg) {
        for (int id : {IDC_MERETURN, IDC_METRANSPARENT, IDC_MELBUTTONDOWN, IDC_MERBUTTONDOWN,
                       IDC_MELBUTTONUP, IDC_MERBUTTONUP})
            checks.push_back(PlatIsDlgButtonChecked(dlg, id));
        x = Text(dlg, IDC_MEXPOS);
        y = Text(dlg, IDC_MEYPOS);
        w = Text(dlg, IDC_MEWIDTH);
        h = Text(dlg, IDC_MEHEIGHT);
        WindowHandle combo = PlatGetDlgItem(dlg, IDC_MEBRANCH);
        char buf[256];
        for (int i = 0; i < PlatComboGetCount(combo); ++i) {
            PlatComboGetText(combo, i, buf, sizeof buf);
            items.push_back(buf);
        }
        sel = PlatComboGetCurSel(combo);
        PlatGetWindowText(combo, buf, sizeof buf);
        branch = buf;
        // Closing comes last: the controls can be read only while the dialog is open.
        HeadlessClick(dlg, IDOK);
    });
    // In the order of the ids above: return is ticked, transparent is not, both "down" events are
    // ticked and both "up" events are not.
    EXPECT_EQ(checks, (std::vector<int>{1, 0, 1, 1, 0, 0}));
    EXPECT_EQ(x, "100");
    EXPECT_EQ(y, "80");
    EXPECT_EQ(w, "200");
    EXPECT_EQ(h, "120");
    // ASSERT, because the lines below index up to items[31]. The hotspot's own branch takes entry
    // 0, which moves special target i to entry i + 1.
    ASSERT_EQ(items.size(), 32u);
    EXPECT_EQ(items[0], "/cd/SCRIPTS/intro");
    for (int i = 0; i < MENUMBRANCHTOS; ++i)
        EXPECT_EQ(items[i + 1], branchtos[i]);
    EXPECT_EQ(items[1], "$MM_ach0");
    EXPECT_EQ(items[31], "$DV_SCAN_B");
    EXPECT_EQ(sel, 0);
    EXPECT_EQ(branch, "/cd/SCRIPTS/intro");

    const MMENU* r = mmenulinept[0];
    EXPECT_EQ(r->activator, ACT_LDOWN | ACT_RDOWN);
    // The record started with 1 and OK writes 255 for a ticked box. Both mean "return", so this
    // rewrite does not count as a change and menualtered stays 0.
    EXPECT_EQ(r->returner, 255);
    EXPECT_EQ(r->transparent, 0);
    EXPECT_EQ(Rect(), (std::vector<int>{100, 80, 300, 200}));
    EXPECT_STREQ(r->menubranchto, "/cd/SCRIPTS/intro");
    EXPECT_EQ(menualtered, 0);
}

// The near corner is limited first and the size is added to the result: -5 with width 20 becomes
// 0, then 0 + 20 = 20, not 15. The far corner has its own limits, 767 across and 559 down: 400 +
// 500 = 900 is stored as 767, and 600 + 100 = 700 as 559.
TEST_F(MenuDialogs, OkStoresTheEditsWithinTheirLimits) {
    const struct {
        const char *x, *y, *w, *h;
        std::vector<int> rect;
    } cases[] = {
        {"800", "10", "0", "0", {766, 10, 766, 10}},
        {"10",
         "600",
         "5",
         "100",
         {10, 600, 15, 559}}, // Y is held to 766, so the bottom lies above the top
        {"400", "10", "500", "20", {400, 10, 767, 30}},
        {"-5", "-5", "20", "20", {0, 0, 20, 20}},
        {"50",
         "60",
         "-10",
         "-20",
         {50, 60, 50, 60}}, // a negative size leaves the far edge on the near one
        {"abc", "", "x7", "12", {0, 0, 0, 12}}, // not numbers: 0
    };
    for (const auto& c : cases) {
        // Each case starts from the same rectangle, so a value left over from the case before
        // cannot pass for a stored one.
        SetHotspot(0, 100, 80, 300, 200);
        // Properties compares the complete list of opened dialogs and would fail on the second
        // pass without this.
        driver.dialogs.clear();
        Properties([&](WindowHandle dlg) {
            HeadlessType(dlg, IDC_MEXPOS, c.x);
            HeadlessType(dlg, IDC_MEYPOS, c.y);
            HeadlessType(dlg, IDC_MEWIDTH, c.w);
            HeadlessType(dlg, IDC_MEHEIGHT, c.h);
            HeadlessClick(dlg, IDOK);
        });
        EXPECT_EQ(Rect(), c.rect) << c.x << " " << c.y << " " << c.w << " " << c.h;
    }
}

// Down and up exclude each other for each mouse button, and the two buttons are independent.
// Starting from both down, the left one ends as up, while the right one goes up and back down,
// which gives ACT_LUP | ACT_RDOWN.
TEST_F(MenuDialogs, OkStoresFlagsEventsAndTheTypedBranch) {
    Properties([&](WindowHandle dlg) {
        HeadlessClick(dlg, IDC_METRANSPARENT);
        HeadlessClick(dlg, IDC_MELBUTTONUP); // clears "Left button down"
        HeadlessClick(dlg, IDC_MERBUTTONUP); // clears "Right button down"
        EXPECT_EQ(PlatIsDlgButtonChecked(dlg, IDC_MELBUTTONDOWN), 0);
        EXPECT_EQ(PlatIsDlgButtonChecked(dlg, IDC_MERBUTTONDOWN), 0);
        HeadlessClick(dlg, IDC_MERBUTTONDOWN); // and back: clears "Right button up"
        EXPECT_EQ(PlatIsDlgButtonChecked(dlg, IDC_MERBUTTONUP), 0);
        PlatSetWindowText(PlatGetDlgItem(dlg, IDC_MEBRANCH), std::string(200, 'z').c_str());
        HeadlessClick(dlg, IDOK);
    });
    const MMENU* r = mmenulinept[0];
    EXPECT_EQ(r->transparent, 255);
    EXPECT_EQ(r->returner, 0);
    EXPECT_EQ(r->activator, ACT_LUP | ACT_RDOWN);
    // Of the 200 characters typed, the first 127 are kept. An overlong branch is cut without
    // refusing OK, unlike an overlong picture name.
    EXPECT_EQ(std::string(r->menubranchto), std::string(127, 'z'));
    EXPECT_EQ(menualtered, 1);
}

TEST_F(MenuDialogs, ChoosingASpecialTargetFromTheList) {
    Properties([&](WindowHandle dlg) {
        // Entry 0 is the hotspot's own branch, so entry 9 is branchtos[8].
        HeadlessSelect(dlg, IDC_MEBRANCH, 9); // the ninth special target
        HeadlessClick(dlg, IDOK);
    });
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "$MM_continue");
}

TEST_F(MenuDialogs, CloseBoxDiscardsEverythingButABrowsedBranch) {
    WriteFileBytes(Pc("SCRIPTS/NEXT.SCR"), "");
    // This queued path is the answer the file dialog gives, so it must be in place before Browse
    // is clicked.
    driver.files.push_back(Pc("SCRIPTS/NEXT.SCR"));
    std::string shown;
    Properties([&](WindowHandle dlg) {
        HeadlessType(dlg, IDC_MEXPOS, "5");
        HeadlessClick(dlg, IDC_METRANSPARENT);
        HeadlessClick(dlg, IDC_MEBROWSE);
        char buf[256];
        PlatGetWindowText(PlatGetDlgItem(dlg, IDC_MEBRANCH), buf, sizeof buf);
        shown = buf;
        // Browse has already written its branch to the record by now. The typed X and the
        // transparency click exist only in the controls and are lost with them.
        HeadlessCloseBox(dlg);
    });
    // ASSERT, because the next line takes the first entry.
    ASSERT_EQ(driver.filedialogs.size(), 1u);
    const auto& fd = driver.filedialogs[0];
    EXPECT_FALSE(fd.save);
    EXPECT_EQ(fd.initialdir, Pc("SCRIPTS"));
    ASSERT_EQ(fd.filters.size(), 1u);
    EXPECT_EQ(fd.filters[0].first, "Scripts");
    EXPECT_EQ(fd.filters[0].second, "*.*");
    // The directory keeps its capitals while the file name is lowered: SCRIPTS/NEXT.SCR on the PC
    // becomes /cd/SCRIPTS/next.scr on the target.
    EXPECT_EQ(shown, "/cd/SCRIPTS/next.scr");
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/SCRIPTS/next.scr");
    EXPECT_EQ(Rect(), (std::vector<int>{100, 80, 300, 200}));
    EXPECT_EQ(mmenulinept[0]->transparent, 0);
    EXPECT_EQ(menualtered, 1); // the browsed branch is a change to save
}

TEST_F(MenuDialogs, BrowseOutsideTheProjectKeepsTheBranch) {
    // A second temporary directory lies outside the project, so its file has no target name under
    // /cd/.
    TempDir other;
    WriteFileBytes(other.file("x.scr"), "");
    driver.files.push_back(other.file("x.scr"));
    std::string shown;
    Properties([&](WindowHandle dlg) {
        HeadlessClick(dlg, IDC_MEBROWSE);
        char buf[256];
        PlatGetWindowText(PlatGetDlgItem(dlg, IDC_MEBRANCH), buf, sizeof buf);
        shown = buf;
        HeadlessClick(dlg, IDOK);
    });
    EXPECT_EQ(MenuBoxes(driver),
              std::vector<std::string>{"Menu Creator: File is outside the project's paths"});
    EXPECT_EQ(shown, "/cd/SCRIPTS/intro");
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/SCRIPTS/intro");
    // The refused file left the old branch in the control, so OK stored the same values again, and
    // that is no change.
    EXPECT_EQ(menualtered, 0);
}

// Each case sets the stored timeout, opens the dialog and lets act finish it. An empty name is
// shown as /cd/SCRIPTS/, and a name ending in "/" is stored as empty, so OK on the untouched
// default changes nothing.
TEST_F(MenuDialogs, TimeoutDialog) {
    const struct {
        const char* name;
        const char* before;
        int beforereturn;
        std::function<void(WindowHandle)> act;
        // The text as the dialog opens, read before act runs.
        std::string shown;
        std::string after;
        // A box ticked at OK is stored as -1. A dialog that is closed without OK leaves the
        // earlier number as it was, such as the 1 in CloseBoxDiscardsTyping.
        int afterreturn;
        int altered; // a change the menu file would show
    } cases[] = {
        {"OkOnTheDefaultDirectory", "", 0, [](WindowHandle d) { HeadlessClick(d, IDOK); },
         "/cd/SCRIPTS/", "", 0, 0},
        {"TypedNameWithReturn", "", 0,
         [](WindowHandle d) {
             HeadlessType(d, IDC_METIMEFILE, "/cd/SCRIPTS/idle");
             HeadlessClick(d, IDC_METIMERETURN);
             HeadlessClick(d, IDOK);
         },
         "/cd/SCRIPTS/", "/cd/SCRIPTS/idle", -1, 1},
        {"DirectoryClearsIt", "/cd/SCRIPTS/idle", 1,
         [](WindowHandle d) {
             HeadlessType(d, IDC_METIMEFILE, "/cd/OTHER/");
             // The return flag was set before, so this click clears the tick and 0 is stored.
             HeadlessClick(d, IDC_METIMERETURN);
             HeadlessClick(d, IDOK);
         },
         "/cd/SCRIPTS/idle", "", 0, 1},
        {"CloseBoxDiscardsTyping", "/cd/SCRIPTS/idle", 1,
         [](WindowHandle d) {
             HeadlessType(d, IDC_METIMEFILE, "/cd/SCRIPTS/other");
             HeadlessCloseBox(d);
         },
         "/cd/SCRIPTS/idle", "/cd/SCRIPTS/idle", 1, 0},
        {"EscapeDiscardsTyping", "/cd/SCRIPTS/idle", 0,
         [](WindowHandle d) {
             HeadlessType(d, IDC_METIMEFILE, "/cd/SCRIPTS/other");
             // Windows delivers Escape in a dialog as a WM_COMMAND with IDCANCEL, so the message
             // is sent directly. It must close the dialog before the send returns, as the next
             // line checks.
             PlatSendMessage(d, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
             EXPECT_FALSE(HeadlessDialogOpen(d));
         },
         "/cd/SCRIPTS/idle", "/cd/SCRIPTS/idle", 0, 0},
        {"LongNameIsCut", "", 0,
         [](WindowHandle d) {
             HeadlessType(d, IDC_METIMEFILE, std::string(300, 'n').c_str());
             HeadlessClick(d, IDOK);
         },
         "/cd/SCRIPTS/", std::string(127, 'n'), 0, 1},
    };
    for (const auto& c : cases) {
        // The globals still hold the result of the previous case, so all three are set again
        // before the dialog opens.
        CopyField(timeoutname, sizeof timeoutname, c.before);
        timeoutreturn = c.beforereturn;
        menualtered = 0;
        std::string shown;
        int checked = -1;
        driver.dialogs.clear();
        // The references captured here, c among them, stay valid because the callback runs inside
        // MESetTimeout below, within the same pass of the loop.
        driver.dialogactions.push_back([&](WindowHandle d) {
            shown = Text(d, IDC_METIMEFILE);
            checked = PlatIsDlgButtonChecked(d, IDC_METIMERETURN);
            c.act(d);
        });
        MESetTimeout(nullptr);
        EXPECT_EQ(driver.dialogs, std::vector<std::string>{"METIME"}) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(checked, c.beforereturn ? 1 : 0) << c.name;
        EXPECT_EQ(std::string(timeoutname), c.after) << c.name;
        EXPECT_EQ(timeoutreturn, c.afterreturn) << c.name;
        EXPECT_EQ(menualtered, c.altered) << c.name;
    }
}

// Browse stores the chosen name in timeoutname at once, as it does for a hotspot's branch, so the
// close box cannot take it back and the menu counts as altered.
TEST_F(MenuDialogs, TimeoutBrowseIsKeptEvenWhenClosed) {
    WriteFileBytes(Pc("SCRIPTS/IDLE.SCR"), "");
    driver.files.push_back(Pc("SCRIPTS/IDLE.SCR"));
    std::string shown;
    driver.dialogactions.push_back([&](WindowHandle d) {
        HeadlessClick(d, IDC_METIMEBROWSE);
        shown = Text(d, IDC_METIMEFILE);
        HeadlessCloseBox(d);
    });
    MESetTimeout(nullptr);
    EXPECT_EQ(shown, "/cd/SCRIPTS/idle.scr");
    EXPECT_STREQ(timeoutname, "/cd/SCRIPTS/idle.scr");
    EXPECT_EQ(menualtered, 1);
    ASSERT_EQ(driver.filedialogs.size(), 1u);
    EXPECT_EQ(driver.filedialogs[0].initialdir, Pc("SCRIPTS"));
}

// A menu file separates its words by spaces, so a name holding one would
// come back from the file cut in two: OK refuses it and the dialog stays open.
TEST_F(MenuDialogs, OkRefusesANameWithASpaceAndStaysOpen) {
    const std::vector<std::string> refused{"Menu Creator: Names in a menu cannot contain spaces"};
    bool open = false;
    Properties([&](WindowHandle dlg) {
        HeadlessClick(dlg, IDC_METRANSPARENT);
        PlatSetWindowText(PlatGetDlgItem(dlg, IDC_MEBRANCH), "/cd/SCRIPTS/my intro");
        HeadlessClick(dlg, IDOK);
        // Read inside the callback, since the second OK closes the dialog and the answer would be
        // lost afterwards.
        open = HeadlessDialogOpen(dlg);
        EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/SCRIPTS/intro");
        // The transparency box was ticked before the refused OK, yet the record still has 0: a
        // refused name keeps the other edits out of the record too.
        EXPECT_EQ(mmenulinept[0]->transparent, 0);
        // A directory alone is written "/", so a space in it does no harm.
        PlatSetWindowText(PlatGetDlgItem(dlg, IDC_MEBRANCH), "/cd/MY SCRIPTS/");
        HeadlessClick(dlg, IDOK);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(MenuBoxes(driver), refused);
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/MY SCRIPTS/");
    // The tick made before the refusal survived in the open dialog and was stored by the second
    // OK.
    EXPECT_EQ(mmenulinept[0]->transparent, 255);

    // The second half expects the same single message, so the one from the first half has to go.
    driver.boxes.clear();
    CopyField(timeoutname, sizeof timeoutname, "/cd/SCRIPTS/idle");
    timeoutreturn = 0;
    // Without this reset the true from the hotspot dialog would hide a timeout dialog that closed
    // too early.
    open = false;
    driver.dialogactions.push_back([&](WindowHandle d) {
        HeadlessType(d, IDC_METIMEFILE, "/cd/SCRIPTS/my idle");
        HeadlessClick(d, IDC_METIMERETURN);
        HeadlessClick(d, IDOK);
        open = HeadlessDialogOpen(d);
        // The refused OK left the dialog open, so the callback must close it. That drops the typed
        // name and the tick, as the checks below confirm.
        HeadlessCloseBox(d);
    });
    MESetTimeout(nullptr);
    EXPECT_TRUE(open);
    EXPECT_EQ(MenuBoxes(driver), refused);
    EXPECT_STREQ(timeoutname, "/cd/SCRIPTS/idle");
    EXPECT_EQ(timeoutreturn, 0);
}

TEST_F(MenuDialogs, ChosenFilesWithASpaceKeepThePreviousName) {
    const std::vector<std::string> refused{"Menu Creator: Names in a menu cannot contain spaces"};
    WriteFileBytes(Pc("SCRIPTS/MY NEXT.SCR"), "");
    driver.files.push_back(Pc("SCRIPTS/MY NEXT.SCR"));
    // Queued twice, because the hotspot's Browse and the timeout's Browse each ask for a file.
    driver.files.push_back(Pc("SCRIPTS/MY NEXT.SCR"));
    Properties([&](WindowHandle dlg) {
        HeadlessClick(dlg, IDC_MEBROWSE);
        HeadlessCloseBox(dlg);
    });
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/SCRIPTS/intro");
    CopyField(timeoutname, sizeof timeoutname, "/cd/SCRIPTS/idle");
    driver.dialogactions.push_back([&](WindowHandle d) {
        HeadlessClick(d, IDC_METIMEBROWSE);
        // The space is refused at Browse itself, before OK, and the field goes on showing the
        // stored name.
        EXPECT_EQ(Text(d, IDC_METIMEFILE), "/cd/SCRIPTS/idle");
        HeadlessCloseBox(d);
    });
    MESetTimeout(nullptr);
    EXPECT_STREQ(timeoutname, "/cd/SCRIPTS/idle");

    WritePicFile(Pc("PICS/BACK.D"), PicSolid(384, 280, 200, 100, 50));
    // A good picture comes first, so that the refusal below has a name and pixels to preserve.
    ASSERT_EQ(MESetVideo(Pc("PICS/BACK.D").c_str()), 0);
    WritePicFile(Pc("PICS/MY BACK.D"), PicSolid(384, 280, 1, 2, 3));
    EXPECT_EQ(MESetVideo(Pc("PICS/MY BACK.D").c_str()), -1);
    EXPECT_STREQ(menuvideo, "/cd/PICS/back.d");
    // 0xC86432 is the colour 200, 100, 50 of BACK.D in hexadecimal; the refused picture would give
    // 0x010203.
    EXPECT_EQ(PlanePixel(ActualPlane, 10, 10), 0xC86432u);
    // One message for each refusal: the hotspot's file, the timeout's file and the picture.
    EXPECT_EQ(MenuBoxes(driver), (std::vector<std::string>{refused[0], refused[0], refused[0]}));
}

// A picture whose target name would not fit the menu's 127 characters is
// refused, not cut: the cut name would name some other picture.
TEST_F(MenuDialogs, APictureNameThatDoesNotFitIsRefused) {
    const std::string fits = "PICS/" + std::string(116, 'p') + ".d"; // 127 with "/cd/"
    const struct {
        std::string rel;
        int result;
    } cases[] = {{fits, 0}, {"PICS/" + std::string(117, 'p') + ".d", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel.size());
        driver.boxes.clear();
        // Emptied so that the refused name is seen to leave nothing behind, not even a cut
        // version.
        CopyField(menuvideo, sizeof menuvideo, "");
        WritePicFile(Pc(c.rel), PicSolid(384, 280, 200, 100, 50));
        EXPECT_EQ(MESetVideo(Pc(c.rel).c_str()), c.result);
        EXPECT_EQ(std::string(menuvideo), c.result == 0 ? "/cd/" + fits : "");
        const std::vector<std::string> boxes = MenuBoxes(driver);
        EXPECT_EQ(boxes.size(), c.result == 0 ? 0u : 1u);
        if (!boxes.empty()) {
            // rfind with position 0 can match at the start alone, so this is a prefix test and the
            // rest of the message is left open. The 128 is 4 for "/cd/", 5 for "PICS/", 117
            // letters and 2 for ".d".
            EXPECT_EQ(boxes[0].rfind("Warning: Path too long: 128 characters", 0), 0u);
        }
    }
}

// The steps build on each other: the picture set in the second step is the one the later steps
// reload, keep and finally lose.
TEST_F(MenuDialogs, BackgroundPicture) {
    // No picture yet: entering the Menu Creator shows black.
    std::memset(ActualPlane, 0x77, PLANESIZE);
    // The plane was filled with 0x77 beforehand, so a 0 pixel proves that the call painted black
    // and did not just leave the plane alone.
    EXPECT_EQ(MESetVideo(nullptr), 0);
    EXPECT_EQ(PlanePixel(ActualPlane, 10, 10), 0u);

    // A chosen file becomes the menu's picture under its target name.
    WritePicFile(Pc("PICS/BACK.D"), PicSolid(384, 280, 200, 100, 50));
    EXPECT_EQ(MESetVideo(Pc("PICS/BACK.D").c_str()), 0);
    EXPECT_STREQ(menuvideo, "/cd/PICS/back.d");
    EXPECT_EQ(PlanePixel(ActualPlane, 10, 10), 0xC86432u);
    EXPECT_EQ(menualtered, 1);
    // Cleared so that the next step can show that reloading a known picture is not a change.
    menualtered = 0;

    // Shown again from the name alone.
    std::memset(FrontPlane, 0, PLANESIZE);
    // With both planes blank, the colour checked below can come only from loading the file named
    // in menuvideo.
    std::memset(ActualPlane, 0, PLANESIZE);
    EXPECT_EQ(MESetVideo(nullptr), 0);
    EXPECT_EQ(PlanePixel(ActualPlane, 300, 200), 0xC86432u);
    EXPECT_TRUE(driver.boxes.empty());
    EXPECT_EQ(menualtered, 0);

    // Outside the project: reported, the picture and its name stay.
    TempDir other;
    // A valid picture of the right size, so its place outside the project is the one reason to
    // refuse it.
    WritePicFile(other.file("x.d"), PicSolid(384, 280, 1, 2, 3));
    EXPECT_EQ(MESetVideo(other.file("x.d").c_str()), -1);
    EXPECT_EQ(MenuBoxes(driver),
              std::vector<std::string>{"Menu Creator: File is outside the project's paths"});
    EXPECT_STREQ(menuvideo, "/cd/PICS/back.d");
    EXPECT_EQ(PlanePixel(ActualPlane, 300, 200), 0xC86432u);
    EXPECT_EQ(menualtered, 0);

    // A file that is no picture: reported, and the menu has none.
    driver.boxes.clear();
    WriteFileBytes(Pc("PICS/BAD.D"), "not a picture");
    EXPECT_EQ(MESetVideo(Pc("PICS/BAD.D").c_str()), -1);
    EXPECT_EQ(MenuBoxes(driver),
              std::vector<std::string>{"Menu Creator: Couldn't load picture for menu"});
    EXPECT_STREQ(menuvideo, "");
    EXPECT_EQ(menualtered, 1); // the menu lost its picture's name
}

// The panel's texts with their positions and colours, in drawing order.
struct PanelText {
    int x, y;
    Colour colour;
    std::string text;
    bool operator==(const PanelText& o) const {
        return x == o.x && y == o.y && colour == o.colour && text == o.text;
    }
};

// GoogleTest prints a failed comparison through this operator. std::dec undoes std::hex, which
// would otherwise stay set on the stream and turn later coordinates hexadecimal.
std::ostream& operator<<(std::ostream& os, const PanelText& t) {
    return os << "(" << t.x << "," << t.y << " #" << std::hex << t.colour << std::dec << " \""
              << t.text << "\")";
}

// Draws the panel once and returns its texts in drawing order. Earlier operations are cleared
// first, so the result holds this one drawing and Panel can be called repeatedly in a test.
std::vector<PanelText> Panel() {
    HeadlessClearDrawOps(cdibranchwnd);
    DrawContext* dc = PlatGetDC(cdibranchwnd);
    MERenderHotspotInfo(dc);
    PlatReleaseDC(cdibranchwnd, dc);
    std::vector<PanelText> out;
    for (const DrawOp& op : HeadlessDrawOps(cdibranchwnd)) {
        // Each operation must be text on a white background. EXPECT is used because ASSERT needs a
        // function that returns void.
        EXPECT_EQ(op.kind, DrawOp::Text);
        EXPECT_EQ(op.bkcolour, PlatRGB(255, 255, 255));
        out.push_back({op.rect.left, op.rect.top, op.colour, op.text});
    }
    return out;
}

TEST_F(MenuDialogs, PanelWithoutSelectionShowsOnlyTheName) {
    const Colour blue = PlatRGB(32, 32, 200), black = PlatRGB(0, 0, 0);
    activehotspot = -1;
    EXPECT_EQ(Panel(),
              (std::vector<PanelText>{{6, 20, blue, "Menu name:"}, {8, 36, black, "<unnamed>"}}));
    // The panel shows the target name, not the PC path: the directory is raised to MENUS here,
    // while main.mnu stays in small letters.
    CopyField(menuname, sizeof menuname, Pc("menus/main.mnu").c_str());
    EXPECT_EQ(Panel(), (std::vector<PanelText>{{6, 20, blue, "Menu name:"},
                                               {8, 36, black, "/cd/MENUS/main.mnu"}}));
}

TEST_F(MenuDialogs, PanelOfTheSelectedHotspot) {
    const Colour blue = PlatRGB(32, 32, 200), green = PlatRGB(16, 140, 16),
                 black = PlatRGB(0, 0, 0), red = PlatRGB(240, 0, 0);
    SetHotspot(0, 100, 300, 150, 200, "$MM_skip", ACT_LDOWN | ACT_RDOWN, 1,
               0); // bottom above top: negative height
    CopyField(timeoutname, sizeof timeoutname, "/cd/SCRIPTS/idle");
    // Order matters in this comparison: headings first, then labels, then values. The size is
    // worked out from the corners, 150 - 100 = 50 and 200 - 300 = -100, and the negative height is
    // shown as it is.
    std::vector<PanelText> want = {
        {6, 20, blue, "Menu name:"},
        {6, 58, blue, "Hotspot branches to:"},
        {6, 96, blue, "Properties:"},
        {6, 192, blue, "Timeout script for menu:"},
        {8, 112, green, "X coord = "},
        {120, 112, green, "Y coord = "},
        {8, 128, green, "Width = "},
        {120, 128, green, "Height = "},
        {6, 144, green, "Transparency = "},
        {6, 160, green, "Return after branch = "},
        {8, 36, black, "<unnamed>"},
        {8, 74, red, "$MM_skip"},
        {80, 112, black, "100"},
        {190, 112, black, "300"},
        {80, 128, black, "50"},
        {190, 128, black, "-100"},
        {160, 144, black, "YES"},
        {160, 160, black, "NO"},
        {8, 208, black, "/cd/SCRIPTS/idle"},
    };
    EXPECT_EQ(Panel(), want);

    // A timeout of the scripts directory itself is no timeout.
    driver.dialogactions.push_back([](WindowHandle d) {
        // Typing a bare directory empties timeoutname, so the panel falls back to its placeholder.
        HeadlessType(d, IDC_METIMEFILE, "/cd/SCRIPTS/");
        HeadlessClick(d, IDOK);
    });
    MESetTimeout(nullptr);
    // The timeout is the last text drawn, so replacing the final entry is enough; the rest of the
    // panel must come out unchanged.
    want.back().text = "<no timeout set>";
    EXPECT_EQ(Panel(), want);
}

} // namespace
