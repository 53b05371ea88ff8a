// SPDX-License-Identifier: GPL-3.0-or-later
// The menu file: the exact bytes written, what the reader makes of good and
// bad files, the failures and their messages, and discarding a menu.
#include "menus/menued.h"
#include "platform/fault.h"

#include "picture/display.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "support/faultsweep.h"
#include "support/menus_fixture.h"
#include "support/picfile.h"
#include "support/testutil.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Five lines, each ended by a lone CR. After the branch come the return word, the word D_RECT,
// four coordinates and the activator. TREGION instead of REGION marks a transparent hotspot, and a
// bare "/" stands for no branch.
const std::string kExample = "VIDEO /cd/pics/mainmenu.d\r"
                             "REGION /cd/scripts/intro RETURN D_RECT 100 80 300 200 36\r"
                             "TREGION $MM_continue NO_RETURN D_RECT 400 80 600 200 16\r"
                             "REGION / NO_RETURN D_RECT 100 300 300 420 36\r"
                             "TIMEOUT /cd/scripts/idle NO_RETURN\r";

// A plain copy of one hotspot record, so that expected values can be written as brace lists. The
// order is that of the tables below, not that of the file, where the branch and the return word
// come before the coordinates.
struct Rec {
    int x1, y1, x2, y2, act, transparent, returner;
    // A std::string, so that two branches compare by their characters and not by their addresses.
    std::string branch;
};

// The index is not checked against numhotspots, so callers assert the count before they ask for a
// record.
Rec Get(int i) {
    const MMENU* r = mmenulinept[i];
    return {r->xpos1,     r->ypos1,       r->xpos2,    r->ypos2,
            r->activator, r->transparent, r->returner, r->menubranchto};
}

// Uses EXPECT for every field, so one wrong record shows all its differences at once, each with
// the record's index.
void ExpectRec(int i, const Rec& want) {
    Rec got = Get(i);
    EXPECT_EQ(got.x1, want.x1) << "record " << i;
    EXPECT_EQ(got.y1, want.y1) << "record " << i;
    EXPECT_EQ(got.x2, want.x2) << "record " << i;
    EXPECT_EQ(got.y2, want.y2) << "record " << i;
    EXPECT_EQ(got.act, want.act) << "record " << i;
    EXPECT_EQ(got.transparent, want.transparent) << "record " << i;
    EXPECT_EQ(got.returner, want.returner) << "record " << i;
    EXPECT_EQ(got.branch, want.branch) << "record " << i;
}

class MenuFile : public MenuFixture {};
using namespace std::string_literals;

