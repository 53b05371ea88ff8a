// SPDX-License-Identifier: GPL-3.0-or-later
// The audio command dialogs driven headless: Loop Audio, Master volume,
// Pause audio, Play audio with its channel list, and Volume.
#include "platform/platform.h"
#include "resources/cmddlg_res.h"
#include "support/cmddlg_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum { LOOP = 1, MASTERVOL = 2, PAUSEAUDIO = 3, PLAY = 4, VOLUME = 6 };
constexpr int A = CT_AUDIO;

int Channel(int k) {
    return IDC_PLAYCHANNEL0 + 2 * k;
}

using AudioDialogs = CmdDialogTest;

TEST_F(AudioDialogs, OpeningShowsTheLineAndKeepsOnlyItsRewrites) {
    CheckOpen({
        {A,
         LOOP,
         "Loop",
         "/h0/AUDIO/l.aud",
         "1.15",
         "x",
         {{IDC_CMDFILE, "/h0/AUDIO/l.aud"}, {IDC_LOOPINSET, "01:15"}, {IDC_LOOPDURATION, "00:00"}},
         {},
         {},
         "Loop|/h0/AUDIO/l.aud|01:15|00:00"},
        {A, LOOP, "", "", "", "", {{IDC_CMDFILE, ""}}, {}, {}, "||00:00|00:00"},
        {A,
         MASTERVOL,
         "Mastervol",
         "",
         "loud",
         "",
         {{IDC_MASTERVOL, "0"}},
         {},
         {},
         "Mastervol||0|"},
        {A, MASTERVOL, "Cut", "f", " 7x", "q", {{IDC_MASTERVOL, "7"}}, {}, {}, "Cut|f|7|q"},
        {A,
         PAUSEAUDIO,
         "Pause Audio",
         "",
         "90",
         "",
         {{IDC_DURATION, "03:00"}},
         {},
         {},
         "Pause Audio||03:00|"},
        {A,
         VOLUME,
         "Volume",
         "",
         "-5",
         "30",
         {{IDC_VOLUME, "-5"}, {IDC_DURATION, "01:00"}},
         {},
         {},
         "Volume||-5|01:00"},
        // The channel list is split without being changed, and closing keeps it.
        {A,
         PLAY,
         "Play",
         "/h0/AUDIO/music.aud,/h0/AUDIO/voice.aud",
         "",
         "",
         {{Channel(0), "/h0/AUDIO/music.aud"},
          {Channel(1), "/h0/AUDIO/voice.aud"},
          {Channel(2), ""},
          {IDC_PLAYINSET, "00:00"},
          {IDC_DURATION, "00:00"}},
         {},
         {},
         "Play|/h0/AUDIO/music.aud,/h0/AUDIO/voice.aud|00:00|00:00"},
        {A,
         PLAY,
         "Play",
         ",c.aud",
         "30",
         "",
         {{Channel(0), ""}, {Channel(1), "c.aud"}},
         {},
         {},
         "Play|,c.aud|01:00|00:00"},
        {A,
         PLAY,
         "Play",
         "0,1,2,3,4,5,6,7,8",
         "",
         "",
         {{Channel(0), "0"}, {Channel(7), "7"}},
         {},
         {},
         "Play|0,1,2,3,4,5,6,7,8|00:00|00:00"},
        // Another command's file is no channel list: it goes at once.
        {A,
         PLAY,
         "Loop",
         "/h0/AUDIO/l.aud",
         "",
         "",
         {{Channel(0), ""}},
         {},
         {},
         "Loop||00:00|00:00"},
        {A, PLAY, "", "", "", "", {{Channel(0), ""}}, {}, {}, "||00:00|00:00"},
    });
}

TEST_F(AudioDialogs, OkWritesTheKeywordAndTheParameterForms) {
    CheckOk({
        {A,
         LOOP,
         "Cut",
         "f",
         "",
         "",
         {{IDC_CMDFILE, "/h0/AUDIO/l"}, {IDC_LOOPDURATION, "2:00"}},
         "Loop|/h0/AUDIO/l|00:00|02:00"},
        {A, MASTERVOL, "Play", "a.aud", "", "x", {{IDC_MASTERVOL, "3.9"}}, "Mastervol||3|"},
        {A,
         PAUSEAUDIO,
         "Play",
         "a.aud",
         "",
         "x",
         {{IDC_DURATION, "1:00:00:00"}},
         "Pause Audio||01:00:00:00|"},
        {A,
         VOLUME,
         "Play",
         "a.aud",
         "",
         "",
         {{IDC_VOLUME, "loud"}, {IDC_DURATION, ""}},
         "Volume||0|00:00"},
        {A,
         VOLUME,
         "",
         "",
         "",
         "",
         {{IDC_VOLUME, "+80"}, {IDC_DURATION, "15"}},
         "Volume||80|00:15"},
        {A,
         PLAY,
         "",
         "",
         "",
         "",
         {{Channel(0), "a.aud"}, {Channel(3), "b.aud"}},
         "Play|a.aud,b.aud|00:00|00:00"},
        {A, PLAY, "", "", "", "", {{Channel(2), "c.aud"}}, "Play|,c.aud|00:00|00:00"},
        {A,
         PLAY,
         "",
         "",
         "",
         "",
         {{Channel(0), "a.aud"}, {IDC_PLAYINSET, "1.15"}},
         "Play|a.aud|01:15|00:00"},
        {A, PLAY, "Play", "a.aud", "", "", {{Channel(0), ""}}, "Play||00:00|00:00"},
        {A, PLAY, "Play", "0,1,2,3,4,5,6,7,8", "", "", {}, "Play|0,1,2,3,4,5,6,7|00:00|00:00"},
        // A file typed with its comma gets no second one.
        {A,
         PLAY,
         "",
         "",
         "",
         "",
         {{Channel(0), "a.aud"}, {Channel(1), "b.aud,"}, {Channel(3), "c.aud"}},
         "Play|a.aud,b.aud,c.aud|00:00|00:00"},
    });
}

