// SPDX-License-Identifier: GPL-3.0-or-later
// The author checks: for each check a small title that trips it and the
// same title mended, which does not; the demo title passes them all;
// Analysis, Author Checks writes CHECKS.TXT beside ANALYSIS.TXT and shows
// it.
#include "checks/checks.h"

#include "platform/headless/headless.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "script/script.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"
#include "support/testutil.h"
#include "support/titlemap.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;

// Script lines "START COMMAND PARAMS" with the two blanks around the
// command as tabs ("Pause Video" and the like are not needed here).
std::string S(std::initializer_list<std::string> lines) {
    // Each line needs at least one blank: the first find is used unchecked, so a line without one
    // would index past the string.
    std::string text;
    for (std::string l : lines) {
        const size_t a = l.find(' ');
        l[a] = '\t';
        // Searching again from a works because l[a] is already a tab. "0 Wait /cd/m.mnu 10:00"
        // gets tabs around Wait and keeps its third blank inside the parameters; "1 Wait" has no
        // second blank and gets one tab.
        if (const size_t b = l.find(' ', a); b != std::string::npos) l[b] = '\t';
        text += l + "\r";
    }
    return text;
}

std::string M(const std::string& video, std::initializer_list<std::string> hotspots,
              const std::string& timeout = "/ NO_RETURN") {
    std::string text = "VIDEO " + video + "\r";
    // All hotspots branch to /cd/hot, so a title with hotspots has to supply a file "hot" as well.
    for (const std::string& h : hotspots)
        text += "REGION /cd/hot NO_RETURN D_RECT " + h + " 4\r";
    return text + "TIMEOUT " + timeout + "\r";
}

// Holds the title directory and the headless driver for one test. Run may be called many times in
// a test, and each call replaces the directory and the path mapping.
class Checks : public ::testing::Test {
  protected:
    void SetUp() override {
        // The preferences block is global and outlives a test, so it is set up only when no
        // earlier test in the process has done so.
        if (!theprefsblock) {
            ASSERT_EQ(InitPrefs(), 0);
        }
        MapTitle({}, OtherEntries::Empty);
        HeadlessSetDriver(&driver);
    }
    // The driver is a member and dies with the fixture, so the global pointer to it must be
    // cleared first.
    void TearDown() override { HeadlessSetDriver(nullptr); }

    // Writes files into a fresh directory mapped as /cd/ and checks /cd/main.
    std::vector<CHECKFINDING> Run(const Files& files) {
        // A new directory for each call keeps the files of the tripping title out of the mended
        // one.
        dir = std::make_unique<TempDir>();
        MapTitle({{"/cd/", dir->path()}}, OtherEntries::Empty);
        CopyField(defpname, sizeof defpname, dir->path().c_str());
        // Every title gets this picture and the sound below. Hotspots count two units to a pixel,
        // so the 100 pixels end at 200: a right edge of 200 just fits and 300 does not.
        WritePicFile(dir->file("a.cl8"), PicSolid(100, 100, 10, 20, 30));
        // 48000 samples in two channels at 8000 a second. A next line at 01:00 comes before the
        // sound ends, one at 04:00 after it.
        std::vector<int16_t> samples(2 * 8000 * 3); // three seconds
        WriteWavFile(dir->file("s.wav"), 8000, 2, samples);
        for (const auto& [name, text] : files)
            WriteFileBytes(dir->file(name), text);
        std::vector<CHECKFINDING> out;
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(AuthorChecks("/cd/main", &out), 0);
        return out;
    }

    std::unique_ptr<TempDir> dir;
    ScriptedDriver driver;
};

