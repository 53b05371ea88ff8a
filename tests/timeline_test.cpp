// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline of a script: its bars (start, duration, lane, warnings,
// picture) for a table of scripts, the SVG scripts read it by, and
// quorvane-cli timeline.
#include "analysis/analysis.h"
#include "project/prefs.h"
#include "script/script.h"
#include "support/picfile.h"
#include "support/testutil.h"
#include "support/titlemap.h"
#include "timeline/timeline.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// Checks the timeline at three levels: the bars computed from a script's records, the SVG drawn
// from those bars, and the files and exit codes of the command-line program. Bars writes its lines
// to t.scr, loads that file and hands the records to TimelineBars; Seen then reduces the bars to
// short strings for comparison. SetUp maps /cd/ to the scratch directory and puts a.cl8, b.cl8 and
// sub.scr there, so other files the scripts name under /cd/ count as missing.
class Timeline : public ::testing::Test {
  protected:
    void SetUp() override {
        // The preferences block outlives a single test, so it is made only when no earlier test in
        // the process has done so.
        if (!theprefsblock) {
            ASSERT_EQ(InitPrefs(), 0);
        }
        MapTitle({{"/cd/", dir.path()}}, OtherEntries::Empty);
        WritePicFile(dir.file("a.cl8"), PicSolid(384, 280, 250, 0, 0));
        WritePicFile(dir.file("b.cl8"), PicSolid(384, 280, 0, 0, 250));
        WriteFileBytes(dir.file("sub.scr"), "0\tOff\r");
    }
    // The bars of a script file made of lines (CR added).
    std::vector<TimelineBar> Bars(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r";
        WriteFileBytes(dir.file("t.scr"), text);
        // make_unique zero-fills the array, so records the load does not write stay empty.
        auto buf = std::make_unique<char[]>(SCRIPTBUFSIZE);
        SCRIPTREAD read{};
        EXPECT_EQ(LoadScriptRead(dir.file("t.scr").c_str(), buf.get(), SCRIPTBUFSIZE, &read), 0);
        return TimelineBars(reinterpret_cast<const SCRIPTLINE*>(buf.get()), read.lines, read.cut);
    }
    TempDir dir;
};

// "start+duration lane warnings" of each bar, warnings as T (too close)
// and M (missing).
std::vector<std::string> Seen(const std::vector<TimelineBar>& bars) {
    std::vector<std::string> out;
    for (const TimelineBar& b : bars) {
        std::string s = std::to_string(b.start) + "+" + std::to_string(b.duration) + " " +
                        TimelineLaneClass(b.lane);
        // The warnings are separate bits, so a bar can carry both, T before M.
        if (b.warnings & ANLINE_TOOCLOSE) s += " T";
        if (b.warnings & ANLINE_MISSING) s += " M";
        out.push_back(s);
    }
    return out;
}

TEST_F(Timeline, BarsOfATableOfScripts) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> bars;
    };
    // A bar lasts until the next line's start: in the first script Play runs from 40 to 90, giving
    // 40+50, and the last line gets 0. Of several lines at one time only the last has a length. A
    // picture 10 frames after another is too close, one 90 frames after is not.
    const Case cases[] = {
        {"one line each lane",
         {"0\tCut\t/cd/a.cl8", "30\tRect\t0 0 10 10", "40\tPlay\t/cd/x.aud", "90\tWait"},
         {"0+30 pictures", "30+10 text", "40+50 sound M", "90+0 control"}},
        {"lines at one time: zero durations",
         {"0\tCut\t/cd/a.cl8", "0\tRectcolor\tRed", "0\tSet_var\tA 1", "60\tOff"},
         {"0+0 pictures", "0+0 text", "0+60 control", "60+0 pictures"}},
        {"close picture changes and a missing picture",
         {"0\tCut\t/cd/a.cl8", "10\tDissolve\t/cd/b.cl8 20", "100\tCut\t/cd/none.cl8"},
         {"0+10 pictures", "10+90 pictures T", "100+0 pictures M"}},
        {"branches: found and missing",
         {"0\tBr_alwys_r\t/cd/sub.scr", "5\tBr_alwys_nr\t/cd/gone.scr", "9\tMenu\t/cd/m.mnu"},
         {"0+5 control", "5+4 control M", "9+0 control M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Seen(Bars(c.lines)), c.bars);
    }
}

TEST_F(Timeline, LabelsTipsAndPicturesOfTheBars) {
    const auto bars = Bars({"0\tCut\t/cd/a.cl8", "10\tDissolve\t/cd/b.cl8 20", "50\tOff"});
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[1].line, 2);
    EXPECT_EQ(bars[1].label, "2 Dissolve");
    EXPECT_EQ(bars[1].text,
              "00:10  Dissolve  /cd/b.cl8  20\nToo close to the picture change before it");
    EXPECT_EQ(bars[0].picture, dir.file("a.cl8"));
    EXPECT_EQ(bars[2].picture, "") << "Off changes the picture to none";
    // The last bar starts at frame 50 with no duration; the length still takes in that frame,
    // hence 51.
    EXPECT_EQ(TimelineLength(bars), 51);
    TimelineLayout lay;
    lay.framewidth = 3;
    // X and FrameAt must be inverses, since a frame's drawn position is also used to find the
    // frame again.
    EXPECT_EQ(lay.FrameAt(lay.X(17)), 17);
    EXPECT_EQ(lay.FrameAt(0), 0);
    TimelineThumbs thumbs;
    const QImage& t = thumbs.Get(bars[0].picture, lay.thumbw, lay.thumbh);
    ASSERT_FALSE(t.isNull());
    // The mask drops the alpha byte; red 250 is 0xfa, so the thumbnail must keep the exact colour
    // of a.cl8.
    EXPECT_EQ(t.pixel(10, 10) & 0xffffff, 0xfa0000u);
}