TEST_F(AudioDialogs, ReopeningPlayFillsTheChannelsWithoutGaps) {
    Line("");
    Ok(CT_AUDIO, PLAY, [](WindowHandle dlg) {
        HeadlessType(dlg, Channel(0), "a.aud");
        HeadlessType(dlg, Channel(3), "b.aud");
        HeadlessType(dlg, Channel(7), "z.aud");
    });
    EXPECT_STREQ(line.filepath, "a.aud,b.aud,z.aud");
    Open(CT_AUDIO, PLAY, [](WindowHandle dlg) {
        EXPECT_EQ(Text(dlg, Channel(0)), "a.aud");
        EXPECT_EQ(Text(dlg, Channel(1)), "b.aud");
        EXPECT_EQ(Text(dlg, Channel(2)), "z.aud");
        EXPECT_EQ(Text(dlg, Channel(3)), "");
    });
}

// The line keeps a target path up to its last '/' (199) and 39 after it, or
// an other text whole in 39: the list takes whole files only, as many as fit.
TEST_F(AudioDialogs, PlayListKeepsWholeFilesThatFitTheLine) {
    auto file = [](char c, size_t namelen) {
        return "/h0/AUDIO/" + std::string(namelen, c) + ".aud"; // 14 + namelen
    };
    struct Case {
        std::vector<std::string> channels;
        std::string want;
    } cases[] = {
        // Eight long files: only those that keep the directory part within
        // 199 remain.
        {{file('a', 30), file('b', 30), file('c', 30), file('d', 30), file('e', 30), file('f', 30),
          file('g', 30), file('h', 30)},
         file('a', 30) + "," + file('b', 30) + "," + file('c', 30) + "," + file('d', 30) + "," +
             file('e', 30)},
        // The name after the last '/' holds 39: a plain name list stops before
        // it overflows.
        {{file('a', 5), "bbbbbbbbbbbbbbbbbbbb.aud", "cccccccccccccccc.aud", "d.aud"},
         file('a', 5) + ",bbbbbbbbbbbbbbbbbbbb.aud"},
        // A list not starting with a target path is stored whole in 39.
        {{"", "/h0/AUDIO/x.aud", std::string(30, 'y')}, ",/h0/AUDIO/x.aud"},
        // A box takes no more than a stored line keeps of one file.
        {{std::string(45, 'n'), "b.aud"}, ",b.aud"},
    };
    for (const Case& c : cases) {
        Line("");
        Ok(CT_AUDIO, PLAY, [&](WindowHandle dlg) {
            for (size_t k = 0; k < c.channels.size(); ++k)
                HeadlessType(dlg, Channel(static_cast<int>(k)), c.channels[k].c_str());
        });
        EXPECT_EQ(Fields(line), "Play|" + c.want + "|00:00|00:00");
        EXPECT_TRUE(FirstParamFits(c.want.c_str()));
    }
    // A stored list keeps its place in the line even when its first file
    // alone could not: the later path takes the name slot.
    const std::string longfirst = "/h0/" + std::string(60, 'n') + ",/h0/AUDIO/b.aud";
    Line("Play", longfirst.c_str());
    Ok(CT_AUDIO, PLAY);
    EXPECT_EQ(std::string(line.filepath), longfirst);
    // A list from an old line whose first file the line cannot keep is not
    // cut into another name: nothing of it is kept.
    Line("Play", (std::string(45, 'n') + ",b.aud").c_str());
    Ok(CT_AUDIO, PLAY);
    EXPECT_STREQ(line.filepath, "");
}

TEST_F(AudioDialogs, ChannelBrowseFillsOnlyItsOwnBox) {
    Line("Play", "a.aud,b.aud");
    driver.files.push_back(PcDir("h0/AUDIO/Voice.AUD"));
    driver.files.push_back(std::nullopt);
    driver.files.push_back(std::string("/elsewhere/x.aud"));
    Open(CT_AUDIO, PLAY, [](WindowHandle dlg) {
        HeadlessClick(dlg, Channel(5) + 1);
        EXPECT_EQ(Text(dlg, Channel(5)), "/h0/AUDIO/voice.aud");
        HeadlessType(dlg, Channel(2), "typed.aud");
        HeadlessClick(dlg, Channel(2) + 1); // cancelled
        HeadlessClick(dlg, Channel(1) + 1); // outside the project
        const char* want[] = {"a.aud", "b.aud", "typed.aud", "", "", "/h0/AUDIO/voice.aud", "", ""};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(Text(dlg, Channel(k)), want[k]) << k;
    });
    EXPECT_STREQ(line.filepath, "a.aud,b.aud"); // closed: the line waits for OK
    ASSERT_EQ(driver.filedialogs.size(), 3u);
    for (const auto& req : driver.filedialogs)
        EXPECT_EQ(req.initialdir, PcDir("h0/AUDIO"));
}

} // namespace
