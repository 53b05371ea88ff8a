// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled demo title end to end, through quorvane-cli as a user runs it:
// the intro is played once for each hotspot of the main menu, with the
// project the build writes and a fresh program directory each time. The log
// must show no picture or menu that failed to load and no command left
// unsupported other than the audio lines the preview does not simulate; the
// frames at chosen steps must equal the pictures under tests/demo/; the
// analysis of the whole title must find nothing.
//
// QUORVANE_GOLDEN_UPDATE=1 rewrites the pictures from what the runs produce;
// a picture that does not match is written beside it as NAME.actual.png.
#include "sound/adpcm.h"
#include "support/testutil.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string FRAMEDIR = std::string(QUORVANE_SOURCE_DIR) + "/tests/demo/";
const std::string PROJECT = std::string(QUORVANE_BINARY_DIR) + "/cli/PROJECTS/DEFAULT.PRJ";

bool Updating() {
    const char* v = std::getenv("QUORVANE_GOLDEN_UPDATE");
    return v && *v && std::strcmp(v, "0") != 0;
}

struct Snap {
    long step;
    const char* name;
};

struct DemoRun {
    const char* name;
    long seed, steps;
    const char* actions;
    std::vector<Snap> snaps;
    std::vector<const char*> loglines; // each must appear in the log
    bool ends;                         // playback ends by itself within the steps
};

// Window positions of the labels: Tour 104,139; Gallery 280,139; Credits
// 104,225; Quit 280,225; the credits' Back 316,268. Every run first clicks
// away the welcome card of the first visit.
const DemoRun RUNS[] = {
    {"tour",
     1,
     830,
     "--at 160:click:10,10 --at 200:move:280,139 --at 230:click:104,139 --at 760:click:10,10",
     {{20, "title.png"},
      {200, "menu-gallery-lit.png"},
      {291, "tour-dissolve.png"},
      {341, "tour-wipe.png"},
      {541, "tour-curtain.png"},
      {750, "tour-end.png"},
      {830, "tour-back.png"}},
     {"Hotspot /h0/SCRIPTS/TOUR.SCR clicked", "16:10\tDV_Cut\t/cd/PICS/TOUREND.CL4",
      "Returned to script: "},
     false},
    {"gallery",
     1,
     560,
     "--at 160:click:10,10 --at 230:click:280,139 --at 510:click:10,10",
     {{360, "gallery.png"}, {420, "gallery-overlay.png"}, {500, "gallery-end.png"}},
     {"Hotspot /h0/SCRIPTS/GALLERY.SCR clicked", "08:00\tOverlay_bg", "Returned to script: "},
     false},
    // Seed 4 draws R = 1 on the first visit (the badge) and 0 on the second,
    // which is left by the Back label.
    {"credits",
     4,
     560,
     "--at 160:click:10,10 --at 200:move:104,225 --at 230:click:104,225 --at 480:click:104,225 "
     "--at 510:click:316,268",
     {{200, "menu-credits-lit.png"}, {300, "credits-thanks.png"}, {560, "credits-back.png"}},
     {"Hotspot /h0/SCRIPTS/CREDITS.SCR clicked", "R set to 1", "R set to 0",
      "/h0/SCRIPTS/THANKS.SCR", "06:00\tMenu_off", "Hotspot /h0/SCRIPTS/MENU.SCR clicked"},
     false},
    {"quit",
     1,
     400,
     "--at 160:click:10,10 --at 230:click:280,225",
     {{240, "quit-curtain.png"}, {300, "quit-goodbye.png"}},
     {"Hotspot /h0/SCRIPTS/FINALE.SCR clicked", "End of script. Playback stopped."},
     true},
};

// The run's name in test listings, rather than its bytes.
void PrintTo(const DemoRun& r, std::ostream* os) {
    *os << r.name;
}