TEST_F(Checks, EachCheckTripsOnItsTrapAndNotOnTheMendedTitle) {
    struct Case {
        int check;
        const char* where; // FILE:LINE of the finding in the title that trips it
        Files trips, mended;
    };
    const std::string hot = S({"0 Set_var A 1"});
    // The pairs differ as little as the check allows. A hotspot 10 10 400 390 lies wholly under 0
    // 0 400 400, sharing its right edge; with 401 it sticks out by one unit and is no longer
    // covered.
    const Case cases[] = {
        {CHK_LASTLINE,
         "/cd/main:2",
         {{"main", S({"0 Set_var A 1", "30 Cut /cd/a.cl8"})}},
         // Off last is the black the end shows anyway.
         {{"main", S({"30 Cut /cd/a.cl8", "60 Off"})}}},
        {CHK_MENUNOWAIT,
         "/cd/main:1",
         {{"main", S({"0 Menu /cd/m.mnu", "30 Set_var A 1"})}, {"m.mnu", M("/", {})}},
         {{"main", S({"0 Menu /cd/m.mnu", "30 Menu_off"})}, {"m.mnu", M("/", {})}}},
        {CHK_HOTSPOTOUTSIDE,
         "/cd/m.mnu:3",
         {{"main", S({"0 Wait /cd/m.mnu"})},
          {"m.mnu", M("/cd/a.cl8", {"0 0 100 100", "100 100 300 150"})},
          {"hot", hot}},
         {{"main", S({"0 Wait /cd/m.mnu"})},
          {"m.mnu", M("/cd/a.cl8", {"0 0 100 100", "100 100 200 150"})},
          {"hot", hot}}},
        {CHK_HOTSPOTCOVERED,
         "/cd/m.mnu:3",
         {{"main", S({"0 Wait /cd/m.mnu"})},
          {"m.mnu", M("/", {"0 0 400 400", "10 10 400 390"})},
          {"hot", hot}},
         {{"main", S({"0 Wait /cd/m.mnu"})},
          {"m.mnu", M("/", {"0 0 400 400", "10 10 401 390"})},
          {"hot", hot}}},
        {CHK_MENUPICTURE,
         "/cd/m.mnu:1",
         {{"main", S({"0 Wait /cd/m.mnu"})}, {"m.mnu", M("/cd/gone.cl8", {})}},
         {{"main", S({"0 Wait /cd/m.mnu"})}, {"m.mnu", M("/cd/a.cl8", {})}}},
        {CHK_TIMEOUTNOSCRIPT,
         "/cd/main:1",
         {{"main", S({"0 Wait /cd/m.mnu 10:00"})}, {"m.mnu", M("/", {})}},
         {{"main", S({"0 Wait /cd/m.mnu"})}, {"m.mnu", M("/", {})}}},
        {CHK_SCRIPTNOTIMEOUT,
         "/cd/main:1",
         {{"main", S({"0 Wait /cd/m.mnu"})}, {"m.mnu", M("/", {}, "/cd/hot RETURN")}, {"hot", hot}},
         {{"main", S({"0 Wait /cd/m.mnu 10:00"})},
          {"m.mnu", M("/", {}, "/cd/hot RETURN")},
          {"hot", hot}}},
        {CHK_SOUNDFILE,
         "/cd/main:1",
         {{"main", S({"0 Play /cd/gone.wav", "1 Wait"})}},
         {{"main", S({"0 Play /cd/s.wav", "1 Wait"})}}},
        {CHK_SOUNDFILE,
         "/cd/main:1",
         {{"main", S({"0 Loop /cd/main", "1 Wait"})}}, // a script is no sound
         {{"main", S({"0 Loop /cd/s.wav", "1 Wait"})}}},
        {CHK_SOUNDLONG,
         "/cd/main:1",
         {{"main", S({"0 Play /cd/s.wav", "01:00 Set_var A 1"})}},
         {{"main", S({"0 Play /cd/s.wav", "04:00 Set_var A 1"})}}},
        {CHK_UNREACHED,
         "/cd/lost",
         {{"main", S({"0 Set_var A 1"})}, {"lost", hot}},
         {{"main", S({"0 Br_alwys_nr /cd/lost"})}, {"lost", hot}}},
        {CHK_BRANCHLOOP,
         "/cd/main:1",
         {{"main", S({"0 Br_alwys_nr /cd/b"})}, {"b", S({"0 Br_alwys_r /cd/main"})}},
         {{"main", S({"0 Br_alwys_nr /cd/b"})}, {"b", S({"0 Wait", "1 Br_alwys_r /cd/main"})}}},
        {CHK_TEXTOUTSIDE,
         "/cd/main:1",
         {{"main", S({"0 Text ^Hello world^ 700 100", "1 Wait"})}},
         {{"main", S({"0 Text ^Hello world^ 600 100", "1 Wait"})}}},
        {CHK_CODING,
         "/cd/main:1",
         {{"main", S({"0 Cut /cd/b.dyv", "1 Wait"})},
          {"b.dyv", PicFileBytes(PicSolid(8, 8, 1, 2, 3))}},
         {{"main", S({"0 Cut /cd/b.cl8", "1 Wait"})},
          {"b.cl8", PicFileBytes(PicSolid(8, 8, 1, 2, 3))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AuthorCheckTag(c.check));
        std::vector<std::string> found;
        for (const CHECKFINDING& f : Run(c.trips))
            if (f.check == c.check)
                found.push_back(f.file + (f.line ? ":" + std::to_string(f.line) : ""));
        // Comparing whole lists fails on a missing finding, a wrong place and a duplicate alike.
        EXPECT_EQ(found, std::vector<std::string>{c.where});
        for (const CHECKFINDING& f : Run(c.mended))
            EXPECT_NE(f.check, c.check) << AuthorCheckLine(f);
    }
}

TEST_F(Checks, TheDemoTitlePassesThemAll) {
    const std::string demo = std::string(QUORVANE_SOURCE_DIR) + "/data/demo/";
    MapTitle({{"/h0/", demo + "h0/"}, {"/cd/", demo + "cd/"}}, OtherEntries::Empty);
    std::vector<CHECKFINDING> out;
    ASSERT_EQ(AuthorChecks("/h0/SCRIPTS/INTRO.SCR", &out), 0);
    // One failure per finding, so a single run lists everything wrong with the demo.
    for (const CHECKFINDING& f : out)
        ADD_FAILURE() << AuthorCheckLine(f);
    // A script that is not there gives -1, which keeps it apart from a title with no findings.
    EXPECT_EQ(AuthorChecks("/h0/SCRIPTS/NONE.SCR", &out), -1);
}

class AuthorChecksCommand : public ShellFixture {};

TEST_F(AuthorChecksCommand, WritesChecksTxtBesideAnalysisTxtAndShowsIt) {
    // Planted so that the last expectation can tell whether the command touched it.
    WriteFileBytes(dir.file("ANALYSIS.TXT"), "an earlier analysis\r\n");
    const std::string main = dir.file("main.scr");
    WriteFileBytes(main, S({"0 Cut " + dir.file("none.cl8")}));
    CopyField(scriptname, sizeof scriptname, main.c_str());
    // With the earlier viewers gone, the one found after the command must have been opened by it.
    HeadlessClearViewers();
    Command(IDM_AUTHORCHECKS);
    const HeadlessViewer* v = HeadlessLastTextViewer();
    // ASSERT, because the next line dereferences v.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->path, dir.file("CHECKS.TXT"));
    // The whole file is compared, so the heading, the blank lines, the CR LF endings and the
    // closing count are all fixed here. The script is named by its /h0/ path although scriptname
    // was given the host path.
    EXPECT_EQ(ReadFileBytes(dir.file("CHECKS.TXT")),
              "Author checks of /h0/main.scr\r\n\r\n/h0/main.scr:1: the last line (Cut) changes "
              "the picture, which is never seen: the last line "
              "has no duration [last-line]\r\n\r\n1 finding(s)\r\n");
    EXPECT_EQ(ReadFileBytes(dir.file("ANALYSIS.TXT")), "an earlier analysis\r\n");
}

} // namespace
