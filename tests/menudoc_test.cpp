// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's menu as a document, through the real main window and the
// CD-i display: every kind of edit undone and redone onto the file's lines,
// the altered flag around a save, a drag as one edit, the question before
// unsaved work is replaced, and a box drawn past the picture held to its edge.
#include "app/shell.h"
#include "menus/menudoc.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "resources/app_res.h"
#include "resources/menued_res.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const std::string TWO = "VIDEO /\r"
                        "REGION /h0/a.scr NO_RETURN D_RECT 100 80 300 200 36\r"
                        "REGION /h0/b.scr RETURN D_RECT 400 300 600 400 36\r"
                        "TIMEOUT / NO_RETURN\r";

class MenuDoc : public ShellFixture {
  public:
    void SetUp() override {
        ShellFixture::SetUp();
        Command(IDM_MENUCREATOR);
        WriteFileBytes(dir.file("m.mnu"), TWO);
        driver.files.push_back(dir.file("m.mnu"));
        Command(IDM_OPEN);
    }
    static void Mouse(unsigned msg, int x, int y, WParam keys = 0) {
        HeadlessMouse(cdidispwnd, msg, x, y, keys);
    }
    static void Drag(int x0, int y0, int x1, int y1, WParam keys = 0) {
        Mouse(WM_LBUTTONDOWN, x0, y0, keys);
        for (int i = 1; i <= 4; ++i)
            Mouse(WM_MOUSEMOVE, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, keys);
        Mouse(WM_LBUTTONUP, x1, y1, keys);
    }
    static void Click(int x, int y) {
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    }
    // The menu as its file would have it, and which hotspot is selected.
    static std::string Content() {
        std::string out;
        char line[MENULINEMAX];
        for (int n = 0;; ++n) {
            const int len = MEFormatLine(n, line, sizeof line);
            if (len < 0) break;
            out.append(line, static_cast<size_t>(len));
        }
        return out;
    }
    std::string SaveAs(const std::string& name) {
        driver.files.push_back(dir.file(name));
        Command(IDM_SAVEAS);
        return ReadFileBytes(dir.file(name));
    }
    static std::string Item(int id) {
        char text[128];
        PlatGetMenuItemText(hwndmain, id, text, sizeof text);
        return text;
    }
};

struct EditCase {
    const char* label;
    std::function<void(MenuDoc&)> apply;
    std::function<void(MenuDoc&)> prepare = nullptr; // before the edit, no edit itself
};
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.label;
}

class MenuDocEdits : public MenuDoc, public ::testing::WithParamInterface<EditCase> {};

