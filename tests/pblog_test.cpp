// The playback log: stamps with their ordinal days, the whole file of a short
// playback with CR LF line ends, and a new log per playback.
#include "playback/playbk.h"
#include "support/pb_fixture.h"

#include <clocale>
#include <cstring>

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

TEST_F(PbLog, NothingIsWrittenWhileNoLogIsOpen) {
    EXPECT_FALSE(PlaybkLogOpen());
    PlaybkLog("lost\n");
    ClosePlaybkfile();
    EXPECT_FALSE(FileExistsExact(dir.file("PLAYBK.TXT")));
}

} // namespace
