// SPDX-License-Identifier: GPL-3.0-or-later
// Playback variables: operands, Set_var and Add_var, the Br_ifeq comparison,
// "cdi_rndm", and "vars.raw".
#include "platform/fault.h"
#include "playback/playbk.h"
#include "support/pb_fixture.h"

#include <climits>
#include <cstring>

namespace {

// Each test body starts with idle.scr already playing, so PbExec has a running playback to act on
// or to stop. If that start fails, the fatal assertion in SetUp keeps the test body from running
// at all.
class Vars : public PbFixture {
  protected:
    void SetUp() override {
        PbFixture::SetUp();
        ASSERT_EQ(StartAndPlay(Script("idle.scr", {"1000 Off"})), 0);
    }
    std::string VarsFile() const { return ReadFileBytes(dir.file("vars.raw")); }
    // Builds the expected bytes of vars.raw, four per value with the lowest first, whatever the
    // byte order of the host. The cast to unsigned comes before the shift so that negative values
    // are well defined: -2 gives FE FF FF FF.
    static std::string Le(const std::vector<int32_t>& values) {
        std::string s;
        for (int32_t v : values)
            for (int b = 0; b < 4; ++b)
                s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
        return s;
    }
};

TEST_F(Vars, SetAndAddTakeANumberOrAVariable) {
    struct Case {
        const char* cmd;
        const char* p1;
        const char* p2;
        // The slot of the variable in pbvars, with A at 0 and Z at 25; lower-case letters name the
        // same slots.
        int index;
        int32_t expect;
    };
    const Case cases[] = {
        {"Set_var", "A", "5", 0, 5},
        {"Set_var", "A", "B", 0, 9},
        {"Set_var", "A", "-3", 0, -3},
        {"Set_var", "A", "Z9", 0, 4},
        {"Set_var", "b", "7", 1, 7},
        {"Set_var", "C", " +12x", 2, 12},
        {"Set_var", "D", "", 3, 0},
        {"Set_var", "E", "z", 4, 4},
        {"Set_var", "F", "99999999999", 5, INT_MAX},
        {"Add_var", "G", "10", 6, 110},
        {"Add_var", "g", "-B", 6, 100},
        {"Add_var", "H", "1", 7, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " " + c.p1 + " " + c.p2);
        // The presets are set again for each case because earlier cases overwrite them. They also
        // explain the results: Z9 gives 4 because only the letter Z is read, -B adds 0 so G stays
        // at 100, and adding 1 to INT_MAX wraps to INT_MIN.
        pbvars[1] = 9;
        pbvars[25] = 4;
        pbvars[6] = 100;
        pbvars[7] = INT_MAX;
        EXPECT_EQ(PbExec(c.cmd, "", "", c.p1, c.p2), PBX_HANDLED);
        EXPECT_EQ(pbvars[c.index], c.expect);
    }
    EXPECT_EQ(playingback, 1);
}

TEST_F(Vars, AnIllegalLetterInSetOrAddStopsPlayback) {
    // The bracket follows Z in ASCII and the underscore lies between the two alphabets, so these
    // probe the edges of the letter test. The last case has no letter at all.
    const char* cases[][3] = {
        {"Add_var", "1", "5"}, {"Set_var", "[", "5"}, {"Set_var", "A", "_"}, {"Add_var", "", "1"}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c[0]) + " " + c[1] + " " + c[2]);
        // The case before has stopped the playback, so it is started again here.
        if (!playingback) {
            ASSERT_EQ(StartAndPlay(Script("idle.scr", {"1000 Off"})), 0);
        }
        EXPECT_EQ(PbExec(c[0], "", "", c[1], c[2]), PBX_ENDSTEP_FAIL);
        EXPECT_EQ(playingback, 0);
        EXPECT_NE(LogBody().find("Illegal variable\n\nPlayback stopped"), std::string::npos);
    }
    // Through a timer step, which then fails.
    ASSERT_EQ(StartAndPlay(Script("bad.scr", {"0 Add_var 1 5", "0 Off"})), 0);
    EXPECT_EQ(Step(), -1);
    EXPECT_EQ(playingback, 0);
}

TEST_F(Vars, BrIfEqBranchesOnEqualityAndSkipsIllegalOperands) {
    Script("b.scr", {"1000 Off"});
    // A is 0, so comparing it with 1 is a plain mismatch that logs nothing. The next two calls
    // have an illegal first and second operand, which gives the two log lines, and the script
    // plays on.
    EXPECT_EQ(PbExec("Br_ifeq_nr", "/cd/", "b.scr", "A", "1"), PBX_HANDLED);
    EXPECT_EQ(PbExec("Br_ifeq_nr", "/cd/", "b.scr", "1", "0"), PBX_HANDLED);
    EXPECT_EQ(PbExec("Br_ifeq_r", "/cd/", "b.scr", "A", "^"), PBX_HANDLED);
    EXPECT_EQ(playingback, 1);
    EXPECT_EQ(LogBody(), "Illegal variable\nIllegal variable\n");
    // Every variable is 0 right after a start.
    EXPECT_EQ(PbExec("Br_ifeq_r", "/cd/", "b.scr", "a", "0"), PBX_ENDSTEP);
    EXPECT_STREQ(pbscriptname, dir.file("b.scr").c_str());
    // The _r form keeps the script to come back to; the _nr form further down leaves that name
    // empty.
    EXPECT_STREQ(pbretname, "/cd/idle.scr");
    pbvars[16] = -4;
    EXPECT_EQ(PbExec("Br_ifeq_nr", "/cd/", "b.scr", "Q", "-4"), PBX_ENDSTEP);
    EXPECT_STREQ(pbretname, "");
}