TEST_P(MenuDocEdits, UndoAndRedoLandOnTheContentBeforeAndAfter) {
    const EditCase& c = GetParam();
    ASSERT_EQ(numhotspots, 2);
    ASSERT_EQ(Content(), TWO);
    if (c.prepare) c.prepare(*this);
    const int selected = activehotspot;
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));

    c.apply(*this);
    const std::string after = Content();
    const int selectedafter = activehotspot;
    EXPECT_NE(after, TWO);
    EXPECT_EQ(menualtered, 1);
    EXPECT_EQ(Item(IDM_UNDO), std::string("&Undo ") + c.label + "\tAlt+Backspace");

    EXPECT_TRUE(HeadlessKey(hwndmain, ACCEL_ALT | VK_BACK));
    EXPECT_EQ(Content(), TWO);
    EXPECT_EQ(activehotspot, selected);
    EXPECT_EQ(menualtered, 0);
    EXPECT_EQ(Item(IDM_REDO), std::string("&Redo ") + c.label + "\tCtrl+Y");

    EXPECT_TRUE(HeadlessKey(hwndmain, 'Y' - 64));
    EXPECT_EQ(Content(), after);
    EXPECT_EQ(activehotspot, selectedafter);
    EXPECT_EQ(menualtered, 1);

    EXPECT_EQ(SaveAs("after.mnu"), after);
    EXPECT_EQ(menualtered, 0);
    Command(IDM_UNDO);
    EXPECT_EQ(menualtered, 1);
    EXPECT_EQ(Content(), TWO);
    Command(IDM_REDO);
    EXPECT_EQ(menualtered, 0);
    EXPECT_EQ(SaveAs("again.mnu"), after);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MenuDocEdits,
    ::testing::Values(
        EditCase{"Draw Hotspot", [](MenuDoc&) { MenuDoc::Drag(20, 250, 60, 280); }},
        // The bottom right corner of hotspot 0 (selected since the load).
        EditCase{"Resize Hotspot", [](MenuDoc&) { MenuDoc::Drag(150, 120, 180, 140); }},
        // Shift and a drag inside the selected hotspot moves it whole.
        EditCase{"Move Hotspot", [](MenuDoc&) { MenuDoc::Drag(100, 90, 120, 100, MK_SHIFT); }},
        EditCase{"Front", [](MenuDoc& d) { d.Command(IDB_FRONT); },
                 [](MenuDoc&) { MenuDoc::Click(250, 190); }},
        EditCase{"Back", [](MenuDoc& d) { d.Command(IDB_BACK); }},
        EditCase{"Cut Hotspot", [](MenuDoc& d) { d.Command(IDM_CUT); }},
        EditCase{"Hotspot Properties",
                 [](MenuDoc& d) {
                     d.driver.dialogactions.push_back([](WindowHandle dlg) {
                         HeadlessType(dlg, IDC_MEXPOS, "120");
                         HeadlessClick(dlg, IDC_MERETURN);
                         HeadlessClick(dlg, IDOK);
                     });
                     MenuDoc::Mouse(WM_LBUTTONDBLCLK, 100, 90);
                 }},
        EditCase{"Timeout",
                 [](MenuDoc& d) {
                     d.driver.dialogactions.push_back([](WindowHandle dlg) {
                         HeadlessType(dlg, IDC_METIMEFILE, "/h0/idle.scr");
                         HeadlessClick(dlg, IDOK);
                     });
                     d.Command(IDB_TIMEOUT);
                 }},
        EditCase{"Background Picture",
                 [](MenuDoc& d) {
                     WritePicFile(d.dir.file("BG.CL8"), PicSolid(384, 280, 200, 10, 10));
                     d.driver.files.push_back(d.dir.file("BG.CL8"));
                     d.Command(IDB_VIDEO);
                 }}),
    [](const ::testing::TestParamInfo<EditCase>& i) {
        std::string n;
        for (const char* p = i.param.label; *p; ++p)
            if (*p != ' ') n += *p;
        return n;
    });

// Undo or Redo in the middle of a drag gives the drag up first: the release
// then changes nothing, and the step undone is the last one made.
TEST_F(MenuDoc, UndoDuringADragCancelsItThenUndoes) {
    const struct {
        const char* name;
        int x0, y0, x1, y1;
        WParam keys;
    } drags[] = {
        {"draw", 320, 30, 360, 50, 0},
        {"resize", 60, 280, 90, 300, 0}, // a corner of the hotspot just drawn
        {"move", 40, 265, 100, 300, MK_SHIFT},
    };
    for (const auto& d : drags) {
        driver.files.push_back(dir.file("m.mnu"));
        Command(IDM_OPEN);
        ASSERT_EQ(Content(), TWO) << d.name;
        Drag(20, 250, 60, 280); // the edit to undo: hotspot 0, selected
        const std::string drawn = Content();
        Mouse(WM_LBUTTONDOWN, d.x0, d.y0, d.keys);
        Mouse(WM_MOUSEMOVE, d.x1, d.y1, d.keys);
        EXPECT_TRUE(HeadlessKey(hwndmain, ACCEL_ALT | VK_BACK)) << d.name;
        Mouse(WM_MOUSEMOVE, d.x1 + 5, d.y1 + 5, d.keys);
        Mouse(WM_LBUTTONUP, d.x1 + 5, d.y1 + 5, d.keys);
        EXPECT_EQ(Content(), TWO) << d.name;
        EXPECT_EQ(activehotspot, 0) << d.name;
        EXPECT_EQ(draggingbox, 0) << d.name;
        EXPECT_FALSE(MenuDocRecord().CanUndo()) << d.name;
        EXPECT_EQ(Item(IDM_REDO), "&Redo Draw Hotspot\tCtrl+Y") << d.name;
        // Redo mid-drag: the same, the other way.
        Mouse(WM_LBUTTONDOWN, 250, 190);
        Mouse(WM_MOUSEMOVE, 280, 210);
        Command(IDM_REDO);
        Mouse(WM_LBUTTONUP, 280, 210);
        EXPECT_EQ(Content(), drawn) << d.name;
        EXPECT_EQ(Item(IDM_UNDO), "&Undo Draw Hotspot\tAlt+Backspace") << d.name;
        Command(IDM_UNDO);
    }
}

