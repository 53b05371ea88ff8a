// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis: reports of both styles over small titles built on disk,
// the list of scripts, the timing check, the menu scan and the failures
// that stop an analysis before its report exists.
#include "analysis/analysis.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "script/script.h"
#include "support/scripttext.h"
#include "support/testutil.h"
#include "support/titlemap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Kept with plain LF ends. The report on disk has CR LF, so tests pass this through CRLF() before
// comparing with the file, while the command line test compares it as it is with what the program
// prints.
const std::string OPENING = "Please make sure you have read the Analysis section in\n"
                            "the help file before trying to interpret these results\n\n";

// Puts a CR before each LF and leaves all other characters alone. Expected text must therefore be
// written with bare LF: a "\r\n" passed in would come out as "\r\r\n" and match nothing in a
// report.
std::string CRLF(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The closing lines of a report. The arguments come in the same order as in ExpectCounts: timing
// warnings, files not found, others. Totals(1, 1, 0) matches a run that leaves anwarnt 1, anwarne
// 1 and anwarno 0.
std::string Totals(int t, int e, int o) {
    return std::to_string(t) + " Timing Warnings,\n" + std::to_string(e) + " Files not found,\n" +
           std::to_string(o) + " other warnings and errors\n";
}

// Menu file text: each line ended by a CR.
std::string MenuText(std::initializer_list<std::string> lines) {
    return ScriptText(lines);
}

// Base of the tests that run an analysis. Both target roots, /h0/ and /cd/, lie inside one
// temporary directory, and the report is written at the top of that directory, so a test reads
// back just what its own run left there.
class Analysis : public ::testing::Test {
  protected:
    TempDir dir;
    // Collects the message boxes a run shows in driver.boxes, in order. A test can also hang a
    // function on onbox, which runs while a box is up.
    ScriptedDriver driver;

    // The preferences come first because PC() maps paths with theprefs. defpname is the directory
    // ANALYSIS.TXT is written to, and it ends in a slash. The clock is set to a fixed tick count
    // and does not move by itself, which is why the reports of these runs can be compared down to
    // "in 0 second(s)".
    void SetUp() override {
        ASSERT_EQ(InitPrefs(), 0);
        MapTitle({{"/h0/", dir.path() + "h0/"}, {"/cd/", dir.path() + "cd/"}}, OtherEntries::Empty);
        CopyField(defpname, sizeof defpname, dir.path().c_str());
        HeadlessSetDriver(&driver);
        HeadlessSetTickCount(5000);
        PlatClearFaults();
    }
    // The driver is a member of the fixture, so it has to be detached here, before the fixture is
    // destroyed and the pointer held by the platform goes stale. Faults are cleared again in case
    // a failed ASSERT left a test early with one still set.
    void TearDown() override {
        HeadlessSetDriver(nullptr);
        PlatClearFaults();
        FreePrefs();
    }

    // Maps a target path with the same preferences the analysis uses, so a file made through here
    // is the one Analyse looks for. It checks with EXPECT because a gtest ASSERT cannot be used in
    // a function that returns a value.
    std::string PC(const std::string& target) {
        char out[PATHBUFSIZE];
        EXPECT_EQ(ParsePathToPC(target.c_str(), out, theprefs.quopaths, theprefs.pcpaths), 0)
            << target;
        return out;
    }
    // Writes a file where the target path maps to.
    void Put(const std::string& target, const std::string& bytes) {
        std::string pc = PC(target);
        // Makes the directories on the way, so tests may name files at any depth and in any order.
        std::filesystem::create_directories(std::filesystem::path(pc).parent_path());
        WriteFileBytes(pc, bytes);
    }
    std::string Report() { return ReadFileBytes(dir.file("ANALYSIS.TXT")); }
    // Reads the counters that the last Analyse left in its globals. They start afresh with each
    // run: in APartialReadIsAnOtherWarning two runs in a row give 1 and then 2 other warnings, not
    // 1 and then 3.
    void ExpectCounts(int t, int e, int o) {
        EXPECT_EQ(anwarnt, t);
        EXPECT_EQ(anwarne, e);
        EXPECT_EQ(anwarno, o);
    }
    // The report between the opening and the summary line.
    std::string Body() {
        std::string r = Report();
        size_t from = r.find(CRLF(OPENING));
        // The search is from the end, for the last summary line. The line end it matches is the
        // one directly before "Analyzed", so a body whose last line is ended keeps that end, and a
        // message written without one, such as "Error parsing menu", comes back without one.
        size_t to = r.rfind("\r\nAnalyzed ");
        // A text no report contains, so that a missing or broken report fails the comparison with
        // a readable message instead of making substr throw.
        if (from == std::string::npos || to == std::string::npos) return "(no report)";
        from += CRLF(OPENING).size();
        return r.substr(from, to - from);
    }
};

TEST_F(Analysis, SingleScriptReportIsTheDocumentedOne) {
    // title.d is left out on disk and gives the missing file. The pictures at 10:00 and 10:05 are
    // 5 apart, under the limit of 20, and give the timing warning; 00:00 and 10:00 are far enough
    // apart.
    Put("/cd/SCRIPTS/intro", ScriptText({WrittenLine("00:00", "Background", "/cd/video/title.d"),
                                         WrittenLine("10:00", "Cut", "/cd/video/one.d"),
                                         WrittenLine("10:05", "Cut", "/cd/video/two.d")}));
    Put("/cd/video/one.d", "pic");
    Put("/cd/video/two.d", "pic");
    // A report is already there, and the whole file is compared below, so the test fails if the
    // new text is added to the old or leaves some of it behind.
    WriteFileBytes(dir.file("ANALYSIS.TXT"),
                   "an earlier report, much longer than the new one will be...");
    // The script is not a compacted one, so 1 is the value a careless run would overwrite.
    // CompactedScriptIsNotTimed tries the opposite pair, a compacted script with the mark at 0.
    iscompressed = 1;
    // Forgets earlier viewers, so the one found after the run must have been opened by it.
    HeadlessClearViewers();

    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/intro").c_str(), 1), 0);

    EXPECT_EQ(Report(), CRLF(OPENING +
                             "Analysis of single script: /cd/SCRIPTS/intro\n"
                             "Warning: /cd/video/title.d doesn't exist\n"
                             "Warning: possible timing error at 10:05\n"
                             "between /cd/video/one.d and /cd/video/two.d\n"
                             "\nAnalyzed 1 script in 0 second(s)\n" +
                             Totals(1, 1, 0)));
    ExpectCounts(1, 1, 0);
    EXPECT_EQ(iscompressed, 1) << "the Script Creator's mark is put back";
    EXPECT_TRUE(driver.boxes.empty());
    const HeadlessViewer* viewer = HeadlessLastTextViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->path, dir.file("ANALYSIS.TXT"));
    EXPECT_EQ(viewer->text, Report());
    // The list of scripts and the buffers for script and menu are globals. A finished run must
    // leave them null, or the next one would start on old data.
    EXPECT_EQ(anfirst, nullptr);
    EXPECT_EQ(anscriptdata, nullptr);
    EXPECT_EQ(anmenudata, nullptr);
}

