// SPDX-License-Identifier: GPL-3.0-or-later
// Playback control, the timer step, branches and returns, the interpreter's
// commands and the copy to the CD-i display.
#include "app/harness/headlessplay.h"
#include "picture/display.h"
#include "platform/fault.h"
#include "playback/compose.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"
#include "support/pb_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Playback = PbFixture;
using namespace std::string_literals;

// Start leaves playback paused with frame timer 1 running at 33 ms. The junk set up first (a
// variable at 7, a front plane of nines) makes the zeros found afterwards proof that Start cleared
// them. The flag iscompressed stays 0 although the script opens with ;COMPACTED.
TEST_F(Playback, StartLeavesAPausedPlaybackWithItsBuffersAndTimer) {
    std::string a = Script("a.scr", {";COMPACTED", "10 Off"});
    pbvars[3] = 7;
    iscompressed = 0;
    PbFillPlane(FrontPlane, 9, 9, 9);
    ASSERT_EQ(Start(a), 0);
    EXPECT_EQ(playingback, 1);
    EXPECT_EQ(playingstate, PBSTATE_PAUSED);
    EXPECT_STREQ(pbcditext, "Playback - paused");
    EXPECT_STREQ(pbscriptname, "/cd/a.scr");
    EXPECT_EQ(iscompressed, 0);
    EXPECT_EQ(pbvars[3], 0);
    EXPECT_TRUE(pbscript && pbmenu && pbdislookup);
    EXPECT_EQ(PbPixel(FrontPlane, 100, 100), 0u);
    EXPECT_EQ(pbfplane, FrontPlane);
    EXPECT_TRUE(HeadlessTimerActive(hwndmain, 1));
    EXPECT_EQ(HeadlessTimerInterval(hwndmain, 1), 33u);
    // Comparing the whole raw file pins the CR LF line ends and shows that Start writes nothing
    // beyond these lines.
    EXPECT_EQ(RawLog(),
              "Quorvane V1.0\r\nPlayback started 09:05.03 on Monday  1st March 2027\r\n\r\n"
              "Loaded script: /cd/a.scr\r\n");
    EXPECT_TRUE(driver.boxes.empty());
}