TEST_F(Vars, RandomNumbersFollowOurGeneratorAndTheRange) {
    // Seed 1: the generator's first values are 16838, 5758, 10113, 17515.
    EXPECT_EQ(PbExec("Call", "/h0/", "cdi_rndm", "R", "10"), PBX_HANDLED);
    // 16838 modulo 10 is 8. The next call shows that the sign of the range is dropped: 5758 modulo
    // 7 is 4.
    EXPECT_EQ(pbvars[17], 8);
    PbExec("Call", "/h0/", "cdi_rndm", "r", "-7");
    EXPECT_EQ(pbvars[17], 5758 % 7);
    // A nonzero start value shows that an empty range stores 0 rather than leaving the variable
    // alone.
    pbvars[2] = 55;
    PbExec("Call", "/h0/", "cdi_rndm", "C", "");
    EXPECT_EQ(pbvars[2], 0);
    PbExec("Call", "/h0/", "cdi_rndm", "7", "10");
    EXPECT_EQ(
        LogBody(),
        "Simulating cdi_rndm... R set to 8\nSimulating cdi_rndm... R set to 4\n"
        "Simulating cdi_rndm... C set to 0\nSimulating cdi_rndm... Error, Illegal variable\n");
}

TEST_F(Vars, SaveOneVariableKeepsTheOthersInTheFile) {
    pbvars[10] = 1234567;
    EXPECT_EQ(PbExec("Save_var", "", "", "K"), PBX_HANDLED);
    std::vector<int32_t> expect(26, 0);
    expect[10] = 1234567;
    EXPECT_EQ(VarsFile(), Le(expect));
    pbvars[11] = -2;
    // K is cleared in memory before L is saved. Had the save written the whole array, the 1234567
    // already in the file would be lost.
    pbvars[10] = 0;
    PbExec("Save_var", "", "", "l");
    expect[11] = -2;
    EXPECT_EQ(VarsFile(), Le(expect));
    PbExec("Load_var", "", "", "K");
    EXPECT_EQ(pbvars[10], 1234567);
    PbExec("Save_var", "", "", "?");
    PbExec("Load_var", "", "", "");
    EXPECT_EQ(LogBody(), "Illegal variable\nIllegal variable\n");
}

TEST_F(Vars, LoadingWithoutAFileKeepsTheVariables) {
    pbvars[0] = 3;
    PbExec("Load_var", "", "", "A");
    PbExec("Load_var_all");
    EXPECT_EQ(pbvars[0], 3);
    EXPECT_EQ(LogBody(), "No saved variables (vars.raw)\nNo saved variables (vars.raw)\n");
}

TEST_F(Vars, AShortFileReplacesOnlyTheBytesItHolds) {
    // Nine bytes: two whole values and the lowest byte of a third. Variable C therefore ends as
    // 0x7F7F7F01, with its upper three bytes kept.
    WriteFileBytes(dir.file("vars.raw"), Le({11, 22}) + std::string("\x01", 1));
    for (int i = 0; i < 26; ++i)
        pbvars[i] = 0x7F7F7F7F;
    PbExec("Load_var_all");
    EXPECT_EQ(pbvars[0], 11);
    EXPECT_EQ(pbvars[1], 22);
    EXPECT_EQ(pbvars[2], 0x7F7F7F01);
    EXPECT_EQ(pbvars[3], 0x7F7F7F7F);
}

TEST_F(Vars, AFailedSaveKeepsTheOldFile) {
    std::vector<int32_t> old(26, 5);
    WriteFileBytes(dir.file("vars.raw"), Le(old));
    // The next write fails once: the save's, not the log's that follows.
    PlatInjectFault(PlatFault::Write, 1, false);
    PbExec("Save_var_all");
    // The first fault was used up by the save above, so it is armed again for the single-variable
    // save.
    PlatInjectFault(PlatFault::Write, 1, false);
    PbExec("Save_var", "", "", "A");
    PlatClearFaults();
    EXPECT_EQ(VarsFile(), Le(old));
    EXPECT_EQ(LogBody(), "Can't create file! (vars.raw)\nCan't create file! (vars.raw)\n");
}

TEST_F(Vars, SavedValuesSurviveIntoTheNextPlayback) {
    // The playback from SetUp has to end first, since this test starts scripts of its own.
    PlaybkStop();
    ASSERT_EQ(StartAndPlay(Script("one.scr",
                                  {"0 Set_var Q -77", "0 Set_var z 2147483647", "0 Save_var_all"})),
              0);
    Steps(3);
    ASSERT_EQ(playingback, 0);
    std::vector<int32_t> expect(26, 0);
    expect[16] = -77;
    expect[25] = INT_MAX;
    EXPECT_EQ(VarsFile(), Le(expect));
    ASSERT_EQ(StartAndPlay(Script("two.scr", {"0 Load_var_all"})), 0);
    // Starting a script clears the variables, so the -77 found in the log below can only have come
    // from the file.
    EXPECT_EQ(pbvars[16], 0);
    Steps(3);
    std::string log = Log();
    EXPECT_NE(log.find("M=0\tN=0\tO=0\tP=0\tQ=-77\tR=0\n"), std::string::npos);
    EXPECT_NE(log.find("Y=0\tZ=2147483647\n"), std::string::npos);
}

} // namespace
