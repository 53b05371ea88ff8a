// SPDX-License-Identifier: GPL-3.0-or-later
// The one menu file reader under each caller's rules, and the decimal reader
// behind its numbers.
#include "hotspot/menuread.h"
#include "platform/decimal.h"

#include <cstring>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
    int result = -2;
    int count = -1;
    int cut = -1;
    int passedover = -1;
    std::string timeout;
    std::vector<MMENU> recs;
    std::vector<std::string> words; // each record's branch word, uncut
};

Read ReadWith(const std::string& bytes, const MENUREADRULES& rules, int maxrecords = MAXHOTSPOTS) {
    Read r;
    std::vector<MMENU> recs(static_cast<size_t>(maxrecords));
    MENUREAD out;
    r.result = MenuRead(bytes.data(), static_cast<long>(bytes.size()), &rules, &out, recs.data(),
                        maxrecords);
    if (r.result != 0) return r;
    r.count = out.count;
    r.cut = out.cut;
    r.passedover = out.passedover;
    r.timeout = out.timeout;
    r.recs.assign(recs.begin(), recs.begin() + out.count);
    for (int i = 0; i < out.count; ++i)
        r.words.emplace_back(bytes.substr(static_cast<size_t>(out.branchword[i].at),
                                          static_cast<size_t>(out.branchword[i].len)));
    return r;
}

// What each caller makes of one file: the result, the count and record 0's
// rectangle and activator (when there is a record 0).
struct Outcome {
    int result, count;
    int x1, y1, x2, y2, act;
};

struct RuleCase {
    const char* name;
    std::string bytes;
    Outcome creator, playback, analysis;
};

// The test list shows a case by its name, not as a dump of its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MenuRules, EachCallerReadsByItsRules) {
    const RuleCase& c = GetParam();
    const struct {
        const char* who;
        const MENUREADRULES& rules;
        const Outcome& want;
    } callers[] = {{"creator", MENURULES_CREATOR, c.creator},
                   {"playback", MENURULES_PLAYBACK, c.playback},
                   {"analysis", MENURULES_ANALYSIS, c.analysis}};
    for (const auto& k : callers) {
        SCOPED_TRACE(k.who);
        const Read r = ReadWith(c.bytes, k.rules);
        ASSERT_EQ(r.result, k.want.result);
        if (r.result != 0) continue;
        ASSERT_EQ(r.count, k.want.count);
        if (r.count == 0) continue;
        const MMENU& m = r.recs[0];
        EXPECT_EQ(m.xpos1, k.want.x1);
        EXPECT_EQ(m.ypos1, k.want.y1);
        EXPECT_EQ(m.xpos2, k.want.x2);
        EXPECT_EQ(m.ypos2, k.want.y2);
        EXPECT_EQ(m.activator, k.want.act);
    }
}

const std::string kExample = "VIDEO /cd/pics/mainmenu.d\r"
                             "REGION /cd/scripts/intro RETURN D_RECT 100 80 300 200 36\r"
                             "TREGION $MM_continue NO_RETURN D_RECT 400 80 600 200 16\r"
                             "TIMEOUT /cd/scripts/idle NO_RETURN\r";