// "" when the log is clean, else the offending lines.
std::string LogProblems(const std::string& log) {
    std::istringstream in(log);
    std::string line, prev, problems;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("Error") != std::string::npos) problems += line + "\n";
        if (line.find("unsupported") != std::string::npos) {
            // The line before is the logged script line: start, tab, command.
            const size_t tab = prev.find('\t');
            const std::string cmd = tab == std::string::npos
                                        ? ""
                                        : prev.substr(tab + 1, prev.find('\t', tab + 1) - tab - 1);
            if (cmd != "Play" && cmd != "Volume" && cmd != "Loop" && cmd != "Stop")
                problems += prev + " -> " + line + "\n";
        }
        prev = line;
    }
    return problems;
}

void CompareFrame(const std::string& run, const std::string& actualpng, const Snap& s) {
    const std::string expected = FRAMEDIR + s.name;
    QImage got(QString::fromStdString(actualpng));
    ASSERT_FALSE(got.isNull()) << run << ": no frame written at step " << s.step;
    got = got.convertToFormat(QImage::Format_RGB888);
    if (Updating()) {
        EXPECT_TRUE(got.save(QString::fromStdString(expected), "PNG")) << expected;
        return;
    }
    const std::string mismatch = expected.substr(0, expected.rfind('.')) + ".actual.png";
    QImage want(QString::fromStdString(expected));
    if (!want.isNull() && want.convertToFormat(QImage::Format_RGB888) == got) {
        std::remove(mismatch.c_str());
        return;
    }
    got.save(QString::fromStdString(mismatch), "PNG");
    ADD_FAILURE() << run << ": step " << s.step << " does not match " << s.name
                  << (want.isNull() ? " (missing)" : "") << "; actual written to " << mismatch;
}

class DemoTitle : public ::testing::TestWithParam<DemoRun> {};

TEST_P(DemoTitle, PlaysCleanlyWithTheExpectedFrames) {
    const DemoRun& r = GetParam();
    TempDir home;
    std::string args = "/h0/SCRIPTS/INTRO.SCR --project '" + PROJECT + "' --home '" + home.path() +
                       "' --seed " + std::to_string(r.seed) + " --steps " +
                       std::to_string(r.steps) + " " + r.actions;
    for (const Snap& s : r.snaps)
        args += " --snap " + std::to_string(s.step) + ":'" + home.file(s.name) + "'";
    const CliResult run = RunQuorvaneCli("play " + args, home.file("stderr.txt"));
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const std::string log = ReadFileBytes(home.file("PLAYBK.TXT"));
    EXPECT_EQ(LogProblems(log), "") << r.name;
    for (const char* want : r.loglines)
        EXPECT_NE(log.find(want), std::string::npos) << r.name << ": log lacks " << want;
    EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
    if (r.ends) {
        EXPECT_NE(run.out.find("Note: Playback finished."), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("playing=0"), std::string::npos) << run.out;
    } else {
        EXPECT_NE(run.out.find("steps=" + std::to_string(r.steps) + " "), std::string::npos)
            << r.name << " ended early: " << run.out;
    }
    for (const Snap& s : r.snaps)
        CompareFrame(r.name, home.file(s.name), s);
}

INSTANTIATE_TEST_SUITE_P(Hotspots, DemoTitle, ::testing::ValuesIn(RUNS),
                         [](const ::testing::TestParamInfo<DemoRun>& i) {
                             return std::string(i.param.name);
                         });

// The project the build writes is what File, Open and every command dialog
// start from: each default directory must be a folder of the title.
TEST(DemoTitleProject, DefaultDirectoriesLieInTheTitlesTwoTrees) {
    TempDir tmp;
    const CliResult prj = RunQuorvaneCli("project '" + PROJECT + "'", tmp.file("err.txt"));
    ASSERT_EQ(prj.status, 0) << prj.err;
    EXPECT_NE(prj.out.find("scriptdefdur=60\n"), std::string::npos) << prj.out;
    const std::string demo = std::string(QUORVANE_SOURCE_DIR) + "/data/demo/";
    EXPECT_NE(prj.out.find("pcpaths[0]=" + demo + "h0/\n"), std::string::npos) << prj.out;
    EXPECT_NE(prj.out.find("pcpaths[1]=" + demo + "cd/\n"), std::string::npos) << prj.out;
    int kinds = 0;
    std::istringstream in(prj.out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != 5 || line.compare(0, 5, "quopa") == 0 || line.compare(0, 5, "pcpat") == 0)
            continue;
        ++kinds;
        const std::string target = line.substr(eq + 1);
        const CliResult pc = RunQuorvaneCli(
            "path --project '" + PROJECT + "' --to-pc '" + target + "'", tmp.file("err.txt"));
        ASSERT_EQ(pc.status, 0) << line << ": " << pc.err;
        const std::string dir = pc.out.substr(0, pc.out.find('\n'));
        EXPECT_EQ(dir.compare(0, demo.size(), demo), 0) << line << " -> " << dir;
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << line << " -> " << dir;
    }
    EXPECT_EQ(kinds, 11) << prj.out;
}