TEST_F(Analysis, CompactedScriptIsNotTimed) {
    // The cuts are only 1 apart and would be a timing warning in a plain script. Both pictures
    // exist, if empty, so nothing else can add to the counts.
    Put("/cd/SCRIPTS/c", ScriptText({";COMPACTED", WrittenLine("00:00", "Cut", "/cd/a.d"),
                                     WrittenLine("00:01", "Cut", "/cd/b.d")}));
    Put("/cd/a.d", "");
    Put("/cd/b.d", "");
    iscompressed = 0;
    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/c").c_str(), 1), 0);
    EXPECT_EQ(Body(), CRLF("Analysis of single script: /cd/SCRIPTS/c\n"
                           "Unable to check for timing errors on compacted scripts...\n"));
    // The line about compacted scripts is a remark, not a warning: all three counters stay at 0.
    ExpectCounts(0, 0, 0);
    EXPECT_EQ(iscompressed, 0);
}

// A script read in part is checked as far as it was read; the report says
// what was not read and counts it among the other warnings, in both styles.
TEST_F(Analysis, APartialReadIsAnOtherWarning) {
    // The second line has the letter O where a digit belongs, so reading stops after the first.
    // That first line names script b, which is how the run over the entire project still gets
    // there.
    Put("/cd/SCRIPTS/a",
        ScriptText({WrittenLine("00:00", "Br_alwys_r", "/cd/SCRIPTS/b"), "0O:20 Cut"}));
    // No CR anywhere, so the line ends are wrong for the whole file, not for a single line. The
    // message about it differs from the one for script a.
    Put("/cd/SCRIPTS/b", "00:00\tOff\n00:10\tOff\n");
    const std::string a = PC("/cd/SCRIPTS/a"), b = PC("/cd/SCRIPTS/b");
    // These messages give the PC path, while the "Script:" headings give the target path.
    const std::string notea =
        "Only 1 of the lines of " + a + " were read: line 2 does not begin with a timecode\n";
    const std::string noteb =
        "Only 1 of the lines of " + b + " were read: its lines end with LF, not CR\n";
    ASSERT_EQ(Analyse(a.c_str(), 1), 0);
    EXPECT_EQ(Body(), CRLF("Analysis of single script: /cd/SCRIPTS/a\n" + notea));
    ExpectCounts(0, 0, 1);
    ASSERT_EQ(Analyse(a.c_str(), 0), 0);
    EXPECT_EQ(Body(), CRLF("Analysis of entire project\n\nScript: /cd/SCRIPTS/a\n" + notea +
                           "\nScript: /cd/SCRIPTS/b\n" + noteb));
    ExpectCounts(0, 0, 2);
}

