// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell on the headless backend: start-up and its failures,
// the mode switches, the painting of the main window, the CD-i display and
// the Branch Viewer, the mouse routing, and the command table in each mode.
#include "app/shell.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "platform/fault.h"
#include "platform/helptext.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "script/commands.h"
#include "scriptcreator/editor.h"
#include "shellstate/appstate.h"
#include "support/faultsweep.h"
#include "support/paramname.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

using Shell = ShellFixture;
using Strings = std::vector<std::string>;

// The caption colour of a bar that belongs to the current mode. It is written out as a literal,
// while the inactive colour is asked from the system with PlatGetSysColor.
constexpr Colour ACTIVE = PlatRGB(0, 84, 166);

// Window text goes through a fixed buffer of 128 bytes, so an expected title has to be shorter
// than that.
std::string Title(WindowHandle w) {
    char buf[128];
    PlatGetWindowText(w, buf, sizeof buf);
    return buf;
}

// For the main window the rectangle is in screen coordinates, for its children it is relative to
// the main window: the CD-i display is expected at 0,0 although the main window sits near the
// middle of the screen.
PlatRect Place(WindowHandle w) {
    PlatRect r;
    PlatGetWindowRect(w, &r);
    return r;
}

// The buttons of the main window as "TEXT@X,Y,WxH", in creation order.
Strings Buttons() {
    Strings out;
    // The order of the result is the order of this list, not something read from the window, so
    // expected lists must follow it.
    for (int id : {IDB_PLAYPAUSE, IDB_STOP, IDB_VIEWLOG, IDM_COMPRESSED, IDB_VIEWANALYSIS,
                   IDB_FRONT, IDB_BACK, IDB_VIDEO, IDB_TIMEOUT}) {
        WindowHandle b = PlatGetDlgItem(hwndmain, id);
        // A button that does not exist in the current mode is left out. This is how the result
        // shows which buttons a mode has created and which it has destroyed.
        if (!b) continue;
        const PlatRect r = Place(b);
        // A Stop button with the rectangle 428,41 to 492,61 becomes "STOP@428,41,64x20": position
        // first, then width and height taken from the differences of the edges.
        out.push_back(Title(b) + "@" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
    }
    return out;
}

// Asks the main window's menu about a fixed set of items and returns the short names of the
// disabled ones. The names come in table order, so the lists in ModeCase must keep that order as
// well.
Strings Greyed() {
    Strings out;
    const struct {
        int id;
        const char* name;
    } items[] = {{IDM_NEW, "New"},           {IDM_OPEN, "Open"},         {IDM_SAVE, "Save"},
                 {IDM_SAVEAS, "SaveAs"},     {IDM_PRINT, "Print"},       {IDM_EXIT, "Exit"},
                 {IDM_CUT, "Cut"},           {IDM_COPY, "Copy"},         {IDM_PASTE, "Paste"},
                 {IDM_INSERTBLANK, "Blank"}, {IDM_PREFERENCES, "Prefs"}, {IDM_COMPRESSED, "Compr"},
                 {IDM_ANALYSEALL, "AnAll"},  {IDM_ANALYSEONE, "AnOne"},  {IDM_DYUVNORMAL, "Dyuv"},
                 {IDM_HELP, "Help"},         {IDM_ABOUT, "About"}};
    for (const auto& i : items)
        if (!PlatIsMenuItemEnabled(hwndmain, i.id)) out.push_back(i.name);
    return out;
}

// Reads one pixel of a plane with 3 bytes per pixel, stored blue, green, red, and returns it as
// 0xRRGGBB. A picture of red 200 has the bytes 0, 0, 200 and gives 0xC80000. Rows are
// PLANEROWBYTES apart; x and y are not checked against the size of the plane.
uint32_t Pixel(const unsigned char* plane, int x, int y) {
    const unsigned char* p = plane + y * PLANEROWBYTES + x * 3;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// What a window draws when it is painted now.
std::vector<DrawOp> PaintOps(WindowHandle w) {
    // Earlier drawing is dropped first, so that the result holds this one paint. PlatUpdateWindow
    // then makes the paint happen at once instead of leaving it to the message loop.
    HeadlessClearDrawOps(w);
    PlatInvalidateRect(w, nullptr, true);
    PlatUpdateWindow(w);
    return HeadlessDrawOps(w);
}

// The text must match as a whole and start exactly at x, y in the window's own coordinates. Other
// drawing is ignored, so this tells nothing about what was painted over it later.
bool HasText(const std::vector<DrawOp>& ops, const std::string& text, int x, int y) {
    return std::any_of(ops.begin(), ops.end(), [&](const DrawOp& o) {
        return o.kind == DrawOp::Text && o.text == text && o.x == x && o.y == y;
    });
}

// Colour and all four edges must agree; a larger fill that merely covers the rectangle does not
// count.
bool HasFill(const std::vector<DrawOp>& ops, PlatRect r, Colour c) {
    return std::any_of(ops.begin(), ops.end(), [&](const DrawOp& o) {
        return o.kind == DrawOp::Fill && o.colour == c && o.rect.left == r.left &&
               o.rect.top == r.top && o.rect.right == r.right && o.rect.bottom == r.bottom;
    });
}

// ---------------------------------------------------------------------------
// Start-up

TEST_F(Shell, StartsInScriptCreatorModeWithTheStartUpPicture) {
    EXPECT_EQ(mulMode, 1);
    EXPECT_EQ(Title(hwndmain), "QUORVANE: Script Creator");
    EXPECT_TRUE(PlatIsMenuItemChecked(hwndmain, IDM_SCRIPTCREATOR));
    EXPECT_FALSE(PlatIsMenuItemChecked(hwndmain, IDM_PLAYBACK));
    EXPECT_TRUE(PlatIsMenuItemChecked(hwndmain, IDM_DYUVNORMAL));
    EXPECT_FALSE(PlatIsMenuItemChecked(hwndmain, IDM_COMPRESSED));
    // One pixel is enough to recognise the start-up picture, because the fixture's picture has a
    // single colour.
    EXPECT_EQ(Pixel(ActualPlane, 200, 100), startcolour);
    EXPECT_EQ(theprefs.mpegplay, 1);
    EXPECT_EQ(scriptlinemax, 0);
    EXPECT_EQ(scriptaltered, 0);

    // The layout: client area, the two child windows, the mode buttons.
    PlatRect client;
    PlatGetClientRect(hwndmain, &client);
    EXPECT_EQ(client.right - client.left, 632);
    EXPECT_EQ(client.bottom - client.top, 434);
    int sw, sh;
    PlatGetScreenSize(&sw, &sh);
    // 320 and 240 are the halves of 640 by 480, the outer size by which the window is centred. The
    // client area checked above is smaller, 632 by 434, as it has no frame, caption or menu.
    EXPECT_EQ(Place(hwndmain).left, sw / 2 - 320);
    EXPECT_EQ(Place(hwndmain).top, sh / 2 - 240);
    const PlatRect cdi = Place(cdidispwnd), br = Place(cdibranchwnd);
    // The display is 384 wide and 300 high: a title bar of 20 rows and below it a picture of 280
    // rows.
    EXPECT_EQ((std::vector<int>{cdi.left, cdi.top, cdi.right, cdi.bottom}),
              (std::vector<int>{0, 0, 384, 300}));
    // The Branch Viewer takes the rest of the width, 632 - 384 = 248, and starts at row 62, just
    // under the second row of buttons, which ends at 41 + 20 = 61.
    EXPECT_EQ((std::vector<int>{br.left, br.top, br.right, br.bottom}),
              (std::vector<int>{384, 62, 632, 300}));
    Strings modes;
    for (int id : {IDM_PLAYBACK, IDM_SCRIPTCREATOR, IDM_MENUCREATOR}) {
        // The mode buttons carry the ids of the matching menu items, so a button and its menu item
        // give the same command.
        const PlatRect r = Place(PlatGetDlgItem(hwndmain, id));
        modes.push_back(Title(PlatGetDlgItem(hwndmain, id)) + "@" + std::to_string(r.left) + "," +
                        std::to_string(r.top) + "," + std::to_string(r.right - r.left));
    }
    EXPECT_EQ(modes, (Strings{"Playback@386,21,80", "Script Cr.@468,21,80", "Menu Cr.@550,21,80"}));
    EXPECT_EQ(Buttons(), (Strings{"Compressed@386,41,100x20", "View Analysis@488,41,142x20"}));
    // The accelerators are the main window's: Ctrl+B inserts a blank line.
    EXPECT_TRUE(HeadlessKey(hwndmain, 'B' - 64));
    EXPECT_EQ(scriptlinemax, 1);
}

TEST(ShellStartUp, FailuresEndStartUpWithTheirReason) {
    TempDir dir;
    const std::filesystem::path here = std::filesystem::current_path();
    size_t boxes = 0;
    auto start = [&](bool picture, std::string* why) {
        std::filesystem::remove(dir.file("QUOR.CL8"));
        if (picture) WritePicFile(dir.file("QUOR.CL8"), PicSolid(384, 280, 1, 2, 3));
        ScriptedDriver driver;
        HeadlessSetDriver(&driver);
        std::filesystem::current_path(dir.path());
        char text[512] = "";
        const int rc = ShellStart(text, sizeof text);
        std::filesystem::current_path(here);
        *why = text;
        boxes = driver.boxes.size();
        ShellShutdown(-1);
        PlatRunMessageLoop();
        HeadlessSetDriver(nullptr);
        return rc;
    };
    // Every buffer start-up takes, failed in turn through the fault switch:
    // the three planes, the script buffer, the menu records.
    const char* const reasons[] = {
        "no memory for the picture planes", "no memory for the picture planes",
        "no memory for the picture planes", "no memory for the script buffer",
        "no memory for the menu records"};
    std::string why;
    int rc = 0;
    const int faults = FaultSweep(
        PlatFault::Alloc, false, [&] { rc = start(true, &why); },
        [&](int n) {
            ASSERT_LE(n, 5);
            EXPECT_EQ(rc, -1) << n;
            EXPECT_EQ(why, reasons[n - 1]) << n;
            EXPECT_EQ(boxes, 0u) << n; // silent: the reason is start-up's to tell
        });
    EXPECT_EQ(faults, 5);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(start(false, &why), -1);
    EXPECT_EQ(boxes, 0u);
    EXPECT_EQ(
        why.rfind("the start-up picture QUOR.CL8 is neither in the current directory nor in ", 0),
        0u)
        << why;
}

// A second program on the same directory is refused; the lock of another
// process is met through a descriptor of its own.
TEST(ShellStartUp, ASecondProgramOnTheDirectoryIsRefused) {
    TempDir dir;
    // The program directory is set by hand, since the shell is not started in this test and the
    // lock file is looked for there.
    CopyField(defpname, sizeof defpname, dir.path().c_str());
    ScriptedDriver driver;
    HeadlessSetDriver(&driver);
    // flock ties a lock to the open file description, not to the process. A separate open
    // therefore conflicts with the shell's own descriptor just as another process would.
    const int other = open(dir.file("quorvane.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_EQ(ShellLockProgramDir(), -1);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Another Quorvane is using " + dir.path());
    EXPECT_EQ(driver.boxes[0].title, "Error");
    // Closing the last descriptor of this open releases the lock, so the same call now succeeds.
    close(other);
    EXPECT_EQ(ShellLockProgramDir(), 0);
    // The count is still 1: the successful attempt showed no box of its own.
    EXPECT_EQ(driver.boxes.size(), 1u);
    HeadlessSetDriver(nullptr);
}

// ---------------------------------------------------------------------------
// Mode switches

struct ModeCase {
    // The menu command that enters the mode; mode below is the value mulMode must have afterwards.
    int id;
    int mode;
    const char* title;
    // Names as Greyed() gives them, in its order.
    Strings greyed;
    // Texts as Buttons() gives them, in its order, with position and size.
    Strings buttons;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.title;
}

// Joins the running shell of the fixture with one ModeCase per run; GetParam() hands over the
// case.
class ShellModes : public Shell, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ShellModes, SwitchSetsMenusTitleAndButtons) {
    const ModeCase& tc = GetParam();
    // From each other mode.
    for (int from : {IDM_PLAYBACK, IDM_SCRIPTCREATOR, IDM_MENUCREATOR}) {
        // The list of starting modes includes the tested one, so the switch is also made from a
        // mode to itself and must leave the same state.
        Command(from);
        Command(tc.id);
        EXPECT_EQ(mulMode, tc.mode);
        EXPECT_EQ(Title(hwndmain), tc.title);
        EXPECT_EQ(Greyed(), tc.greyed);
        EXPECT_EQ(Buttons(), tc.buttons);
        // Counts through the ids, which relies on the three mode commands having consecutive
        // values from IDM_PLAYBACK to IDM_MENUCREATOR. Exactly the item of the current mode may be
        // checked.
        for (int m = IDM_PLAYBACK; m <= IDM_MENUCREATOR; ++m)
            EXPECT_EQ(PlatIsMenuItemChecked(hwndmain, m), m == tc.id);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ShellModes,
    ::testing::Values(ModeCase{IDM_PLAYBACK,
                               0,
                               "QUORVANE: Playback",
                               {"New", "Open", "Save", "SaveAs", "Print", "Cut", "Copy", "Paste",
                                "Blank", "Prefs", "Compr", "AnAll", "AnOne"},
                               {"II>@386,41,40x20", "STOP@428,41,64x20", "Viewlog@496,41,68x20"}},
                      ModeCase{IDM_SCRIPTCREATOR,
                               1,
                               "QUORVANE: Script Creator",
                               {},
                               {"Compressed@386,41,100x20", "View Analysis@488,41,142x20"}},
                      ModeCase{IDM_MENUCREATOR,
                               2,
                               "QUORVANE: Menu Creator",
                               {"Copy", "Paste", "Blank", "Prefs", "Compr", "AnAll", "AnOne"},
                               {"Front@386,41,56x20", "Back@442,41,56x20", "Video@498,41,56x20",
                                "Timeout@554,41,76x20"}}),
    [](const ::testing::TestParamInfo<ModeCase>& i) {
        const std::string title = i.param.title;
        return ParamName(title.substr(title.find(':') + 1));
    });

TEST_F(Shell, ModeSwitchFinalStepsRunEvenWithoutAChange) {
    // Script Creator again: the start-up picture comes back, nothing else moves.
    std::memset(ActualPlane, 0x55, PLANESIZE);
    // Three script lines are made so that the second entry into the same mode can be seen to leave
    // the script alone.
    MakeLines(3);
    Command(IDM_SCRIPTCREATOR);
    EXPECT_EQ(Pixel(ActualPlane, 10, 10), startcolour);
    EXPECT_EQ(scriptlinemax, 3);

    // Playback: the display is cleared and says it is stopped, also when
    // pressed again with a playback running, which goes on.
    std::string script = ScriptFile("A.SCR", {"00:00\tCut\tX.CL8", "10:00\tCut\tX.CL8"});
    WritePicFile(dir.file("X.CL8"), PicSolid(384, 280, 200, 0, 0));
    Command(IDM_PLAYBACK);
    EXPECT_STREQ(pbcditext, "Playback - stopped");
    // The cleared display is black, so neither the start-up picture nor the fill pattern is left
    // in the plane.
    EXPECT_EQ(Pixel(ActualPlane, 10, 10), 0u);
    // Playback is started, set going and given one timer message, so that a real playback is under
    // way when the mode command comes again.
    ASSERT_EQ(PlaybkStart(hwndmain, script.c_str()), 0);
    Playbkpp();
    HeadlessFireTimer(hwndmain, 1);
    Command(IDM_PLAYBACK);
    EXPECT_EQ(playingback, 1);
    EXPECT_STREQ(pbcditext, "Playback - stopped");
    EXPECT_EQ(Pixel(ActualPlane, 10, 10), 0u);
    // Leaving Playback stops it.
    Command(IDM_MENUCREATOR);
    // This differs from the repeated command above: a change to another mode ends the playback,
    // staying in Playback does not.
    EXPECT_EQ(playingback, 0);
}

TEST_F(Shell, TimerStepsPlaybackOnlyInPlaybackMode) {
    // The first picture is red and due at once, the second green and due at 00:10, so the colour
    // of one pixel tells how far the script has run.
    std::string script =
        ScriptFile("A.SCR", {"00:00\tCut\t/h0/X.CL8", "00:10\tCut\t/h0/Y.CL8", "10:00\tOff"});
    WritePicFile(dir.file("X.CL8"), PicSolid(384, 280, 200, 0, 0));
    WritePicFile(dir.file("Y.CL8"), PicSolid(384, 280, 0, 200, 0));
    Command(IDM_PLAYBACK);
    // The clock is set to a known value, so the time that passes is just what the test adds to it.
    HeadlessSetTickCount(1000);
    ASSERT_EQ(PlaybkStart(hwndmain, script.c_str()), 0);
    Playbkpp();
    // Three steps of 33 ticks bring the clock from 1000 to 1099, before the second picture is due.
    for (int i = 0; i < 3; ++i) {
        HeadlessAdvanceTicks(33);
        HeadlessFireTimer(hwndmain, 1);
    }
    // 200 is 0xC8 in the red byte: the first picture is on display.
    EXPECT_EQ(Pixel(ActualPlane, 5, 5), 0xC80000u);
    const int frames = playedframes;
    // A timer message in another mode does not reach the interpreter.
    mulMode = 1;
    HeadlessAdvanceTicks(330);
    HeadlessFireTimer(hwndmain, 1);
    // The clock moved on by 330 ticks and a timer message came, yet the count of played frames is
    // unchanged.
    EXPECT_EQ(playedframes, frames);
    mulMode = 0;
    // Ten more steps of 33 ticks bring the clock to 1099 + 330 + 330 = 1759, late enough for the
    // entry at 00:10.
    for (int i = 0; i < 10; ++i) {
        HeadlessAdvanceTicks(33);
        HeadlessFireTimer(hwndmain, 1);
    }
    EXPECT_EQ(Pixel(ActualPlane, 5, 5), 0x00C800u);
}

// ---------------------------------------------------------------------------
// Painting

TEST_F(Shell, MainWindowPaintsTitleBarEditorAreaAndControlPanel) {
    // The name is written straight into the global, without loading a file, since the painting
    // needs just the text.
    CopyField(scriptname, sizeof scriptname, dir.file("SCRIPTS/Intro.SCR").c_str());
    iscompressed = 1;
    std::vector<DrawOp> ops = PaintOps(hwndmain);
    // The bar of the script editor spans the full width below the display, rows 300 to 320, and
    // has the active colour because the Script Creator is the current mode.
    EXPECT_TRUE(HasFill(ops, {0, 300, 632, 320}, ACTIVE));
    EXPECT_TRUE(HasFill(ops, {0, 320, 632, 434}, PlatRGB(200, 200, 200)));
    EXPECT_TRUE(HasFill(ops, {384, 0, 632, 20}, ACTIVE));
    EXPECT_TRUE(HasText(ops, "Script:", 4, 301));
    // The path is shown as the player would name it: the temporary directory is mapped to /h0, and
    // the file name is lowered from Intro.SCR to intro.scr while the directory SCRIPTS keeps its
    // case.
    EXPECT_TRUE(HasText(ops, "/h0/SCRIPTS/intro.scr", 68, 301));
    EXPECT_TRUE(HasText(ops, "(compressed)", 540, 301));
    EXPECT_TRUE(HasText(ops, "Control Panel", 388, 1));
    // Whatever text the window draws must be in the light colour, also a text that is not looked
    // for by name above.
    for (const DrawOp& o : ops) {
        if (o.kind == DrawOp::Text) {
            EXPECT_EQ(o.colour, PlatRGB(240, 240, 240)) << o.text;
        }
    }
    // The frames: light lines up and right, black down and back.
    auto line = [&](int x0, int y0, int x1, int y1, Colour c) {
        // For a line the rectangle holds the start point in left and top and the end point in
        // right and bottom. The direction counts: a line from 0,319 to 0,300 does not match one
        // from 0,300 to 0,319.
        return std::any_of(ops.begin(), ops.end(), [&](const DrawOp& o) {
            return o.kind == DrawOp::Line && o.colour == c && o.rect.left == x0 &&
                   o.rect.top == y0 && o.rect.right == x1 && o.rect.bottom == y1;
        });
    };
    EXPECT_TRUE(line(0, 319, 0, 300, PlatRGB(240, 240, 240)));
    EXPECT_TRUE(line(631, 300, 631, 319, 0));
    EXPECT_TRUE(line(385, 19, 631, 19, 0));

    // A script outside every mapping shows its PC path, also when empty
    // entries of the table (which convert anything) are left.
    for (int i = 2; i < PREFNUMPATHS; ++i)
        theprefs.quopaths[i][0] = theprefs.pcpaths[i][0] = '\0';
    CopyField(scriptname, sizeof scriptname, "/elsewhere/Mine.SCR");
    // An unmapped name is shown as it stands, capitals included, unlike the mapped one above.
    EXPECT_TRUE(HasText(PaintOps(hwndmain), "/elsewhere/Mine.SCR", 68, 301));

    // Other modes: inactive bar, no name, no "(compressed)".
    Command(IDM_MENUCREATOR);
    ops = PaintOps(hwndmain);
    EXPECT_TRUE(HasFill(ops, {0, 300, 632, 320}, PlatGetSysColor(COLOR_INACTIVECAPTION)));
    // The whole list is compared, so the script name and "(compressed)" must be gone although both
    // globals were filled before the switch.
    EXPECT_EQ(DrawnTexts(hwndmain), (Strings{"Script:", "Control Panel"}));
}

TEST_F(Shell, DisplayAndBranchViewerDrawPerMode) {
    // Script Creator: inactive caption, fixed title, an empty Branch Viewer.
    std::vector<DrawOp> ops = PaintOps(cdidispwnd);
    EXPECT_TRUE(HasFill(ops, {0, 0, 384, 20}, PlatGetSysColor(COLOR_INACTIVECAPTION)));
    EXPECT_TRUE(HasText(ops, "CD-i Display", 4, 1));
    // Stops the test on an empty list, because ops.back() would then be undefined.
    ASSERT_FALSE(ops.empty());
    // The picture is the last thing drawn and starts below the bar at row 20, so nothing of the
    // window is painted over it.
    EXPECT_EQ(ops.back().kind, DrawOp::Bitmap);
    EXPECT_EQ(ops.back().rect.top, 20);
    // Row 120 of the window is row 100 of the picture, as the title bar takes the first 20 rows.
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 100, 120), PlatRGB(30, 60, 90));
    ops = PaintOps(cdibranchwnd);
    EXPECT_TRUE(HasFill(ops, {0, 20, 248, 238}, PlatRGB(255, 255, 255)));
    EXPECT_TRUE(DrawnTexts(cdibranchwnd).empty());

    Command(IDM_PLAYBACK);
    // The title is set after the switch, because entering Playback writes its own "Playback -
    // stopped".
    PlaybkSetTitle("Playback - paused");
    ops = PaintOps(cdidispwnd);
    EXPECT_TRUE(HasFill(ops, {0, 0, 384, 20}, ACTIVE));
    EXPECT_TRUE(HasText(ops, "Playback - paused", 4, 1));
    PaintOps(cdibranchwnd);
    ASSERT_FALSE(DrawnTexts(cdibranchwnd).empty());
    // The first text is enough to tell a filled viewer from the empty one of the Script Creator.
    EXPECT_EQ(DrawnTexts(cdibranchwnd)[0], "Menu Information");

    Command(IDM_MENUCREATOR);
    PaintOps(cdibranchwnd);
    ASSERT_FALSE(DrawnTexts(cdibranchwnd).empty());
    EXPECT_EQ(DrawnTexts(cdibranchwnd)[0], "Menu Information");
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(Shell, MenuCreatorTitleFollowsTheMouseInPictureCoordinates) {
    Command(IDM_MENUCREATOR);
    // The title doubles both coordinates and takes the 20 rows of the bar off first: 100,70 gives
    // X = 200 and Y = (70 - 20) * 2 = 100. At 5,10 the pointer is on the bar, and Y stays at 0
    // instead of becoming -20. The last corner, 383,299, gives 766 and 558.
    const struct {
        int x, y;
        const char* title;
    } cases[] = {{100, 70, "CD-i Display - X = 200, Y = 100"},
                 {5, 10, "CD-i Display - X = 10, Y = 0"},
                 {383, 299, "CD-i Display - X = 766, Y = 558"}};
    for (const auto& c : cases) {
        HeadlessClearDrawOps(cdidispwnd);
        HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, c.x, c.y);
        // Comparing the whole list also shows that the move draws the title once and no other
        // text.
        EXPECT_EQ(DrawnTexts(cdidispwnd), Strings{c.title});
    }
    // Script Creator: the title stays.
    Command(IDM_SCRIPTCREATOR);
    HeadlessClearDrawOps(cdidispwnd);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 100, 70);
    EXPECT_EQ(DrawnTexts(cdidispwnd), Strings{"CD-i Display"});
}