// The reader keeps at most 200 lines. The script has 201, starting at seconds 0 to 200, so exactly
// one is dropped and the log has to say so.
TEST_F(Playback, LogSaysWhenAScriptWasCut) {
    std::string text;
    for (int i = 0; i < 201; ++i)
        text += std::to_string(i) + ":00\tOff\r";
    WriteFileBytes(dir.file("long.scr"), text);
    ASSERT_EQ(Start("/cd/long.scr"), 0);
    EXPECT_NE(RawLog().find("Loaded script: /cd/long.scr\r\nScript cut at 200 lines\r\n"),
              std::string::npos);
    EXPECT_EQ(CountScriptLines(pbscript), 200);
    // A branch to it says so again.
    ASSERT_EQ(PlaybkBranch("/cd/long.scr", 0, 0), 0);
    // The second cut note has to belong to the branch. The last load line before that note must
    // also be the last load line in the whole log, which fails if the note was written ahead of
    // its own load.
    const std::string log = Log();
    const size_t second = log.find("Script cut at 200 lines\n", log.find("Script cut") + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(log.rfind("Loaded script: ", second), log.rfind("\nLoaded script: ") + 1);
    PlaybkStop();
    // A new start begins the log afresh, so the cut notes of the long script must be gone once a
    // short one has been loaded.
    Script("short.scr", {"0 Off"});
    ASSERT_EQ(Start("/cd/short.scr"), 0);
    EXPECT_EQ(RawLog().find("Script cut"), std::string::npos);
}

struct FailedStart {
    const char* what;
    // Runs after a.scr has been written and right before Start, so it can arm a fault or take the
    // script away again.
    std::function<void(PbFixture&)> arrange;
    const char* box; // the last box: "TITLE: TEXT"
    unsigned flags;
    // False where the log itself could not be opened. In the other cases the log is already open
    // when the start fails and must still be closed with its frame total and variable dump.
    bool logwritten;
};

TEST_F(Playback, FailedStartsReportCloseTheLogAndFreeEverything) {
    // The rows follow the order in which Start acquires things: log, script buffer, menu buffer,
    // dissolve lookup, script, timer. The allocation faults are picked by count (1, 2, 3), so a
    // new allocation placed earlier in Start would shift them onto the wrong buffer.
    const FailedStart cases[] = {
        {"log", [](PbFixture&) { PlatInjectFault(PlatFault::Open, 1, false); },
         "Warning: Can't open 'PLAYBK.TXT' for writing!", MB_OK | MB_ICONINFORMATION, false},
        {"script buffer", [](PbFixture&) { PlatInjectFault(PlatFault::Alloc, 1, false); },
         "Error: Out of memory!\n(trying to allocate playback scriptbuffer)",
         MB_OK | MB_ICONWARNING, true},
        {"menu buffer", [](PbFixture&) { PlatInjectFault(PlatFault::Alloc, 2, false); },
         "Error: Out of memory!\n(trying to allocate playback menubuffer)", MB_OK | MB_ICONWARNING,
         true},
        {"dissolve lookup", [](PbFixture&) { PlatInjectFault(PlatFault::Alloc, 3, false); },
         "Error: Out of memory!\n(trying to allocate dissolve lookup)", MB_OK | MB_ICONWARNING,
         true},
        {"script", [](PbFixture& f) { std::remove(f.dir.file("a.scr").c_str()); },
         "Error: Error loading first script for playback!", MB_OK | MB_ICONWARNING, true},
        {"timer", [](PbFixture&) { PlatInjectFault(PlatFault::Timer, 1, false); },
         "Warning: No timer resource available,\nclose other applications and try again",
         MB_OK | MB_ICONWARNING, true},
    };
    for (const FailedStart& c : cases) {
        SCOPED_TRACE(c.what);
        std::string a = Script("a.scr", {"0 Off"});
        // The log of the previous case has to go, or the case that expects no log would read an
        // old one.
        std::remove(dir.file("PLAYBK.TXT").c_str());
        driver.boxes.clear();
        c.arrange(*this);
        EXPECT_EQ(Start(a), -1);
        // Disarmed before the checks, so that a fault that was not used up cannot hit the next
        // case.
        PlatClearFaults();
        EXPECT_EQ(playingback, 0);
        EXPECT_TRUE(!pbscript && !pbmenu && !pbdislookup);
        ASSERT_FALSE(driver.boxes.empty());
        // Only the last box is compared, because a script that cannot be read first brings up the
        // reader's own box.
        EXPECT_EQ(BoxTitles().back(), c.box);
        EXPECT_EQ(driver.boxes.back().flags, c.flags);
        std::string log = Log();
        if (c.logwritten) {
            EXPECT_NE(log.find("Total frames played = 0\nVariables:\n"), std::string::npos);
            // The variable dump ends with Y and Z, and "Y=0\tZ=0\n" is 8 characters long. The size
            // test comes first because size() - 8 is unsigned and would wrap on a shorter log.
            EXPECT_TRUE(log.size() > 8 && log.compare(log.size() - 8, 8, "Y=0\tZ=0\n") == 0) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// A path one character too long for the script name is refused with its
// length, never cut: the cut path names another script that exists.
TEST_F(Playback, AnOverlongScriptPathIsRefusedNotCut) {
    std::string shortname = dir.path();
    // Pads the name so that the directory, the p's and the 4 characters of ".scr" make exactly
    // 255. A directory path of 20 characters, for example, gets 255 - 20 - 4 = 231 p's.
    shortname += std::string(255 - shortname.size() - 4, 'p') + ".scr";
    ASSERT_EQ(shortname.size(), 255u);
    WriteFileBytes(shortname, "0 Off\r");
    WriteFileBytes(shortname + "X", "0 Off\r"); // exists too, so only the length can refuse it
    const struct {
        std::string path;
        int result;
    } cases[] = {{shortname, 0}, {shortname + "X", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        driver.boxes.clear();
        EXPECT_EQ(Start(c.path), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(driver.boxes.empty());
            PlaybkStop();
            continue;
        }
        // Two boxes in a fixed order: the reader gives the exact reason with the full path, then
        // Start adds its general failure message.
        ASSERT_EQ(driver.boxes.size(), 2u);
        EXPECT_EQ(driver.boxes[0].text,
                  "Path too long: 256 characters, at most 255 are allowed\n" + c.path);
        EXPECT_EQ(driver.boxes[1].text, "Error loading first script for playback!");
        EXPECT_EQ(Log().find("Loaded script"), std::string::npos);
    }
}

// A script read in part plays what was read; the log says what was not, on
// the line after the load, for the first script and for a branch.
TEST_F(Playback, APartialReadIsLoggedAfterTheLoad) {
    // The third line starts with a zero and a capital letter O, so it is no timecode. Reading ends
    // there and the two lines before it still play, the second being the branch to b.scr.
    WriteFileBytes(dir.file("a.scr"), "0 Off\r1 Br_alwys_nr\t/cd/b.scr\r0O:20 Off\r");
    // The reader ends a line at CR, so the LF is left at the head of the second line and that line
    // no longer begins with a timecode. One line is kept.
    WriteFileBytes(dir.file("b.scr"), "0 Off\r\n1 Off\r\n");
    ASSERT_EQ(StartAndPlay("/cd/a.scr"), 0);
    Steps(10);
    EXPECT_EQ(playingback, 0);
    // The comparison ends before the closing \"Playback stopped\" block. Each \"Only n of the
    // lines\" note must stand directly after its own load and before the first line that script
    // runs.
    EXPECT_EQ(LogBody().substr(0, LogBody().find("\nPlayback stopped")),
              "Only 2 of the lines of /cd/a.scr were read: line 3 does not begin with a timecode\n"
              "00:00\tOff\t\t\t\n"
              "00:01\tBr_alwys_nr\t/cd/b.scr\t\t\n"
              "\nLoaded script: " +
                  dir.file("b.scr") + "\nOnly 1 of the lines of " + dir.file("b.scr") +
                  " were read: its lines end with CR LF, not CR\n"
                  "00:00\tOff\t\t\t\n"
                  "End of script. Playback stopped.\n");
}

// A name the script's read cut (too long for its slot, or ended by a NUL)
// is never opened, even where a file of the cut name exists: it fails as a
// missing file does, and the log names it as the record holds it.
TEST_F(Playback, ANameCutByTheReadIsNeverOpened) {
    // Each kind of file exists under the name cut to the 39 characters of
    // the slot, and the 60 characters of the script name nothing.
    auto cut = [](const std::string& stem) { return stem + std::string(39 - stem.size(), 'Y'); };
    Picture(cut("AB.CL8"), 255, 0, 0);
    Picture("AB.CL8", 255, 0, 0);
    WriteFileBytes(dir.file(cut("M")), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    Script(cut("S"), {"0 Off"});
    // Builds \"/cd/\" plus a name of 39 + 21 = 60 characters. Its first 39 are the name of a file
    // that exists, so opening the cut name would succeed and show up in the checks.
    auto full = [&cut](const std::string& stem) {
        return "/cd/" + cut(stem) + std::string(21, 'Y');
    };
    const struct {
        const char* what;
        std::string line;
        std::string logged;
        // A branch that cannot load stops playback with a box, while a picture or menu that cannot
        // load is logged and the script goes on.
        bool stops;
    } cases[] = {
        {"a picture of 60 characters", "0\tCut\t" + full("AB.CL8"),
         "Error loading " + dir.file(cut("AB.CL8")) + "\n", false},
        {"a picture ended by a NUL", "0\tCut\t/cd/AB.CL8\0YY"s,
         "Error loading " + dir.file("AB.CL8") + "\n", false},
        {"a menu", "0\tMenu\t" + full("M"), "Error loading menu " + dir.file(cut("M")) + "\n",
         false},
        {"a branch", "0\tBr_alwys_nr\t" + full("S"),
         "Error loading script: " + dir.file(cut("S")) + "\n", true},
        {"a branch on a variable", "0\tBr_ifeq_r\t" + full("S") + " A 0",
         "Error loading script: " + dir.file(cut("S")) + "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver.boxes.clear();
        // The lines are std::string and not C strings because one of them has a NUL in the middle;
        // its literal carries the s suffix so that the characters after the NUL reach the file.
        WriteFileBytes(dir.file("a.scr"), c.line + "\r5\tOff\r");
        ASSERT_EQ(StartAndPlay("/cd/a.scr"), 0);
        Steps(3);
        const std::string body = LogBody();
        EXPECT_NE(body.find("Not all of /cd/a.scr was read: line 1: "), std::string::npos) << body;
        EXPECT_NE(body.find(c.logged), std::string::npos) << body;
        // The pictures on disc under the cut names are plain red, so a red pixel would mean that
        // one of them was opened after all.
        EXPECT_NE(PbPixel(FrontPlane, 10, 10), 0xFF0000u);
        EXPECT_EQ(playingback, c.stops ? 0 : 1);
        if (c.stops) {
            ASSERT_EQ(driver.boxes.size(), 1u);
            EXPECT_EQ(driver.boxes[0].text, "Error loading script for playback!");
        }
        PlaybkStop();
    }
}

// A frame lasts 33 ms and the time left over goes into the next step. The made-up colour TEN is a
// marker here, as in later tests: running its line logs \"Unknown colour TEN\", which shows when a
// line ran without touching a plane.
TEST_F(Playback, FrameClockCountsPlayingTimeOnlyAndCarriesTheRemainder) {
    std::string a = Script("a.scr", {"10 Rectcolor TEN", "100 Off"});
    ASSERT_EQ(Start(a), 0);
    Step(5000); // paused: no frames
    EXPECT_EQ(playedframes, 0);
    Playbkpp();
    Step(200); // six frames, 2 ms carried
    EXPECT_EQ(playedframes, 6);
    Playbkpp(); // pause: the carried time is dropped too
    Step(10000);
    Playbkpp();
    EXPECT_EQ(playedframes, 6);
    // 131 = 3 * 33 + 32, hence three frames. Had the 2 ms from before the pause been kept, 133 ms
    // would give a fourth frame and a count of 10.
    Step(131); // frames 6, 7, 8; 32 ms carried
    EXPECT_EQ(playedframes, 9);
    Step(1); // frame 9
    EXPECT_EQ(playedframes, 10);
    EXPECT_EQ(LogBody().find("Unknown colour TEN"), std::string::npos);
    // The previous step used up its time exactly (32 + 1 = 33), so these 32 ms are carried whole
    // and no frame is played.
    Step(32); // frame 10 needs the carried 32 ms
    EXPECT_EQ(LogBody().find("Unknown colour TEN"), std::string::npos);
    Step(1);
    EXPECT_NE(LogBody().find("00:10\tRectcolor\t\tTEN\t\nUnknown colour TEN\n"), std::string::npos);
    EXPECT_EQ(playedframes, 11);
    EXPECT_EQ(playedframestotal, 11);
}

// Frame n is played once (n + 1) * 33 ms have passed, because frame 0 needs a full interval too.
// For frame 10 that is 11 * 33 = 363 ms; at 362 ms frames 0 to 9 are done and 32 ms are left over.
TEST_F(Playback, TheLineAtFrameTenRunsOnce363MillisecondsHavePassed) {
    std::string a = Script("a.scr", {"10 Rectcolor TEN"});
    ASSERT_EQ(StartAndPlay(a), 0);
    Step(362);
    EXPECT_EQ(LogBody().find("Unknown colour TEN"), std::string::npos);
    Step(1);
    EXPECT_NE(LogBody().find("Unknown colour TEN"), std::string::npos);
}

TEST_F(Playback, AWrappedTickCounterCountsNoFramesForThePartialInterval) {
    std::string a = Script("a.scr", {"100 Off"});
    // The clock is set before Start so that playback takes its time base 16 ms below the 32-bit
    // wrap. The first step of 33 ms then ends at a smaller tick value than it began with.
    clock = 0xFFFFFFF0u;
    HeadlessSetTickCount(clock);
    ASSERT_EQ(StartAndPlay(a), 0);
    Step(33); // wraps to 0x11
    // The interval across the wrap is dropped, not measured, and counting resumes from the new
    // tick value. That is why 66 ms give one frame and not two.
    EXPECT_EQ(playedframes, 0);
    Step(33);
    EXPECT_EQ(playedframes, 1);
}

// Lines of the same frame run in the order of the records, and a line runs when the clock stands
// at its own start. A start that has already gone by is never matched, and the lines behind it
// wait with it.
TEST_F(Playback, LinesOfOneFrameRunInRecordOrderAndALateLineStopsTheScript) {
    std::string a = Script("a.scr", {"0 Rectcolor L0", "0 Rectcolor L1", "5 Rectcolor L2",
                                     "6 Rectcolor L3", "9 Rectcolor L4"});
    ASSERT_EQ(StartAndPlay(a), 0);
    // A start already behind the clock (as a resumed script can have) holds
    // back that line and every line after it.
    std::snprintf(reinterpret_cast<SCRIPTLINE*>(pbscript)[3].start, 20, "00:02");
    // One step of 660 ms has to play all 20 frames itself, 0 to 19. L4 at frame 9 is well inside
    // that range, so its absence from the log comes from the held line L3 before it and not from a
    // short run.
    Step(33 * 20);
    std::string body = LogBody();
    EXPECT_EQ(
        body,
        "00:00\tRectcolor\t\tL0\t\nUnknown colour L0\n00:00\tRectcolor\t\tL1\t\nUnknown colour L1\n"
        "00:05\tRectcolor\t\tL2\t\nUnknown colour L2\n");
    EXPECT_EQ(playingback, 1);
    // The clock keeps counting although the script is stuck, and playback does not end, since
    // lines are still left.
    EXPECT_EQ(playedframes, 20);
}

// Reaching the end counts as success: the step returns 0 although playback is over, whereas a
// branch that fails returns -1.
TEST_F(Playback, AnEmptyScriptEndsInTheFirstStep) {
    std::string e = Script("e.scr", {});
    ASSERT_EQ(StartAndPlay(e), 0);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(playingback, 0);
    EXPECT_FALSE(HeadlessTimerActive(hwndmain, 1));
    // The 34 characters are the end message with its line break and the blank line that sets off
    // the closing report.
    EXPECT_EQ(LogBody().substr(0, 34), "End of script. Playback stopped.\n\n");
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(BoxTitles()[0], "Note: Playback finished.");
    EXPECT_EQ(driver.boxes[0].flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_STREQ(pbcditext, "Playback - stopped");
    EXPECT_TRUE(!pbscript && !pbmenu && !pbdislookup);
}

TEST_F(Playback, PlayPauseTogglesAndTitlesShowTheTargetPath) {
    std::string a = Script("a.scr", {"100 Off"});
    ASSERT_EQ(Start(a), 0);
    Playbkpp();
    EXPECT_EQ(playingstate, PBSTATE_PLAYING);
    EXPECT_STREQ(pbcditext, "Playback - Script /cd/a.scr");
    Playbkpp();
    EXPECT_EQ(playingstate, PBSTATE_PAUSED);
    EXPECT_STREQ(pbcditext, "Playback - paused");
    // A stop leaves black planes for the display's own repaint and draws
    // nothing itself.
    PbFillPlane(ActualPlane, 1, 2, 3);
    // The drawing recorded so far is dropped, so what is left afterwards comes from the stop
    // alone.
    HeadlessClearDrawOps(cdidispwnd);
    PlaybkStop();
    EXPECT_TRUE(HeadlessDrawOps(cdidispwnd).empty());
    EXPECT_EQ(PbPixel(ActualPlane, 7, 7), 0u);
    Playbkpp(); // nothing to toggle
    EXPECT_EQ(playingback, 0);
    EXPECT_STREQ(pbcditext, "Playback - stopped");
}

// A branch with return saves three things: the script path, the line after the branch and the
// frame count. The end of the called script loads the first script again and puts line and count
// back, so A2, due in the very frame of the branch, still runs.
TEST_F(Playback, BranchWithReturnResumesAfterTheBranchLineWithItsFrameCount) {
    std::string a = Script("a.scr", {"0 Rectcolor A0", "90 Br_alwys_r /cd/b.scr", "90 Rectcolor A2",
                                     "95 Rectcolor A3"});
    Script("b.scr", {"0 Rectcolor B0", "2 Rectcolor B1"});
    ASSERT_EQ(StartAndPlay(a), 0);
    // 91 intervals reach frame 90, which the log writes as 03:00, since the clock shows 30 frames
    // to the second.
    Step(33 * 91); // frames 0 to 90; the branch drops the rest of the step
    EXPECT_EQ(pbline, 0);
    EXPECT_EQ(playedframes, 0);
    EXPECT_STREQ(pbretname, "/cd/a.scr");
    // The branch is record 1, so 2 is the line to resume at. Saving 1 would take the same branch
    // again after every return.
    EXPECT_EQ(pbrline, 2);
    EXPECT_EQ(rplayedframes, 90);
    EXPECT_STREQ(pbcditext, "Playback - Script /cd/b.scr");
    Step(33 * 3); // frames 0 to 2 of b; its end returns
    EXPECT_EQ(pbline, 2);
    EXPECT_EQ(playedframes, 90);
    EXPECT_STREQ(pbretname, "");
    Steps(20);
    EXPECT_EQ(playingback, 0);
    std::string body = LogBody();
    std::string expect = "00:00\tRectcolor\t\tA0\t\nUnknown colour A0\n"
                         "03:00\tBr_alwys_r\t/cd/b.scr\t\t\n\nLoaded script: " +
                         dir.file("b.scr") +
                         "\n"
                         "00:00\tRectcolor\t\tB0\t\nUnknown colour B0\n"
                         "00:02\tRectcolor\t\tB1\t\nUnknown colour B1\n"
                         "\nReturned to script: /cd/a.scr\n"
                         "03:00\tRectcolor\t\tA2\t\nUnknown colour A2\n"
                         "03:05\tRectcolor\t\tA3\t\nUnknown colour A3\n"
                         "End of script. Playback stopped.\n";
    EXPECT_EQ(body.substr(0, expect.size()), expect);
    // 90 frames of a before the branch, 2 of b, 5 of a after the return.
    EXPECT_NE(body.find("Total frames played = 97\n"), std::string::npos);
}

// a calls b with return, but b leaves for c without one. If the return point to a survived that,
// the end of c would go back and run A1; instead the end of c ends playback.
TEST_F(Playback, ABranchWithoutReturnClearsTheReturnPoint) {
    std::string a = Script("a.scr", {"0 Br_alwys_r /cd/b.scr", "5 Rectcolor A1"});
    Script("b.scr", {"0 Br_alwys_nr /cd/c.scr"});
    Script("c.scr", {"0 Rectcolor C0"});
    ASSERT_EQ(StartAndPlay(a), 0);
    Steps(10);
    EXPECT_EQ(playingback, 0);
    std::string body = LogBody();
    EXPECT_EQ(body.find("Unknown colour A1"), std::string::npos);
    EXPECT_EQ(body.find("Returned"), std::string::npos);
    EXPECT_NE(body.find("Unknown colour C0\nEnd of script. Playback stopped.\n"),
              std::string::npos);
}

// A failing branch ends the step at once. The second line is due in the same frame as the branch,
// so it would run if the step carried on after the stop.
TEST_F(Playback, AFailedBranchStopsWithItsMessageAndTheStepFails) {
    std::string a = Script("a.scr", {"0 Br_alwys_nr /cd/missing.scr", "0 Rectcolor NEVER"});
    ASSERT_EQ(StartAndPlay(a), 0);
    EXPECT_EQ(Step(), -1);
    EXPECT_EQ(playingback, 0);
    EXPECT_FALSE(HeadlessTimerActive(hwndmain, 1));
    ASSERT_FALSE(driver.boxes.empty());
    EXPECT_EQ(BoxTitles().back(), "Error: Error loading script for playback!");
    EXPECT_EQ(driver.boxes.back().flags, MB_OK | MB_ICONWARNING);
    std::string body = LogBody();
    EXPECT_NE(
        body.find("Error loading script: " + dir.file("missing.scr") + "\n\nPlayback stopped"),
        std::string::npos);
    EXPECT_EQ(body.find("NEVER"), std::string::npos);
}

// A return reads the script from disc again, so deleting a.scr while b plays makes it fail. The
// failure is told by the box and the -1; the log goes straight from b's last line to the closing
// report.
TEST_F(Playback, AFailedReturnStopsWithoutALogLine) {
    std::string a = Script("a.scr", {"0 Br_alwys_r /cd/b.scr"});
    Script("b.scr", {"0 Rectcolor B0"});
    ASSERT_EQ(StartAndPlay(a), 0);
    Step();
    std::remove(dir.file("a.scr").c_str());
    EXPECT_EQ(Step(), -1);
    EXPECT_EQ(playingback, 0);
    EXPECT_EQ(BoxTitles().back(), "Error: Error loading return script for playback!");
    EXPECT_NE(LogBody().find("Unknown colour B0\n\nPlayback stopped"), std::string::npos);
}

// A message box runs its own message loop, so timer messages can arrive while a step is still on
// the stack. Such a nested step must return 0 and change nothing, or it would work on a script
// that is just being replaced.
TEST_F(Playback, TimerStepsDuringAMessageBoxDoNothing) {
    // Inside a step: the box of the script reader during a branch.
    std::string a = Script("a.scr", {"0 Rectcolor A0", "0 Br_alwys_nr /cd/missing.scr"});
    ASSERT_EQ(StartAndPlay(a), 0);
    std::vector<int> nested;
    driver.onbox = [&](const HeadlessMessageBox&) {
        int line = pbline, frames = playedframes;
        size_t logsize = RawLog().size();
        // Ten frames' worth of time, so a nested step that was not held back would move the count
        // or the line.
        nested.push_back(Step(33 * 10));
        // The timer message itself, through the main window's procedure.
        clock += 330;
        HeadlessSetTickCount(clock);
        // Turned round so that 0 means success, as with the steps: each entry in the list is then
        // expected to be 0.
        nested.push_back(HeadlessFireTimer(hwndmain, 1) ? 0 : 1);
        nested.push_back(
            pbline == line && playedframes == frames && RawLog().size() == logsize ? 0 : 1);
    };
    EXPECT_EQ(Step(), -1);
    // Each box adds three entries, so this makes sure that at least one box came up and the loop
    // below does not pass on an empty list.
    ASSERT_GE(nested.size(), 3u);
    for (int v : nested)
        EXPECT_EQ(v, 0);
    driver.onbox = nullptr;
}

// A hotspot's branch starts outside any timer step, so a guard that covers steps alone would not
// protect it. The branch is called directly here, as a click would do it.
TEST_F(Playback, StepsWaitWhileAFailedHotspotBranchShowsItsError) {
    std::string a = Script("a.scr", {"0 Rectcolor A0", "30 Rectcolor LATER"});
    ASSERT_EQ(StartAndPlay(a), 0);
    Step();
    // 40 frames reach past the marker at frame 30, so LATER would appear in the log if this nested
    // step ran.
    driver.onbox = [&](const HeadlessMessageBox&) { Step(33 * 40); };
    EXPECT_EQ(PlaybkBranch("/cd/missing.scr", 1, pbline), -1);
    driver.onbox = nullptr;
    EXPECT_EQ(playingback, 0);
    EXPECT_EQ(LogBody().find("LATER"), std::string::npos);
    // The return point is recorded before the load is tried, and neither the failure nor the stop
    // clears it.
    EXPECT_STREQ(pbretname, "/cd/a.scr");
}

// The end of the script is not acted on while a Wait holds, even when no line follows. Without
// that, the script would end in the same step and the wait would never be seen.
TEST_F(Playback, AWaitAsTheLastLineHoldsUntilPlayIsPressed) {
    std::string a = Script("a.scr", {"0 Wait"});
    ASSERT_EQ(StartAndPlay(a), 0);
    Steps(5);
    EXPECT_EQ(playingback, 1);
    EXPECT_EQ(playingstate, PBSTATE_WAITING);
    EXPECT_EQ(playedframestotal, 0);
    Playbkpp();
    // Play lifts the wait, and the next step finds no line left and ends. The total stays 0
    // because neither the frame of the wait nor that of the end is counted.
    Step();
    EXPECT_EQ(playingback, 0);
    EXPECT_NE(LogBody().find("End of script. Playback stopped.\n\nPlayback stopped"),
              std::string::npos);
    EXPECT_NE(LogBody().find("Total frames played = 0\n"), std::string::npos);
}

// The argument TEST makes the call of cdi_dvpl pass without a halt; with another argument playback
// waits for play to be pressed. Both show the \"Playing\" title, so the playing state tells them
// apart.
TEST_F(Playback, CallOfTheVideoPlayerHaltsUnlessItIsATest) {
    std::string a = Script("a.scr", {"0 Call /h0/cdi_dvpl TEST", "1 Call /h0/cdi_dvpl INTRO",
                                     "2 Rectcolor AFTER", "3 Call /h0/other X"});
    ASSERT_EQ(StartAndPlay(a), 0);
    Step();
    EXPECT_STREQ(pbcditext, "Playback - Playing TEST ||> to end");
    EXPECT_EQ(playingstate, PBSTATE_PLAYING);
    Step();
    EXPECT_STREQ(pbcditext, "Playback - Playing INTRO ||> to end");
    EXPECT_EQ(playingstate, PBSTATE_WAITING);
    Steps(5);
    EXPECT_EQ(LogBody().find("AFTER"), std::string::npos);
    Playbkpp();
    // Three steps are enough for frames 2 and 3. The call of a different program is logged as
    // unsupported and the script goes on past it.
    Steps(3);
    std::string body = LogBody();
    EXPECT_NE(
        body.find(
            "00:00\tCall\t/h0/cdi_dvpl\tTEST\t\nSimulating cdi_dvpl... not yet implemented\n"),
        std::string::npos);
    EXPECT_NE(body.find("Unknown colour AFTER\n"), std::string::npos);
    EXPECT_NE(
        body.find("00:03\tCall\t/h0/other\tX\t\nAbove command unsupported in Quorvane, ignoring\n"),
        std::string::npos);
}

// ---------------------------------------------------------------------------
// The interpreter, line by line

class Interp : public PbFixture {
  protected:
    // Playback is started but left paused, with its single line at frame 1000, so the timer runs
    // nothing by itself. The tests call single commands through PbExec on planes and buffers that
    // are set up, with the log body still empty.
    void SetUp() override {
        PbFixture::SetUp();
        Picture("red.cl8", 255, 0, 0);
        Picture("blue.cl8", 0, 0, 255);
        ASSERT_EQ(Start(Script("idle.scr", {"1000 Off"})), 0);
    }
};

TEST_F(Interp, PictureCommandsDrawIntoTheShownOrHiddenPlane) {
    // PBX_CHANGED reports a command that may have altered a plane, as against PBX_HANDLED, which
    // the colour commands return.
    EXPECT_EQ(PbExec("Cut", "/cd/", "red.cl8"), PBX_CHANGED);
    EXPECT_EQ(PbPixel(FrontPlane, 10, 10), 0xFF0000u);
    // The name $ stands for no picture: the plane is blacked and no file is looked up.
    EXPECT_EQ(PbExec("DV_Cut", "/cd/", "$"), PBX_CHANGED);
    EXPECT_EQ(PbPixel(FrontPlane, 10, 10), 0u);
    EXPECT_EQ(PbExec("Background", "/cd/", "blue.cl8"), PBX_CHANGED);
    EXPECT_EQ(PbPixel(BackPlane, 10, 10), 0x0000FFu);
    // Script coordinates count twice the pixels of a plane and are halved rounding down, so 101,61
    // puts the corner at 50,30. The pixel just above and to the left stays black.
    EXPECT_EQ(PbExec("Partial", "/cd/", "red.cl8", "101", "61"), PBX_CHANGED);
    EXPECT_EQ(PbPixel(FrontPlane, 49, 29), 0u);
    EXPECT_EQ(PbPixel(FrontPlane, 50, 30), 0xFF0000u);
    EXPECT_EQ(PbExec("Partial_bg", "/cd/", "red.cl8", "200", "0"), PBX_CHANGED);
    EXPECT_EQ(PbPixel(BackPlane, 99, 0), 0x0000FFu);
    EXPECT_EQ(PbPixel(BackPlane, 100, 0), 0xFF0000u);
    EXPECT_EQ(PbExec("Off"), PBX_CHANGED);
    EXPECT_EQ(PbPixel(FrontPlane, 50, 30), 0u);
    // A picture that cannot be loaded still counts as a change; the log is the place where the
    // failure shows.
    EXPECT_EQ(PbExec("Cut", "/cd/", "nothere.cl8"), PBX_CHANGED);
    EXPECT_NE(LogBody().find("Error loading " + dir.file("nothere.cl8") + "\n"), std::string::npos);
}

// The effect value runs from 0, front plane shown, to 100, back plane shown. Every second
// transition therefore runs down from 100, and it needs the opposite type for the new picture to
// move the same way: a left-to-right wipe run down is stored as PBFX_WIPERL. A dissolve has no
// direction and keeps its type.
TEST_F(Interp, TransitionsRunTowardsTheHiddenPlaneWithTheMirrorTypeDownward) {
    struct Case {
        const char* kw;
        int up, down;
    };
    const Case cases[] = {
        {"Curtain Open", PBFX_CURTAINOPEN, PBFX_CURTAINCLOSE},
        {"DV_Curt_Op", PBFX_CURTAINOPEN, PBFX_CURTAINCLOSE},
        {"Curtain Close", PBFX_CURTAINCLOSE, PBFX_CURTAINOPEN},
        {"DV_Curt_Cl", PBFX_CURTAINCLOSE, PBFX_CURTAINOPEN},
        {"Wipe LR", PBFX_WIPELR, PBFX_WIPERL},
        {"DV_Wipe_LR", PBFX_WIPELR, PBFX_WIPERL},
        {"Wipe RL", PBFX_WIPERL, PBFX_WIPELR},
        {"DV_Wipe_RL", PBFX_WIPERL, PBFX_WIPELR},
        {"Wipe TB", PBFX_WIPETB, PBFX_WIPEBT},
        {"DV_Wipe_TB", PBFX_WIPETB, PBFX_WIPEBT},
        {"Wipe BT", PBFX_WIPEBT, PBFX_WIPETB},
        {"DV_Wipe_BT", PBFX_WIPEBT, PBFX_WIPETB},
        {"Dissolve", PBFX_DISSOLVE, PBFX_DISSOLVE},
        {"Fade Down", PBFX_DISSOLVE, PBFX_DISSOLVE},
        {"Fade Up", PBFX_DISSOLVE, PBFX_DISSOLVE},
    };
    // The rate is 100 percent over the duration, here 3 frames. It is worked out in long double
    // and rounded to float once, because the comparisons below are exact.
    const float third = static_cast<float>(100.0L / 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kw);
        // Puts the effect back to its beginning, so the first command of each row runs upward
        // whatever the row before left behind.
        PlaybkResetEffect();
        EXPECT_EQ(PbExec(c.kw, "/cd/", "red.cl8", "3"), PBX_CHANGED);
        EXPECT_EQ(pbeffecttype, c.up);
        EXPECT_EQ(pbeffectamount, third);
        // The next one settles the first: the back plane is now on screen.
        EXPECT_EQ(PbExec(c.kw, "/cd/", "red.cl8", "3"), PBX_CHANGED);
        EXPECT_EQ(pbeffect, 100.0f);
        EXPECT_EQ(pbfplane, BackPlane);
        EXPECT_EQ(pbeffecttype, c.down);
        EXPECT_EQ(pbeffectamount, -third);
    }
    EXPECT_EQ(third, 33.333332f);
}

TEST_F(Interp, HiddenPlanePreparationFollowsTheDollarRule) {
    PbFillPlane(BackPlane, 1, 2, 3);
    // For a wipe, a name that begins with $ blacks the hidden plane and opens no file.
    PbExec("Wipe LR", "/cd/", "$none", "10");
    EXPECT_EQ(PbPixel(BackPlane, 5, 5), 0u);
    EXPECT_EQ(LogBody().find("Error loading"), std::string::npos);

    PlaybkResetEffect();
    PbFillPlane(BackPlane, 1, 2, 3);
    // Dissolve does not know the $ rule: it tries to load the name as a file, logs the failure,
    // leaves the hidden plane as it was and starts the transition all the same.
    PbExec("Dissolve", "/cd/", "$none", "10");
    EXPECT_NE(LogBody().find("Error loading " + dir.file("$none") + "\n"), std::string::npos);
    EXPECT_EQ(PbPixel(BackPlane, 5, 5), 0x010203u);
    EXPECT_GT(pbeffectamount, 0.0f);

    PlaybkResetEffect();
    PbFillPlane(BackPlane, 1, 2, 3);
    // Fade Down blacks the hidden plane even when a picture is named, so the shown picture
    // dissolves into black.
    PbExec("Fade Down", "/cd/", "red.cl8", "10");
    EXPECT_EQ(PbPixel(BackPlane, 5, 5), 0u);

    PlaybkResetEffect();
    PbFillPlane(FrontPlane, 1, 2, 3);
    // Fade Up is the reverse: the picture goes into the hidden plane and the shown plane is
    // blacked, so the picture rises out of black.
    PbExec("Fade Up", "/cd/", "red.cl8", "10");
    EXPECT_EQ(PbPixel(BackPlane, 5, 5), 0xFF0000u);
    EXPECT_EQ(PbPixel(FrontPlane, 5, 5), 0u);
}

TEST_F(Interp, ADurationBelowOneFrameStartsNoTransition) {
    // A type other than dissolve, so that the check below can tell whether Dissolve stores its
    // type before it refuses the duration.
    pbeffecttype = PBFX_WIPELR;
    PbExec("Dissolve", "/cd/", "red.cl8", "0");
    EXPECT_EQ(pbeffectamount, 0.0f);
    EXPECT_EQ(pbeffecttype, PBFX_DISSOLVE);
    EXPECT_EQ(PbPixel(BackPlane, 0, 0), 0xFF0000u); // loaded but not shown
    EXPECT_EQ(pbeffect, 0.0f);
    // An empty duration counts as less than one frame, like 0, and is refused with the same
    // message.
    PbExec("Wipe TB", "/cd/", "red.cl8", "");
    EXPECT_EQ(pbeffecttype, PBFX_DISSOLVE); // wipes leave the type alone
    EXPECT_EQ(pbeffectamount, 0.0f);
    std::string body = LogBody();
    EXPECT_NE(body.find("Effect duration <1 not allowed\nEffect duration <1 not allowed\n"),
              std::string::npos);
}

// Overlay_bg switches the effect value between 0 and 100, while pbfplane goes on naming the front
// plane. Drawing follows pbfplane and the composed picture follows the effect value, so a picture
// can be prepared out of sight and then shown by a second Overlay_bg.
TEST_F(Interp, OverlayFlipsTheViewAndLeavesThePointers) {
    PbExec("Overlay_bg");
    EXPECT_EQ(pbeffect, 100.0f);
    EXPECT_EQ(pbfplane, FrontPlane);
    // Cut draws into the plane that is not on screen now.
    PbExec("Cut", "/cd/", "red.cl8");
    EXPECT_EQ(PbPixel(FrontPlane, 0, 0), 0xFF0000u);
    PlaybkComposeActual();
    EXPECT_EQ(PbPixel(ActualPlane, 0, 0), 0u);
    PbExec("Overlay_bg");
    EXPECT_EQ(pbeffect, 0.0f);
    PlaybkComposeActual();
    EXPECT_EQ(PbPixel(ActualPlane, 0, 0), 0xFF0000u);
}

// Position and size are halved first and clipped to the 384 by 280 plane afterwards. \"-20 -20\"
// with \"60 60\" becomes -10 to 20 and is cut to 0 to 20; a size of 1 halves to 0 and draws
// nothing; a number left out counts as 0. In the last row the undivided sum of 4000000000 would
// not fit in 32 bits.
TEST_F(Interp, RectanglesAreHalvedAndClipped) {
    struct Case {
        const char* pos;
        const char* size;
        int x0, y0, x1, y1; // filled columns x0..x1-1, rows y0..y1-1; x1 == x0 for none
    };
    const Case cases[] = {
        {"0 0", "768 560", 0, 0, 384, 280},
        {"700 500", "200 200", 350, 250, 384, 280},
        {"1 1", "1 1", 0, 0, 0, 0},
        {"-20 -20", "60 60", 0, 0, 20, 20},
        {"100", "50 20", 50, 0, 75, 10},
        {"10 10", "40", 0, 0, 0, 0},
        {"10 20", "100 120", 5, 10, 55, 70},
        {"800 20", "100 100", 0, 0, 0, 0},
        {"2000000000 0", "2000000000 40", 0, 0, 0, 0},
    };
    PbExec("Rectcolor", "", "", "Yellow");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pos) + " / " + c.size);
        std::memset(FrontPlane, 0, PLANESIZE);
        EXPECT_EQ(PbExec("Rect", "", "", c.pos, c.size), PBX_CHANGED);
        long filled = 0;
        for (int y = 0; y < 280; ++y)
            for (int x = 0; x < 384; ++x)
                if (PbPixel(FrontPlane, x, y) != 0) {
                    ++filled;
                    EXPECT_EQ(PbPixel(FrontPlane, x, y), 0xFFFF00u);
                    EXPECT_TRUE(x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1) << x << "," << y;
                }
        // Every filled pixel was found inside the expected area, so an equal count means the area
        // is filled without gaps.
        EXPECT_EQ(filled, long(c.x1 - c.x0) * (c.y1 - c.y0));
    }
    std::memset(BackPlane, 0, PLANESIZE);
    PbExec("Rect_bg", "", "", "0 0", "4 4");
    EXPECT_EQ(PbPixel(BackPlane, 1, 1), 0xFFFF00u);
}

// Rectcolor and Rectcolorbg set one shared colour, which Rect then uses on the front plane; the
// two text colour commands share one as well. Names have to match exactly in upper and lower case.
TEST_F(Interp, ColourNamesAreExactAndUnknownOnesKeepTheColour) {
    struct Case {
        const char* name;
        uint32_t rgb;
    };
    const Case cases[] = {
        {"Red", 0xFF0000},         {"Green", 0x00FF00},      {"Blue", 0x0000FF},
        {"Cyan", 0x00FFFF},        {"Magenta", 0xFF00FF},    {"Yellow", 0xFFFF00},
        {"White", 0xFFFFFF},       {"Grey", 0x808080},       {"HalfRed", 0x800000},
        {"HalfGreen", 0x008000},   {"HalfBlue", 0x000080},   {"HalfCyan", 0x008080},
        {"HalfMagenta", 0x800080}, {"HalfYellow", 0x808000}, {"Black", 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fill of 0x55 and not zero, since otherwise the black rectangle could not be told from
        // an untouched plane.
        std::memset(FrontPlane, 0x55, PLANESIZE);
        EXPECT_EQ(PbExec("Rectcolorbg", "", "", c.name), PBX_HANDLED);
        PbExec("Rect", "", "", "0 0", "2 2");
        EXPECT_EQ(PbPixel(FrontPlane, 0, 0), c.rgb);
    }
    PbExec("Rectcolor", "", "", "Blue");
    EXPECT_EQ(PbExec("Rectcolor", "", "", "red"), PBX_HANDLED);
    // The colour array is in the order red, green, blue, so blue from the command before is still
    // there after the refused \"red\". The planes store their bytes the other way round.
    EXPECT_EQ(pbrectcolor[2], 255);
    EXPECT_EQ(pbrectcolor[0], 0);
    PbExec("Textcolor", "", "", "Green");
    PbExec("Textcolorbg", "", "", "Magenta");
    EXPECT_EQ(pbtextcolor[0], 255);
    EXPECT_EQ(pbtextcolor[1], 0);
    EXPECT_NE(LogBody().find("Unknown colour red\n"), std::string::npos);
}

TEST_F(Interp, TextMakesTheFontButLeavesThePlanes) {
    PbFillPlane(FrontPlane, 10, 20, 30);
    PbFillPlane(BackPlane, 40, 50, 60);
    // Copies of both planes, compared byte for byte further down, so a single drawn pixel would
    // show.
    std::vector<unsigned char> front(FrontPlane, FrontPlane + PLANESIZE),
        back(BackPlane, BackPlane + PLANESIZE);
    PbExec("Textcolor", "", "", "White");
    // A running transition jumps to its end, and its rate is left for the
    // next advance to finish it.
    pbeffectamount = 25;
    pbeffect = 50;
    EXPECT_EQ(PbExec("Text", "", "^Hello world^", "40", "200"), PBX_CHANGED);
    EXPECT_EQ(pbeffect, 100.0f);
    EXPECT_EQ(pbeffectamount, 25.0f);
    EXPECT_EQ(pbfplane, BackPlane);
    // The transition already stands at 100 with its rate still at 25; this advance reports 1 and
    // finishes it, so that Text_bg starts with none running.
    EXPECT_EQ(PlaybkAdvanceEffect(), 1);
    EXPECT_EQ(PbExec("Text_bg", "", "^", "0", "0"), PBX_CHANGED);
    EXPECT_NE(courfont, nullptr);
    EXPECT_EQ(std::memcmp(front.data(), FrontPlane, PLANESIZE), 0);
    EXPECT_EQ(std::memcmp(back.data(), BackPlane, PLANESIZE), 0);
    EXPECT_EQ(LogBody(), "");
    PlaybkStop();
    EXPECT_EQ(courfont, nullptr);
}

// A failed font is not fatal: Text still reports a change and leaves the handle null, and the next
// text command tries again because it finds no font.
TEST_F(Interp, AFontThatCannotBeMadeIsLoggedAndTriedAgain) {
    PlatInjectFault(PlatFault::Font, 1, false);
    EXPECT_EQ(PbExec("Text", "", "^Hi^", "10", "20"), PBX_CHANGED);
    EXPECT_EQ(courfont, nullptr);
    EXPECT_EQ(PbExec("Text_bg", "", "^Hi^", "10", "20"), PBX_CHANGED);
    EXPECT_NE(courfont, nullptr);
    // The message has no line break of its own.
    EXPECT_EQ(LogBody(), "Can't load Courier New as font - text error");
}

// Keywords are compared whole and in exact case, so \"cut\" and \"Cut \" with a trailing blank are
// refused like words the interpreter does not know. Call is a known word, yet it returns
// PBX_UNHANDLED for a program that has no simulation.
TEST_F(Interp, OnlyTheListedKeywordsAreHandled) {
    const char* unhandled[] = {"Play",    "Stop",     "Volume", "Loop", "Font",    "Textfile",
                               "Call_bg", "Free_all", "cut",    "Cut ", "Wipe lr", "DV_Transp"};
    for (const char* kw : unhandled)
        EXPECT_EQ(PbExec(kw, "", "", "1", "2"), PBX_UNHANDLED) << kw;
    EXPECT_EQ(PbExec("Skip_on"), PBX_HANDLED);
    EXPECT_EQ(PbExec("Skip_off"), PBX_HANDLED);
    EXPECT_EQ(PbExec("Call", "/h0/", "cdi_other"), PBX_UNHANDLED);
}

TEST_F(Interp, TheScreenCopyPutsThePlaneBelowTheTitleBar) {
    PbFillPlane(ActualPlane, 200, 100, 50);
    // Changing just the first byte checks two things at once: it is the blue part of a pixel, and
    // the start of the plane is the top left corner of the picture, not the bottom row as in a
    // usual bitmap.
    ActualPlane[0] = 7; // blue byte of pixel (0, 0)
    HeadlessClearDrawOps(cdidispwnd);
    PlaybkRenderScreen();
    const std::vector<DrawOp>& ops = HeadlessDrawOps(cdidispwnd);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, DrawOp::Bitmap);
    EXPECT_EQ(ops[0].rect.left, 0);
    // The title bar takes 20 rows, so the 280 rows of the plane end at 300.
    EXPECT_EQ(ops[0].rect.top, 20);
    EXPECT_EQ(ops[0].rect.right, 384);
    EXPECT_EQ(ops[0].rect.bottom, 300);
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 0, 20), PlatRGB(200, 100, 7));
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 383, 299), PlatRGB(200, 100, 50));
}

