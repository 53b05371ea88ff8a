// SPDX-License-Identifier: GPL-3.0-or-later
// Golden-frame tests of playback: each folder under tests/golden/ holds a
// tiny title and a case.txt that says which scripts to play, what the mouse
// does at which step and after which steps ActualPlane is compared with a
// stored picture. The log body, the message boxes and the final counts of
// every run are compared with expected.txt.
//
// case.txt, one instruction a line ('#' starts a comment):
//   run SCRIPT [STEPS] [player]
//                         play SCRIPT (a target path) for at most STEPS steps
//                         (default 200), in player mode when the word player
//                         follows; what follows belongs to this run
//   at STEP ACTION        before step STEP (from 1): play, stop, move:X,Y,
//                         down:X,Y, up:X,Y, rdown:X,Y, rup:X,Y, click:X,Y
//   snap STEP NAME.png    ActualPlane after step STEP against NAME.png
//
// /cd/ maps to the case's folder and /h0/ to tests/golden/pictures/. The
// steps run as quorvane-cli play runs them: 33 ms of clock, then the timer.
//
// QUORVANE_GOLDEN_UPDATE rewrites expected files from what the run produced:
// =1 (or =all) every case's expected.txt and pictures, =missing only the
// files that do not exist yet, =CASE[,CASE...] the named cases only; the rest
// are compared as usual. A picture that does not match is written beside the
// expected one as NAME.actual.png.
#include "app/harness/headlessplay.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "playback/player.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"
#include "support/testutil.h"
#include "support/titlemap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string GOLDENDIR = std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/";

struct PlayRun {
    std::string script;
    long steps = 200;
    bool player = false;
    std::multimap<long, PlayAction> actions;
    std::multimap<long, std::string> snaps;
};

// Whether the expected file at path of case casename is to be written rather
// than compared, by QUORVANE_GOLDEN_UPDATE.
bool Rewrite(const std::string& casename, const std::string& path) {
    const char* v = std::getenv("QUORVANE_GOLDEN_UPDATE");
    if (!v || !*v || std::strcmp(v, "0") == 0) return false;
    const std::string mode = v;
    if (mode == "1" || mode == "all") return true;
    if (mode == "missing") return !std::filesystem::exists(path);
    size_t from = 0;
    for (;;) {
        const size_t comma = mode.find(',', from);
        if (mode.substr(from, comma - from) == casename) return true;
        if (comma == std::string::npos) return false;
        from = comma + 1;
    }
}

std::vector<std::string> ListCases() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(GOLDENDIR, ec))
        if (e.is_directory() && std::filesystem::exists(e.path() / "case.txt"))
            names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads case.txt; an error text on a line it cannot read.
std::string ParseCase(const std::string& path, std::vector<PlayRun>* runs) {
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ws(line);
        std::string word;
        if (!(ws >> word)) continue;
        const std::string where = "case.txt line " + std::to_string(n);
        if (word == "run") {
            PlayRun r;
            if (!(ws >> r.script)) return where + ": run wants a script";
            if (!(ws >> r.steps)) r.steps = 200;
            std::string mode;
            if (ws >> mode) {
                if (mode != "player") return where + ": unknown mode " + mode;
                r.player = true;
            }
            runs->push_back(r);
            continue;
        }
        if (runs->empty()) return where + ": no run yet";
        long step = 0;
        std::string arg;
        if (!(ws >> step >> arg) || step < 1) return where + ": wants STEP and an argument";
        if (word == "at") {
            PlayAction a;
            if (!ParsePlayAction(arg, &a)) return where + ": bad action " + arg;
            runs->back().actions.emplace(step, a);
        } else if (word == "snap") {
            runs->back().snaps.emplace(step, arg);
        } else {
            return where + ": unknown " + word;
        }
    }
    return runs->empty() ? "case.txt has no run" : "";
}

