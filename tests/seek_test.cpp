// SPDX-License-Identifier: GPL-3.0-or-later
// Seeking a playback: checkpoints restored and the rest run ahead must leave
// exactly what a play that got there frame by frame leaves, before and after
// the frames played so far, across a branch and its return, and into a menu.
#include "picture/display.h"
#include "playback/compose.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "playback/seek.h"
#include "shellstate/appstate.h"
#include "support/pb_fixture.h"

#include <cstring>
#include <map>
#include <ostream>
#include <vector>

namespace {

struct Seen {
    int frames, state, line;
    std::string script, ret, menu;
    int hotspots;
    float effect, amount;
    std::string actual;
    std::vector<int32_t> vars;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << "frame " << s.frames << " state " << s.state << " line " << s.line << " of "
             << s.script << " return '" << s.ret << "' menu '" << s.menu << "' effect " << s.effect
             << "+" << s.amount << " hotspots " << s.hotspots << " picture at 10,10 "
             << PbPixel(reinterpret_cast<const unsigned char*>(s.actual.data()), 10, 10) << " A "
             << s.vars[0] << " R " << s.vars[17];
}

Seen Now() {
    return {playedframestotal,
            playingback ? playingstate : -1,
            pbline,
            pbscriptname,
            pbretname,
            pbmenuname,
            pbnumhotspots,
            pbeffect,
            pbeffectamount,
            std::string(reinterpret_cast<const char*>(ActualPlane), PLANESIZE),
            std::vector<int32_t>(pbvars, pbvars + PBNUMVARS)};
}

class Seek : public PbFixture {
  protected:
    void TearDown() override {
        PlaybkKeepCheckpoints(false);
        PbFixture::TearDown();
    }

    // A title with a dissolve, a branch with return into a script that
    // raises a menu, random numbers and variables.
    std::string Title() {
        Picture("red.cl8", 200, 0, 0);
        Picture("green.cl8", 0, 200, 0);
        Picture("blue.cl8", 0, 0, 200);
        WriteFileBytes(dir.file("m.mnu"),
                       "VIDEO /\rREGION /cd/a.scr NO_RETURN D_RECT 0 0 100 100 16\r"
                       "TIMEOUT / NO_RETURN\r");
        Script("b.scr", {"0 Cut /cd/blue.cl8", "10 Call /cd/cdi_rndm R 1000", "12 Menu /cd/m.mnu",
                         "30 Add_var A 5", "40 Dissolve /cd/red.cl8 20"});
        return Script("a.scr", {"0 Cut /cd/red.cl8", "20 Dissolve /cd/green.cl8 30",
                                "35 Set_var A 3", "60 Br_alwys_r /cd/b.scr", "60 Add_var A 1",
                                "80 Wipe LR /cd/blue.cl8 20", "150 Off"});
    }

    // Hotspots a menu of an earlier playback left stay counted (no menu is
    // active); each play here starts from none.
    int Begin(const std::string& title) {
        pbnumhotspots = 0;
        return StartAndPlay(title);
    }