// The title slot holds 127 characters and the closing NUL. The 200 x's do not fit, so the text is
// cut at the end and its beginning stays.
TEST_F(Interp, TitleTextsAreCutToTheirSlot) {
    std::string longname(200, 'x');
    PbExec("Call", "/h0/", "cdi_dvpl", longname);
    EXPECT_EQ(std::strlen(pbcditext), 127u);
    EXPECT_EQ(std::string(pbcditext).substr(0, 20), "Playback - Playing x");
}

} // namespace

// ---------------------------------------------------------------------------
// quorvane-cli play, as a whole process

namespace {

// Throws the standard error output away, so callers see the exit status and what went to standard
// output. Tests that look at error messages call RunQuorvaneCli with a file instead.
CliResult RunPlay(const std::string& args) {
    return RunQuorvaneCli("play " + args, "/dev/null");
}

TEST_F(Playback, CliPlaysClicksSnapsAndReports) {
    Picture("red.cl8", 255, 0, 0);
    Script("a.scr", {"0 Cut /cd/red.cl8", "0 Menu /cd/m.mnu", "20 Off"});
    Script("b.scr", {"0 Rectcolor Blue", "5 Off"});
    // The region covers the whole script area of 768 by 560, so a click anywhere on the picture
    // hits it.
    WriteFileBytes(
        dir.file("m.mnu"),
        "VIDEO /\rREGION /cd/b.scr NO_RETURN D_RECT 0 0 768 560 16\rTIMEOUT / NO_RETURN\r");
    std::string prj = dir.file("t.prj");
    SaveProject(prj.c_str(), &theprefs);
    std::string common = " --home " + dir.path() + " --project " + prj;

    CliResult run = RunPlay("/cd/a.scr" + common + " --steps 3 --snap-raw 2:" + dir.file("p.raw") +
                            " --snap 3:" + dir.file("p.png"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "steps=3 frames=3 playing=1\n");
    std::string raw = ReadFileBytes(dir.file("p.raw"));
    // 384 * 280 pixels of 3 bytes each.
    ASSERT_EQ(raw.size(), 322560u);
    // Red in the planes' byte order of blue, green, red. The length 6 is given because the text
    // contains NULs and would otherwise end at once.
    EXPECT_EQ(raw.substr(0, 6), std::string("\0\0\xff\0\0\xff", 6));
    EXPECT_EQ(ReadFileBytes(dir.file("p.png")).substr(0, 4), "\x89PNG");

    // The click before step 2 branches; b's Off at frame 5 ends it in step 7.
    run = RunPlay(dir.file("a.scr") + common + " --at 2:click:10,30");
    EXPECT_EQ(run.status, 0);
    // Step 1 plays frame 0 of a, then steps 2 to 7 play frames 0 to 5 of b. The frame that ends
    // the script is not counted, hence 1 + 5 = 6 frames for 7 steps.
    EXPECT_EQ(run.out, "Note: Playback finished.\nsteps=7 frames=6 playing=0\n");
    EXPECT_NE(Log().find("Hotspot /cd/b.scr clicked\n\nLoaded script: " + dir.file("b.scr")),
              std::string::npos);

    // A fixed seed gives the generator's own sequence, whatever the clock.
    Script("r.scr", {"0 Call /cd/cdi_rndm R 1000"});
    run = RunPlay("/cd/r.scr" + common + " --seed 7");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(Log().find("Simulating cdi_rndm... R set to 564\n"), std::string::npos);

    // Boxes are printed on standard output in the order they came up, and the summary line follows
    // even when nothing was played. The exit status is 1 for a run that failed and 2, further
    // down, for arguments that cannot be understood.
    run = RunPlay("/cd/none.scr" + common);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Warning: Unable to open script\nError: Error loading first script for playback!\n"
              "steps=0 frames=0 playing=0\n");

    EXPECT_EQ(RunPlay("/cd/a.scr" + common + " --at 1:jump").status, 2);
    EXPECT_EQ(RunPlay("").status, 2);
}

// --from runs the title unseen up to a time of its clock; steps, snaps and
// clicks count from there, and a snap may name a time instead of a step.
TEST_F(Playback, CliStartsAtATimeAndSnapsAtTimecodes) {
    Picture("red.cl8", 255, 0, 0);
    Picture("green.cl8", 0, 255, 0);
    // Green replaces red at frame 60, the Wait with its menu holds at frame 90, and frame 120 lies
    // behind that wait.
    Script("a.scr", {"0 Cut /cd/red.cl8", "60 Cut /cd/green.cl8", "90 Wait /cd/m.mnu", "120 Off"});
    WriteFileBytes(dir.file("m.mnu"),
                   "VIDEO /\rREGION /cd/a.scr NO_RETURN D_RECT 0 0 768 560 16\rTIMEOUT / "
                   "NO_RETURN\r");
    std::string prj = dir.file("t.prj");
    SaveProject(prj.c_str(), &theprefs);
    const std::string common = "/cd/a.scr --home " + dir.path() + " --project " + prj;
    auto play = [this](const std::string& args) {
        return RunQuorvaneCli("play " + args, dir.file("err.txt"));
    };
    auto pixel = [this](const std::string& name) {
        // A snapshot of the wrong size gives 1, which is none of the colours expected below, so a
        // file that was not written fails the check and is not read past its end.
        const std::string raw = ReadFileBytes(dir.file(name));
        return raw.size() == 322560u
                   ? PbPixel(reinterpret_cast<const unsigned char*>(raw.data()), 5, 5)
                   : 1u;
    };

    // 01:15 is 30 + 15 = frame 45, and 20 more steps make 65 frames in all. The snaps at 01:29 and
    // 00:02:00 are frames 59 and 60, the two sides of the change from red to green.
    CliResult run =
        play(common + " --from 01:15 --steps 20 --snap-raw 1:" + dir.file("s1") +
             " --snap-raw 00:02:00:" + dir.file("t60") + " --snap-raw 01:15:" + dir.file("t45") +
             " --snap-raw 01:29:" + dir.file("t59"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "steps=20 frames=65 playing=1\n");
    EXPECT_EQ(pixel("s1"), 0xFF0000u);
    EXPECT_EQ(pixel("t45"), 0xFF0000u);
    EXPECT_EQ(pixel("t59"), 0xFF0000u);
    EXPECT_EQ(pixel("t60"), 0x00FF00u);
    // The log is that of a play from the start.
    EXPECT_NE(LogBody().find("00:00\tCut\t/cd/red.cl8"), std::string::npos);

    // A wait before the time ends the run ahead there; the click goes on.
    run = play(common + " --from 04:00 --steps 1 --at 1:click:10,30");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "steps=1 frames=91 playing=1\n");
    EXPECT_NE(Log().find("Hotspot /cd/a.scr clicked"), std::string::npos);

    // Three steps never get to frame 10. That is a warning on standard error and not a failure, so
    // the status stays 0.
    run = play(common + " --steps 3 --snap-raw 00:10:" + dir.file("never"));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("the title's clock never reached 00:10"), std::string::npos) << run.err;
    EXPECT_EQ(play(common + " --from 1:x").status, 2);
    EXPECT_EQ(play(common + " --snap 00:9x:" + dir.file("bad.png")).status, 2);
}