INSTANTIATE_TEST_SUITE_P(
    Table, MenuRules,
    ::testing::Values(
        // Where the rules do not matter, all three agree.
        RuleCase{"WrittenFile",
                 kExample,
                 {0, 2, 100, 80, 300, 200, 36},
                 {0, 2, 100, 80, 300, 200, 36},
                 {0, 2, 100, 80, 300, 200, 36}},
        RuleCase{"NotAMenu", "PICTURE /\rTIMEOUT /\r", {-1}, {-1}, {-1}},
        // Numbers beyond 32 bits: the Menu Creator wraps, playback holds them
        // at the limit; both then keep the low bits.
        RuleCase{"NumbersBeyond32Bits",
                 "VIDEO /\rREGION /a NO_RETURN D_RECT 4294967297 -4294967297 70000 -1 "
                 "99999999999999999999\rTIMEOUT /\r",
                 {0, 1, 1, 0xFFFF, 4464, 0xFFFF, 0xFF},
                 {0, 1, 0xFFFF, 0, 4464, 0xFFFF, 0xFF},
                 {0, 1, 1, 0xFFFF, 4464, 0xFFFF, 0xFF}},
        // The Analysis takes no file without a line end.
        RuleCase{"NoLineEnd", "VIDEO /", {0, 0}, {0, 0}, {-1}},
        // A last hotspot cut off by the end: dropped by the readers that
        // show it, still checked by the Analysis.
        RuleCase{"CutLastHotspot",
                 "VIDEO /\rREGION /a RETURN D_RECT 1 2 3 4 5\rREGION /b RETURN D_RECT 7 8",
                 {0, 1, 1, 2, 3, 4, 5},
                 {0, 1, 1, 2, 3, 4, 5},
                 {0, 2, 1, 2, 3, 4, 5}},
        // Without its REGION word a cut line names nothing, even to the
        // Analysis (a stray last word, such as padding).
        RuleCase{"CutWordWithoutRegion", "VIDEO /\rXXXXXXXX", {0, 0}, {0, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<RuleCase>& p) { return std::string(p.param.name); });

TEST(MenuRead, CutHotspotKeepsItsBranchAndZeroNumbersUnderTheAnalysisRules) {
    const Read r =
        ReadWith("VIDEO /\rREGION /a RETURN D_RECT 1 2 3 4 5\rREGION /b RETURN D_RECT 7 8",
                 MENURULES_ANALYSIS);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.cut, 1);
    EXPECT_STREQ(r.recs[1].menubranchto, "/b");
    EXPECT_EQ(r.recs[1].returner, 1);
    EXPECT_EQ(r.recs[1].xpos1, 7);
    EXPECT_EQ(r.recs[1].ypos1, 8);
    EXPECT_EQ(r.recs[1].xpos2, 0);
    EXPECT_EQ(r.recs[1].activator, 0);
}

// Every reader takes a run of separators (spaces, carriage returns, NULs) as
// one, so a doubled space or an empty line shifts no field.
TEST(MenuRead, RunsOfSeparatorsCountAsOne) {
    const std::string bytes("VIDEO  /pic\r\rREGION  /a \0RETURN D_RECT 1 2 3 4 5\r\rTIMEOUT  /t\r",
                            62);
    for (const MENUREADRULES* rules :
         {&MENURULES_CREATOR, &MENURULES_PLAYBACK, &MENURULES_ANALYSIS}) {
        const Read r = ReadWith(bytes, *rules);
        ASSERT_EQ(r.count, 1);
        EXPECT_STREQ(r.recs[0].menubranchto, "/a");
        EXPECT_EQ(r.recs[0].returner, 1);
        EXPECT_EQ(r.recs[0].activator, 5);
        EXPECT_EQ(r.timeout, "/t");
    }
}

TEST(MenuRead, LongWordsAreCutInTheRecordButWholeInTheWordPositions) {
    const std::string target(300, 't');
    const Read r = ReadWith("VIDEO /\rREGION " + target + " NO_RETURN D_RECT 1 2 3 4 5\rTIMEOUT " +
                                std::string(300, 'u') + " NO_RETURN\r",
                            MENURULES_CREATOR);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(std::string(r.recs[0].menubranchto), target.substr(0, 255));
    EXPECT_EQ(r.words[0], target);
    EXPECT_EQ(r.timeout, std::string(255, 'u'));
}

// A word longer than its slot (picture 127, branch and timeout 255
// characters), and a NUL byte (which splits a word), make a read in part:
// the first of them in the file is told with its line, and a target that is
// not the file's is marked so that nothing opens it.
TEST(MenuRead, WordsThatDoNotFitTheirSlotsAreToldWithTheirLine) {
    const std::string v127 = "/" + std::string(126, 'v'), b255 = "/" + std::string(254, 'b');
    const std::string t255 = "/" + std::string(254, 't');
    auto menu = [](const std::string& video, const std::string& b0, const std::string& b1,
                   const std::string& timeout) {
        return "VIDEO " + video + "\rREGION " + b0 + " NO_RETURN D_RECT 1 2 3 4 5\rREGION " + b1 +
               " RETURN D_RECT 1 2 3 4 5\rTIMEOUT " + timeout + " NO_RETURN\r";
    };
    const struct {
        const char* what;
        std::string bytes;
        int stop, fileline;
        int videocut, cut0, cut1;
    } cases[] = {
        {"every slot filled exactly", menu(v127, b255, b255, t255), MENUREAD_WHOLE, 0, 0, 0, 0},
        {"a picture of 128", menu(v127 + "X", "/a", "/b", "/t"), MENUREAD_TOOLONG, 1, 1, 0, 0},
        {"a branch of 256", menu("/", "/a", b255 + "X", "/t"), MENUREAD_TOOLONG, 3, 0, 0, 1},
        {"a timeout of 256", menu("/", "/a", "/b", t255 + "X"), MENUREAD_TOOLONG, 4, 0, 0, 0},
        {"a NUL on a hotspot's line", menu("/", "/a" + std::string(1, '\0'), "/b", "/t"),
         MENUREAD_NUL, 2, 0, 1, 0},
        {"a NUL in the picture's line", menu("/p" + std::string(1, '\0') + ".d", "/a", "/b", "/t"),
         MENUREAD_NUL, 1, 1, 0, 0},
        {"the first fault told", menu("/", "/a", b255 + "X", "/t" + std::string(1, '\0')),
         MENUREAD_TOOLONG, 3, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const MENUREADRULES* rules :
             {&MENURULES_CREATOR, &MENURULES_PLAYBACK, &MENURULES_ANALYSIS}) {
            std::vector<MMENU> recs(MAXHOTSPOTS);
            MENUREAD out;
            ASSERT_EQ(MenuRead(c.bytes.data(), static_cast<long>(c.bytes.size()), rules, &out,
                               recs.data(), MAXHOTSPOTS),
                      0);
            EXPECT_EQ(out.stop, c.stop);
            EXPECT_EQ(out.fileline, c.fileline);
            EXPECT_EQ(out.videocut, c.videocut);
            ASSERT_GE(out.count, 2);
            EXPECT_EQ(out.branchcut[0], c.cut0);
            EXPECT_EQ(out.branchcut[1], c.cut1);
            char note[128];
            MenuReadNote(&out, "m", note, sizeof note);
            if (c.stop == MENUREAD_WHOLE)
                EXPECT_STREQ(note, "");
            else
                EXPECT_EQ(std::string(note),
                          "Not all of m was read: line " + std::to_string(c.fileline) + ": " +
                              (c.stop == MENUREAD_NUL ? "NUL byte" : "field too long"));
        }
    }
}

TEST(MenuRead, AFullTableCountsTheHotspotsPassedOverAndStillFindsTheTimeout) {
    std::string bytes = "VIDEO /\r";
    for (int i = 0; i < 5; ++i)
        bytes += "REGION /s" + std::to_string(i) + " NO_RETURN D_RECT 1 2 3 4 5\r";
    bytes += "TIMEOUT /late RETURN\r";
    const Read r = ReadWith(bytes, MENURULES_PLAYBACK, 3);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.passedover, 2);
    EXPECT_EQ(r.timeout, "/late");
    EXPECT_EQ(r.words[2], "/s2");
}