    // The reference: frame by frame, pressing play at every wait, the state
    // after each step. A frame can end several steps (a branch or a wait
    // counts none); a seek arrives at the first.
    struct Ref {
        std::vector<Seen> steps;
        std::map<int, size_t> first; // frame -> index into steps
        const Seen& at(int frame) const { return steps[first.at(frame)]; }
    };
    Ref Reference(const std::string& title) {
        Ref ref;
        EXPECT_EQ(Begin(title), 0);
        for (int i = 0; i < 400 && playingback; ++i) {
            if (playingstate == PBSTATE_WAITING) Playbkpp();
            Step();
            if (!playingback) break;
            ref.steps.push_back(Now());
            ref.first.emplace(playedframestotal, ref.steps.size() - 1);
        }
        PlaybkStop();
        return ref;
    }
};

TEST_F(Seek, ArrivesAtTheStateAFrameByFramePlayReaches) {
    const std::string title = Title();
    const Ref ref = Reference(title);
    ASSERT_GT(ref.first.size(), 150u);
    struct Case {
        const char* what;
        int playfirst; // frames played before the seek
        int to;
    };
    const Case cases[] = {
        {"back into the dissolve", 100, 25},
        {"forward, not played yet", 10, 45},
        {"to the start", 50, 1},
        {"across the branch", 40, 64},
        {"into the menu", 20, 75},
        {"back out of the branch", 90, 58},
        {"the frame it is at", 30, 30},
        {"into the wipe after the return", 5, 92},
    };
    for (int interval : {10, 1000}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", checkpoints every " + std::to_string(interval));
            PlaybkKeepCheckpoints(true, interval);
            ASSERT_EQ(Begin(title), 0);
            while (playingback && playedframestotal < c.playfirst) {
                if (playingstate == PBSTATE_WAITING) Playbkpp();
                Step();
            }
            ASSERT_EQ(PlaybkSeek(c.to), 0);
            ASSERT_TRUE(ref.first.count(c.to));
            EXPECT_EQ(Now(), ref.at(c.to));
            // And it plays on as the reference does.
            for (size_t i = ref.first.at(c.to) + 1; i < ref.first.at(c.to) + 12; ++i) {
                if (playingstate == PBSTATE_WAITING) Playbkpp();
                Step();
                ASSERT_EQ(Now(), ref.steps.at(i)) << "played on, step " << i;
            }
            PlaybkStop();
        }
    }
}

TEST_F(Seek, LogsTheSeekButNotTheLinesRunOnTheWay) {
    const std::string title = Title();
    PlaybkKeepCheckpoints(true, 10);
    ASSERT_EQ(Begin(title), 0);
    Steps(5);
    ASSERT_EQ(PlaybkSeek(70), 0);
    const std::string log = LogBody();
    EXPECT_NE(log.find("Seek to 02:10\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Br_alwys_r"), std::string::npos) << log;
    Steps(400);
    EXPECT_EQ(playingback, 0);
    // The closing block comes whole after the seek.
    EXPECT_NE(Log().find("Total frames played = "), std::string::npos);
}

TEST_F(Seek, APausedPlaybackStaysPausedAndShowsTheNewFrame) {
    const std::string title = Title();
    PlaybkKeepCheckpoints(true, 10);
    ASSERT_EQ(Begin(title), 0);
    Steps(30);
    Playbkpp();
    ASSERT_EQ(playingstate, PBSTATE_PAUSED);
    ASSERT_EQ(PlaybkSeek(5), 0);
    EXPECT_EQ(playingstate, PBSTATE_PAUSED);
    EXPECT_STREQ(pbcditext, "Playback - paused");
    EXPECT_EQ(PbPixel(ActualPlane, 10, 10), 0xC80000u);
    Step();
    EXPECT_EQ(playedframestotal, 5);
    EXPECT_EQ(PlaybkSeek(5), 0);
    PlaybkStop();
    EXPECT_EQ(PlaybkSeek(5), -1);
}

// The memory a playback's checkpoints hold stays under the limit: the
// interval grows instead, and a seek is still exact.
TEST_F(Seek, CheckpointsKeepWithinTheirMemory) {
    const std::string title = Title();
    const Ref ref = Reference(title);
    const size_t limit = 10 * static_cast<size_t>(PLANESIZE);
    PlaybkKeepCheckpoints(true, 2, limit);
    ASSERT_EQ(Begin(title), 0);
    while (playingback && playedframestotal < 140) {
        if (playingstate == PBSTATE_WAITING) Playbkpp();
        Step();
        ASSERT_LE(PlaybkCheckpointBytes(), limit);
    }
    EXPECT_GT(PlaybkCheckpointInterval(), 2);
    EXPECT_GE(PlaybkCheckpointCount(), 2);
    ASSERT_EQ(PlaybkSeek(33), 0);
    EXPECT_EQ(Now(), ref.at(33));
}

} // namespace