TEST_F(MenuFile, EmptyMenuSavesAsTwoLines) {
    // With no picture and no timeout name set, both are written as "/", which keeps the two lines
    // complete for the reader.
    ASSERT_EQ(SaveMMenu(Pc("MENUS/empty.mnu").c_str()), 0);
    EXPECT_EQ(ReadFileBytes(Pc("MENUS/empty.mnu")), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    EXPECT_TRUE(driver.boxes.empty());
    // Saving under a name does not name the menu; Save As does that.
    EXPECT_STREQ(menuname, "");
}

TEST_F(MenuFile, ExampleLoadsAndSavesBackByteForByte) {
    // The file's name is in capitals while the menu names it in small letters, so showing the
    // picture depends on a lookup that ignores case.
    WritePicFile(Pc("PICS/MAINMENU.D"), PicSolid(384, 280, 10, 200, 30));
    WriteFileBytes(Pc("MENUS/main.mnu"), kExample);
    // Set beforehand so that the 0 expected after the load shows that loading clears the flag.
    menualtered = 1;
    ASSERT_EQ(LoadMMenu(Pc("MENUS/main.mnu").c_str(), MENUFILEMAX), 0);
    EXPECT_TRUE(driver.boxes.empty()) << MenuBoxes(driver)[0];

    ASSERT_EQ(numhotspots, 3);
    ExpectRec(0, {100, 80, 300, 200, 36, 0, 1, "/cd/scripts/intro"});
    ExpectRec(1, {400, 80, 600, 200, 16, 1, 0, "$MM_continue"});
    ExpectRec(2, {100, 300, 300, 420, 36, 0, 0, "/"});
    EXPECT_STREQ(menuvideo, "/cd/pics/mainmenu.d");
    EXPECT_STREQ(timeoutname, "/cd/scripts/idle");
    EXPECT_EQ(timeoutreturn, 0);
    // A load that finds hotspots selects the first of them.
    EXPECT_EQ(activehotspot, 0);
    EXPECT_EQ(menualtered, 0);
    EXPECT_EQ(std::string(menuname), Pc("MENUS/main.mnu"));
    // The picture was found through the case-insensitive lookup and shown.
    EXPECT_EQ(PlanePixel(FrontPlane, 200, 100), 0x0AC81Eu);
    // The colour is red 10, green 200, blue 30, or 0x0A, 0xC8 and 0x1E, packed as 0x0AC81E.
    // Position 383,279 is the last pixel of the 384 by 280 picture, so the whole plane was filled.
    EXPECT_EQ(PlanePixel(ActualPlane, 383, 279), 0x0AC81Eu);

    // Raised again, because the load cleared it and the save has to be seen clearing it too.
    menualtered = 1;
    ASSERT_EQ(SaveMMenu(nullptr), 0); // to menuname
    EXPECT_EQ(ReadFileBytes(Pc("MENUS/main.mnu")), kExample);
    EXPECT_EQ(menualtered, 0);
}

// Every buffer a load takes can be missing: the load says so and the menu
// in the editor stays as it was.
TEST_F(MenuFile, EveryAllocationOfALoadCanFail) {
    const std::string path = Pc("MENUS/m.mnu");
    WriteFileBytes(path, kExample);
    // A hotspot that is not in the file. If a failed load had touched the table, its branch
    // "/cd/kept" would be gone.
    SetHotspot(0, 1, 2, 3, 4, "/cd/kept");
    numhotspots = 1;
    int rc = 0;
    const int faults = FaultSweep(
        PlatFault::Alloc, false,
        [&] {
            // The driver collects boxes across runs, so they are emptied here to leave only those
            // of the current attempt for the check.
            driver.boxes.clear();
            rc = LoadMMenu(path.c_str(), MENUFILEMAX);
        },
        [&](int) {
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(MenuBoxes(driver), std::vector<std::string>{"Warning: Out of memory"});
            // An ASSERT inside this lambda leaves only the lambda. It guards the record read on
            // the next line, not the rest of the test.
            ASSERT_EQ(numhotspots, 1);
            EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/kept");
        });
    // Shows that the sweep really made an allocation fail; with no fault at all the checks above
    // would never have run.
    EXPECT_GE(faults, 1);
    // rc still holds the result of the sweep's last run, which has to be a full load of the three
    // example hotspots.
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(numhotspots, 3);
}

TEST_F(MenuFile, RoundTripKeepsFieldsAndNormalisesFlagsAndDirectories) {
    CopyField(menuvideo, sizeof menuvideo, "/cd/PICS/back.d");
    // The flags count as zero or not zero: transparent 255 is written as TREGION and returner 255
    // as RETURN, and both read back as 1. The branch names a directory and no file, so it is
    // written as "/".
    SetHotspot(0, 0, 0, 65535, 559, "/cd/SCRIPTS/", 0xFF, 255, 255); // dialog-style yes flags
    // An empty branch is also written as "/". Reading does not turn it back: the record then holds
    // "/", not an empty string.
    SetHotspot(1, 766, 1, 767, 2, "", 0x00);
    // Activator 0x90 is written in decimal as 144, and returner 7 becomes RETURN, which reads back
    // as 1.
    SetHotspot(2, 10, 20, 30, 40, "$DV_SCAN_B", 0x90, 0, 7);
    numhotspots = 3;
    CopyField(timeoutname, sizeof timeoutname, "/cd/SCRIPTS/");
    // Another value that is not zero: it is written as RETURN and comes back as 1, not as -1.
    timeoutreturn = -1;

    ASSERT_EQ(SaveMMenu(Pc("MENUS/rt.mnu").c_str()), 0);
    EXPECT_EQ(ReadFileBytes(Pc("MENUS/rt.mnu")), "VIDEO /cd/PICS/back.d\r"
                                                 "TREGION / RETURN D_RECT 0 0 65535 559 255\r"
                                                 "REGION / NO_RETURN D_RECT 766 1 767 2 0\r"
                                                 "REGION $DV_SCAN_B RETURN D_RECT 10 20 30 40 144\r"
                                                 "TIMEOUT / RETURN\r");

    // The old records stay in the table, but with the count at 0 the three expected below can only
    // have been counted by the load.
    numhotspots = 0;
    ASSERT_EQ(LoadMMenu(Pc("MENUS/rt.mnu").c_str(), MENUFILEMAX), 0);
    ASSERT_EQ(numhotspots, 3);
    ExpectRec(0, {0, 0, 65535, 559, 255, 1, 1, "/"});
    ExpectRec(1, {766, 1, 767, 2, 0, 0, 0, "/"});
    ExpectRec(2, {10, 20, 30, 40, 0x90, 0, 1, "$DV_SCAN_B"});
    // The timeout differs from a hotspot's branch here: its "/" reads back as an empty name, while
    // a branch keeps the "/".
    EXPECT_STREQ(timeoutname, "");
    EXPECT_EQ(timeoutreturn, 1);
    // The named picture does not exist: reported, but the menu is loaded
    // and still names it.
    EXPECT_EQ(MenuBoxes(driver),
              std::vector<std::string>{"Menu Creator: Couldn't load picture for menu"});
    EXPECT_STREQ(menuvideo, "/cd/PICS/back.d");
}

// Files the reader must take apart without running past the data.
struct ReadCase {
    // Also used as the suffix of the generated test's name, so it has to be unique in the table
    // and made of letters, digits and underscores.
    const char* name;
    std::string text;
    // The records expected in file order. An empty list also means that no hotspot may be active
    // after the load.
    std::vector<Rec> recs;
    std::string timeout;
    int timeoutreturn;
};

// The test list shows a case by its name, not as a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuRead : public MenuFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(MenuRead, Records) {
    const ReadCase& c = GetParam();
    // A picture that cannot be found must not matter here.
    WriteFileBytes(Pc("MENUS/case.mnu"), c.text);
    // A stale name that the load has to replace even when the file has no TIMEOUT line; the cases
    // that end early expect an empty name.
    CopyField(timeoutname, sizeof timeoutname, "left over");
    ASSERT_EQ(LoadMMenu(Pc("MENUS/case.mnu").c_str(), MENUFILEMAX), 0);
    // Stops the test on a wrong count, since ExpectRec would otherwise read records that the file
    // never filled.
    ASSERT_EQ(numhotspots, static_cast<int>(c.recs.size()));
    for (size_t i = 0; i < c.recs.size(); ++i)
        ExpectRec(static_cast<int>(i), c.recs[i]);
    EXPECT_EQ(std::string(timeoutname), c.timeout);
    EXPECT_EQ(timeoutreturn, c.timeoutreturn);
    // With records the first one is active; with none the value is -1, because index 0 would point
    // at a hotspot that does not exist.
    EXPECT_EQ(activehotspot, c.recs.empty() ? -1 : 0);
}