// A name the read cut is not the script's: playback never opens it, so it
// is not found even where a file of the cut name exists, and no menu or
// script of that name is looked into.
TEST_F(Analysis, ANameCutByTheReadIsNotFound) {
    // "AB.CL8" is 6 characters and the 33 that follow make 39. The script below names the same
    // with 21 more, 60 in all, so that reading it leaves exactly this name in the slot.
    const std::string cut = "AB.CL8" + std::string(33, 'Y'); // fills the 39 of the slot
    // Files of the cut name exist as picture, menu and script on purpose. A check that merely
    // asked the disk for the shortened name would find all three and report nothing.
    Put("/cd/PICS/" + cut, "");
    Put("/cd/MENUS/" + cut, MenuText({"VIDEO /", "TIMEOUT / NO_RETURN"}));
    Put("/cd/SCRIPTS/" + cut, ScriptText({"00:00 Off"}));
    const std::string more(21, 'Y');
    Put("/cd/SCRIPTS/a",
        ScriptText({"00:00\tCut\t/cd/PICS/" + cut + more, "00:30\tMenu\t/cd/MENUS/" + cut + more,
                    "01:00\tBr_alwys_nr\t/cd/SCRIPTS/" + cut + more}));
    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 0), 0);
    // There is no "Menu:" line and no second "Script:" heading, so neither file was opened. The
    // script name is reported twice, once by the file check and once by the branch check, which
    // makes 4 missing files with the picture and the menu.
    EXPECT_EQ(Body(), CRLF("Analysis of entire project\n\nScript: /cd/SCRIPTS/a\nNot all of " +
                           PC("/cd/SCRIPTS/a") +
                           " was read: line 1: field too long\n"
                           "Warning: /cd/PICS/" +
                           cut + " doesn't exist\nWarning: /cd/MENUS/" + cut +
                           " doesn't exist\nWarning: /cd/SCRIPTS/" + cut +
                           " doesn't exist\nWarning: /cd/SCRIPTS/" + cut + " doesn't exist\n"));
    ExpectCounts(0, 4, 1);
}

// Menus are read as playback reads them: past the table's 256 hotspots
// nothing is reached, and a menu read in part says so as an other warning;
// a target too long for its slot is not found.
TEST_F(Analysis, AMenuReadInPartIsAnOtherWarning) {
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Menu", "/cd/MENUS/m")}));
    Put("/cd/SCRIPTS/b", ScriptText({"00:00 Off"}));
    // "/cd/SCRIPTS/b" is 13 characters and 243 more make 256, one of them too many for the slot.
    // The existing script b has the same beginning, so finding it by a shortened name would show
    // up as a missing warning.
    const std::string b256 = "/cd/SCRIPTS/b" + std::string(243, 'b'); // 256 characters
    // Hotspot 281 names a missing script, which playback never reaches.
    std::string many = "VIDEO /\r";
    // The index counts from 0, so 280 is hotspot 281, past the 256 that are kept. All others name
    // script b, which exists; a single missing file in the count would mean the scan went too far.
    for (int i = 0; i < 300; ++i)
        many += "REGION " + std::string(i == 280 ? "/cd/SCRIPTS/gone" : "/cd/SCRIPTS/b") +
                " NO_RETURN D_RECT 0 0 1 1 36\r";
    many += "TIMEOUT / NO_RETURN\r";
    const struct {
        const char* what;
        std::string menu;
        std::string body;
        int missing;
    } cases[] = {
        {"300 hotspots", many,
         "Only 258 of the lines of /cd/MENUS/m were read: it has more than 256 hotspots\n", 0},
        {"a branch of 256 characters",
         MenuText(
             {"VIDEO /", "REGION " + b256 + " NO_RETURN D_RECT 0 0 1 1 36", "TIMEOUT / NO_RETURN"}),
         "Not all of /cd/MENUS/m was read: line 2: field too long\nWarning: " + b256 +
             " doesn't exist\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases overwrite the same menu file, so each run has to read it anew.
        Put("/cd/MENUS/m", c.menu);
        ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 1), 0);
        EXPECT_EQ(Body(),
                  CRLF("Analysis of single script: /cd/SCRIPTS/a\nMenu: /cd/MENUS/m\n" + c.body));
        ExpectCounts(0, c.missing, 1);
    }
}

// Scripts that name each other are analysed once each, under the name the
// start script gets from the path table.
TEST_F(Analysis, ScriptsBranchingToEachOtherAreEachAnalysedOnce) {
    // The two scripts form a circle. The walk ends only because the branch back to a is recognised
    // as already listed; otherwise it would go round without end.
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Br_alwys_r", "/cd/SCRIPTS/b")}));
    Put("/cd/SCRIPTS/b", ScriptText({WrittenLine("00:00", "Br_alwys_nr", "/cd/SCRIPTS/a")}));
    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 0), 0);
    EXPECT_EQ(Report(), CRLF(OPENING +
                             "Analysis of entire project\n"
                             "\nScript: /cd/SCRIPTS/a\n"
                             "\nScript: /cd/SCRIPTS/b\n"
                             "\nAnalyzed 2 script(s) in 0 second(s)\n" +
                             Totals(0, 0, 0)));
}

