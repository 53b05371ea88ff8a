// SPDX-License-Identifier: GPL-3.0-or-later
// Playback menus: the reader of menu files, the Menu, Menu_off and Wait
// commands, the hotspot hit test, highlight and clicks, and the Branch
// Viewer's playback panel.
#include "picture/display.h"
#include "platform/fault.h"
#include "platform/textutil.h"
#include "playback/compose.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"
#include "support/pb_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The parse alone

struct Parsed {
    // Neither start value is one a parse reports: the tests expect 0 or -1 as the result and a
    // count of 0 or more on success. A -2, or a count still at -1, therefore shows that the parser
    // did not set it.
    int result = -2;
    std::vector<MMENU> menu = std::vector<MMENU>(MAXHOTSPOTS); // exactly the buffer's size
    int count = -1;
    std::string timeout;
};

// Runs the parser over a copy of nothing but the given bytes, with every output filled beforehand,
// so that a test can tell what was written from what was left alone. The length goes along
// separately, so the data needs no terminator and may hold a NUL.
Parsed Parse(const std::string& bytes) {
    Parsed p;
    // With every byte 0x77, a 16-bit field that the parser leaves alone reads 0x7777, which none
    // of the menus here has as a coordinate.
    std::memset(p.menu.data(), 0x77, p.menu.size() * sizeof(MMENU));
    // A rejected file must leave this text as it is, while an accepted one without a timeout must
    // empty it. The two outcomes can be told apart only because the buffer does not start out
    // empty.
    char timeout[PBNAMESIZE] = "untouched";
    p.result = PBParseMMenu(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<long>(bytes.size()), p.menu.data(), &p.count, timeout,
                            sizeof timeout);
    p.timeout = timeout;
    return p;
}

// Records end with a lone CR. A hotspot gives its target, the return word, the shape word, left,
// top, right, bottom and, last, the activator bits; TREGION differs from REGION by setting the
// transparent flag.
const char* const EXAMPLE = "VIDEO /cd/pics/mainmenu.d\r"
                            "REGION /cd/scripts/intro RETURN D_RECT 100 80 300 200 36\r"
                            "TREGION $MM_continue NO_RETURN D_RECT 400 80 600 200 16\r"
                            "REGION / NO_RETURN D_RECT 100 300 300 420 36\r"
                            "TIMEOUT /cd/scripts/idle NO_RETURN\r";

TEST(PbMenuParse, ReadsEveryFieldOfTheMenuCreatorsFiles) {
    const Parsed p = Parse(EXAMPLE);
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.count, 3);
    EXPECT_EQ(p.timeout, "/cd/scripts/idle");
    struct {
        const char* target;
        int x1, y1, x2, y2, act, transparent, returner;
    } want[] = {{"/cd/scripts/intro", 100, 80, 300, 200, 36, 0, 1},
                {"$MM_continue", 400, 80, 600, 200, 16, 1, 0},
                {"/", 100, 300, 300, 420, 36, 0, 0}};
    // The records keep the order of the file. That matters beyond this test, since the hit test
    // gives an overlap to the earlier record.
    for (int i = 0; i < 3; ++i) {
        const MMENU& m = p.menu[i];
        EXPECT_STREQ(m.menubranchto, want[i].target);
        EXPECT_EQ(m.xpos1, want[i].x1);
        EXPECT_EQ(m.ypos1, want[i].y1);
        EXPECT_EQ(m.xpos2, want[i].x2);
        EXPECT_EQ(m.ypos2, want[i].y2);
        EXPECT_EQ(m.activator, want[i].act);
        EXPECT_EQ(m.transparent, want[i].transparent);
        EXPECT_EQ(m.returner, want[i].returner);
    }
    EXPECT_EQ(p.menu[3].xpos1, 0x7777) << "no record beyond the count is written";
}

