// SPDX-License-Identifier: GPL-3.0-or-later
// The playback log: stamps with their ordinal days, the whole file of a short
// playback with CR LF line ends, and a new log per playback.
#include "platform/fault.h"
#include "playback/playbk.h"
#include "support/pb_fixture.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

TEST(PbStamp, TheDaySuffixFollowsItsLastDigit) {
    struct Case {
        int mday, wday;
        const char* expect;
    };
    const Case cases[] = {
        {1, 1, "Monday  1st"},     {2, 2, "Tuesday  2nd"},   {3, 3, "Wednesday  3rd"},
        {4, 4, "Thursday  4th"},   {10, 5, "Friday 10th"},   {11, 6, "Saturday 11st"},
        {12, 0, "Sunday 12nd"},    {13, 1, "Monday 13rd"},   {20, 2, "Tuesday 20th"},
        {21, 3, "Wednesday 21st"}, {22, 4, "Thursday 22nd"}, {31, 5, "Friday 31st"},
    };
    for (const Case& c : cases) {
        struct tm t = {};
        t.tm_hour = 9;
        t.tm_min = 5;
        t.tm_sec = 3;
        t.tm_mday = c.mday;
        t.tm_wday = c.wday;
        t.tm_mon = 2;
        t.tm_year = 127;
        char out[80];
        std::memset(out, 'x', sizeof out);
        PlaybkFormatStamp(out, sizeof out, "Playback started %H:%M.%S on %A %d** %B %Y\n", &t);
        EXPECT_EQ(std::string(out),
                  std::string("Playback started 09:05.03 on ") + c.expect + " March 2027\n");
    }
    struct tm t = {};
    t.tm_mday = 12;
    t.tm_mon = 11;
    t.tm_wday = 0;
    t.tm_year = 126;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    char out[80];
    PlaybkFormatStamp(out, sizeof out, "\nPlayback stopped %H:%M.%S on %A %d** %B %Y\n", &t);
    EXPECT_STREQ(out, "\nPlayback stopped 23:59.58 on Sunday 12nd December 2026\n");
}

using PbLog = PbFixture;

TEST_F(PbLog, AShortPlaybackWritesTheWholeLogWithCrLf) {
    // Names stay English whatever the locale says.
    const char* oldlocale = std::setlocale(LC_ALL, nullptr);
    std::string keep = oldlocale ? oldlocale : "C";
    std::setlocale(LC_ALL, "");
    std::string a = Script("a.scr", {"0 Set_var A 5", "0 Set_var Z -1", "1 Cut /cd/x.cl8 7 8",
                                     "2 Dissolve|/cd/y.cl8 0", "2 Frob"});
    ASSERT_EQ(StartAndPlay(a), 0);
    PlaybkSetClock(1803891903 + 86400 * 11 + 3600); // Friday 12 March, 10:05:03
    Steps(10);
    std::setlocale(LC_ALL, keep.c_str());
    ASSERT_EQ(playingback, 0);
    std::string dirp = dir.path();
    EXPECT_EQ(RawLog(), "Quorvane V1.0\r\n"
                        "Playback started 09:05.03 on Monday  1st March 2027\r\n\r\n"
                        "Loaded script: /cd/a.scr\r\n"
                        "00:00\tSet_var\t\tA\t5\r\n"
                        "00:00\tSet_var\t\tZ\t-1\r\n"
                        "00:01\tCut\t/cd/x.cl8\t7\t8\r\n"
                        "Error loading " +
                            dirp +
                            "x.cl8\r\n"
                            "00:02\tDissolve\t/cd/y.cl8\t0\t\r\n"
                            "Error loading " +
                            dirp +
                            "y.cl8\r\n"
                            "Effect duration <1 not allowed\r\n"
                            "00:02\tFrob\t\t\t\r\n"
                            "Above command unsupported in Quorvane, ignoring\r\n"
                            "End of script. Playback stopped.\r\n"
                            "\r\nPlayback stopped 10:05.03 on Friday 12nd March 2027\r\n"
                            "Total frames played = 2\r\nVariables:\r\n"
                            "A=5\tB=0\tC=0\tD=0\tE=0\tF=0\r\n"
                            "G=0\tH=0\tI=0\tJ=0\tK=0\tL=0\r\n"
                            "M=0\tN=0\tO=0\tP=0\tQ=0\tR=0\r\n"
                            "S=0\tT=0\tU=0\tV=0\tW=0\tX=0\r\n"
                            "Y=0\tZ=-1\r\n");
}

TEST_F(PbLog, EachPlaybackStartsANewLog) {
    std::string a = Script("a.scr", {"1000 Off"});
    std::string b = Script("b.scr", {"1000 Off"});
    ASSERT_EQ(Start(a), 0);
    ASSERT_EQ(Start(b), 0);
    EXPECT_EQ(Log(), "Quorvane V1.0\nPlayback started 09:05.03 on Monday  1st March 2027\n\nLoaded "
                     "script: /cd/b.scr\n");
}

std::vector<std::string> BoxTexts(const ScriptedDriver& d) {
    std::vector<std::string> v;
    for (const auto& b : d.boxes)
        v.push_back(b.text);
    return v;
}