// The start script gets its file name in lower case; the scripts that name
// the same file in the title's upper case, or its directory in lower case,
// reach the script already analysed.
TEST_F(Analysis, OneFileUnderTwoSpellingsIsAnalysedOnce) {
    // ANAdd compares names exactly and would take both spellings as separate scripts. That they
    // count as one must come from looking at which file a name leads to, before the name is added.
    Put("/cd/SCRIPTS/S000.SCR",
        ScriptText({WrittenLine("00:00", "Br_alwys_r", "/cd/SCRIPTS/S001.SCR")}));
    Put("/cd/SCRIPTS/S001.SCR",
        ScriptText({WrittenLine("00:00", "Br_alwys_r", "/cd/SCRIPTS/S000.SCR"),
                    WrittenLine("00:01", "Br_alwys_nr", "/cd/scripts/s001.scr")}));
    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/S000.SCR").c_str(), 0), 0);
    EXPECT_EQ(Report(), CRLF(OPENING +
                             "Analysis of entire project\n"
                             "\nScript: /cd/SCRIPTS/s000.scr\n"
                             "\nScript: /cd/SCRIPTS/S001.SCR\n"
                             "\nAnalyzed 2 script(s) in 0 second(s)\n" +
                             Totals(0, 0, 0)));
}

// The file system is asked once a path a run: a picture named on every line
// under two spellings gets one "Several files match" box, not one a line,
// and is missing on every line; a menu two scripts name is checked for each.
TEST_F(Analysis, EachPathIsLookedUpOnceARun) {
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Cut", "/cd/video/p.d"),
                                     WrittenLine("05:00", "Cut", "/cd/video/p.d"),
                                     WrittenLine("05:20", "Menu", "/cd/MENUS/m"),
                                     WrittenLine("05:30", "Br_alwys_r", "/cd/SCRIPTS/b")}));
    Put("/cd/SCRIPTS/b", ScriptText({WrittenLine("00:00", "Cut", "/cd/video/p.d"),
                                     WrittenLine("00:10", "Menu", "/cd/MENUS/m")}));
    Put("/cd/MENUS/m", MenuText({"VIDEO /", "REGION /cd/SCRIPTS/gone NO_RETURN D_RECT 0 0 9 9 16",
                                 "TIMEOUT / NO_RETURN"}));
    // Neither name is spelled like p.d, but both match it when case is ignored, so the lookup
    // cannot choose. This needs a file system that keeps the two names apart.
    Put("/cd/video/P.D", "pic");
    Put("/cd/video/p.D", "pic");

    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 0), 0);
    const std::string p = "Warning: /cd/video/p.d doesn't exist\n";
    const std::string m = "Menu: /cd/MENUS/m\nWarning: /cd/SCRIPTS/gone doesn't exist\n";
    // The 5 missing files are the picture on two lines of a and one line of b, and the script
    // "gone" once for each of the two visits to the menu. The answer of a lookup is remembered,
    // but the warning is repeated.
    EXPECT_EQ(Report(), CRLF(OPENING + "Analysis of entire project\n\nScript: /cd/SCRIPTS/a\n" + p +
                             p + m + "\nScript: /cd/SCRIPTS/b\n" + p + m +
                             "\nAnalyzed 2 script(s) in 0 second(s)\n" + Totals(0, 5, 0)));
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Several files match " + PC("/cd/video/p.d"));
}

// A small title with one menu that leads to scripts in each way a menu can, shared by the tests of
// both styles and by the command line test.
class AnalysisTitle : public Analysis {
  protected:
    void SetUp() override {
        // The base must come first: Put maps its paths through the preferences and the title map
        // set up there.
        Analysis::SetUp();
        Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Menu", "/cd/MENUS/main")}));
        // The hotspots cover an existing script, named twice, the word $MM_continue, the empty
        // target "/" and a missing script. Neither bg.d nor "after" exists, yet no report below
        // mentions them: the VIDEO picture is not checked, and lines after TIMEOUT are not read.
        Put("/cd/MENUS/main",
            MenuText({"VIDEO /cd/pics/bg.d", "REGION /cd/SCRIPTS/b RETURN D_RECT 0 0 10 10 36",
                      "TREGION $MM_continue NO_RETURN D_RECT 20 0 30 10 16",
                      "REGION / NO_RETURN D_RECT 40 0 50 10 36",
                      "REGION /cd/SCRIPTS/gone NO_RETURN D_RECT 60 0 70 10 36",
                      "REGION /cd/SCRIPTS/b NO_RETURN D_RECT 80 0 90 10 36",
                      "TIMEOUT /cd/SCRIPTS/t NO_RETURN",
                      "REGION /cd/SCRIPTS/after NO_RETURN D_RECT 0 20 10 30 36"}));
        Put("/cd/SCRIPTS/b", ScriptText({WrittenLine("00:00", "Cut", "/cd/video/x.d")}));
        // An empty file is a valid script: it gets its heading and no warning.
        Put("/cd/SCRIPTS/t", "");
    }
};

TEST_F(AnalysisTitle, EntireApplicationFollowsHotspotsAndTimeout) {
    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 0), 0);
    // Scripts come in the order they were found: b from the first hotspot, then t from the TIMEOUT
    // line. The second hotspot to b adds nothing. The missing files are "gone" and x.d, the latter
    // seen only because b itself is analysed.
    EXPECT_EQ(Report(), CRLF(OPENING +
                             "Analysis of entire project\n"
                             "\nScript: /cd/SCRIPTS/a\n"
                             "Menu: /cd/MENUS/main\n"
                             "Warning: /cd/SCRIPTS/gone doesn't exist\n"
                             "\nScript: /cd/SCRIPTS/b\n"
                             "Warning: /cd/video/x.d doesn't exist\n"
                             "\nScript: /cd/SCRIPTS/t\n"
                             "\nAnalyzed 3 script(s) in 0 second(s)\n" +
                             Totals(0, 2, 0)));
}