// Two kinds of outcome are kept apart. Without the leading VIDEO the result is -1 and neither
// count nor timeout is touched; with it the result is 0 whatever follows, and the count covers
// just the hotspots whose last number was reached.
TEST(PbMenuParse, OddFilesGiveSoundResults) {
    std::string many = "VIDEO /\r";
    // 300 records are more than the MAXHOTSPOTS the buffer takes. The surplus has to be read past
    // rather than end the parse, because the TIMEOUT line behind it is still expected to be found.
    for (int i = 0; i < 300; ++i)
        many += "REGION /cd/s" + std::to_string(i) + " RETURN D_RECT 1 2 3 4 5\r";
    many += "TIMEOUT /cd/late NO_RETURN\r";

    struct {
        const char* what;
        std::string bytes;
        int result, count;
        std::string timeout;
    } cases[] = {
        {"not a menu", "REGION / NO_RETURN D_RECT 1 2 3 4 5\rTIMEOUT / NO_RETURN\r", -1, -1,
         "untouched"},
        {"keyword case matters", "video /\rTIMEOUT / NO_RETURN\r", -1, -1, "untouched"},
        {"empty file", "", -1, -1, "untouched"},
        {"only the keyword", "VIDEO", 0, 0, ""},
        {"no timeout keeps the hotspots", "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5\r", 0, 1,
         ""},
        {"the mark for no timeout", "VIDEO /\rTIMEOUT / RETURN\r", 0, 0, ""},
        {"timeout at the very end", "VIDEO /\rTIMEOUT", 0, 0, ""},
        {"hotspot cut off by the end",
         "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5\rREGION /cd/b RETURN D_RECT 1 2", 0, 1, ""},
        {"last number without line end", "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5", 0, 1, ""},
        {"more hotspots than the buffer", many, 0, MAXHOTSPOTS, "/cd/late"},
        // CR LF files: the line feed sticks to the keywords, so none is seen
        // and the reader must still stop at the end of the data.
        {"line feeds", "VIDEO /\r\nREGION /cd/a RETURN D_RECT 1 2 3 4 5\r\nTIMEOUT / NO_RETURN\r\n",
         0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = Parse(c.bytes);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.count, c.count);
        EXPECT_EQ(p.timeout, c.timeout);
    }

    // Index 255 is looked at on its own: the count alone would not show whether the records up to
    // there hold their own targets or were overwritten by the surplus ones.
    const Parsed p = Parse(many);
    EXPECT_STREQ(p.menu[255].menubranchto, "/cd/s255");
    // The index 10 is the place of the "line feeds" case in the table above, so a case added
    // before it moves it. Splitting at the CR leaves the LF at the head of the next word, which
    // makes it "\nREGION" and no longer a keyword.
    const Parsed lf = Parse(cases[10].bytes);
    EXPECT_STREQ(lf.menu[0].menubranchto, "\nREGION") << "a keyword it does not know is the target";
}

// The first record has neither REGION nor RETURN and must still give a hotspot, with both flags 0.
// The second has a number too large for 64 bits; its value is not checked, but the parse must get
// past it to the timeout.
TEST(PbMenuParse, MissingKeywordsNarrowFieldsAndLongTargets) {
    const std::string longtarget(300, 'x');
    const Parsed p = Parse("VIDEO /pic\r"
                           "/cd/bare D_RECT 10 20 70000 -1 300\r"
                           "TREGION " +
                           longtarget +
                           " RETURN D_RECT 1 2 3 4 99999999999999999999\r"
                           "TIMEOUT " +
                           longtarget + " NO_RETURN\r");
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.count, 2);
    const MMENU& bare = p.menu[0];
    EXPECT_STREQ(bare.menubranchto, "/cd/bare");
    EXPECT_EQ(bare.transparent, 0);
    EXPECT_EQ(bare.returner, 0);
    EXPECT_EQ(bare.xpos1, 10) << "without RETURN the shape word is the one skipped";
    // Coordinates keep their low 16 bits: 70000 - 65536 = 4464 here, and -1 becomes 65535 in the
    // next check.
    EXPECT_EQ(bare.xpos2, 70000 & 0xFFFF);
    EXPECT_EQ(bare.ypos2, 0xFFFF);
    // The activator keeps its low 8 bits, so 300 is stored as 300 - 256 = 44.
    EXPECT_EQ(bare.activator, 300 & 0xFF);
    // The 300 characters are cut to 255, which with the terminator fill 256 bytes. The timeout
    // name below is cut to the same length.
    EXPECT_EQ(std::strlen(p.menu[1].menubranchto), 255u);
    EXPECT_EQ(p.menu[1].transparent, 1);
    EXPECT_EQ(p.timeout.size(), 255u);
}

// ---------------------------------------------------------------------------
// Playback with menus

class PbMenuTest : public PbFixture {
  protected:
    // The base set-up comes first, since the pictures and the script are put where it has prepared
    // for them. Red and blue differ in every pixel, so one pixel tells which plane is shown; "sub"
    // is the script the hotspots branch to.
    void SetUp() override {
        PbFixture::SetUp();
        Picture("red.cl8", 255, 0, 0);
        Picture("blue.cl8", 0, 0, 255);
        Script("sub", {"0\tOff"});
    }

    // A menu file in the home directory; returns its PC path.
    std::string Menu(const std::string& name, const std::string& hotspots,
                     const std::string& timeout = "/") {
        // The hotspots must bring their own CR each, as they are joined to the next keyword
        // without one. The default timeout "/" is the mark for none and is read as an empty name.
        WriteFileBytes(dir.file(name),
                       "VIDEO /\r" + hotspots + "TIMEOUT " + timeout + " NO_RETURN\r");
        return dir.file(name);
    }

    // Starts a script that shows red in front, blue behind, and then runs
    // `last` at frame 2; steps until that line has run.
    void Run(const std::string& last) {
        // The Off at frame 10 leaves the test several frames after `last` in which playback is
        // still on and can be clicked.
        Script("main",
               {"0\tCut\t/cd/red.cl8", "0\tBackground\t/cd/blue.cl8", "2\t" + last, "10\tOff"});
        ASSERT_EQ(StartAndPlay("/cd/main"), 0);
        // The test of playingback ends the loop if the script stops early, which would otherwise
        // leave playedframes below 2 for good. The loop stops short of frame 2's line; the single
        // step after it runs that line.
        while (playingback && playedframes < 2)
            Step();
        Step();
    }