// Coordinates keep their low 16 bits and the activator its low 8: 70000 - 65536 = 4464, -1 gives
// 65535, and 300 - 256 = 44. Text without digits counts as 0, and 12x as 12. 4294967297 is 65536 *
// 65536 + 1 and so gives 1. A REGION line cut off before its last number adds no record. Without
// any CR the whole file is one line, so neither its REGION nor its TIMEOUT is seen.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRead,
    ::testing::Values(
        ReadCase{"EndsBeforeTimeout",
                 "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5\r",
                 {{1, 2, 3, 4, 5, 0, 1, "/cd/a"}},
                 "",
                 0},
        ReadCase{"EndsInsideALine",
                 "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5\rREGION /cd/b RETURN D_RECT 1 2",
                 {{1, 2, 3, 4, 5, 0, 1, "/cd/a"}},
                 "",
                 0},
        ReadCase{"NoRegionOrReturnWords",
                 "VIDEO /\r/cd/a D_RECT 1 2 3 4 36\rTIMEOUT /cd/t RETURN\r",
                 {{1, 2, 3, 4, 36, 0, 0, "/cd/a"}},
                 "/cd/t",
                 1},
        ReadCase{"NumbersKeptToTheirBits",
                 "VIDEO /\rREGION x NO_RETURN D_RECT 70000 -1 abc 12x 300\rTIMEOUT x\r",
                 {{4464, 65535, 0, 12, 44, 0, 0, "x"}},
                 "x",
                 0},
        ReadCase{
            "HugeNumbersDoNotOverflow",
            "VIDEO /\rREGION x NO_RETURN D_RECT 99999999999999999999 4294967297 0 0 0\rTIMEOUT /\r",
            {{65535, 1, 0, 0, 0, 0, 0, "x"}},
            "",
            0},
        ReadCase{"LineFeedEndsAreNotLineEnds",
                 "VIDEO /\nREGION /cd/a RETURN D_RECT 1 2 3 4 5\nTIMEOUT / RETURN\n",
                 {},
                 "",
                 0},
        ReadCase{"TimeoutAloneAtTheEnd", "VIDEO /\rTIMEOUT", {}, "", 0},
        ReadCase{"JustVideo", "VIDEO", {}, "", 0}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

TEST_F(MenuFile, LongBranchIsCutToItsSlot) {
    // Longer than the slot, which takes 255 characters and the terminating zero.
    std::string branch(300, 'b');
    WriteFileBytes(Pc("MENUS/long.mnu"), "VIDEO /\rREGION " + branch +
                                             " RETURN D_RECT 1 2 3 4 5\rTIMEOUT " +
                                             std::string(300, 't') + " RETURN\r");
    ASSERT_EQ(LoadMMenu(Pc("MENUS/long.mnu").c_str(), MENUFILEMAX), 0);
    ASSERT_EQ(numhotspots, 1);
    EXPECT_EQ(std::string(mmenulinept[0]->menubranchto), std::string(255, 'b'));
    // The rest of the overlong word has to be skipped, not read as the next field; otherwise
    // RETURN and the coordinates after it would be misread.
    EXPECT_EQ(mmenulinept[0]->returner, 1);
    EXPECT_EQ(mmenulinept[0]->xpos1, 1);
    EXPECT_EQ(std::string(timeoutname), std::string(255, 't'));
}

TEST_F(MenuFile, ReaderStopsAtTheTableButStillFindsTheTimeout) {
    // Builds 300 hotspots for a table of 256. Each branch carries its index, so the last one kept
    // has to be /cd/s255. The TIMEOUT line comes after the 44 hotspots that do not fit, so the
    // reader has to go on past them to reach it.
    std::string text = "VIDEO /\r";
    for (int i = 0; i < 300; ++i)
        text += "REGION /cd/s" + std::to_string(i) + " NO_RETURN D_RECT " + std::to_string(i) +
                " 0 10 10 4\r";
    text += "TIMEOUT /cd/idle RETURN\r";
    WriteFileBytes(Pc("MENUS/big.mnu"), text);
    ASSERT_EQ(LoadMMenu(Pc("MENUS/big.mnu").c_str(), MENUFILEMAX), 0);
    EXPECT_EQ(numhotspots, 256);
    EXPECT_STREQ(mmenulinept[255]->menubranchto, "/cd/s255");
    EXPECT_STREQ(timeoutname, "/cd/idle");
    EXPECT_EQ(timeoutreturn, 1);
}

// The boxes of one title only; a picture the test does not provide adds its own.
std::vector<std::string> Warnings(const ScriptedDriver& d) {
    std::vector<std::string> v;
    // Each entry is the box's title, a colon and its text, so looking for the prefix at position 0
    // picks boxes by title.
    for (const std::string& b : MenuBoxes(d))
        if (b.rfind("Warning: ", 0) == 0) v.push_back(b);
    return v;
}

// The text has n + 2 lines: VIDEO, one REGION for each hotspot, and TIMEOUT.
std::string ManyHotspots(int n) {
    std::string text = "VIDEO /\r";
    for (int i = 0; i < n; ++i)
        text += "REGION /cd/s" + std::to_string(i) + " NO_RETURN D_RECT 1 2 3 4 5\r";
    return text + "TIMEOUT /cd/idle RETURN\r";
}

// A file read in part loads what was read and says what was not; the first
// save over that file asks first, and Cancel leaves it as it was.
TEST_F(MenuFile, APartialReadIsToldAndTheFirstSaveOverItAsks) {
    // One file for each way a read can be partial, beside whole files that lie exactly on the
    // limits: 256 hotspots, a picture name of 127 characters, and a branch and a timeout of 255
    // each. One more of any of these makes the read partial. The NUL case needs the s suffix,
    // since a plain literal would end at the NUL.
    struct Case {
        const char* what;
        std::string text;
        int hotspots;
        const char* why; // null: read whole
        // The number of lines the warning gives. For 257 hotspots it is 258: VIDEO, 256 REGION
        // lines and the TIMEOUT that is still found. A file with only LF ends counts as 1 line.
        // The value is not used when the file was read whole.
        int lines;
    } cases[] = {
        {"whole", kExample, 3, nullptr, 0},
        {"256 hotspots", ManyHotspots(256), 256, nullptr, 0},
        {"257 hotspots", ManyHotspots(257), 256, "it has more than 256 hotspots", 258},
        {"LF", "VIDEO /\nREGION /cd/a NO_RETURN D_RECT 1 2 3 4 5\nTIMEOUT / NO_RETURN\n", 0,
         "its lines end with LF, not CR", 1},
        {"CR LF", "VIDEO /\r\nREGION /cd/a NO_RETURN D_RECT 1 2 3 4 5\r\nTIMEOUT / NO_RETURN\r\n",
         1, "its lines end with CR LF, not CR", 2},
        {"no timeout", "VIDEO /\rREGION /cd/a NO_RETURN D_RECT 1 2 3 4 5\r", 1,
         "it ends before its TIMEOUT line", 2},
        {"slots filled exactly",
         "VIDEO /" + std::string(126, 'v') + "\rREGION /" + std::string(254, 'b') +
             " NO_RETURN D_RECT 1 2 3 4 5\rTIMEOUT /" + std::string(254, 't') + " NO_RETURN\r",
         1, nullptr, 0},
        {"a branch of 256 characters",
         "VIDEO /\rREGION /" + std::string(255, 'b') +
             " NO_RETURN D_RECT 1 2 3 4 5\rTIMEOUT / NO_RETURN\r",
         1, "line 2: field too long", -1},
        {"a picture of 128 characters",
         "VIDEO /" + std::string(127, 'v') + "\rTIMEOUT / NO_RETURN\r", 0, "line 1: field too long",
         -1},
        {"a timeout of 256 characters", "VIDEO /\rTIMEOUT /" + std::string(255, 't') + " RETURN\r",
         0, "line 2: field too long", -1},
        {"a NUL byte", "VIDEO /\rREGION /cd/a NO_RETURN D_RECT 1 2 3 4 5\0\rTIMEOUT / NO_RETURN\r"s,
         1, "line 2: NUL byte", -1},
    };
    const std::string name = Pc("MENUS/part.mnu");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(name, c.text);
        driver.boxes.clear();
        // Answers that an earlier case left unused would otherwise be given to this case's
        // questions.
        driver.answers.clear();
        ASSERT_EQ(LoadMMenu(name.c_str(), MENUFILEMAX), 0);
        EXPECT_EQ(numhotspots, c.hotspots);
        EXPECT_EQ(menureadpartial != 0, c.why != nullptr);
        std::vector<std::string> boxes = Warnings(driver);
        if (!c.why) {
            EXPECT_TRUE(boxes.empty());
            // After a whole read, saving over the same file must not ask anything.
            EXPECT_EQ(SaveMMenu(nullptr), 0);
            EXPECT_TRUE(Warnings(driver).empty());
            continue;
        }
        // lines -1: every line was read, but not every word whole.
        const std::string lines = std::to_string(c.lines);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.lines < 0 ? "Warning: Not all of " + name + " was read: " + c.why
                                        : "Warning: Only " + lines + " of the lines of " + name +
                                              " were read: " + c.why);
        // Given out in order: the first save over the file takes Cancel, the second takes OK. The
        // save to another name in between must not use one up.
        driver.answers = {IDCANCEL, IDOK};
        EXPECT_EQ(SaveMMenu(nullptr), -1);
        // The cancelled save has to leave the file's own bytes, including the part that was not
        // read.
        EXPECT_EQ(ReadFileBytes(name), c.text);
        // Saved elsewhere without a question.
        EXPECT_EQ(SaveMMenu(Pc("MENUS/copy.mnu").c_str()), 0);
        // Still asks, so the copy saved under another name did not settle the question for this
        // file. OK then lets it overwrite.
        EXPECT_EQ(SaveMMenu(nullptr), 0);
        // The copy was written from the same menu, so equal bytes show that the file now holds
        // exactly what was read.
        EXPECT_EQ(ReadFileBytes(name), ReadFileBytes(Pc("MENUS/copy.mnu")));
        // Once the file has been overwritten it matches the menu, so this third save has to pass
        // without a question.
        EXPECT_EQ(SaveMMenu(nullptr), 0);
        boxes = Warnings(driver);
        const std::string question =
            c.lines < 0 ? "Warning: Not all of " + name + " was read. Overwrite it with what was?"
                        : "Warning: Only " + lines + " of the lines of " + name +
                              " were read. Overwrite it with them?";
        // The first entry is compared with itself, having been checked after the load. What counts
        // here is that exactly two questions followed: one cancelled, one accepted.
        EXPECT_EQ(boxes, (std::vector<std::string>{boxes[0], question, question}));
        EXPECT_EQ(driver.boxes.back().flags & MB_BUTTONMASK, MB_OKCANCEL);
    }
}