TEST_F(AnalysisTitle, ThisScriptOnlyListsButDoesNotAnalyse) {
    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 1), 0);
    // The menu's targets are still checked, so "gone" is reported. Script b is not opened, and its
    // missing x.d stays out of the report and the count, which is 1 here against 2 for the entire
    // project.
    EXPECT_EQ(Report(), CRLF(OPENING +
                             "Analysis of single script: /cd/SCRIPTS/a\n"
                             "Menu: /cd/MENUS/main\n"
                             "Warning: /cd/SCRIPTS/gone doesn't exist\n"
                             "\nAnalyzed 1 script in 0 second(s)\n" +
                             Totals(0, 1, 0)));
}

// A listed script that cannot be loaded ends the walk; every script found
// is still counted. The clock runs on while LoadScript's box is up.
TEST_F(Analysis, LoadFailureInTheMiddleStopsTheWalk) {
    // The list becomes a, lost, b, since the menu line stands before the branch. The walk fails at
    // the second, so b is counted but not analysed and its missing x.d is not reported.
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Menu", "/cd/MENUS/m"),
                                     WrittenLine("00:10", "Br_alwys_nr", "/cd/SCRIPTS/b")}));
    // The TIMEOUT target goes on the list without a "doesn't exist" warning; that the file is
    // missing comes out only when the walk tries to load it.
    Put("/cd/MENUS/m", MenuText({"VIDEO /", "TIMEOUT /cd/SCRIPTS/lost NO_RETURN"}));
    Put("/cd/SCRIPTS/b", ScriptText({WrittenLine("00:00", "Cut", "/cd/video/x.d")}));
    // This is 1024 ticks before the 32-bit clock wraps. The box adds 2999, which leaves it at
    // 1975; the unsigned difference is still 2999, and whole seconds make that 2. A signed or
    // wider subtraction would give nonsense here.
    HeadlessSetTickCount(0xFFFFFC00u); // the clock wraps on the way
    driver.onbox = [](const HeadlessMessageBox&) { HeadlessAdvanceTicks(2999); };

    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 0), 0);
    EXPECT_EQ(Report(), CRLF(OPENING +
                             "Analysis of entire project\n"
                             "\nScript: /cd/SCRIPTS/a\n"
                             "Menu: /cd/MENUS/m\n"
                             "Error loading/parsing script " +
                             PC("/cd/SCRIPTS/lost") + "\nAnalyzed 3 script(s) in 2 second(s)\n" +
                             Totals(0, 0, 1)));
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Unable to open script");
}

TEST_F(Analysis, BranchTargets) {
    // The name is 12 + 60 + 1 + 30 = 103 characters, more than the 99 a list node takes. The file
    // exists, so the report must call the name too long and not missing.
    std::string longdir = "/cd/SCRIPTS/" + std::string(60, 'd') + "/";
    std::string longname = longdir + std::string(30, 's');
    Put(longname, "");
    Put("/cd/SCRIPTS/x", "");
    // Only x joins the list. $MM_continue and "/" name no script and are passed over without a
    // warning, and the "A 1" after a target belongs to the condition, not to the name.
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Br_alwys_nr", "/cd/SCRIPTS/none"),
                                     WrittenLine("00:01", "Br_ifeq_r", "$MM_continue A 1"),
                                     WrittenLine("00:02", "Br_alwys_r", "/"),
                                     WrittenLine("00:03", "Br_ifeq_nr", "/cd/SCRIPTS/x A 1"),
                                     WrittenLine("00:04", "Br_alwys_r", longname)}));
    ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 0), 0);
    // A missing target path is met by the file check and by the branch check.
    EXPECT_EQ(Body(), CRLF("Analysis of entire project\n"
                           "\nScript: /cd/SCRIPTS/a\n"
                           "Warning: /cd/SCRIPTS/none doesn't exist\n"
                           "Warning: /cd/SCRIPTS/none doesn't exist\n"
                           "Script name too long: " +
                           longname + "\n" + "\nScript: /cd/SCRIPTS/x\n"));
    EXPECT_NE(Report().find("\r\nAnalyzed 2 script(s) in 0 second(s)\r\n"), std::string::npos);
    ExpectCounts(0, 2, 1);
}

// A start script whose name does not fit a node is still analysed, and the
// walk goes on from the scripts it names.
TEST_F(Analysis, StartScriptWithOverlongName) {
    std::string start = "/cd/SCRIPTS/" + std::string(60, 'd') + "/" + std::string(30, 's');
    Put(start, ScriptText({WrittenLine("00:00", "Br_alwys_r", "/cd/SCRIPTS/x")}));
    // The branch back to the start script cannot be recognised, as that script has no node. It is
    // refused for its length a second time, which gives 2 other warnings and also keeps the walk
    // from going in a circle.
    Put("/cd/SCRIPTS/x", ScriptText({WrittenLine("00:00", "Br_alwys_r", start)}));
    // The PC name maps back to a target name with upper-case directories.
    std::string target = "/cd/SCRIPTS/" + std::string(60, 'D') + "/" + std::string(30, 's');
    ASSERT_EQ(Analyse(PC(start).c_str(), 0), 0);
    EXPECT_EQ(Body(), CRLF("Analysis of entire project\n"
                           "\nScript: " +
                           target + "\nScript name too long: " + target + "\n" +
                           "\nScript: /cd/SCRIPTS/x\n" + "Script name too long: " + start + "\n"));
    EXPECT_NE(Report().find("\r\nAnalyzed 2 script(s) in 0 second(s)\r\n"), std::string::npos);
    ExpectCounts(0, 0, 2);

    // A single script is put on the list as well, so the message about its length appears in this
    // style too, here just once.
    ASSERT_EQ(Analyse(PC(start).c_str(), 1), 0);
    EXPECT_EQ(Body(), CRLF("Analysis of single script: " + target +
                           "\nScript name too long: " + target + "\n"));
    ExpectCounts(0, 0, 1);
}