// Work the tool could not do is no success: a start that failed for want of
// a log, a project that did not load, a snapshot that could not be written.
TEST_F(Playback, CliFailsWhenItCannotLoadStartOrSnap) {
    Script("a.scr", {"0 Rectcolor Blue", "20 Off"});
    std::string prj = dir.file("t.prj");
    SaveProject(prj.c_str(), &theprefs);

    // The home directory does not exist, so the log cannot be created in it and the start fails
    // before a frame is played.
    CliResult run =
        RunPlay(dir.file("a.scr") + " --home " + dir.file("none/") + " --project " + prj);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Warning: Can't open 'PLAYBK.TXT' for writing!\nsteps=0 frames=0 playing=0\n");

    WriteFileBytes(dir.file("bad.prj"), "not a project\r\n");
    for (const char* p : {"bad.prj", "none.prj"}) {
        run = RunPlay(dir.file("a.scr") + " --home " + dir.path() + " --project " + dir.file(p));
        EXPECT_EQ(run.status, 1) << p;
        // A project that does not load ends the tool before playback, so even the summary line is
        // absent.
        EXPECT_EQ(run.out.find("steps="), std::string::npos) << p;
    }

    std::string common = " --home " + dir.path() + " --project " + prj + " --steps 3";
    EXPECT_EQ(RunPlay(dir.file("a.scr") + common + " --steps 0").status, 0);
    for (const char* opt : {" --snap 2:", " --snap-raw 2:"}) {
        SCOPED_TRACE(opt);
        // The directory for the snapshot does not exist. Playback still goes through its three
        // steps, and the failed write shows in the status alone.
        run = RunPlay(dir.file("a.scr") + common + opt + dir.file("none/p"));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "steps=3 frames=3 playing=1\n");
    }
}