TEST_F(MenuDoc, ADialogClosedWithoutAChangeIsNoStep) {
    // OK over the loaded values stores the dialog's 255 for the reader's 1:
    // the same file, so nothing to undo and nothing to save.
    driver.dialogactions.push_back([](WindowHandle dlg) { HeadlessClick(dlg, IDOK); });
    driver.dialogactions.push_back([](WindowHandle dlg) { HeadlessClick(dlg, IDOK); });
    Mouse(WM_LBUTTONDBLCLK, 100, 90);
    Click(250, 190);
    Mouse(WM_LBUTTONDBLCLK, 250, 190);
    EXPECT_EQ(driver.dialogs.size(), 2u);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    EXPECT_EQ(menualtered, 0);
}

TEST_F(MenuDoc, PictureComesBackWithItsUndo) {
    WritePicFile(dir.file("BG.CL8"), PicSolid(384, 280, 200, 10, 10));
    driver.files.push_back(dir.file("BG.CL8"));
    Command(IDB_VIDEO);
    ASSERT_NE(menuvideo[0], '\0');
    EXPECT_EQ(ActualPlane[2], 200);
    Command(IDM_UNDO);
    EXPECT_STREQ(menuvideo, "");
    EXPECT_EQ(ActualPlane[2], 0);
    Command(IDM_REDO);
    EXPECT_EQ(ActualPlane[2], 200);
}

TEST_F(MenuDoc, NewAndOpenClearTheHistoryAndModesKeepTheirOwn) {
    Command(IDM_CUT);
    EXPECT_TRUE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    // The Script Creator has a history of its own, empty here.
    Command(IDM_SCRIPTCREATOR);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    Command(IDM_PLAYBACK);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    Command(IDM_MENUCREATOR);
    EXPECT_EQ(Item(IDM_UNDO), "&Undo Cut Hotspot\tAlt+Backspace");
    driver.answers.push_back(IDNO); // "Current menu has been altered, save it now?"
    Command(IDM_NEW);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    Drag(20, 250, 60, 280);
    driver.answers.push_back(IDNO);
    driver.files.push_back(dir.file("m.mnu"));
    Command(IDM_OPEN);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    EXPECT_EQ(Content(), TWO);
}