TEST_F(Shell, MenuCreatorGetsTheDisplaysButtonsAndDoubleClicks) {
    Command(IDM_MENUCREATOR);
    // The number is compared against this start value, so the test does not depend on how many
    // hotspots a new menu has.
    const int before = numhotspots;
    // A hotspot is drawn by a whole drag: button down at one corner, a move, button up at the
    // opposite one.
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 50, 60);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 120, 140);
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 120, 140);
    EXPECT_EQ(numhotspots, before + 1);
    // The same drag in Script Creator mode reaches nobody.
    Command(IDM_SCRIPTCREATOR);
    // This drag lies clear of the hotspot made above, so an unchanged count cannot come from
    // hitting that one.
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 200, 60);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 260, 140);
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 260, 140);
    EXPECT_EQ(numhotspots, before + 1);
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(Shell, MessagesOfTheCommandTable) {
    // Each row gives the mode to enter, the command to send and the boxes expected, written as
    // "title: text". An empty list means that the command must show no box.
    const struct {
        int mode, id;
        Strings boxes;
    } cases[] = {
        {IDM_SCRIPTCREATOR, IDM_SAVE, {"Note: No name for script, use 'Save As'"}},
        {IDM_MENUCREATOR, IDM_SAVE, {"Note: No name for menu, use 'Save As'"}},
        // Printing opens the print preview instead of a message.
        {IDM_SCRIPTCREATOR, IDM_PRINT, {}},
        {IDM_MENUCREATOR, IDM_PRINT, {}},
        {IDM_PLAYBACK, IDM_PRINT, {}},
        {IDM_SCRIPTCREATOR,
         IDM_ANALYSEALL,
         {"Quorvane: Please load script to analyze in Script Creator"}},
        {IDM_PLAYBACK,
         IDM_ANALYSEONE,
         {"Quorvane: Please load script to analyze in Script Creator"}},
        {IDM_PLAYBACK,
         IDB_PLAYPAUSE,
         {"Warning: Couldn't start playback\nYou need to load the script to start on into "
          "ScriptCreator first"}},
        {IDM_PLAYBACK, IDM_NEW, {}},
        {IDM_PLAYBACK, IDM_SAVE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Command(c.mode);
        // Boxes from the mode switch itself are thrown away, so the comparison below sees those of
        // the tested command.
        TakeBoxes();
        Command(c.id);
        EXPECT_EQ(TakeBoxes(), c.boxes);
    }
    // No script has a name here, and still the answer is about saving: the check for altered work
    // comes before the check for a loaded script.
    scriptaltered = 1;
    Command(IDM_ANALYSEALL);
    menualtered = 1;
    // The script flag is cleared so that the second answer can come from the altered menu alone.
    scriptaltered = 0;
    Command(IDM_ANALYSEONE);
    EXPECT_EQ(TakeBoxes(), (Strings{"Quorvane: Must save current script before Analysis",
                                    "Quorvane: Must save current menu before Analysis"}));
    for (const HeadlessMessageBox& b : driver.boxes)
        EXPECT_EQ(b.flags & MB_ICONMASK, MB_ICONINFORMATION);
}

TEST_F(Shell, SaveWritesOnlyOnOkAndStaysAlteredUntilWritten) {
    MakeLines(2);
    const std::string path = dir.file("S.SCR");
    CopyField(scriptname, sizeof scriptname, path.c_str());
    scriptaltered = 1;
    // Answers are used up in the order in which boxes appear. When the list is empty a box is
    // answered with OK, on which the later saves rely.
    driver.answers = {IDCANCEL};
    Command(IDM_SAVE);
    EXPECT_EQ(TakeBoxes(), Strings{"Warning: OK to overwrite " + path + "?"});
    // The file was not there before, and an absent file reads as empty: after Cancel nothing has
    // been created.
    EXPECT_TRUE(ReadFileBytes(path).empty());
    EXPECT_EQ(scriptaltered, 1);

    // The fault makes the write of the next save fail. It is cleared before the results are read,
    // so that it cannot reach the saves after it.
    PlatInjectFault(PlatFault::Write, 1, true);
    Command(IDM_SAVE); // OK
    PlatClearFaults();
    // A failed save leaves the script marked as altered, so the user is still asked about it
    // before it is lost.
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_TRUE(ReadFileBytes(path).empty());
    TakeBoxes();

    Command(IDM_SAVE);
    EXPECT_EQ(scriptaltered, 0);
    EXPECT_NE(ReadFileBytes(path).find("Cut"), std::string::npos);
    TakeBoxes();

    // A script whose first line has no command is not saved.
    scriptbuffer[0].command[0] = '\0';
    Command(IDM_SAVE);
    // There is just this one box: the check for an empty script comes before the question about
    // overwriting.
    EXPECT_EQ(TakeBoxes(), Strings{"Note: Can't save empty script!"});
}

TEST_F(Shell, SaveAsStoresTheNameOnlyWhenWritten) {
    MakeLines(1);
    scriptaltered = 1;
    const std::string path = dir.file("NEW.SCR");
    // Two file dialogs will open, one per Save As, and both are given the same path.
    driver.files = {path, path};
    PlatInjectFault(PlatFault::Write, 1, true);
    Command(IDM_SAVEAS);
    PlatClearFaults();
    // After the failed write the script is still without a name, so a plain Save would not go to a
    // file that was never finished.
    EXPECT_STREQ(scriptname, "");
    EXPECT_EQ(scriptaltered, 1);
    Command(IDM_SAVEAS);
    EXPECT_EQ(std::string(scriptname), path);
    EXPECT_EQ(scriptaltered, 0);
    ASSERT_EQ(driver.filedialogs.size(), 2u);
    EXPECT_TRUE(driver.filedialogs[1].save);
    EXPECT_EQ(driver.filedialogs[1].filters[0].first, "Scripts");
    // dir.path() ends with a slash and the dialog gets the directory without it, so one is added
    // for the comparison.
    EXPECT_EQ(driver.filedialogs[1].initialdir + "/", dir.path());
}

TEST_F(Shell, OpenLoadsAScriptAndKeepsTheOldOneWhenItCannot) {
    const std::string good =
        ScriptFile("GOOD.SCR", {"00:00\tCut\tA.CL8", "01:00\tCut\tB.CL8", ";COMPACTED"});
    std::vector<std::string> many;
    // 201 lines are one more than the editor's limit of 200, the smallest script that must be
    // refused.
    for (int i = 0; i < 201; ++i)
        many.push_back(std::to_string(i) + ":00\tCut\tA.CL8");
    const std::string toolong = ScriptFile("LONG.SCR", many);
    driver.files = {good};
    Command(IDM_OPEN);
    // The file has three lines but the script two: ";COMPACTED" is not a script line and shows up
    // as the compressed flag instead.
    EXPECT_EQ(scriptlinemax, 2);
    EXPECT_EQ(std::string(scriptname), good);
    EXPECT_EQ(iscompressed, 1);
    EXPECT_TRUE(PlatIsMenuItemChecked(hwndmain, IDM_COMPRESSED));
    EXPECT_EQ(BoxText(2, 1), "Cut");
    EXPECT_EQ(driver.filedialogs.at(0).filters[0].first, "Scripts");
    EXPECT_FALSE(driver.filedialogs.at(0).save);

    // Missing, too long: the script and its name stay.
    driver.files = {dir.file("NONE.SCR"), toolong};
    // The first Open takes the missing file, the second the long one; the two warnings below are
    // in the same order.
    Command(IDM_OPEN);
    Command(IDM_OPEN);
    EXPECT_EQ(TakeBoxes(),
              (Strings{"Warning: Unable to open script",
                       "Warning: Script has more than 200 lines and can't be edited here"}));
    EXPECT_EQ(scriptlinemax, 2);
    EXPECT_EQ(std::string(scriptname), good);
    EXPECT_EQ(iscompressed, 1);

    // An altered script is offered for saving first; Cancel opens nothing.
    scriptaltered = 1;
    driver.answers = {IDCANCEL};
    const size_t dialogs = driver.filedialogs.size();
    Command(IDM_OPEN);
    EXPECT_EQ(TakeBoxes(), Strings{"Warning: Current script has been altered, save it now?"});
    // The question comes before the file dialog, so after Cancel the number of dialogs has not
    // changed.
    EXPECT_EQ(driver.filedialogs.size(), dialogs);
    EXPECT_EQ(scriptaltered, 1);
}

// A script read in part opens with a warning and what was read; the first
// save over its file asks before it drops the rest, and Cancel keeps it.
TEST_F(Shell, OpenOfAScriptReadInPartWarnsAndTheFirstSaveAsks) {
    // The third line has a letter O in place of a zero, so it has no valid timecode. Reading stops
    // there: the fourth line is well formed but is not read either, which leaves 2 lines.
    const std::string path = ScriptFile(
        "PART.SCR", {"00:00\tCut\tA.CL8", "00:10\tOff", "0O:20\tCut\tB.CL8", "00:30\tOff"});
    // The original bytes are kept to prove later that a cancelled save has not changed the file at
    // all.
    const std::string text = ReadFileBytes(path);
    driver.files = {path};
    Command(IDM_OPEN);
    EXPECT_EQ(scriptlinemax, 2);
    EXPECT_EQ(std::string(scriptname), path);
    EXPECT_EQ(TakeBoxes(), Strings{"Warning: Only 2 of the lines of " + path +
                                   " were read: line 3 does not begin with a timecode"});
    const std::string question =
        "Warning: Only 2 of the lines of " + path + " were read. Overwrite it with them?";
    // The usual question is answered with OK and the second one, about the lines that were not
    // read, with Cancel.
    driver.answers = {IDOK, IDCANCEL};
    Command(IDM_SAVE);
    EXPECT_EQ(TakeBoxes(), (Strings{"Warning: OK to overwrite " + path + "?", question}));
    EXPECT_EQ(ReadFileBytes(path), text);
    driver.answers = {IDOK, IDOK};
    Command(IDM_SAVE);
    // Both questions come again, because the cancelled save did not settle the matter.
    EXPECT_EQ(TakeBoxes(), (Strings{"Warning: OK to overwrite " + path + "?", question}));
    EXPECT_EQ(ReadFileBytes(path).find("0O:20"), std::string::npos);
    // Now the file holds just what is in the editor, so the usual question is the only one left.
    Command(IDM_SAVE);
    EXPECT_EQ(TakeBoxes(), Strings{"Warning: OK to overwrite " + path + "?"});
}

TEST_F(Shell, ExitAndCloseAskOnlyOverUnsavedWork) {
    // The same rules are tried through the Exit command and through the close box. With script and
    // menu both altered there is one box, not two, and Cancel keeps the program running.
    const struct {
        bool viaclose;
        int scriptalt, menualt, answer;
        int quit; // the loop's code, -1 for no quit
        int boxes;
    } cases[] = {
        {false, 0, 0, IDOK, 0, 0}, {false, 1, 0, IDCANCEL, -1, 1}, {false, 0, 1, IDOK, 0, 1},
        {true, 0, 0, IDOK, 0, 0},  {true, 1, 1, IDCANCEL, -1, 1},  {true, 1, 0, IDOK, 0, 1},
    };
    for (const auto& c : cases) {
        scriptaltered = c.scriptalt;
        menualtered = c.menualt;
        // The list is replaced for each case, so an answer that no box used does not carry over
        // into the next one.
        driver.answers = {c.answer};
        if (c.viaclose)
            HeadlessCloseBox(hwndmain);
        else
            Command(IDM_EXIT);
        // The count must be right before boxes[0] is read below.
        ASSERT_EQ(static_cast<int>(driver.boxes.size()), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(
                driver.boxes[0].text,
                "Are you sure you want to exit?\nAny unsaved scripts and menus will be lost.");
            EXPECT_EQ(driver.boxes[0].owner, hwndmain);
            EXPECT_EQ(driver.boxes[0].flags, MB_OKCANCEL | MB_ICONQUESTION);
        }
        driver.boxes.clear();
        // The loop takes the quit request away as well as reporting it, so each case starts
        // without one from the case before.
        EXPECT_EQ(PlatRunMessageLoop(), c.quit);
    }
}

TEST_F(Shell, CloseBoxStopsPlaybackEvenWhenCancelled) {
    std::string script = ScriptFile("A.SCR", {"00:00\tCut\tX.CL8"});
    WritePicFile(dir.file("X.CL8"), PicSolid(384, 280, 1, 1, 1));
    Command(IDM_PLAYBACK);
    ASSERT_EQ(PlaybkStart(hwndmain, script.c_str()), 0);
    scriptaltered = 1;
    // Cancel keeps the window, but the playback has already been stopped by then.
    driver.answers = {IDCANCEL};
    HeadlessCloseBox(hwndmain);
    EXPECT_EQ(playingback, 0);
    EXPECT_TRUE(PlatIsWindow(hwndmain));
}

TEST_F(Shell, PlayButtonLoadsThenWarnsOverAlteredWorkThenToggles) {
    std::string script = ScriptFile("A.SCR", {"00:00\tCut\tX.CL8", "10:00\tCut\tX.CL8"});
    WritePicFile(dir.file("X.CL8"), PicSolid(384, 280, 1, 1, 1));
    // The Play button runs the script named in this global, so the name has to be set before it is
    // pressed.
    CopyField(scriptname, sizeof scriptname, script.c_str());
    scriptaltered = 1;
    Command(IDM_PLAYBACK);
    Command(IDB_PLAYPAUSE);
    EXPECT_EQ(playingback, 1);
    // The script has been loaded and playback exists, but altered work holds it in the paused
    // state after the warning.
    EXPECT_EQ(playingstate, PBSTATE_PAUSED);
    EXPECT_EQ(TakeBoxes(),
              Strings{"Warning: You must save or get rid of the currently loaded script to run "
                      "playback."});
    Command(IDB_PLAYPAUSE);
    EXPECT_EQ(playingstate, PBSTATE_PLAYING);
    // The second press does not warn again, although the script is still marked as altered: the
    // warning belongs to starting, not to going on.
    EXPECT_TRUE(TakeBoxes().empty());
    Command(IDB_STOP);
    EXPECT_EQ(playingback, 0);

    // A menu altered in the Menu Creator holds playback back the same way.
    scriptaltered = 0;
    menualtered = 1;
    Command(IDB_PLAYPAUSE);
    EXPECT_EQ(TakeBoxes(),
              Strings{"Warning: You must save or get rid of the currently loaded menu to run "
                      "playback."});
    // Playback is stopped so that the next press has to load a script again instead of toggling
    // this one.
    Command(IDB_STOP);

    // A script that does not load.
    menualtered = 0;
    CopyField(scriptname, sizeof scriptname, dir.file("MISSING.SCR").c_str());
    Command(IDB_PLAYPAUSE);
    const Strings boxes = TakeBoxes();
    ASSERT_FALSE(boxes.empty());
    // Other boxes may come first with the cause, so the last one is compared.
    EXPECT_EQ(boxes.back(), "Warning: Couldn't start playback...");
    EXPECT_EQ(playingback, 0);
}

// The Control Panel's buttons from the Mode menu and the keyboard: each item
// is enabled in its button's mode only, and does what the button does.
TEST_F(Shell, ControlPanelButtonsAsModeMenuItemsAndKeys) {
    const struct {
        int mode;
        Strings enabled;
    } modes[] = {{IDM_PLAYBACK, {"Play", "Stop", "Log"}},
                 {IDM_SCRIPTCREATOR, {"Analysis"}},
                 {IDM_MENUCREATOR, {}}};
    for (const auto& m : modes) {
        Command(m.mode);
        Strings enabled;
        for (const auto& [id, name] :
             {std::pair{IDM_PLAY, "Play"}, std::pair{IDM_STOP, "Stop"},
              std::pair{IDM_VIEWLOG, "Log"}, std::pair{IDM_VIEWANALYSIS, "Analysis"}})
            if (PlatIsMenuItemEnabled(hwndmain, id)) enabled.push_back(name);
        EXPECT_EQ(enabled, m.enabled) << m.mode;
    }

    std::string script = ScriptFile("A.SCR", {"00:00\tCut\tX.CL8", "10:00\tCut\tX.CL8"});
    WritePicFile(dir.file("X.CL8"), PicSolid(384, 280, 1, 1, 1));
    CopyField(scriptname, sizeof scriptname, script.c_str());
    Command(IDM_SCRIPTCREATOR);
    EXPECT_TRUE(HeadlessKey(hwndmain, VK_F5)); // greyed here: taken, and nothing plays
    EXPECT_EQ(playingback, 0);
    WriteFileBytes(dir.file("ANALYSIS.TXT"), "report");
    Command(IDM_VIEWANALYSIS);
    ASSERT_NE(HeadlessLastTextViewer(), nullptr);
    EXPECT_EQ(HeadlessLastTextViewer()->path, dir.file("ANALYSIS.TXT"));

    // F5 is II>: it starts, then pauses; Shift+F5 is STOP.
    Command(IDM_PLAYBACK);
    EXPECT_TRUE(HeadlessKey(hwndmain, VK_F5));
    EXPECT_EQ(playingback, 1);
    EXPECT_EQ(playingstate, PBSTATE_PLAYING);
    EXPECT_TRUE(HeadlessKey(hwndmain, VK_F5));
    EXPECT_EQ(playingstate, PBSTATE_PAUSED);
    EXPECT_TRUE(HeadlessKey(hwndmain, ACCEL_SHIFT | VK_F5));
    EXPECT_EQ(playingback, 0);
    WriteFileBytes(dir.file("PLAYBK.TXT"), "log");
    Command(IDM_VIEWLOG);
    EXPECT_EQ(HeadlessLastTextViewer()->path, dir.file("PLAYBK.TXT"));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(Shell, SettingsHelpAboutAndViewers) {
    const struct {
        int id, style;
    } dyuv[] = {{IDM_DYUVGREY, 1},
                {IDM_DYUVLIGHT, 2},
                {IDM_DYUVDARK, 3},
                {IDM_DYUVACCURATE, 4},
                {IDM_DYUVNORMAL, 0}};
    for (const auto& d : dyuv) {
        Command(d.id);
        EXPECT_EQ(dyuvstyle, d.style);
        for (int id : {IDM_DYUVNORMAL, IDM_DYUVGREY, IDM_DYUVLIGHT, IDM_DYUVDARK, IDM_DYUVACCURATE})
            EXPECT_EQ(PlatIsMenuItemChecked(hwndmain, id), id == d.id);
    }

    // The accurate style sits right after the greyscale one.
    int grey = -1;
    for (int i = 0; i < KZMENU.count; ++i)
        if (KZMENU.items[i].id == IDM_DYUVGREY) grey = i;
    ASSERT_TRUE(grey >= 0 && grey + 1 < KZMENU.count);
    EXPECT_EQ(KZMENU.items[grey + 1].id, IDM_DYUVACCURATE);
    EXPECT_STREQ(KZMENU.items[grey + 1].text, "&Accurate DYUV");

    // Compressed toggles in Script Creator mode only, and shows in the bar.
    Command(IDM_COMPRESSED);
    EXPECT_EQ(iscompressed, 1);
    EXPECT_TRUE(PlatIsMenuItemChecked(hwndmain, IDM_COMPRESSED));
    HeadlessClick(hwndmain, IDM_COMPRESSED); // the Control Panel button
    EXPECT_EQ(iscompressed, 0);
    Command(IDM_MENUCREATOR);
    Command(IDM_COMPRESSED);
    EXPECT_EQ(iscompressed, 0);
    Command(IDM_SCRIPTCREATOR);

    Command(IDM_ABOUT);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].title, "About Quorvane V1.0");
    EXPECT_EQ(driver.boxes[0].owner, hwndmain);
    EXPECT_NE(driver.boxes[0].text.find("Quorvane 1.0.0"), std::string::npos);
    TakeBoxes();

    Command(IDM_HELP);
    EXPECT_EQ(TakeBoxes(), Strings{"Quorvane: Can't open the help file " + dir.file("qvhelp.hlp")});
    WriteFileBytes(dir.file("qvhelp.hlp"), "Quorvane help\n");
    EXPECT_TRUE(HeadlessKey(hwndmain, VK_F1));
    ASSERT_NE(HeadlessLastHelp(), nullptr);
    EXPECT_EQ(HeadlessLastHelp()->text, "Quorvane help\n");
    // Its pictures beside it first (a build tree, a portable copy).
    ASSERT_FALSE(HeadlessLastHelp()->picturedirs.empty());
    EXPECT_EQ(HeadlessLastHelp()->picturedirs[0], dir.file("help/"));

    WriteFileBytes(dir.file("ANALYSIS.TXT"), "report");
    Command(IDB_VIEWANALYSIS);
    ASSERT_NE(HeadlessLastTextViewer(), nullptr);
    EXPECT_EQ(HeadlessLastTextViewer()->path, dir.file("ANALYSIS.TXT"));
    Command(IDM_PLAYBACK);
    WriteFileBytes(dir.file("PLAYBK.TXT"), "log");
    Command(IDB_VIEWLOG);
    EXPECT_EQ(HeadlessLastTextViewer()->path, dir.file("PLAYBK.TXT"));
    EXPECT_EQ(HeadlessLastTextViewer()->text, "log");

    // Enter ends the editing of a box: the focus goes to the display.
    Command(IDM_SCRIPTCREATOR);
    HeadlessFocus(PlatGetDlgItem(hwndmain, SEFIRSTID));
    EXPECT_TRUE(HeadlessKey(hwndmain, VK_RETURN));
    EXPECT_EQ(PlatGetFocus(), cdidispwnd);
}