    // Calls the window's handlers directly, so the effect is there when this returns, with no step
    // in between. The coordinates are those of the window, title bar included, and not those of
    // the menu file.
    static void Mouse(unsigned msg, int x, int y) {
        if (msg == WM_MOUSEMOVE)
            PlaybkMouseMove(cdidispwnd, msg, 0, MakeLParam(x, y));
        else
            PlaybkButton(cdidispwnd, msg, 0, MakeLParam(x, y));
    }

    // Counts the clicks that were logged, whether or not they branched. Each search starts one
    // character after the last match, so no line is counted twice.
    int HotspotLines() const {
        const std::string body = LogBody();
        int n = 0;
        for (size_t p = body.find("Hotspot "); p != std::string::npos;
             p = body.find("Hotspot ", p + 1))
            ++n;
        return n;
    }
};

// A window point (mx, my) stands for the menu point (2 * mx, 2 * (my - 20)): the title bar takes
// 20 rows and the menu counts in half pixels. The borders themselves lie outside, so a hotspot
// from 100 to 300 takes in window columns 51 to 149.
TEST_F(PbMenuTest, HitTestIsStrictSkipsTheTitleBarAndPrefersEarlierHotspots) {
    Menu("m.mnu", "REGION /cd/sub NO_RETURN D_RECT 100 80 300 200 4\r"
                  "REGION /cd/sub NO_RETURN D_RECT 200 100 400 300 4\r"
                  "REGION /cd/sub NO_RETURN D_RECT 0 0 768 560 4\r");
    Run("Menu\t/cd/m.mnu");
    ASSERT_EQ(pbnumhotspots, 3);
    struct {
        int mx, my, want;
    } cases[] = {
        {51, 70, 0},                          // (102, 100): inside the first
        {50, 70, 2},                          // x exactly on the first's left border
        {150, 70, 2},                         // x on its right border
        {60, 60, 2},                          // y = 80, its top border
        {120, 80, 0},                         // inside both: the earlier wins
        {150, 80, 1},                         // (300, 120): only the second
        {60, 10, -1},                         // over the title bar: y is negative
        {60, 20, -1},                         // y = 0, the top border of the full-screen one
        {60, 21, 2},          {384, 150, -1}, // x = 768, the right border
        {0xFFFF, 0xFFFF, -1},
    };
    // In the last case both halves of the parameter are 0xFFFF, which is -1 read as signed and
    // 65535 read as unsigned. Both readings lie outside the full-screen hotspot, so the answer is
    // -1 either way.
    for (const auto& c : cases)
        EXPECT_EQ(PlaybkHitTest(MakeLParam(c.mx, c.my)), c.want) << c.mx << "," << c.my;
}

// Both hotspots have activator 0, so no button works on them: the highlight depends on the
// pointer's place alone. The odd borders 101, 61, 301 and 201 are there to pin down the rounding.
TEST_F(PbMenuTest, TransparentHotspotShowsTheHiddenPlaneUnderThePointer) {
    Menu("m.mnu", "TREGION /cd/sub NO_RETURN D_RECT 101 61 301 201 0\r"
                  "REGION /cd/sub NO_RETURN D_RECT 400 300 600 500 0\r");
    Run("Menu\t/cd/m.mnu");
    // Red must be shown before the pointer moves, or the blue found afterwards would prove
    // nothing.
    ASSERT_EQ(PbPixel(ActualPlane, 100, 100), 0xFF0000u);

    Mouse(WM_MOUSEMOVE, 100, 100); // (200, 160): in the transparent one
    EXPECT_EQ(pbactivehotspot, 0);
    // Columns 50..149 and rows 30..99 (halves rounded down, ends excluded).
    for (int y : {29, 30, 99, 100})
        for (int x : {49, 50, 149, 150}) {
            // The file's borders are halved to plane pixels: 101 / 2 = 50 and 301 / 2 = 150 for
            // the columns, 61 / 2 = 30 and 201 / 2 = 100 for the rows. The loops visit both sides
            // of each edge, where an error of one pixel would show.
            const bool in = x >= 50 && x < 150 && y >= 30 && y < 100;
            EXPECT_EQ(PbPixel(ActualPlane, x, y), in ? 0x0000FFu : 0xFF0000u) << x << "," << y;
        }
    // Plane row 50 is window row 70, below the title bar. Checking the window as well as the plane
    // shows that the change was painted without waiting for a step.
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 100, 20 + 50), PlatRGB(0, 0, 255)) << "shown at once";

    // This is menu point (500, 360), inside the second hotspot. Going straight from one to the
    // other must take back the first one's blue, though the pointer was never off all hotspots.
    Mouse(WM_MOUSEMOVE, 250, 200); // onto the opaque one: the shown plane again
    EXPECT_EQ(pbactivehotspot, 1);
    // The whole plane is compared, so a row or column of the old highlight left behind anywhere
    // would be found.
    EXPECT_EQ(std::memcmp(ActualPlane, pbfplane, PLANESIZE), 0);

    Mouse(WM_MOUSEMOVE, 100, 100);
    Mouse(WM_MOUSEMOVE, 5, 250); // off every hotspot
    EXPECT_EQ(pbactivehotspot, -1);
    EXPECT_EQ(PbPixel(ActualPlane, 100, 50), 0xFF0000u);

    // The hotspot is already put out at this point, so the same move that lit it before must now
    // leave both the index and the pixel as they are.
    Playbkpp(); // paused: the pointer is ignored
    Mouse(WM_MOUSEMOVE, 100, 100);
    EXPECT_EQ(pbactivehotspot, -1);
    EXPECT_EQ(PbPixel(ActualPlane, 100, 50), 0xFF0000u);
}