// One playback to a program directory: another one there is refused at
// once, or waits with --wait-lock. A full disc is no success either.
TEST_F(Playback, CliKeepsToOneProgramAndReportsAFullDisc) {
    Script("a.scr", {"0 Set_var A 5", "0 Save_var_all", "2 Off"});
    std::string prj = dir.file("t.prj");
    SaveProject(prj.c_str(), &theprefs);
    const std::string common = dir.file("a.scr") + " --home " + dir.path() + " --project " + prj;
    const std::string err = dir.file("err");

    // An flock belongs to the open file and lasts until every descriptor of it is closed.
    // O_CLOEXEC keeps the tool started below from inheriting this one; with a copy of its own it
    // would keep alive the very lock it waits for.
    int other = open(dir.file("quorvane.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    CliResult run = RunQuorvaneCli("play " + common, err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Another Quorvane is using " + dir.path() + "\n");
    EXPECT_EQ(run.out, "");
    // The refusal comes before the log is opened, so a second program cannot wipe the log of the
    // one that is playing.
    EXPECT_FALSE(FileExistsExact(dir.file("PLAYBK.TXT")));
    // Waiting: the other lets go a little later, and this one then plays.
    std::thread letgo([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        close(other);
    });
    run = RunQuorvaneCli("play " + common + " --wait-lock", err);
    letgo.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Note: Playback finished.\nsteps=3 frames=2 playing=0\n");

    // No byte fits on the disc: said once for each file, and status 1.
    std::remove(dir.file("vars.raw").c_str());
    // A file size limit of 0 makes the first byte written to any regular file fail, while the pipe
    // that carries standard output is not affected. With exec the tool takes the shell's place, so
    // pclose gives the tool's own status.
    std::string cmd = "ulimit -f 0; exec '" + std::string(QUORVANE_BINARY_DIR) +
                      "/cli/quorvane-cli' play " + common + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    // Writing past the limit raises SIGXFSZ, which by default kills the process. A normal exit
    // shows that the tool got through the failed writes and ended by itself.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_EQ(out, "Warning: Couldn't write PLAYBK.TXT\nWarning: Couldn't write vars.raw\n"
                   "Note: Playback finished.\nsteps=3 frames=2 playing=0\n");
    // No empty vars.raw may be left either, since it could be taken for saved variables.
    EXPECT_FALSE(FileExistsExact(dir.file("vars.raw")));
}