// Neither playback nor the analysis reads a menu's background picture; the
// Menu Creator does, and says so in a box when it cannot.
TEST(DemoTitleMenus, OpenInTheMenuCreatorWithTheirPictures) {
    TempDir tmp;
    for (const char* m : {"MAIN", "CREDITS"}) {
        const CliResult run =
            RunQuorvaneCli("menu '" + std::string(QUORVANE_SOURCE_DIR) + "/data/demo/h0/MENUS/" +
                               m + ".MNU' --project '" + PROJECT + "'",
                           tmp.file("err.txt"));
        EXPECT_EQ(run.status, 0) << m << ": " << run.err;
        EXPECT_EQ(run.err, "") << m;
    }
}

// The theme under the title card and the menu is at least 20 seconds of
// level B stereo, the tour's chime level A mono, as the fade card says.
TEST(DemoTitleSound, TheThemeIsLevelBAndTheChimeLevelA) {
    struct Case {
        const char* file;
        uint8_t coding; // the subheader's: level and channels
        int channels;
        double seconds;
    };
    for (const Case& c : {Case{"THEME.AUD", 0x01, 2, 20}, Case{"CHIME.AUD", 0x10, 1, 1.5}}) {
        const std::string bytes =
            ReadFileBytes(std::string(QUORVANE_SOURCE_DIR) + "/data/demo/cd/AUDIO/" + c.file);
        ASSERT_GT(bytes.size(), size_t(CDI_SECTOR_RAW)) << c.file;
        EXPECT_EQ(uint8_t(bytes[16 + 3]), c.coding) << c.file;
        CdiAudio audio;
        std::string why;
        ASSERT_TRUE(CdiDecodeSectors(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                     &audio, &why))
            << c.file << ": " << why;
        EXPECT_EQ(audio.rate, 37800) << c.file;
        EXPECT_EQ(audio.channels, c.channels) << c.file;
        EXPECT_GE(double(audio.samples.size()) / c.channels / audio.rate, c.seconds) << c.file;
        EXPECT_EQ(audio.clipped, 0) << c.file;
    }
}

TEST(DemoTitleAnalysis, FindsEveryScriptAndNoProblem) {
    TempDir home;
    const CliResult run = RunQuorvaneCli("analyse '" + std::string(QUORVANE_SOURCE_DIR) +
                                             "/data/demo/h0/SCRIPTS/INTRO.SCR' --project '" +
                                             PROJECT + "' --home '" + home.path() + "'",
                                         home.file("stderr.txt"));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("0 Timing Warnings,\n0 Files not found,\n0 other warnings and errors"),
              std::string::npos)
        << run.out;
    for (const char* s :
         {"TITLE", "WELCOME", "MENU", "TOUR", "GALLERY", "CREDITS", "THANKS", "FINALE", "IDLE"})
        EXPECT_NE(run.out.find("Script: /h0/SCRIPTS/" + std::string(s) + ".SCR\n"),
                  std::string::npos)
            << s << " not reached:\n"
            << run.out;
    for (const char* m : {"MAIN", "CREDITS"})
        EXPECT_NE(run.out.find("Menu: /h0/MENUS/" + std::string(m) + ".MNU\n"), std::string::npos)
            << run.out;
}

} // namespace