TEST_F(Shell, AcceleratorsOfGreyedItemsDoNothing) {
    MakeLines(3);
    scriptlinecur = 1;
    Command(IDM_PLAYBACK);
    // The key counts as handled although its menu item is greyed: it is taken as an accelerator
    // and then has no effect.
    EXPECT_TRUE(HeadlessKey(hwndmain, 'X' - 64));
    EXPECT_TRUE(HeadlessKey(hwndmain, 'P' - 64));
    EXPECT_TRUE(driver.boxes.empty());
    Command(IDM_SCRIPTCREATOR);
    // Ctrl+X did not cut a line in Playback mode; the script still has its three lines.
    EXPECT_EQ(scriptlinemax, 3);
    // In Script Creator mode Ctrl+X cuts the current line, also from a box.
    HeadlessFocus(PlatGetDlgItem(hwndmain, SEFIRSTID + 1));
    EXPECT_TRUE(HeadlessKey(hwndmain, 'X' - 64));
    EXPECT_EQ(scriptlinemax, 2);
    EXPECT_STREQ(scriptcopyline.filename, "p1.cl8");
}

TEST_F(Shell, DialogsAndMenuCreatorButtonsOfTheCommandTable) {
    // Preferences opens its dialog in Script Creator mode only.
    Command(IDM_PREFERENCES);
    Command(IDM_MENUCREATOR);
    Command(IDM_PREFERENCES);
    // The command was sent twice but one dialog opened, the one asked for in Script Creator mode.
    EXPECT_EQ(driver.dialogs, Strings{"DLG_PREF"});

    // Timeout, Front and Back work on the Menu Creator's menu; Cut and New
    // of the Menu Creator remove its hotspots.
    Command(IDB_TIMEOUT);
    EXPECT_EQ(driver.dialogs.back(), "METIME");
    // Two drags at separate places make two hotspots; the one made last is the active one.
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 10, 30);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 50, 60);
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 50, 60);
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 100, 130);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 150, 160);
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 150, 160);
    ASSERT_EQ(numhotspots, 2);
    // The left edge serves as the mark of the second hotspot, because the buttons below change
    // places in the list and an index would not follow it.
    const uint16_t second = mmenulinept[activehotspot]->xpos1;
    HeadlessClick(hwndmain, IDB_BACK);
    // The order in mmenulinept is the stacking order: Back puts the active hotspot at the end,
    // index 1 of two, and Front at index 0.
    EXPECT_EQ(mmenulinept[1]->xpos1, second);
    HeadlessClick(hwndmain, IDB_FRONT);
    EXPECT_EQ(mmenulinept[0]->xpos1, second);
    Command(IDM_CUT);
    EXPECT_EQ(numhotspots, 1);
    // New asks about the altered menu first; No goes on without saving.
    driver.answers = {IDNO};
    Command(IDM_NEW);
    EXPECT_EQ(numhotspots, 0);
    // The Script Creator's script was never touched.
    EXPECT_EQ(scriptlinemax, 0);
}