// Each case waits on a fresh menu with one hotspot, clicks in its middle and looks at the script
// now loaded. A message branches if its own bit is set, whatever other bits are; a double click
// has no bit of its own and is not taken for a press.
TEST_F(PbMenuTest, ActivatorBitsDecideWhichEventBranches) {
    struct {
        int activator;
        unsigned msg;
        bool branches;
    } cases[] = {
        {ACT_LDOWN, WM_LBUTTONDOWN, true},
        {ACT_LDOWN, WM_LBUTTONUP, false},
        {ACT_LUP, WM_LBUTTONUP, true},
        {ACT_RDOWN, WM_RBUTTONDOWN, true},
        {ACT_RUP, WM_RBUTTONUP, true},
        {ACT_LDOWN | ACT_RDOWN, WM_RBUTTONUP, false},
        {ACT_LDOWN | ACT_RDOWN, WM_RBUTTONDOWN, true},
        // Every bit but the four events' (0x4B).
        {0xFF & ~(ACT_LDOWN | ACT_LUP | ACT_RDOWN | ACT_RUP), WM_LBUTTONDOWN, false},
        {0xFF & ~(ACT_LDOWN | ACT_LUP | ACT_RDOWN | ACT_RUP), WM_RBUTTONUP, false},
        {0xFF, WM_LBUTTONUP, true},
        {ACT_LDOWN, WM_LBUTTONDBLCLK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "activator " << c.activator << " message " << c.msg);
        Menu("m.mnu",
             "REGION /cd/sub RETURN D_RECT 100 100 300 300 " + std::to_string(c.activator) + "\r");
        Run("Wait\t/cd/m.mnu");
        ASSERT_EQ(playingstate, PBSTATE_WAITING);
        // Both are taken before the click, because a branch loads another script and the place to
        // return to is compared with where the old one stood.
        const int line = pbline, frames = playedframes;
        Mouse(c.msg, 100, 100);
        if (c.branches) {
            EXPECT_EQ(pbscriptname, dir.file("sub"));
            EXPECT_STREQ(pbretname, "/cd/main") << "RETURN keeps the calling script";
            EXPECT_EQ(pbrline, line) << "resumes at the first line not yet run";
            EXPECT_EQ(rplayedframes, frames);
            // Branching closes the menu, so its hotspots do not stay live over the new script.
            EXPECT_EQ(pbmenuname[0], '\0');
            EXPECT_NE(
                LogBody().find("Hotspot /cd/sub clicked\n\nLoaded script: " + dir.file("sub")),
                std::string::npos);
        } else {
            EXPECT_EQ(HotspotLines(), 0);
            EXPECT_EQ(playingstate, PBSTATE_WAITING);
            EXPECT_EQ(pbscriptname, std::string("/cd/main"));
        }
        // Cases that did not branch are still waiting here, so playback is stopped before the next
        // one starts the script anew.
        PlaybkStop();
    }
}

// The press branches and closes the menu, so the release that follows finds no hotspot. One logged
// line, not two, shows it.
TEST_F(PbMenuTest, PressThatBranchesLeavesNothingForTheRelease) {
    Menu("m.mnu", "REGION /cd/sub NO_RETURN D_RECT 100 100 300 300 20\r");
    Run("Wait\t/cd/m.mnu");
    Mouse(WM_LBUTTONDOWN, 100, 100);
    Mouse(WM_LBUTTONUP, 100, 100);
    EXPECT_EQ(HotspotLines(), 1);
    EXPECT_EQ(pbretname[0], '\0');
    EXPECT_EQ(playingstate, PBSTATE_PLAYING);
}