TEST_F(Analysis, MenuSizeLimit) {
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Menu", "/cd/MENUS/big")}));
    const std::string menu =
        MenuText({"VIDEO /", "REGION /cd/SCRIPTS/gone NO_RETURN D_RECT 0 0 1 1 36"});
    // The two sizes lie on either side of the limit: 140636 bytes are scanned as usual, one byte
    // more is refused. The refusal comes before the "Menu:" line is written and counts as an other
    // warning.
    struct Case {
        long size;
        std::string body;
        int missing, other;
    } cases[] = {
        {140636, "Menu: /cd/MENUS/big\nWarning: /cd/SCRIPTS/gone doesn't exist\n", 1, 0},
        {140637, "Menu too huge! (sure it's a menu?)", 0, 1},
    };
    for (const Case& c : cases) {
        // The padding takes up what the menu text leaves of the wanted size, so the file is
        // exactly that many bytes long.
        SCOPED_TRACE(c.size);
        // The padding is a last line of one word: it names nothing.
        Put("/cd/MENUS/big", menu + std::string(static_cast<size_t>(c.size) - menu.size(), 'X'));
        ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 1), 0);
        EXPECT_EQ(Body(), CRLF("Analysis of single script: /cd/SCRIPTS/a\n" + c.body));
        ExpectCounts(0, c.missing, c.other);
    }
}