TEST_F(Shell, AnalysisRunsOnASavedScript) {
    const std::string script = ScriptFile("A.SCR", {"00:00\tCut\tX.CL8"});
    CopyField(scriptname, sizeof scriptname, script.c_str());
    // The script has a name and no unsaved changes, so both checks before an analysis pass. Its
    // picture does not exist in the directory, and a report is written all the same.
    Command(IDM_ANALYSEONE);
    EXPECT_FALSE(ReadFileBytes(dir.file("ANALYSIS.TXT")).empty());
}

TEST_F(Shell, MenuCreatorFileCommandsUseTheMenuDirectory) {
    Command(IDM_MENUCREATOR);
    WriteFileBytes(dir.file("M.MNU"), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    // One entry per file dialog: the menu for Open, then nothing chosen for Save As and for Video.
    driver.files = {dir.file("M.MNU"), std::nullopt, std::nullopt};
    Command(IDM_OPEN);
    Command(IDM_SAVEAS);
    Command(IDB_VIDEO);
    ASSERT_EQ(driver.filedialogs.size(), 3u);
    EXPECT_EQ(driver.filedialogs[0].filters[0].first, "Menus");
    EXPECT_EQ(driver.filedialogs[1].filters[0].first, "Menus");
    EXPECT_TRUE(driver.filedialogs[1].save);
    EXPECT_EQ(driver.filedialogs[2].filters[0].first, "Video");
    // Save As without a chosen file leaves the name that Open stored.
    EXPECT_EQ(std::string(menuname), dir.file("M.MNU"));
}

} // namespace