// These targets name no script to load. The click is logged, but unlike a failed branch it neither
// stops playback nor ends the wait, and the menu stays open for the next click.
TEST_F(PbMenuTest, SpecialAndEmptyTargetsAreLoggedOnly) {
    for (const char* target : {"$MM_continue", "$DV_PAUSE", "/", "x"}) {
        SCOPED_TRACE(target);
        Menu("m.mnu", std::string("REGION ") + target + " NO_RETURN D_RECT 100 100 300 300 4\r");
        Run("Wait\t/cd/m.mnu");
        Mouse(WM_LBUTTONDOWN, 100, 100);
        EXPECT_NE(LogBody().find(std::string("Hotspot ") + target + " clicked\n"),
                  std::string::npos);
        EXPECT_EQ(LogBody().find("\nLoaded script"), std::string::npos);
        EXPECT_EQ(playingstate, PBSTATE_WAITING);
        EXPECT_EQ(pbmenuname, dir.file("m.mnu"));
        PlaybkStop();
    }
}

// Unlike Wait, Menu lets the script run on with the hotspots live, so the click has to be taken in
// the playing state too.
TEST_F(PbMenuTest, HotspotOfAMenuBranchesWhilePlaying) {
    Menu("m.mnu", "REGION /cd/sub NO_RETURN D_RECT 100 100 300 300 4\r");
    Run("Menu\t/cd/m.mnu");
    ASSERT_EQ(playingstate, PBSTATE_PLAYING);
    EXPECT_EQ(pbmenuname, dir.file("m.mnu"));
    Mouse(WM_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(pbscriptname, dir.file("sub"));
}

// The log has the click first and then the error with the PC path, and playback ends rather than
// going back to the wait.
TEST_F(PbMenuTest, FailedHotspotBranchStopsPlayback) {
    Menu("m.mnu", "REGION /cd/missing NO_RETURN D_RECT 100 100 300 300 4\r");
    Run("Wait\t/cd/m.mnu");
    Mouse(WM_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(playingback, 0);
    EXPECT_NE(
        LogBody().find("Hotspot /cd/missing clicked\nError loading script: " + dir.file("missing")),
        std::string::npos);
}

// A hotspot's target that did not fit its slot, or whose line holds a NUL,
// is not the file's: a click fails as for a missing script, even where the
// cut name exists; one that fills the slot exactly branches.
TEST_F(PbMenuTest, AHotspotTargetThatDidNotFitIsNeverOpened) {
    // A PC path, so that the name is not made longer by a mapping.
    std::string stem = dir.file("");
    // The directory's path has to be shorter than 255 characters: the subtraction is unsigned, and
    // a longer path would ask for an enormous string.
    stem += std::string(255 - stem.size(), 's'); // fills the slot
    // This is the file that a target cut at 255 characters would name. Because it exists, opening
    // the cut name would succeed and playback would go on, which the two failing cases would
    // notice.
    WriteFileBytes(stem, "0\tOff\r");
    const struct {
        const char* what;
        std::string target;
        bool branches;
    } cases[] = {{"255 characters", stem, true},
                 {"256 characters", stem + "X", false},
                 {"a NUL after it", stem + std::string(1, '\0'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Menu("m.mnu", "REGION " + c.target + " NO_RETURN D_RECT 100 100 300 300 4\r");
        Run("Wait\t/cd/m.mnu");
        Mouse(WM_LBUTTONDOWN, 100, 100);
        EXPECT_EQ(playingback, c.branches ? 1 : 0);
        // The search matches the start of the logged name, so it finds the error whether or not
        // more characters follow the 255.
        EXPECT_EQ(LogBody().find("Error loading script: " + stem) == std::string::npos, c.branches);
        PlaybkStop();
    }
}

// The box opens from inside a step, while that step is still at work on the script. A branch taken
// at that moment would change the script under it, so the click must leave neither a log line nor
// a loaded script.
TEST_F(PbMenuTest, ClickDuringTheMessageBoxOfAStepIsIgnored) {
    Menu("m.mnu", "REGION /cd/sub RETURN D_RECT 100 100 300 300 4\r");
    Script("main", {"0\tMenu\t/cd/m.mnu", "2\tBr_alwys_nr\t/cd/missing", "9\tOff"});
    int clicks = 0;
    driver.onbox = [&](const HeadlessMessageBox&) {
        // Only the first box gets the click, as the menu is known to be live then; later boxes,
        // such as the one at the end of playback, are merely counted.
        if (clicks++ == 0) Mouse(WM_LBUTTONDOWN, 100, 100);
    };
    ASSERT_EQ(StartAndPlay("/cd/main"), 0);
    Steps(4);
    // The hook refers to the local counter, so it is taken out before the test ends.
    driver.onbox = nullptr;
    EXPECT_GT(clicks, 0) << "the failed branch shows a box while the menu is live";
    EXPECT_EQ(HotspotLines(), 0);
    EXPECT_EQ(LogBody().find("Loaded script: " + dir.file("sub")), std::string::npos);
    EXPECT_EQ(playingback, 0);
}

// The earlier hotspot covers the full picture and has every activator bit set. If the wait left it
// live, it would light up under the pointer and take the click as a branch, and both are checked.
TEST_F(PbMenuTest, WaitWithoutMenuContinuesOnAnyButtonAndHighlightsNothing) {
    // A transparent hotspot read before the wait must not light up.
    Menu("m.mnu", "TREGION /cd/sub NO_RETURN D_RECT 0 0 768 560 255\r");
    Script("main", {"0\tCut\t/cd/red.cl8", "0\tBackground\t/cd/blue.cl8", "0\tMenu\t/cd/m.mnu",
                    "2\tWait", "3\tOff"});
    for (unsigned msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) {
        SCOPED_TRACE(msg);
        ASSERT_EQ(StartAndPlay("/cd/main"), 0);
        Steps(4);
        ASSERT_EQ(playingstate, PBSTATE_WAITING);
        EXPECT_STREQ(pbmenuname, PBWAITTEXT);
        Mouse(WM_MOUSEMOVE, 100, 100);
        EXPECT_EQ(pbactivehotspot, -1);
        EXPECT_EQ(PbPixel(ActualPlane, 100, 50), 0xFF0000u);

        // Window point (600, 250) is menu point (1200, 460), to the right of the 768 wide picture:
        // a plain wait ends on a button anywhere, not just over a hotspot.
        Mouse(msg, 600, 250);
        EXPECT_EQ(playingstate, PBSTATE_PLAYING);
        EXPECT_EQ(pbmenuname[0], '\0');
        EXPECT_EQ(HotspotLines(), 0);
        Steps(3);
        // Off at frame 3 in the log shows that the script went on with the line after the Wait,
        // not merely that the state changed.
        EXPECT_NE(LogBody().find("\n00:03\tOff\t"), std::string::npos);
        PlaybkStop();
    }

    // Paused (play pressed twice during the wait), a click changes nothing.
    ASSERT_EQ(StartAndPlay("/cd/main"), 0);
    Steps(4);
    Playbkpp();
    Playbkpp();
    ASSERT_EQ(playingstate, PBSTATE_PAUSED);
    Mouse(WM_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(playingstate, PBSTATE_PAUSED);
    // The name still holds the wait's text, so the click did not end the wait behind the pause
    // either.
    EXPECT_STREQ(pbmenuname, PBWAITTEXT);
}

TEST_F(PbMenuTest, WaitWithoutMenuPutsOutAHotspotLitBeforeIt) {
    // The pointer rests on a transparent hotspot of a menu when a plain wait
    // begins: with the hotspots gone no pointer movement could restore the
    // shown plane, so the wait itself must.
    Menu("m.mnu", "TREGION /cd/sub NO_RETURN D_RECT 0 0 768 560 4\r");
    Script("main", {"0\tCut\t/cd/red.cl8", "0\tBackground\t/cd/blue.cl8", "0\tMenu\t/cd/m.mnu",
                    "2\tWait", "3\tOff"});
    ASSERT_EQ(StartAndPlay("/cd/main"), 0);
    // One step runs all three lines of frame 0, so the planes and the menu are in place before the
    // pointer moves.
    Step();
    Mouse(WM_MOUSEMOVE, 100, 100);
    // The hotspot must really be lit here, or the restored plane below would prove nothing.
    ASSERT_EQ(PbPixel(ActualPlane, 100, 50), 0x0000FFu);
    Steps(3);
    ASSERT_EQ(playingstate, PBSTATE_WAITING);
    EXPECT_EQ(std::memcmp(ActualPlane, FrontPlane, PLANESIZE), 0);
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 100, 20 + 50), PlatRGB(255, 0, 0)) << "shown at once";
    // A further move over the old hotspot must not light it again.
    Mouse(WM_MOUSEMOVE, 101, 101);
    EXPECT_EQ(PbPixel(ActualPlane, 100, 50), 0xFF0000u);
}

// Waiting on a menu that could not be read would leave nothing to click, so Wait plays on in this
// case just as Menu does.
TEST_F(PbMenuTest, MissingMenuIsLoggedAndTheScriptRunsOn) {
    for (const char* cmd : {"Wait", "Menu"}) {
        SCOPED_TRACE(cmd);
        Run(std::string(cmd) + "\t/cd/nomenu.mnu");
        EXPECT_NE(LogBody().find("Error loading menu " + dir.file("nomenu.mnu") + "\n"),
                  std::string::npos);
        EXPECT_EQ(pbmenuname[0], '\0');
        EXPECT_EQ(playingstate, PBSTATE_PLAYING);
        PlaybkStop();
    }
}

TEST_F(PbMenuTest, MenuOffAndAFailedReadCloseTheMenu) {
    Menu("m.mnu", "REGION /cd/sub NO_RETURN D_RECT 100 100 300 300 4\r");
    Script("main", {"0\tMenu\t/cd/m.mnu", "1\tMenu_off", "2\tMenu\t/cd/m.mnu",
                    "3\tMenu\t/cd/bad.mnu", "9\tOff"});
    // Written directly, since Menu() would put the VIDEO line in front, and its absence is what
    // makes this file fail.
    WriteFileBytes(dir.file("bad.mnu"), "REGION / NO_RETURN D_RECT 1 2 3 4 5\r");
    ASSERT_EQ(StartAndPlay("/cd/main"), 0);
    Step();
    EXPECT_EQ(pbmenuname, dir.file("m.mnu"));
    Step();
    EXPECT_EQ(pbmenuname[0], '\0');
    // The point lies inside the hotspot that was live one step before, so the missing log line is
    // due to Menu_off and not to a miss.
    Mouse(WM_LBUTTONDOWN, 100, 100);
    EXPECT_EQ(HotspotLines(), 0);
    Step();
    EXPECT_EQ(pbmenuname, dir.file("m.mnu"));
    // The failed read also closes the good menu opened at frame 2; the old hotspots do not stay on
    // under a command that asked for others.
    Step();
    EXPECT_EQ(pbmenuname[0], '\0');
    EXPECT_NE(LogBody().find("Error loading menu " + dir.file("bad.mnu")), std::string::npos);
}

// A menu read only in part plays with what was read, and the log says so,
// as it does for a script.
TEST_F(PbMenuTest, MenuReadInPartIsLogged) {
    // Without a single CR the whole file counts as one line, hence the 1 in the message. The
    // second menu, with CR ends, checks that the message is not given for every menu.
    WriteFileBytes(dir.file("lf.mnu"), "VIDEO /\nREGION /cd/sub NO_RETURN D_RECT 1 2 3 4 5\n");
    Menu("whole.mnu", "REGION /cd/sub NO_RETURN D_RECT 100 100 300 300 4\r");
    Script("main", {"0\tMenu\t/cd/lf.mnu", "1\tMenu\t/cd/whole.mnu", "9\tOff"});
    ASSERT_EQ(StartAndPlay("/cd/main"), 0);
    Step();
    Step();
    const std::string log = LogBody();
    EXPECT_NE(log.find("Only 1 of the lines of " + dir.file("lf.mnu") +
                       " were read: its lines end with LF, not CR\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("lines of " + dir.file("whole.mnu")), std::string::npos) << log;
}

TEST_F(PbMenuTest, LoadRefusesWhatDoesNotFit) {
    Script("main", {"0\tOff"});
    ASSERT_EQ(Start("/cd/main"), 0); // paused: the buffers exist
    const std::string head = "VIDEO /\rTIMEOUT /cd/t NO_RETURN\r";
    // Padding with CR brings the file to exactly PBMENUBUFSIZE bytes, the largest that loads; the
    // next file is one byte longer and is refused. Both start with the same valid text, so size
    // alone decides.
    WriteFileBytes(dir.file("fits.mnu"), head + std::string(PBMENUBUFSIZE - head.size(), '\r'));
    WriteFileBytes(dir.file("big.mnu"), head + std::string(PBMENUBUFSIZE + 1 - head.size(), '\r'));
    // A made-up leftover from an earlier menu: a load must reset it, since the index would not
    // belong to the new hotspots.
    pbactivehotspot = 5;
    EXPECT_EQ(PBLoadMMenu(dir.file("fits.mnu").c_str()), 0);
    EXPECT_STREQ(pbtimeoutname, "/cd/t");
    EXPECT_EQ(pbactivehotspot, -1);
    EXPECT_EQ(PBLoadMMenu(dir.file("big.mnu").c_str()), -1);
    EXPECT_EQ(PBLoadMMenu(dir.file("none.mnu").c_str()), -1);
    EXPECT_EQ(PBLoadMMenu(dir.file("FITS.MNU").c_str()), 0)
        << "names resolve without regard to case";

    PlatInjectFault(PlatFault::Read, 1, false);
    EXPECT_EQ(PBLoadMMenu(dir.file("fits.mnu").c_str()), -1);
    // A failed read is reported by the result alone. The failed allocation below shows a message
    // box as well.
    EXPECT_TRUE(driver.boxes.empty());

    pbmenufailalloc = 1;
    EXPECT_EQ(PBLoadMMenu(dir.file("fits.mnu").c_str()), -1);
    pbmenufailalloc = 0;
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Out of memory");
    EXPECT_EQ(driver.boxes[0].title, "Warning");
    EXPECT_EQ(driver.boxes[0].flags, MB_OK);

    PlaybkStop();
    EXPECT_EQ(PBLoadMMenu(dir.file("fits.mnu").c_str()), -1) << "no menu buffer after the stop";
}

// ---------------------------------------------------------------------------
// Branch Viewer panel

struct TextOp {
    int x, y;
    std::string text;
    Colour colour;
    // Compares position, text and colour together, so a whole panel can be checked as one vector,
    // in drawing order.
    bool operator==(const TextOp&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TextOp& t) {
    // Lets a failed comparison print readable entries. The stream is set back to decimal, or the
    // coordinates of the next entry would come out in hexadecimal.
    return os << "(" << t.x << "," << t.y << " \"" << t.text << "\" #" << std::hex << t.colour
              << std::dec << ")";
}

std::vector<TextOp> Panel() {
    // Operations of earlier paints would otherwise be counted in with this one.
    HeadlessClearDrawOps(cdibranchwnd);
    DrawContext* dc = PlatGetDC(cdibranchwnd);
    PlaybkRenderHotspotInfo(dc);
    PlatReleaseDC(cdibranchwnd, dc);
    std::vector<TextOp> ops;
    for (const DrawOp& op : HeadlessDrawOps(cdibranchwnd))
        if (op.kind == DrawOp::Text) {
            ops.push_back({op.rect.left, op.rect.top, op.text, op.colour});
            // Each text must be drawn on white. The check does not abort, because a fatal one is
            // allowed only in functions that return nothing.
            EXPECT_EQ(op.bkcolour, PlatRGB(255, 255, 255)) << op.text;
        }
    return ops;
}

constexpr Colour BLUE = PlatRGB(32, 32, 200);
constexpr Colour GREEN = PlatRGB(16, 140, 16);
constexpr Colour RED = PlatRGB(240, 0, 0);
constexpr Colour BLACK = PlatRGB(0, 0, 0);

TEST_F(PbMenuTest, PanelDescribesTheHotspotUnderThePointer) {
    Menu("m.mnu", "TREGION /cd/sub NO_RETURN D_RECT 100 80 300 200 4\r", "/cd/idle");
    Run("Menu\t/cd/m.mnu");
    Mouse(WM_MOUSEMOVE, 100, 100);
    ASSERT_EQ(pbactivehotspot, 0);
    // The order counts: the ten labels come first, then the nine values. Width and height are
    // worked out from the corners, 300 - 100 = 200 and 200 - 80 = 120, and the menu's PC path is
    // shown under its /cd/ name.
    const std::vector<TextOp> want = {
        {6, 20, "Menu name:", BLUE},
        {6, 58, "Hotspot branches to:", BLUE},
        {6, 96, "Properties:", BLUE},
        {6, 192, "Timeout script for menu:", BLUE},
        {8, 112, "X coord = ", GREEN},
        {120, 112, "Y coord = ", GREEN},
        {8, 128, "Width = ", GREEN},
        {120, 128, "Height = ", GREEN},
        {6, 144, "Transparency = ", GREEN},
        {6, 160, "Return after branch = ", GREEN},
        {8, 36, "/cd/m.mnu", BLACK},
        {8, 74, "/cd/sub", RED},
        {80, 112, "100", BLACK},
        {190, 112, "80", BLACK},
        {80, 128, "200", BLACK},
        {190, 128, "120", BLACK},
        {160, 144, "YES", BLACK},
        {160, 160, "NO", BLACK},
        {8, 208, "/cd/idle", BLACK},
    };
    EXPECT_EQ(Panel(), want);
}

TEST_F(PbMenuTest, PanelForNoMenuAWaitAndNoTimeout) {
    Script("main", {"0\tOff"});
    ASSERT_EQ(Start("/cd/main"), 0);
    EXPECT_EQ(Panel(),
              (std::vector<TextOp>{{6, 20, "Menu name:", BLUE}, {8, 36, "no menu active", BLACK}}));

    // The text is put in place by hand, which shows that the panel goes by this name alone and
    // needs no script that really waits.
    CopyField(pbmenuname, sizeof pbmenuname, PBWAITTEXT);
    EXPECT_EQ(Panel(), (std::vector<TextOp>{{6, 20, "Menu name:", BLUE},
                                            {8, 36, "Waiting... (no menu)", BLACK}}));
    PlaybkStop();

    // A menu outside every mapping shows its PC name (with every entry of
    // the table set, since an empty one maps anything); no timeout shows the
    // mark.
    for (int i = 2; i < PREFNUMPATHS; ++i) {
        // The first two entries are left as they are; /cd/main is still opened through the table
        // after this.
        CopyField(theprefs.quopaths[i], PREFTEXTSIZE, "/zz/");
        CopyField(theprefs.pcpaths[i], PREFTEXTSIZE, "/nowhere/");
    }
    TempDir other;
    WriteFileBytes(other.file("x.mnu"),
                   "VIDEO /\rREGION /cd/sub RETURN D_RECT 100 80 300 200 4\rTIMEOUT / RETURN\r");
    Script("main", {"0\tMenu\t" + other.file("x.mnu"), "9\tOff"});
    ASSERT_EQ(StartAndPlay("/cd/main"), 0);
    Step();
    ASSERT_EQ(pbmenuname, other.file("x.mnu"));
    Mouse(WM_MOUSEMOVE, 100, 100);
    const std::vector<TextOp> ops = Panel();
    // Ten labels and nine values make 19. The indexes below rely on it: 10 is the first value, the
    // menu's name, 16 and 17 are the two flags and 18 is the timeout.
    ASSERT_EQ(ops.size(), 19u);
    EXPECT_EQ(ops[10], (TextOp{8, 36, other.file("x.mnu"), BLACK}));
    EXPECT_EQ(ops[16], (TextOp{160, 144, "NO", BLACK}));
    EXPECT_EQ(ops[17], (TextOp{160, 160, "YES", BLACK}));
    EXPECT_EQ(ops[18], (TextOp{8, 208, "<no timeout set>", BLACK}));
}

} // namespace