TEST_F(Analysis, MenuScanStaysInsideTheFile) {
    // A Wait line can name a menu too, with a time after it. The scan must take the path only up
    // to the space.
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Wait", "/cd/MENUS/m 05:00")}));
    struct Case {
        const char* what;
        std::string menu;
        std::string body;
        int missing, other;
    } cases[] = {
        {"no VIDEO line",
         MenuText({"PICTURE /", "REGION /cd/SCRIPTS/gone NO_RETURN D_RECT 0 0 1 1 36"}),
         "Error parsing menu", 0, 1},
        {"line feeds", "VIDEO /\nREGION /cd/SCRIPTS/gone NO_RETURN D_RECT 0 0 1 1 36\n",
         "Error parsing menu", 0, 1},
        {"empty", "", "Error parsing menu", 0, 1},
        {"no TIMEOUT, last line unended",
         MenuText({"VIDEO /", "REGION /cd/SCRIPTS/g1 NO_RETURN D_RECT 0 0 1 1 36"}) +
             "REGION /cd/SCRIPTS/g2",
         "Warning: /cd/SCRIPTS/g1 doesn't exist\nWarning: /cd/SCRIPTS/g2 doesn't exist\n", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("/cd/MENUS/m", c.menu);
        ASSERT_EQ(Analyse(PC("/cd/SCRIPTS/a").c_str(), 1), 0);
        EXPECT_EQ(Body(),
                  CRLF("Analysis of single script: /cd/SCRIPTS/a\nMenu: /cd/MENUS/m\n" + c.body));
        ExpectCounts(0, c.missing, c.other);
    }
}

TEST_F(Analysis, FailuresBeforeTheReportShowABoxAndLeaveNoReport) {
    // This also creates the SCRIPTS directory, which the pipe case needs before it can make its
    // pipe there.
    Put("/cd/SCRIPTS/a", ScriptText({WrittenLine("00:00", "Cut", "/cd/video/x.d")}));
    struct Case {
        const char* what;
        std::string script;
        // Run after the common setup of each round, so it can undo part of it, such as the report
        // directory.
        std::function<void()> arrange;
        std::vector<std::string> texts;
    } cases[] = {
        {"script missing",
         "/cd/SCRIPTS/none",
         [] {},
         {"Unable to open script", "Error loading script for analysis!"}},
        {"report directory missing",
         "/cd/SCRIPTS/a",
         [this] { CopyField(defpname, sizeof defpname, dir.file("nowhere/").c_str()); },
         {"Couldn't open ANALYSIS.TXT for writing"}},
        {"report write fails",
         "/cd/SCRIPTS/a",
         [] { PlatInjectFault(PlatFault::Write, 1, true); },
         {"Couldn't write ANALYSIS.TXT"}},
        // Pipes fail at once instead of waiting for a writer or a reader.
        {"script a pipe",
         "/cd/SCRIPTS/pipe",
         [this] { mkfifo(PC("/cd/SCRIPTS/pipe").c_str(), 0644); },
         {"Unable to open script", "Error loading script for analysis!"}},
        {"report a pipe",
         "/cd/SCRIPTS/a",
         [this] {
             std::filesystem::create_directories(dir.file("pipehome"));
             // The pipe stands where the report would go, in a directory of its own, so the
             // ordinary ANALYSIS.TXT keeps its old text and can be checked.
             mkfifo(dir.file("pipehome/ANALYSIS.TXT").c_str(), 0644);
             CopyField(defpname, sizeof defpname, dir.file("pipehome/").c_str());
         },
         {"Couldn't open ANALYSIS.TXT for writing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.boxes.clear();
        // Undone for each round, because some of the cases point defpname elsewhere and the next
        // one would inherit that.
        CopyField(defpname, sizeof defpname, dir.path().c_str());
        WriteFileBytes(dir.file("ANALYSIS.TXT"), "old");
        HeadlessClearViewers();
        c.arrange();
        EXPECT_EQ(Analyse(PC(c.script).c_str(), 0), -1);
        // The write fault is set to go on failing, so it must be lifted before the next round
        // writes its files.
        PlatClearFaults();
        // The count is asserted first, since the lines below index the boxes and take the last
        // one. A script that fails to load shows two: the loader's own, then the one from the
        // analysis.
        ASSERT_EQ(driver.boxes.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(driver.boxes[i].text, c.texts[i]);
        const HeadlessMessageBox& last = driver.boxes.back();
        EXPECT_EQ(last.title, "Quorvane: Analysis");
        EXPECT_EQ(last.flags & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_EQ(last.flags & MB_BUTTONMASK, MB_OK);
        // In this case the report has already been opened for writing when the fault strikes, so
        // its old text is not expected to survive. In the others nothing may have touched the
        // file.
        if (std::string(c.what) != "report write fails") {
            EXPECT_EQ(Report(), "old");
        }
        EXPECT_EQ(anfirst, nullptr);
        EXPECT_EQ(anscriptdata, nullptr);
        EXPECT_EQ(anfpt, nullptr);
        EXPECT_EQ(HeadlessLastTextViewer(), nullptr);
    }
}

// ANCheckTiming on records set up directly, so that starts out of order
// (which LoadScript refuses) can be tried too.
TEST_F(Analysis, TimingComparesNeighbouringPictureChanges) {
    struct Line {
        const char* start;
        const char* command;
    };
    // Pictures less than 20 apart give a warning: 19 does, 20 does not, and a step back from 00:20
    // to 00:00 does as well. Only direct neighbours are compared, so a Text line between two cuts
    // hides them from each other. Three picture changes in a row make two pairs and can give two
    // warnings.
    struct Case {
        std::vector<Line> lines;
        int warnings;
    } cases[] = {
        {{{"00:00", "Cut"}, {"00:19", "Cut"}}, 1},
        {{{"00:00", "Cut"}, {"00:20", "Cut"}}, 0},
        {{{"00:20", "Cut"}, {"00:00", "Cut"}}, 1},
        {{{"00:00", "Cut"}, {"00:05", "Text"}, {"00:10", "Cut"}}, 0},
        {{{"00:00", "EP_Load"}, {"00:05", "DV_Wipe_BT"}}, 1},
        {{{"00:00", "EPLoad"}, {"00:05", "Cut"}}, 0},
        {{{"00:00", "Fade Up"}, {"00:05", "Fade Down"}}, 0},
        {{{"00:00", "Partial"}, {"00:05", "Dissolve"}, {"00:06", "Curtain Close"}}, 2},
    };
    for (const Case& c : cases) {
        ScriptBuffer buf;
        // Each picture is named after its index, 0.d, 1.d and so on, so a warning shows which
        // records were compared.
        for (size_t i = 0; i < c.lines.size(); ++i)
            SetRecord(&buf.recs()[i], {c.lines[i].start, "", c.lines[i].command, "/cd/p/",
                                       std::to_string(i) + ".d", "", ""});
        // ANCheckTiming takes no arguments. It reads the script through anscriptdata, writes to
        // anfpt and adds to anwarnt, so all of these must be set before the call.
        anscriptdata = buf.data();
        aniscomp = 0;
        anwarnt = 0;
        anfpt = PlatOpenWrite(dir.file("timing.txt").c_str());
        ASSERT_NE(anfpt, nullptr);
        ANCheckTiming();
        // Closed before the file is read back below, so that everything written has reached it.
        PlatClose(anfpt);
        anfpt = nullptr;
        // The buffer goes away at the end of this round, and the global must not be left pointing
        // into it.
        anscriptdata = nullptr;
        EXPECT_EQ(anwarnt, c.warnings) << c.lines[0].command << " " << c.lines[1].start;
        // With two records it is certain which pair was meant. The time in the message is that of
        // the later record in the script, even when its start is the smaller one.
        if (c.warnings == 1 && c.lines.size() == 2) {
            std::string at = c.lines[1].start;
            EXPECT_EQ(ReadFileBytes(dir.file("timing.txt")),
                      CRLF("Warning: possible timing error at " + at +
                           "\nbetween /cd/p/0.d and /cd/p/1.d\n"));
        }
    }
}

CliResult RunCli(const std::string& args, const std::string& errfile) {
    return RunQuorvaneCli("analyse " + args, errfile);
}

TEST_F(AnalysisTitle, CliWritesAndPrintsTheReport) {
    std::string prj = dir.file("title.prj");
    // The command line program gets the title map from a project file, so the map of this test is
    // saved for it. Without that it could not turn target paths into paths in the temporary
    // directory.
    SaveProject(prj.c_str(), &theprefs);
    ASSERT_TRUE(driver.boxes.empty());
    std::string home = dir.file("home");
    std::filesystem::create_directories(home);
    const std::string err = dir.file("err.txt");

    CliResult run =
        RunCli(PC("/cd/SCRIPTS/a") + " --project " + prj + " --home " + home + " --single", err);
    // Left with LF ends: that is how the program prints the report, while the copy in the home
    // directory has CR LF.
    std::string report = OPENING +
                         "Analysis of single script: /cd/SCRIPTS/a\n"
                         "Menu: /cd/MENUS/main\n"
                         "Warning: /cd/SCRIPTS/gone doesn't exist\n"
                         "\nAnalyzed 1 script in 0 second(s)\n" +
                         Totals(0, 1, 0);
    // The exit status tells the outcomes apart: 0 for a report without warnings, 1 here for a
    // report that has one, 2 when there is no report.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, report);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(home + "/ANALYSIS.TXT"), CRLF(report));

    // The project's own default, found under the home directory.
    std::filesystem::create_directories(home + "/PROJECTS");
    std::filesystem::copy_file(prj, home + "/PROJECTS/DEFAULT.PRJ");
    run = RunCli(PC("/cd/SCRIPTS/t") + " --home " + home, err);
    EXPECT_EQ(run.status, 0);
    // The text stops before the number of seconds, so this check does not depend on how long the
    // run took.
    EXPECT_NE(run.out.find("\nScript: /cd/SCRIPTS/t\n\nAnalyzed 1 script(s) in "),
              std::string::npos)
        << run.out;

    run = RunCli(PC("/cd/SCRIPTS/none") + " --home " + home, err);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // With no window to show them in, the two boxes come out as lines of title and text on the
    // error stream, followed by the program's own line with the path and the system's reason.
    EXPECT_EQ(
        run.err,
        "Warning: Unable to open script\nQuorvane: Analysis: Error loading script for analysis!\n"
        "quorvane-cli: " +
            PC("/cd/SCRIPTS/none") + ": No such file or directory\n");

    // No script given, and a project file that does not exist, count as failures like the one
    // above.
    EXPECT_EQ(RunCli("", err).status, 2);
    EXPECT_EQ(RunCli(PC("/cd/SCRIPTS/t") + " --project " + dir.file("none.prj"), err).status, 2);
}

TEST(AnalysisList, AddRefusesDuplicatesAndOverlongNames) {
    // A null list starts a new one, and the node returned is its head. Later calls pass the head,
    // and a null result then means the name was refused.
    ANITEM* list = ANAdd(nullptr, "/cd/a");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->anscriptname, "/cd/a");
    EXPECT_EQ(list->annext, nullptr);
    EXPECT_EQ(ANAdd(list, "/cd/a"), nullptr);
    ANITEM* b = ANAdd(list, "/cd/A"); // names are compared exactly
    ASSERT_NE(b, nullptr);
    // 99 characters is the longest name accepted. One more is refused outright, not shortened,
    // since a shortened name could be that of another script.
    std::string longest(99, 'n');
    ANITEM* c = ANAdd(list, longest.c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->anscriptname, longest);
    EXPECT_EQ(ANAdd(list, (longest + "n").c_str()), nullptr);
    // The nodes hang in the order they were added, and the two refused names left no trace in the
    // chain. The walk relies on this, as it adds scripts at the end while going through the list.
    EXPECT_EQ(list->annext, b);
    EXPECT_EQ(b->annext, c);
    EXPECT_EQ(c->annext, nullptr);
    // Returns how many nodes it freed, and 0 for an empty list. After this list, b and c must not
    // be used.
    EXPECT_EQ(ANFreeAll(list), 3);
    EXPECT_EQ(ANFreeAll(nullptr), 0);
}

// The match is on the whole name and on case, so "cut" and "Cut " are refused. "EPLoad" and "Fade
// Down" are not in the set either, which is why the timing test expects no warning for pairs that
// contain them.
TEST(AnalysisList, PictureChangingCommands) {
    const char* yes[] = {"Background", "Cut",        "DV_Cut",     "Curtain Open", "Curtain Close",
                         "DV_Curt_Op", "DV_Curt_Cl", "Dissolve",   "EP_Load",      "Fade Up",
                         "Wipe LR",    "Wipe RL",    "Wipe TB",    "Wipe BT",      "DV_Wipe_LR",
                         "DV_Wipe_RL", "DV_Wipe_TB", "DV_Wipe_BT", "Partial"};
    for (const char* c : yes)
        EXPECT_EQ(ANCheckMatch(c), 1) << c;
    for (const char* c : {"EPLoad", "cut", "Cut ", "Fade Down", "Text", "", "Menu"})
        EXPECT_EQ(ANCheckMatch(c), 0) << c;
    // A null pointer counts as no match and must not be read.
    EXPECT_EQ(ANCheckMatch(nullptr), 0);
}

} // namespace