// Files named on the command line or dropped: what each is, from its first
// bytes or its name, and the first of each kind opened where Open puts it.
TEST_F(Shell, FilesFromOutsideOpenByKindFirstOfEachKind) {
    const std::string script = ScriptFile("ONE.SCR", {"00:00\tCut\tA.CL8", "01:00\tCut\tB.CL8"});
    const std::string script2 = ScriptFile("TWO.SCR", {"00:00\tCut\tA.CL8"});
    WriteFileBytes(dir.file("M.MNU"), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    WritePicFile(dir.file("pic.dat"), PicSolid(8, 4, 10, 200, 30)); // known by its content
    WriteFileBytes(dir.file("P.txt"), "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n;\r\n"
                                      "-\r\n-\r\nMPEG=OFF\r\nDURATION=77\r\nEND\r\n");
    WriteFileBytes(dir.file("notes.txt"), "hello");
    const struct {
        std::string path;
        ShellFileKind kind;
    } kinds[] = {{script, ShellFileKind::Script},
                 {dir.file("M.MNU"), ShellFileKind::Menu},
                 {dir.file("pic.dat"), ShellFileKind::Picture},
                 {dir.file("P.txt"), ShellFileKind::Project},
                 {dir.file("notes.txt"), ShellFileKind::Unknown},
                 {dir.file("x.prj"), ShellFileKind::Project}, // missing: by its name
                 {dir.file("dir.scr/x"), ShellFileKind::Unknown}};
    for (const auto& k : kinds)
        EXPECT_EQ(ShellKindOfFile(k.path.c_str()), k.kind) << k.path;

    // A script alone: the Script Creator shows it, nothing is asked.
    const char* one[] = {script.c_str()};
    EXPECT_EQ(ShellOpenFiles(hwndmain, one, 1), 1);
    EXPECT_EQ(mulMode, 1);
    EXPECT_EQ(std::string(scriptname), script);
    EXPECT_EQ(scriptlinemax, 2);
    EXPECT_TRUE(TakeBoxes().empty());

    // All kinds at once, a second script and a stranger: the first of each
    // kind opens, one box names the rest.
    const std::string pic = dir.file("pic.dat"), menu = dir.file("M.MNU"), prj = dir.file("P.txt"),
                      notes = dir.file("notes.txt");
    const std::string missing = dir.file("MISSING.SCR");
    const char* all[] = {script2.c_str(), menu.c_str(),  script.c_str(), pic.c_str(),
                         prj.c_str(),     notes.c_str(), missing.c_str()};
    EXPECT_EQ(ShellOpenFiles(hwndmain, all, 7), 4);
    EXPECT_EQ(std::string(scriptname), script2);
    EXPECT_EQ(std::string(menuname), menu);
    EXPECT_EQ(mulMode, 2);
    EXPECT_EQ(scriptdefdur, 77);
    EXPECT_EQ(PlanePixel(ActualPlane, 0, 0), 0x0AC81Eu);
    EXPECT_EQ(TakeBoxes(),
              Strings{"Quorvane: Cannot open:\n" + missing +
                      ": No such file or directory\n\nNot a script, menu, project or CD-i "
                      "picture, or not readable:\n" +
                      notes + "\n\nOnly the first file of each kind is opened; not opened:\n" +
                      script});

    // An altered script is asked about as Open asks; Cancel keeps it.
    scriptaltered = 1;
    driver.answers = {IDCANCEL};
    EXPECT_EQ(ShellOpenFiles(hwndmain, one, 1), 0);
    EXPECT_EQ(TakeBoxes(), Strings{"Warning: Current script has been altered, save it now?"});
    EXPECT_EQ(std::string(scriptname), script2);

    // A relative name is kept absolute, so Save finds the file again.
    scriptaltered = 0;
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const char* rel[] = {"ONE.SCR"};
    EXPECT_EQ(ShellOpenFiles(hwndmain, rel, 1), 1);
    std::filesystem::current_path(was);
    EXPECT_EQ(std::string(scriptname), script);

    // A picture is shown by its content whatever its name ends in (none,
    // .rl3 with no .cl4 beside it).
    WritePicFile(dir.file("noext"), PicSolid(8, 4, 200, 10, 30));
    WritePicFile(dir.file("p.rl3"), PicSolid(8, 4, 30, 10, 200));
    for (const auto& [name, pixel] : {std::pair{"noext", 0xC80A1Eu}, {"p.rl3", 0x1E0AC8u}}) {
        const std::string path = dir.file(name);
        const char* picture[] = {path.c_str()};
        EXPECT_EQ(ShellOpenFiles(hwndmain, picture, 1), 1) << name;
        EXPECT_EQ(PlanePixel(ActualPlane, 0, 0), pixel) << name;
        EXPECT_TRUE(TakeBoxes().empty()) << name;
    }
}

// The help, the menu and the manual page describe one program: every menu
// command and accelerator is in the help, and the manual page lists the
// options --help prints.
// The desktop program's command line as a process: an unknown option is one
// line and exit 2, display or not; a start that quits at once answers its
// boxes on stderr instead of waiting on them, and names a missing file.
TEST(DesktopCommandLine, UnknownOptionsAndBoxesOfAQuickStart) {
    TempDir home;
    const struct {
        const char* env;
        std::string args;
        int status;
        std::string err; // what stderr holds (a part of it where partial)
        bool partial;
    } cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", "--bogus", 2,
         "quorvane: unknown option '--bogus' (quorvane --help lists them)\n", false},
        {"env QT_QPA_PLATFORM=offscreen", "-x", 2,
         "quorvane: unknown option '-x' (quorvane --help lists them)\n", false},
        {"env QT_QPA_PLATFORM=offscreen", "--quit-after-start " + home.file("missing.scr"), 0,
         "quorvane: Quorvane: Cannot open: " + home.file("missing.scr") +
             ": No such file or directory\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string cmd = std::string(c.env) + " HOME='" + home.path() + "' XDG_DATA_HOME='" +
                                home.path() + "' timeout 30 '" + QUORVANE_BINARY_DIR +
                                "/cli/quorvane' " + c.args + " 2>&1 >/dev/null";
        FILE* run = popen(cmd.c_str(), "r");
        ASSERT_NE(run, nullptr);
        std::string err;
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, run))
            err.append(buf, n);
        const int status = pclose(run);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status);
        if (c.partial)
            EXPECT_NE(err.find(c.err), std::string::npos) << err;
        else
            EXPECT_EQ(err, c.err);
    }
}