// ---------------------------------------------------------------------------
// Decimal numbers

TEST(Decimal, EachPolicyHoldsWhatDoesNotFit) {
    struct {
        const char* text;
        DecimalOverflow policy;
        int rc;
        int64_t value;
        size_t used;
    } cases[] = {
        {" \t+42x", DEC_CLAMP32, 0, 42, 5},
        {"-7", DEC_WRAP32, 0, 4294967289, 2},
        {"4294967297", DEC_WRAP32, 0, 1, 10},
        {"99999999999999999999", DEC_WRAP32, 0, 1661992959, 20},
        {"99999999999999999999", DEC_CLAMP32, 0, INT32_MAX, 20},
        {"-2147483648", DEC_CLAMP32, 0, INT32_MIN, 11},
        {"-2147483649", DEC_CLAMP32, 0, INT32_MIN, 11},
        {"2147483648", DEC_REFUSEINT32, -1, 0, 10},
        {"-2147483648", DEC_REFUSEINT32, 0, INT32_MIN, 11},
        {"4294967295", DEC_REFUSEUINT32, 0, 4294967295, 10},
        {"4294967296", DEC_REFUSEUINT32, -1, 0, 10},
        {"-1", DEC_REFUSEUINT32, -1, 0, 2},
        {"", DEC_CLAMP32, -1, 0, 0},
        {"- 5", DEC_CLAMP32, -1, 0, 0},
        {"abc", DEC_WRAP32, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t v = 99;
        size_t used = 99;
        EXPECT_EQ(ReadDecimal(c.text, std::strlen(c.text), c.policy, &v, &used), c.rc);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(used, c.used);
    }
}

TEST(Decimal, StopsAtTheLengthGiven) {
    int64_t v = 0;
    size_t used = 0;
    EXPECT_EQ(ReadDecimal("12345", 3, DEC_CLAMP32, &v, &used), 0);
    EXPECT_EQ(v, 123);
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(ReadDecimal("  7", 2, DEC_CLAMP32, &v, &used), -1) << "only blanks inside the length";
}

} // namespace