// The log as the author reads it, from the first body line, with the two
// mapped folders written as $CASE/ and $PICS/ so the text does not depend
// on where the tree lives.
std::string NormalisedLog(const std::string& raw, const std::string& casedir,
                          const std::string& picsdir) {
    std::string log;
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) log += raw[i];
    const size_t body = log.find("\n\n");
    if (body != std::string::npos) log = log.substr(body + 2);
    for (const auto& [from, to] :
         {std::pair{casedir, std::string("$CASE/")}, std::pair{picsdir, std::string("$PICS/")}})
        for (size_t p = log.find(from); p != std::string::npos; p = log.find(from, p + to.size()))
            log.replace(p, from.size(), to);
    return log;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!theprefsblock) {
            ASSERT_EQ(InitPrefs(), 0);
        }
        ASSERT_EQ(AllocPlanes(), 0);
        casedir = GOLDENDIR + GetParam() + "/";
        picsdir = GOLDENDIR + "pictures/";
        MapTitle({{"/cd/", casedir}, {"/h0/", picsdir}}, OtherEntries::Empty);
        std::snprintf(defpname, sizeof defpname, "%s", home.path().c_str());
        ASSERT_EQ(HeadlessPlayOpen(), 0);
        HeadlessSetDriver(&driver);
        setenv("TZ", "UTC", 1);
        tzset();
        PlaybkSetClock(1803891903); // Monday 1 March 2027, 09:05:03
        PlaybkFixSeed(true, 1);
    }
    void TearDown() override {
        HeadlessPlayClose();
        HeadlessSetDriver(nullptr);
        FreePlanes();
    }

    // One snap: compared, or written when updating.
    void Snap(const std::string& name, long step) {
        const QImage actual = PlaneToImage(ActualPlane);
        const std::string path = casedir + name;
        if (Rewrite(GetParam(), path)) {
            EXPECT_TRUE(actual.save(QString::fromStdString(path), "PNG")) << path;
            return;
        }
        QImage expected(QString::fromStdString(path));
        const std::string actualpath = path.substr(0, path.rfind('.')) + ".actual.png";
        if (!expected.isNull() && expected.convertToFormat(QImage::Format_RGB888) == actual) {
            std::remove(actualpath.c_str());
            return;
        }
        actual.save(QString::fromStdString(actualpath), "PNG");
        ADD_FAILURE() << GetParam() << ": step " << step << " does not match " << name
                      << (expected.isNull() ? " (missing)" : "") << "; actual written to "
                      << actualpath;
    }

    std::string Play(const PlayRun& r, size_t index) {
        std::string out = "== run " + std::to_string(index + 1) + ": " + r.script + "\n";
        driver.boxes.clear();
        HeadlessPlayRun run;
        run.maxsteps = r.steps;
        run.actions = r.actions;
        run.afterstep = [&](long step) {
            auto snaps = r.snaps.equal_range(step);
            for (auto it = snaps.first; it != snaps.second; ++it)
                Snap(it->second, step);
        };
        pbplayer = r.player ? 1 : 0;
        const long ran = HeadlessPlay(r.script.c_str(), run);
        for (const auto& [s, name] : r.snaps)
            if (s > ran)
                ADD_FAILURE() << GetParam() << ": playback ended before step " << s << " of "
                              << name;
        char counts[96];
        std::snprintf(counts, sizeof counts, "steps=%ld frames=%d playing=%d\n", ran,
                      playedframestotal, playingback ? 1 : 0);
        PlaybkStop();
        pbplayer = 0;
        out += NormalisedLog(ReadFileBytes(home.file("PLAYBK.TXT")), casedir, picsdir);
        for (const HeadlessMessageBox& b : driver.boxes)
            out += "box " + b.title + ": " + b.text + "\n";
        return out + counts;
    }

    TempDir home; // PLAYBK.TXT and vars.raw, kept across the runs of a case
    ScriptedDriver driver;
    std::string casedir, picsdir;
};