// Every picture the help shows is in the source tree and beside the build
// tree's help text, where the Help command looks for it; and every picture
// there is shown somewhere.
TEST(HelpAndManual, EveryPictureOfTheHelpIsThere) {
    const std::string help = ReadFileBytes(std::string(QUORVANE_SOURCE_DIR) + "/data/qvhelp.txt");
    const std::vector<std::string> pictures = PlatHelpPictures(help);
    EXPECT_FALSE(pictures.empty());
    for (const std::string& name : pictures) {
        for (const std::string& dir : {std::string(QUORVANE_SOURCE_DIR) + "/data/help/",
                                       std::string(QUORVANE_BINARY_DIR) + "/cli/help/"}) {
            const QImage picture(QString::fromStdString(dir + name));
            EXPECT_FALSE(picture.isNull()) << dir + name;
        }
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QUORVANE_SOURCE_DIR) + "/data/help"))
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), entry.path().filename().string()),
                  pictures.end())
            << entry.path() << " is shown by no topic";
}

// The help, the menu and the manual page describe one program: every menu
// command and accelerator is in the help, and the manual page lists the
// options --help prints.
TEST(HelpAndManual, DescribeTheSameCommandsAndOptions) {
    std::string help = ReadFileBytes(std::string(QUORVANE_SOURCE_DIR) + "/data/qvhelp.txt");
    // Removes blanks, line ends, '&' and '.' and lowers the letters, so that a menu text such as
    // "&Open..." becomes "open" and is found even where the help breaks a line inside a name.
    auto squeeze = [](std::string s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '\n' && c != '&' && c != '.')
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string text = squeeze(help);
    for (int i = 0; i < KZMENU.count; ++i) {
        const PlatMenuItem& item = KZMENU.items[i];
        if (item.kind != PlatMenuKind::Item) continue;
        std::string name = item.text, accel;
        // A menu text may hold the accelerator after a tab. It is copied out before the name is
        // cut at the tab, since the cut would lose it.
        if (const size_t tab = name.find('\t'); tab != std::string::npos) {
            accel = name.substr(tab + 1);
            name.resize(tab);
        }
        // "Normal DYUV" is told as "Normal/Light/Dark/Greyscale DYUV".
        if (name.size() > 5 && name.compare(name.size() - 5, 5, " DYUV") == 0)
            name.resize(name.size() - 5);
        EXPECT_NE(text.find(squeeze(name)), std::string::npos) << name;
        if (!accel.empty()) {
            EXPECT_NE(text.find(squeeze(accel)), std::string::npos) << accel;
        }
    }

    // Every command of the Command dialog's lists, by its list name.
    std::string words = help;
    // Line ends and commas become blanks, so that a name at the edge of a line or in a list has a
    // blank on both sides and can be matched as a whole word.
    for (char& c : words)
        if (c == '\n' || c == ',') c = ' ';
#define QV_HELP_NAMES(type, name, ...)                                                             \
    EXPECT_NE(words.find(" " name " "), std::string::npos) << name;
    // The list macro applies the check to each of its entries, so a command added to the list is
    // also looked for in the help. The name has to be a string literal, as it is joined with the
    // blanks around it.
    QV_COMMAND_ENTRIES(QV_HELP_NAMES)
#undef QV_HELP_NAMES

    const std::string page =
        ReadFileBytes(std::string(QUORVANE_SOURCE_DIR) + "/data/desktop/quorvane.1.in");
    std::string usage;
    // The display variables are removed from the environment of the command, so that --help has to
    // work without a screen.
    FILE* run = popen("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" QUORVANE_BINARY_DIR
                      "/cli/quorvane' --help",
                      "r");
    ASSERT_NE(run, nullptr);
    char buf[512];
    // fread returns 0 at the end of the output, which ends the loop; shorter blocks before that
    // are simply appended.
    while (size_t n = std::fread(buf, 1, sizeof buf, run))
        usage.append(buf, n);
    EXPECT_EQ(pclose(run), 0); // no display needed
    // The long options a text names; the page writes a dash as "\\-".
    auto options = [](std::string s) {
        // Each turn deletes one backslash and leaves the dash, so the page's "\\-\\-help" ends up
        // as "--help" after two turns.
        for (size_t at; (at = s.find("\\-")) != std::string::npos;)
            s.erase(at, 1);
        // A set drops repeated mentions and the order, so the page may name an option several
        // times and in another place than the usage text.
        std::set<std::string> out;
        for (size_t at = s.find("--"); at != std::string::npos; at = s.find("--", at + 2)) {
            // An option runs over letters, digits and dashes: "--name=value" gives "--name". Two
            // dashes with nothing after them are not an option and are left out.
            size_t end = at + 2;
            while (end < s.size() &&
                   (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '-'))
                ++end;
            if (end > at + 2) out.insert(s.substr(at, end - at));
        }
        return out;
    };
    EXPECT_EQ(options(page), options(usage));
    // Two empty sets would be equal too, so one known option is asked for to show that the usage
    // text was really read.
    EXPECT_EQ(options(usage).count("--help"), 1u);
}