// The menu's name is kept for Save: one too long for it is refused, not cut.
TEST_F(MenuFile, AnOverlongNameIsRefused) {
    std::string longname = Pc("MENUS/");
    // Pads the whole path to exactly 128 characters, one more than is allowed. The subtraction is
    // unsigned, so the fixture's directory has to be short enough to leave a positive remainder.
    longname += std::string(128 - longname.size(), 'm');
    WriteFileBytes(longname, kExample);
    // A valid menu also stands under the first 127 characters. If the name were cut instead of
    // refused, this file would load and the test would notice.
    WriteFileBytes(longname.substr(0, 127), kExample);
    EXPECT_EQ(LoadMMenu(longname.c_str(), MENUFILEMAX), -1);
    EXPECT_EQ(MenuBoxes(driver), std::vector<std::string>{"Warning: Path too long: 128 characters, "
                                                          "at most 127 are allowed\n" +
                                                          longname});
    EXPECT_STREQ(menuname, "");
}

// A picture name that did not fit is not opened, even where the cut name
// exists: the menu loads without it, as with a missing picture.
TEST_F(MenuFile, APictureNameThatDidNotFitIsNotShown) {
    // "PICS/" is 5 characters, the P's are 116 and ".d" is 2, which makes 123; the "/cd/" before
    // it brings the name to 127, the longest that fits.
    const std::string cut = "PICS/" + std::string(116, 'P') + ".d"; // 127 with "/cd/"
    WritePicFile(Pc(cut), PicSolid(384, 280, 10, 200, 30));
    // In the second and third cases the part that fits, or the part before the NUL, names the
    // picture that exists. Opening it would show the wrong file, so the shown flag is false for
    // both.
    const struct {
        const char* what;
        std::string video;
        bool shown;
    } cases[] = {{"127 characters", "/cd/" + cut, true},
                 {"128 characters", "/cd/" + cut + "X", false},
                 {"a NUL after the name", "/cd/" + cut + "\0.d"s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver.boxes.clear();
        // A pattern that the picture does not contain: 0x555555 afterwards means that nothing was
        // drawn and that the plane was not cleared either.
        std::memset(FrontPlane, 0x55, PLANESIZE);
        WriteFileBytes(Pc("MENUS/pic.mnu"), "VIDEO " + c.video + "\rTIMEOUT / NO_RETURN\r");
        ASSERT_EQ(LoadMMenu(Pc("MENUS/pic.mnu").c_str(), MENUFILEMAX), 0);
        EXPECT_EQ(PlanePixel(FrontPlane, 0, 0), c.shown ? 0x0AC81Eu : 0x555555u);
        const std::vector<std::string> boxes = MenuBoxes(driver);
        // Counts this one message instead of comparing the whole list, since a name that does not
        // fit also brings the warning about a partial read.
        EXPECT_EQ(
            std::count(boxes.begin(), boxes.end(), "Menu Creator: Couldn't load picture for menu"),
            c.shown ? 0 : 1);
    }
}

TEST_F(MenuFile, VideoSlashClearsThePlanes) {
    // The two planes get different patterns, neither of them black, so the zeros below show that
    // the load cleared each of them.
    std::memset(FrontPlane, 0x55, PLANESIZE);
    std::memset(ActualPlane, 0x66, PLANESIZE);
    // A picture name from an earlier menu; the "/" in the file has to empty it and not leave it
    // standing.
    CopyField(menuvideo, sizeof menuvideo, "/cd/PICS/old.d");
    WriteFileBytes(Pc("MENUS/black.mnu"), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    ASSERT_EQ(LoadMMenu(Pc("MENUS/black.mnu").c_str(), MENUFILEMAX), 0);
    EXPECT_STREQ(menuvideo, "");
    EXPECT_EQ(PlanePixel(FrontPlane, 0, 0), 0u);
    EXPECT_EQ(PlanePixel(ActualPlane, 383, 279), 0u);
    EXPECT_TRUE(driver.boxes.empty());
}

// Failed loads report and leave the menu in memory as it was.
struct LoadFailure {
    const char* name;
    std::string content; // "" with missing: no file at all
    // Needed because a missing file and an empty one both have "" as content, yet are reported
    // with different messages.
    bool missing;
    bool readfault;
    // The complete list of boxes expected; an empty list means that the load has to fail without a
    // message.
    std::vector<std::string> boxes;
};

// The test list shows a case by its name, not as a dump of its bytes.
void PrintTo(const LoadFailure& c, std::ostream* os) {
    *os << c.name;
}

class MenuLoadFailure : public MenuFixture, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(MenuLoadFailure, KeepsTheMenu) {
    const LoadFailure& c = GetParam();
    // Each value set here differs from what a successful load would leave: that would set
    // activehotspot to 0 or keep -1 only with no hotspots, clear menualtered and put the new path
    // in menuname.
    SetHotspot(0, 1, 2, 3, 4, "/cd/keep");
    numhotspots = 1;
    activehotspot = -1;
    menualtered = 1;
    CopyField(menuname, sizeof menuname, "old.mnu");
    CopyField(timeoutname, sizeof timeoutname, "/cd/t");
    std::string path = Pc("MENUS/bad.mnu");
    if (!c.missing) WriteFileBytes(path, c.content);
    // Set only after the file has been written, so that the fault meets the load and not the
    // preparation.
    if (c.readfault) PlatInjectFault(PlatFault::Read, 1, true);
    // EXPECT and not ASSERT, so that a wrong result still reaches the line that clears the fault
    // and does not carry it into later tests.
    EXPECT_EQ(LoadMMenu(path.c_str(), MENUFILEMAX), -1);
    PlatClearFaults();
    EXPECT_EQ(MenuBoxes(driver), c.boxes);
    EXPECT_EQ(numhotspots, 1);
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/keep");
    EXPECT_EQ(activehotspot, -1);
    EXPECT_EQ(menualtered, 1);
    EXPECT_STREQ(menuname, "old.mnu");
    EXPECT_STREQ(timeoutname, "/cd/t");
}

// "VIDEO /" with its CR is 8 bytes, and 140693 spaces make 140701, one more than the 140700 that
// are still read. That file is refused before its contents are judged, and without a box.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuLoadFailure,
    ::testing::Values(
        LoadFailure{"Missing", "", true, false, {"Warning: Unable to open menu"}},
        LoadFailure{
            "TooLargeIsRefusedSilently", "VIDEO /\r" + std::string(140693, ' '), false, false, {}},
        LoadFailure{"ReadFallsShort",
                    "VIDEO /\rTIMEOUT / NO_RETURN\r",
                    false,
                    true,
                    {"Warning: Error reading menu file"}},
        LoadFailure{"NotAMenu",
                    "VIDEX /\rTIMEOUT / NO_RETURN\r",
                    false,
                    false,
                    {"Warning: Error parsing menu file"}},
        LoadFailure{"Empty", "", false, false, {"Warning: Error parsing menu file"}}),
    [](const ::testing::TestParamInfo<LoadFailure>& p) { return std::string(p.param.name); });

TEST_F(MenuFile, FileOfExactlyTheLimitIsRead) {
    std::string text = "VIDEO /\rTIMEOUT /cd/t RETURN\r";
    // Spaces bring the file to exactly 140700 bytes. They follow the CR of the TIMEOUT line and
    // must not disturb what was read before them.
    text += std::string(140700 - text.size(), ' ');
    WriteFileBytes(Pc("MENUS/full.mnu"), text);
    ASSERT_EQ(LoadMMenu(Pc("MENUS/full.mnu").c_str(), MENUFILEMAX), 0);
    EXPECT_STREQ(timeoutname, "/cd/t");
    // The limit is the caller's argument and includes its own value: the same file fails as soon
    // as the limit is one byte smaller.
    EXPECT_EQ(LoadMMenu(Pc("MENUS/full.mnu").c_str(), 140699), -1);
}

TEST_F(MenuFile, SaveWithoutAnyNameAsksForSaveAs) {
    menualtered = 1;
    // A null name means menuname, which is empty here, so there is nothing to save to.
    EXPECT_EQ(SaveMMenu(nullptr), -1);
    EXPECT_EQ(MenuBoxes(driver), std::vector<std::string>{"Note: No name for menu, use 'Save As'"});
    // A save that did not happen has to leave the menu marked as altered, or the change could
    // later be dropped without a question.
    EXPECT_EQ(menualtered, 1);
}

TEST_F(MenuFile, SaveIntoAMissingDirectoryReportsIt) {
    menualtered = 1;
    EXPECT_EQ(SaveMMenu(Pc("NODIR/x.mnu").c_str()), -1);
    // The reason on the line below the box's own text.
    EXPECT_EQ(MenuBoxes(driver),
              std::vector<std::string>{"Warning: Unable to open file\nNo such file or directory"});
    // The flag may be cleared only once the file is written.
    EXPECT_EQ(menualtered, 1);
}

TEST_F(MenuFile, EveryFaultOfASaveKeepsThePreviousFile) {
    std::string path = Pc("MENUS/keep.mnu");
    WriteFileBytes(path, kExample);
    // The arguments left out default to the branch /cd/SCRIPTS/a and activator 36, as the bytes
    // expected at the end show.
    SetHotspot(0, 1, 2, 3, 4);
    numhotspots = 1;
    menualtered = 1;
    const int faults = FaultSweep(
        PlatFault::Any, false,
        [&] {
            driver.boxes.clear();
            SaveMMenu(path.c_str());
        },
        [&](int n) {
            // The first fault hits the open and has its own message; the later ones, up to and
            // including the rename, are reported as write errors.
            EXPECT_EQ(MenuBoxes(driver),
                      std::vector<std::string>{n == 1 ? "Warning: Unable to open file\nit could "
                                                        "not be opened"
                                                      : "Warning: Error writing file\nit could "
                                                        "not be written"});
            // The old file stays whole at every step because the new text takes its place only
            // with the final rename.
            EXPECT_EQ(ReadFileBytes(path), kExample);
            EXPECT_EQ(menualtered, 1);
            // A failed save also has to remove whatever it had begun to write: keep.mnu is the
            // only file allowed in the directory.
            EXPECT_EQ(StrayFiles(Pc("MENUS/"), {"keep.mnu"}), "");
        });
    // The three lines are VIDEO, the one REGION and TIMEOUT, so this count goes with the single
    // hotspot set above.
    EXPECT_EQ(faults, 5); // the open, three lines, the rename
    EXPECT_EQ(menualtered, 0);
    EXPECT_EQ(ReadFileBytes(path),
              "VIDEO /\rREGION /cd/SCRIPTS/a NO_RETURN D_RECT 1 2 3 4 36\rTIMEOUT / NO_RETURN\r");
}

// NewMMenu: what is asked, and what is left of the menu afterwards.
struct NewCase {
    const char* name;
    bool altered;
    // Queued in every case, even when the menu is unaltered and no question should use it.
    int answer;
    // False queues an empty choice, which the editor sees as a cancelled file dialog.
    bool choosefile;
    // True points the chosen name into a directory that does not exist, so the save fails after
    // the dialog was accepted.
    bool savefails;
    bool emptied;
    // Whether MENUS/new.mnu has to exist afterwards.
    bool saved;
};

// The test list shows a case by its name, not as a dump of its bytes.
void PrintTo(const NewCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuNew : public MenuFixture, public ::testing::WithParamInterface<NewCase> {};

TEST_P(MenuNew, Outcome) {
    const NewCase& c = GetParam();
    CopyField(menuvideo, sizeof menuvideo, "/cd/PICS/back.d");
    SetHotspot(0, 10, 20, 30, 40);
    SetHotspot(1, 50, 60, 70, 80);
    // Two hotspots with the second one active, so that a kept menu (2 and 1) cannot be mistaken
    // for an emptied one (0 and -1).
    numhotspots = 2;
    activehotspot = 1;
    CopyField(menuname, sizeof menuname, "named.mnu");
    CopyField(timeoutname, sizeof timeoutname, "/cd/t");
    timeoutreturn = 1;
    menualtered = c.altered;
    driver.answers.push_back(c.answer);
    std::string target = c.savefails ? Pc("NODIR/new.mnu") : Pc("MENUS/new.mnu");
    if (c.choosefile)
        driver.files.push_back(target);
    else
        driver.files.push_back(std::nullopt);

    // The result is 0 even when the user cancels or the save fails, so only the state checked
    // below tells the outcomes apart.
    EXPECT_EQ(NewMMenu(nullptr), 0);

    if (c.altered) {
        ASSERT_GE(driver.boxes.size(), 1u);
        EXPECT_EQ(driver.boxes[0].text, "Current menu has been altered, save it now?");
        EXPECT_EQ(driver.boxes[0].title, "Warning");
        EXPECT_EQ(driver.boxes[0].flags & MB_BUTTONMASK, MB_YESNOCANCEL);
        EXPECT_EQ(driver.boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    } else {
        EXPECT_TRUE(driver.boxes.empty());
    }
    // Yes opens the file dialog although menuname is already set: the menu is saved under a name
    // chosen there, not over named.mnu.
    if (c.altered && c.answer == IDYES) {
        ASSERT_EQ(driver.filedialogs.size(), 1u);
        const auto& fd = driver.filedialogs[0];
        EXPECT_TRUE(fd.save);
        EXPECT_EQ(fd.initialdir, Pc("MENUS"));
        ASSERT_EQ(fd.filters.size(), 1u);
        EXPECT_EQ(fd.filters[0].first, "Menus");
        EXPECT_EQ(fd.filters[0].second, "*.*");
    } else {
        EXPECT_TRUE(driver.filedialogs.empty());
    }
    EXPECT_EQ(FileExistsExact(Pc("MENUS/new.mnu")), c.saved);
    if (c.emptied) {
        EXPECT_EQ(numhotspots, 0);
        EXPECT_EQ(activehotspot, -1);
        EXPECT_STREQ(menuname, "");
        EXPECT_STREQ(timeoutname, "");
        EXPECT_EQ(timeoutreturn, 0);
        EXPECT_EQ(menualtered, 0);
    } else {
        // Every case that keeps the menu started out altered, so the flag has to be 1 still and
        // the next attempt asks again.
        EXPECT_EQ(numhotspots, 2);
        EXPECT_EQ(activehotspot, 1);
        EXPECT_STREQ(menuname, "named.mnu");
        EXPECT_STREQ(timeoutname, "/cd/t");
        EXPECT_EQ(menualtered, 1);
    }
    // The background picture stays whatever happens.
    EXPECT_STREQ(menuvideo, "/cd/PICS/back.d");
}

// An altered menu is emptied in two cases only: after No, and after Yes with a save that
// succeeded. Cancel at the question, a cancelled dialog and a failed save all keep it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuNew,
    ::testing::Values(NewCase{"Unaltered", false, IDYES, false, false, true, false},
                      NewCase{"No", true, IDNO, false, false, true, false},
                      NewCase{"Cancel", true, IDCANCEL, false, false, false, false},
                      NewCase{"YesThenDialogCancelled", true, IDYES, false, false, false, false},
                      NewCase{"YesThenSaveFails", true, IDYES, true, true, false, false},
                      NewCase{"YesAndSaved", true, IDYES, true, false, true, true}),
    [](const ::testing::TestParamInfo<NewCase>& p) { return std::string(p.param.name); });

TEST_F(MenuFile, YesSavesTheMenuBeforeEmptyingIt) {
    // ACT_LUP is written as 16 in the expected line.
    SetHotspot(0, 10, 20, 30, 40, "/cd/SCRIPTS/go", ACT_LUP);
    numhotspots = 1;
    menualtered = 1;
    driver.answers.push_back(IDYES);
    driver.files.push_back(Pc("MENUS/kept.mnu"));
    NewMMenu(nullptr);
    // The order matters: had the menu been emptied before the save, the file would hold only its
    // VIDEO and TIMEOUT lines.
    EXPECT_EQ(
        ReadFileBytes(Pc("MENUS/kept.mnu")),
        "VIDEO /\rREGION /cd/SCRIPTS/go NO_RETURN D_RECT 10 20 30 40 16\rTIMEOUT / NO_RETURN\r");
}

// quorvane-cli menu over the same files.
CliResult RunCli(const std::string& args, const std::string& errfile) {
    return RunQuorvaneCli("menu " + args, errfile);
}

TEST_F(MenuFile, CliPrintsTheMenuAndSavesItBack) {
    WritePicFile(Pc("PICS/MAINMENU.D"), PicSolid(384, 280, 1, 2, 3));
    WriteFileBytes(Pc("MENUS/main.mnu"), kExample);
    const std::string prj = dir.file("test.prj");
    // Writes the fixture's path mapping to a project file, which --project hands to the command so
    // that /cd/ leads to the same directories.
    SaveProject(prj.c_str(), &theprefs);
    ASSERT_TRUE(driver.boxes.empty());

    CliResult run =
        RunCli(Pc("MENUS/main.mnu") + " --project " + prj + " --save " + Pc("MENUS/out.mnu"),
               dir.file("err.txt"));
    EXPECT_EQ(run.status, 0);
    // Each hotspot line gives the index, the transparent flag, the returner flag, the four
    // coordinates, the activator and the branch. The flags come first here, unlike in Rec.
    EXPECT_EQ(run.out, "video=/cd/pics/mainmenu.d\n"
                       "0 0 1 100 80 300 200 36 /cd/scripts/intro\n"
                       "1 1 0 400 80 600 200 16 $MM_continue\n"
                       "2 0 0 100 300 300 420 36 /\n"
                       "timeout=/cd/scripts/idle\n"
                       "timeoutreturn=0\n");
    EXPECT_EQ(run.err, ""); // the picture was found through the project's paths
    EXPECT_EQ(ReadFileBytes(Pc("MENUS/out.mnu")), kExample);

    run = RunCli(Pc("MENUS/none.mnu") + " --project " + prj, dir.file("err.txt"));
    EXPECT_EQ(run.status, 1);
    // A failed load prints nothing on standard output, not even a partial listing.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Warning: Unable to open menu\n"), std::string::npos) << run.err;

    run = RunCli(Pc("MENUS/main.mnu") + " --project " + prj + " --save " + Pc("NODIR/out.mnu"),
                 dir.file("err.txt"));
    EXPECT_EQ(run.status, 1);
    // The message is looked up with its line end because the system's reason follows on a line of
    // its own.
    EXPECT_NE(run.err.find("Warning: Unable to open file\n"), std::string::npos) << run.err;

    // Read in part: the reason on standard error, status 1, nothing saved.
    const std::string big = ManyHotspots(300);
    WriteFileBytes(Pc("MENUS/big.mnu"), big);
    run = RunCli(Pc("MENUS/big.mnu") + " --project " + prj + " --save " + Pc("MENUS/big.mnu"),
                 dir.file("err.txt"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Warning: Only 258 of the lines of " + Pc("MENUS/big.mnu") +
                           " were read: it has more than 256 hotspots\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("big.mnu: read in part; "), std::string::npos) << run.err;
    // The save was aimed at the file that was read in part. Unchanged bytes show that the 44
    // hotspots that did not fit are still there.
    EXPECT_EQ(ReadFileBytes(Pc("MENUS/big.mnu")), big);
}

} // namespace