TEST_P(GoldenTest, PlaysAsRecorded) {
    std::vector<PlayRun> runs;
    const std::string problem = ParseCase(casedir + "case.txt", &runs);
    ASSERT_EQ(problem, "");
    std::string transcript;
    for (size_t i = 0; i < runs.size(); ++i)
        transcript += Play(runs[i], i);

    const std::string expectedpath = casedir + "expected.txt";
    if (Rewrite(GetParam(), expectedpath)) {
        WriteFileBytes(expectedpath, transcript);
        return;
    }
    EXPECT_EQ(transcript, ReadFileBytes(expectedpath))
        << GetParam() << ": transcript differs from expected.txt";
}

// What a step leaves, enough to tell two plays apart.
struct StepTrace {
    int frames, state, line;
    std::string script;
    uint64_t picture;
    std::vector<int32_t> vars;
    bool operator==(const StepTrace&) const = default;
};

std::ostream& operator<<(std::ostream& o, const StepTrace& t) {
    return o << "frames " << t.frames << " state " << t.state << " line " << t.line << " in "
             << t.script << " picture " << t.picture;
}

StepTrace TraceNow() {
    uint64_t h = 1469598103934665603ull;
    for (long i = 0; i < PLANESIZE; ++i)
        h = (h ^ ActualPlane[i]) * 1099511628211ull;
    return {playedframestotal,
            playingback ? playingstate : -1,
            pbline,
            pbscriptname,
            h,
            std::vector<int32_t>(pbvars, pbvars + PBNUMVARS)};
}

// Started at a frame of the title's clock, a play runs everything before it
// unseen and then plays on exactly as a play from the start does from that
// frame: pictures, line, script, variables, the log and vars.raw. Tried at
// every frame a snap of the case is taken at, before any mouse action.
TEST_P(GoldenTest, PlaysTheSameFromAnyFrame) {
    std::vector<PlayRun> runs;
    ASSERT_EQ(ParseCase(casedir + "case.txt", &runs), "");
    for (const PlayRun& r : runs) {
        auto play = [&](long from, long steps, const std::multimap<long, PlayAction>& acts,
                        std::vector<StepTrace>* trace) {
            driver.boxes.clear();
            HeadlessPlayRun run;
            run.maxsteps = steps;
            run.actions = acts;
            run.fromframe = from;
            run.afterstep = [trace](long) { trace->push_back(TraceNow()); };
            HeadlessPlay(r.script.c_str(), run);
            PlaybkStop();
            std::string boxes;
            for (const HeadlessMessageBox& b : driver.boxes)
                boxes += b.title + ": " + b.text + "\n";
            return NormalisedLog(ReadFileBytes(home.file("PLAYBK.TXT")), casedir, picsdir) + boxes +
                   ReadFileBytes(home.file("vars.raw"));
        };
        std::vector<StepTrace> full;
        const std::string fulllog = play(0, r.steps, r.actions, &full);
        const long firstaction = r.actions.empty() ? r.steps + 1 : r.actions.begin()->first;
        for (const auto& [snapstep, name] : r.snaps) {
            if (snapstep >= firstaction || snapstep > static_cast<long>(full.size())) continue;
            const long from = full[snapstep - 1].frames;
            // The first step of the full play that ends at that frame.
            long k = 0;
            while (k < static_cast<long>(full.size()) && full[k].frames != from)
                ++k;
            ASSERT_LT(k, static_cast<long>(full.size()));
            std::multimap<long, PlayAction> later;
            for (const auto& [s, a] : r.actions)
                later.emplace(s - (k + 1), a);
            std::vector<StepTrace> trace;
            const std::string log = play(from, r.steps - (k + 1), later, &trace);
            SCOPED_TRACE(GetParam() + " " + r.script + " from frame " + std::to_string(from));
            EXPECT_EQ(log, fulllog);
            ASSERT_EQ(trace.size(), full.size() - (k + 1));
            for (size_t j = 0; j < trace.size(); ++j)
                ASSERT_EQ(trace[j], full[k + 1 + j]) << "step " << j + 1 << " after the start";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenTest, ::testing::ValuesIn(ListCases()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

} // namespace