// A drop on the main window opens as the command line does: a menu in the
// Menu Creator, an altered script asked about first.
TEST_F(Shell, DroppedFilesOpenAsFromTheCommandLine) {
    WriteFileBytes(dir.file("M.MNU"), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    const std::string script = ScriptFile("ONE.SCR", {"00:00\tCut\tA.CL8"});
    EXPECT_TRUE(HeadlessDropFiles(hwndmain, {dir.file("M.MNU")}));
    EXPECT_EQ(mulMode, 2);
    EXPECT_EQ(std::string(menuname), dir.file("M.MNU"));
    scriptaltered = 1;
    // No means going on without saving: the dropped script opens and the altered one is given up.
    driver.answers = {IDNO};
    EXPECT_TRUE(HeadlessDropFiles(hwndmain, {script}));
    EXPECT_EQ(TakeBoxes(), Strings{"Warning: Current script has been altered, save it now?"});
    // The drop also changes the mode, from the Menu Creator where the first file had led back to
    // the Script Creator.
    EXPECT_EQ(mulMode, 1);
    EXPECT_EQ(std::string(scriptname), script);
    // Only the main window takes files.
    EXPECT_FALSE(HeadlessDropFiles(cdidispwnd, {script}));
}

// The File menu's recent files: opened and saved scripts and menus, most
// recent first, eight at most, kept in the settings; one that is gone is
// removed with a message; greyed where Open is.
static std::string ItemText(int id) {
    char text[512];
    PlatGetMenuItemText(hwndmain, id, text, sizeof text);
    return text;
}

TEST_F(Shell, RecentFilesOfTheFileMenu) {
    // The settings outlast a single test, so entries left by others are emptied first. The list is
    // then loaded again, because the shell has already read them at its start.
    for (int i = 0; i < RECENTFILES; ++i)
        PlatSetSettingText(("recent/" + std::to_string(i)).c_str(), "");
    ShellRecentLoad(hwndmain);
    for (int i = 0; i < RECENTFILES; ++i)
        EXPECT_FALSE(PlatIsMenuItemVisible(hwndmain, IDM_RECENT1 + i));

    std::vector<std::string> scripts;
    // Each name has an '&' in it, as in "S0&.SCR", to test how it is shown in a menu text.
    for (int i = 0; i < 9; ++i)
        scripts.push_back(ScriptFile("S" + std::to_string(i) + "&.SCR", {"00:00\tCut\tA.CL8"}));
    for (const std::string& s : scripts) {
        driver.files = {s};
        Command(IDM_OPEN);
    }
    WriteFileBytes(dir.file("M.MNU"), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    Command(IDM_MENUCREATOR);
    driver.files = {dir.file("M.MNU")};
    Command(IDM_OPEN);
    // The menu first, then the scripts from the last; the ninth and first
    // script fell off. An '&' of a name is doubled, not a mnemonic.
    EXPECT_EQ(ItemText(IDM_RECENT1), "&1 " + dir.file("M.MNU"));
    EXPECT_EQ(ItemText(IDM_RECENT1 + 1), "&2 " + dir.file("S8&&.SCR"));
    EXPECT_EQ(ItemText(IDM_RECENT1 + 7), "&8 " + dir.file("S2&&.SCR"));
    char kept[512];
    // The settings count from 0, so "recent/1" is the second entry, S8. It is stored as the plain
    // path, with a single '&'.
    ASSERT_GT(PlatGetSettingText("recent/1", kept, sizeof kept), 0);
    EXPECT_EQ(std::string(kept), scripts[8]);

    // Read back at the next start; a chosen script opens in the Script Creator.
    ShellRecentLoad(hwndmain);
    EXPECT_TRUE(PlatIsMenuItemVisible(hwndmain, IDM_RECENT1 + 7));
    // The third entry is S7, after the menu and S8.
    Command(IDM_RECENT1 + 2);
    EXPECT_EQ(mulMode, 1);
    EXPECT_EQ(std::string(scriptname), scripts[7]);
    // The chosen file moves to the top and is not entered twice. The list is now S7, the menu, S8,
    // S6 and so on down to S2.
    EXPECT_EQ(ItemText(IDM_RECENT1), "&1 " + dir.file("S7&&.SCR"));

    // A file that is gone: a message, and out of the list.
    std::filesystem::remove(scripts[6]);
    // The deleted file is still listed: the list does not look at the disk until an entry is
    // chosen.
    EXPECT_EQ(ItemText(IDM_RECENT1 + 3), "&4 " + dir.file("S6&&.SCR"));
    Command(IDM_RECENT1 + 3);
    EXPECT_EQ(TakeBoxes(), Strings{"Quorvane: " + scripts[6] +
                                   " cannot be opened any more; it is removed from the recent "
                                   "files."});
    // The entries below move up by one, and the eighth place is empty and hidden.
    EXPECT_EQ(ItemText(IDM_RECENT1 + 3), "&4 " + dir.file("S5&&.SCR"));
    EXPECT_FALSE(PlatIsMenuItemVisible(hwndmain, IDM_RECENT1 + 7));

    Command(IDM_PLAYBACK);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_RECENT1));
    // The command is sent although the item is greyed, and the mode shows that no script was
    // opened.
    Command(IDM_RECENT1);
    EXPECT_EQ(mulMode, 0);
    // The entries are emptied again so that later tests do not find paths into a directory that
    // has been deleted.
    for (int i = 0; i < RECENTFILES; ++i)
        PlatSetSettingText(("recent/" + std::to_string(i)).c_str(), "");
}