// A full disc (every write failing from the start of playback on) or a
// "vars.raw" that is no regular file is told once per playback, after the
// log's own lines; playback itself runs to its end.
TEST_F(PbLog, WriteFailuresAreToldOncePerPlayback) {
    struct Case {
        const char* what;
        bool discfull;
        bool varsfifo;
        int failed;
        std::vector<std::string> boxes;
    } cases[] = {
        {"full disc",
         true,
         false,
         PBWRITE_LOG | PBWRITE_VARS,
         {"Couldn't write PLAYBK.TXT", "Couldn't write vars.raw", "Playback finished."}},
        {"vars.raw a pipe",
         false,
         true,
         PBWRITE_VARS,
         {"Couldn't write vars.raw", "Playback finished."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(dir.file("vars.raw").c_str());
        if (c.varsfifo) {
            ASSERT_EQ(mkfifo(dir.file("vars.raw").c_str(), 0644), 0);
        }
        std::string a = Script("a.scr", {"0 Save_var_all", "0 Load_var_all", "1 Save_var A",
                                         "2 Save_var_all", "3 Off"});
        ASSERT_EQ(StartAndPlay(a), 0);
        driver.boxes.clear();
        if (c.discfull) PlatInjectFault(PlatFault::Write, 1, true);
        Steps(10);
        PlatClearFaults();
        EXPECT_EQ(playingback, 0);
        EXPECT_EQ(pbwritefailed, c.failed);
        EXPECT_EQ(BoxTexts(driver), c.boxes);
        if (c.varsfifo) {
            EXPECT_NE(LogBody().find("00:00\tLoad_var_all\t\t\t\nNo saved variables (vars.raw)"),
                      std::string::npos);
            EXPECT_NE(LogBody().find("Can't create file! (vars.raw)"), std::string::npos);
        }
        // The next playback starts clean.
        std::remove(dir.file("vars.raw").c_str());
        ASSERT_EQ(StartAndPlay(Script("b.scr", {"0 Save_var_all", "1 Off"})), 0);
        driver.boxes.clear();
        Steps(5);
        EXPECT_EQ(pbwritefailed, 0);
        EXPECT_EQ(BoxTexts(driver), std::vector<std::string>{"Playback finished."});
    }
}

// A log that cannot be a file fails the start at once instead of hanging on
// a pipe nobody reads.
TEST_F(PbLog, APipeForTheLogFailsTheStart) {
    ASSERT_EQ(mkfifo(dir.file("PLAYBK.TXT").c_str(), 0644), 0);
    EXPECT_EQ(Start(Script("a.scr", {"0 Off"})), -1);
    EXPECT_EQ(BoxTexts(driver), std::vector<std::string>{"Can't open 'PLAYBK.TXT' for writing!"});
}

// A script that loops on itself writes the log up to the limit, one line
// saying so, then nothing; playback goes on to its end.
// Past the limit the log says so once and takes no more lines, but its
// closing block still follows, within the limit; a log that stays below it
// is not touched.
TEST_F(PbLog, TheLogStopsAtItsLimitAndStillCloses) {
    struct Restore {
        ~Restore() { pblogmaxbytes = PBLOGMAXBYTES; }
    } restore;
    const struct {
        long long limit;
        bool stops;
    } cases[] = {{2000, true}, {PBLOGMAXBYTES, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        pblogmaxbytes = c.limit;
        std::string a = Script("a.scr", {"0 Text ^Hello world^ 10 10", "0 Add_var A 1",
                                         "1 Br_ifeq_nr A 40 /cd/b.scr", "2 Br_alwys_nr /cd/a.scr"});
        Script("b.scr", {"0 Off"});
        ASSERT_EQ(StartAndPlay(a), 0);
        Steps(400);
        EXPECT_EQ(playingback, 0);
        EXPECT_EQ(pbvars[0], 40); // every pass ran, logged or not
        const std::string raw = RawLog();
        EXPECT_LE(static_cast<long long>(raw.size()), c.limit);
        const std::string stopped = "Log stopped at 256 MiB\r\n";
        const size_t at = raw.find(stopped);
        EXPECT_EQ(at != std::string::npos, c.stops);
        const size_t close = raw.find("\r\nPlayback stopped ");
        ASSERT_NE(close, std::string::npos);
        if (c.stops) {
            EXPECT_EQ(at + stopped.size(), close);
            EXPECT_EQ(raw.find(stopped, at + 1), std::string::npos);
        }
        const std::string tail = raw.substr(close);
        EXPECT_NE(tail.find("\r\nTotal frames played = "), std::string::npos);
        EXPECT_NE(tail.find("\r\nVariables:\r\nA=40\tB=0\t"), std::string::npos);
        EXPECT_EQ(tail.substr(tail.size() - 9), "Y=0\tZ=0\r\n");
        EXPECT_EQ(pbwritefailed, 0);
    }
}

TEST_F(PbLog, NothingIsWrittenWhileNoLogIsOpen) {
    EXPECT_FALSE(PlaybkLogOpen());
    PlaybkLog("lost\n");
    ClosePlaybkfile();
    EXPECT_FALSE(FileExistsExact(dir.file("PLAYBK.TXT")));
}

} // namespace