// Actions of the headless player: a number out of 16 bits or out of a long
// is refused, as is anything after the second number.
TEST(PlayActionText, AcceptedAndRefused) {
    // For refused texts the fields after ok are placeholders and are not compared. Blanks before a
    // number are accepted, as in \"click: 5, 6\", but a blank before the comma is not.
    struct Case {
        const char* text;
        bool ok;
        PlayAction::Kind kind;
        unsigned msg;
        int x, y;
    } cases[] = {
        {"play", true, PlayAction::Play, 0, 0, 0},
        {"stop", true, PlayAction::Stop, 0, 0, 0},
        {"move:10,20", true, PlayAction::Mouse, WM_MOUSEMOVE, 10, 20},
        {"rup:-32768,32767", true, PlayAction::Mouse, WM_RBUTTONUP, -32768, 32767},
        {"click: 5, 6", true, PlayAction::Click, WM_LBUTTONDOWN, 5, 6},
        {"move:32768,0", false, PlayAction::Play, 0, 0, 0},
        {"move:0,-32769", false, PlayAction::Play, 0, 0, 0},
        {"move:99999999999999999999,1", false, PlayAction::Play, 0, 0, 0},
        {"move:1,-99999999999999999999", false, PlayAction::Play, 0, 0, 0},
        {"move:1,2x", false, PlayAction::Play, 0, 0, 0},
        {"move:1 ,2", false, PlayAction::Play, 0, 0, 0},
        {"move:1,", false, PlayAction::Play, 0, 0, 0},
        {"move:,1", false, PlayAction::Play, 0, 0, 0},
        {"drag:1,2", false, PlayAction::Play, 0, 0, 0},
        {"Play", false, PlayAction::Play, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Filled with values that no row expects, so a field the parser forgets to set does not
        // pass by chance.
        PlayAction a{PlayAction::Stop, 77, 77, 77};
        ASSERT_EQ(ParsePlayAction(c.text, &a), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(a.kind, c.kind) << c.text;
        // Play and stop carry no message or position, so these fields are compared for the mouse
        // actions only.
        if (c.kind == PlayAction::Mouse || c.kind == PlayAction::Click) {
            EXPECT_EQ(a.msg, c.msg) << c.text;
            EXPECT_EQ(a.x, c.x) << c.text;
            EXPECT_EQ(a.y, c.y) << c.text;
        }
    }
}

} // namespace