// Scripts check a timeline by its SVG: one group a line, with the line, its
// start and its duration in frames and a class for its lane.
TEST_F(Timeline, SvgCarriesEveryLineForScripts) {
    const auto bars =
        Bars({"0\tCut\t/cd/a.cl8", "5\tCut\t/cd/b.cl8", "40\tPlay\t/cd/x.aud", "70\tWait"});
    TimelineLayout lay;
    TimelineThumbs thumbs;
    const std::string svg = TimelineSvg(bars, lay, &thumbs);
    // Group 1 stops at the first space, so it holds the lane alone; group 2 takes any warning
    // classes with their leading space. Groups 3 to 5 are line, start and duration.
    const std::regex group("<g class=\"bar ([a-z]+)([a-z -]*)\" data-line=\"([0-9]+)\" "
                           "data-start=\"([0-9]+)\" data-duration=\"([0-9]+)\">");
    std::vector<std::string> seen;
    // The iterator keeps references to svg and group, so both must be named variables that outlive
    // the loop.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), group);
         it != std::sregex_iterator(); ++it)
        seen.push_back((*it)[3].str() + ":" + (*it)[1].str() + (*it)[2].str() + "@" +
                       (*it)[4].str() + "+" + (*it)[5].str());
    EXPECT_EQ(seen, (std::vector<std::string>{"1:pictures@0+5", "2:pictures warn-tooclose@5+35",
                                              "3:sound warn-missing@40+30", "4:control@70+0"}));
    EXPECT_NE(svg.find("data:image/png;base64,"), std::string::npos);
    // Frame 40 is one second and 10 frames, so the tip says 01:10.
    EXPECT_NE(svg.find("<title>01:10  Play  /cd/x.aud\n/cd/x.aud doesn't exist</title>"),
              std::string::npos);
}

// What a line holds reaches the SVG as text: markup's characters as
// entities, control characters (no XML may hold them) left out.
TEST_F(Timeline, SvgKeepsALinesTextAsText) {
    auto bars = Bars({"0\tCut\t/cd/<b>&\"c\".cl8"});
    ASSERT_EQ(bars.size(), 1u);
    // Added to the finished bar, so that the characters reach TimelineSvg without passing through
    // the script reader.
    bars[0].label += "\x01\x1f\x7f";
    TimelineLayout lay;
    TimelineThumbs thumbs;
    const std::string svg = TimelineSvg(bars, lay, &thumbs);
    EXPECT_NE(svg.find("<title>00:00  Cut  /cd/&lt;b&gt;&amp;&quot;c&quot;.cl8\n"),
              std::string::npos)
        << svg;
    // 0x01 and 0x1f are gone, but 0x7f stays, as XML 1.0 allows it.
    EXPECT_NE(svg.find("1 Cut\x7f</text>"), std::string::npos) << svg;
}

TEST_F(Timeline, CliWritesSvgAndPng) {
    WriteFileBytes(dir.file("t.scr"), "0\tCut\t/cd/a.cl8\r30\tCut\t/cd/b.cl8\r60\tOff\r");
    const std::string prj = dir.file("t.prj");
    // The command-line program is a separate process and cannot see theprefs; the project file
    // carries the /cd/ mapping over to it.
    SaveProject(prj.c_str(), &theprefs);
    const std::string common = " --project " + prj + " --home " + dir.path();
    CliResult run = RunQuorvaneCli(
        "timeline " + dir.file("t.scr") + " -o " + dir.file("t.svg") + common, dir.file("err"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadFileBytes(dir.file("t.svg"));
    EXPECT_NE(svg.find("data-line=\"3\" data-start=\"60\""), std::string::npos);
    // This time the script is named by its target path, which resolves only through the project's
    // mapping, and the .png ending selects the other output format.
    run = RunQuorvaneCli("timeline /cd/t.scr -o " + dir.file("t.png") + common, dir.file("err"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("t.png")).substr(0, 4), "\x89PNG");
    // Status 1 is for a script that cannot be found; status 2, below, is for a wrong command line:
    // no output file, or a frame width of 0.
    EXPECT_EQ(
        RunQuorvaneCli("timeline /cd/none.scr -o " + dir.file("n.svg") + common, dir.file("err"))
            .status,
        1);
    EXPECT_EQ(RunQuorvaneCli("timeline " + dir.file("t.scr") + common, dir.file("err")).status, 2);
    EXPECT_EQ(RunQuorvaneCli("timeline " + dir.file("t.scr") + " -o x.svg --frame-width 0" + common,
                             dir.file("err"))
                  .status,
              2);
}

} // namespace