// Open, from the dialog or a drop, and New replace the menu only after the
// question when there is work to lose: whatever the altered flag says, the
// content not being what was opened or saved is work.
TEST_F(MenuDoc, ReplacingUnsavedWorkAsksFirst) {
    const std::string ASK = "Warning: Current menu has been altered, save it now?";
    const std::string ONE = "VIDEO /\r"
                            "REGION /h0/c.scr NO_RETURN D_RECT 10 10 50 50 36\r"
                            "TIMEOUT / NO_RETURN\r";
    WriteFileBytes(dir.file("other.mnu"), ONE);
    const std::string other = dir.file("other.mnu");
    TakeBoxes();

    // Unedited: straight in, no box.
    driver.files.push_back(other);
    Command(IDM_OPEN);
    EXPECT_EQ(Content(), ONE);
    EXPECT_TRUE(TakeBoxes().empty());
    driver.files.push_back(dir.file("m.mnu"));
    Command(IDM_OPEN);
    ASSERT_EQ(Content(), TWO);
    ASSERT_TRUE(TakeBoxes().empty());

    const std::string cut = "VIDEO /\r"
                            "REGION /h0/b.scr RETURN D_RECT 400 300 600 400 36\r"
                            "TIMEOUT / NO_RETURN\r";
    struct Way {
        const char* name;
        std::function<void(MenuDoc&)> open; // offers `other`
        int dialogs;                        // file dialogs it shows itself
    };
    const Way ways[] = {
        {"Open",
         [&](MenuDoc& d) {
             d.driver.files.push_back(other);
             d.Command(IDM_OPEN);
         },
         1},
        {"drop", [&](MenuDoc&) { EXPECT_TRUE(HeadlessDropFiles(hwndmain, {other})); }, 0},
        {"command line",
         [&](MenuDoc&) {
             const char* one[] = {other.c_str()};
             ShellOpenFiles(hwndmain, one, 1);
         },
         0},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // The flag left as a Cut alone would leave it: the content decides.
        for (const bool flagged : {true, false}) {
            Command(IDM_CUT);
            ASSERT_EQ(Content(), cut);
            if (!flagged) menualtered = 0;
            const size_t shown = driver.filedialogs.size();

            driver.answers.push_back(IDCANCEL);
            w.open(*this);
            EXPECT_EQ(TakeBoxes(), Strings{ASK});
            EXPECT_EQ(Content(), cut);
            EXPECT_EQ(std::string(menuname), dir.file("m.mnu"));
            EXPECT_EQ(driver.filedialogs.size(), shown); // nothing offered to open

            driver.answers.push_back(IDNO);
            w.open(*this);
            EXPECT_EQ(TakeBoxes(), Strings{ASK});
            EXPECT_EQ(Content(), ONE);
            EXPECT_EQ(std::string(menuname), other);
            EXPECT_EQ(menualtered, 0);
            EXPECT_EQ(driver.filedialogs.size(), shown + static_cast<size_t>(w.dialogs));
            driver.files.clear();

            driver.files.push_back(dir.file("m.mnu"));
            Command(IDM_OPEN);
            ASSERT_EQ(Content(), TWO);
            ASSERT_TRUE(TakeBoxes().empty());
        }
    }

    // Yes saves first, under a name of the user's choosing, then opens.
    Command(IDM_CUT);
    menualtered = 0;
    driver.answers.push_back(IDYES);
    driver.files.push_back(dir.file("kept.mnu"));
    driver.files.push_back(other);
    Command(IDM_OPEN);
    EXPECT_EQ(TakeBoxes(), Strings{ASK});
    EXPECT_EQ(ReadFileBytes(dir.file("kept.mnu")), cut);
    EXPECT_EQ(Content(), ONE);

    // New asks on the same grounds; Cancel keeps the menu and its history.
    Command(IDM_CUT);
    menualtered = 0;
    driver.answers.push_back(IDCANCEL);
    Command(IDM_NEW);
    EXPECT_EQ(TakeBoxes(), Strings{ASK});
    EXPECT_EQ(std::string(menuname), other);
    ASSERT_TRUE(MenuDocRecord().CanUndo());
    Command(IDM_UNDO);
    EXPECT_EQ(Content(), ONE);
    Command(IDM_NEW); // back at the file's content: nothing to ask
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_STREQ(menuname, "");
}

// A box dragged past the right and bottom edges ends at the picture's edge,
// as the properties dialog holds it.
TEST_F(MenuDoc, ABoxDrawnPastThePictureEndsAtItsEdge) {
    Drag(300, 200, 420, 330);
    ASSERT_EQ(numhotspots, 3);
    const MMENU* r = mmenulinept[0];
    EXPECT_EQ(r->xpos1, 600);
    EXPECT_EQ(r->xpos2, 767);
    EXPECT_EQ(r->ypos1, 360);
    EXPECT_EQ(r->ypos2, 559);

    // Moved past the edge, a hotspot keeps its size inside the picture.
    Click(250, 190); // hotspot 1 of the file, now 2
    Drag(250, 190, 400, 190, MK_SHIFT);
    ASSERT_EQ(activehotspot, 2);
    EXPECT_EQ(mmenulinept[2]->xpos1, 567);
    EXPECT_EQ(mmenulinept[2]->xpos2, 767);
    EXPECT_EQ(mmenulinept[2]->ypos1, 300);
}

} // namespace
