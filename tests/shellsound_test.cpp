// SPDX-License-Identifier: GPL-3.0-or-later
// Settings, "Sound" in the desktop program: with an audio output installed,
// each timer step hands it the frames that passed (33 ms of samples each),
// a file that cannot be played goes to its status line, the stop silences
// it, and the item's check is kept with the settings.
#include "app/shell.h"
#include "app/sound.h"
#include "app/state/appstate.h"
#include "platform/headless/headless.h"
#include "playback/playbk.h"
#include "resources/app_res.h"
#include "sound/engine.h"
#include "support/shell_fixture.h"

#include <string>
#include <vector>

namespace {

struct FakeSink : SoundSink {
    int opens = 0, closes = 0;
    std::vector<int16_t> heard;
    std::vector<std::string> said;
    bool open(int rate, std::string*) override {
        EXPECT_EQ(rate, 48000);
        ++opens;
        return true;
    }
    void write(const int16_t* lr, long frames) override {
        heard.insert(heard.end(), lr, lr + 2 * frames);
    }
    void close() override { ++closes; }
    void say(const std::string& text) override { said.push_back(text); }
};

class ShellSound : public ShellFixture {
  public:
    void SetUp() override {
        ShellFixture::SetUp();
        ShellSetSoundSink(&sink);
    }
    void TearDown() override {
        PlaybkStop();
        ShellSetSoundSink(nullptr);
        if (!ShellSoundOn()) ShellSoundToggle(hwndmain);
        ShellFixture::TearDown();
    }
    void Play(const std::string& script, int steps) {
        Command(IDM_PLAYBACK);
        HeadlessSetTickCount(tick);
        ASSERT_EQ(PlaybkStart(hwndmain, script.c_str()), 0);
        Playbkpp();
        for (int i = 0; i < steps; ++i) {
            tick += 33;
            HeadlessSetTickCount(tick);
            HeadlessFireTimer(hwndmain, 1);
        }
    }
    FakeSink sink;
    uint32_t tick = 100000;
};

TEST_F(ShellSound, TimerStepsPlayTheMixThroughTheOutputUntilTheStop) {
    std::vector<int16_t> wav;
    for (int i = 0; i < 48000; ++i)
        wav.push_back(static_cast<int16_t>(i % 20000));
    WriteWavFile(dir.file("t.wav"), 48000, 1, wav);
    EXPECT_TRUE(PlatIsMenuItemChecked(hwndmain, IDM_SOUND));
    // The output opens as soon as it is installed, and again at the start.
    EXPECT_EQ(sink.opens, 1);
    const std::string script =
        ScriptFile("s.scr", {"00:00\tPlay\t/cd/t.wav 0 0", "00:01\tPlay\t/cd/gone.wav 0 0",
                             "00:02\tPlay\t/cd/t.wav 0 0", "10:00\tOff"});
    Play(script, 10);
    EXPECT_EQ(sink.opens, 2);
    // 1584 samples for each 33 ms frame; the third line starts the file again.
    ASSERT_EQ(sink.heard.size(), 10u * SoundEngine::LivePerFrame * 2);
    for (long i = 0; i < 10L * SoundEngine::LivePerFrame; ++i) {
        const long pos = i < 1584 ? i : i < 2 * 1584 ? -1 : i - 2 * 1584;
        ASSERT_EQ(sink.heard[2 * i], pos < 0 ? 0 : wav[pos]) << i;
    }
    ASSERT_EQ(sink.said.size(), 1u);
    EXPECT_EQ(sink.said[0].rfind("Cannot play /cd/gone.wav: ", 0), 0u) << sink.said[0];
    const int closes = sink.closes;
    PlaybkStop();
    EXPECT_EQ(sink.closes, closes + 1);
}

TEST_F(ShellSound, TheSettingTurnsTheSoundOffAndIsKept) {
    WriteWavFile(dir.file("t.wav"), 48000, 1, std::vector<int16_t>(48000, 1000));
    Command(IDM_SOUND);
    sink.opens = 0;
    EXPECT_FALSE(PlatIsMenuItemChecked(hwndmain, IDM_SOUND));
    EXPECT_EQ(PlatGetSetting("playback/sound", 1), 0);
    Play(ScriptFile("s.scr", {"00:00\tPlay\t/cd/t.wav 0 0", "10:00\tOff"}), 5);
    EXPECT_EQ(sink.opens, 0);
    EXPECT_TRUE(sink.heard.empty());
    PlaybkStop();
    Command(IDM_SOUND);
    EXPECT_TRUE(PlatIsMenuItemChecked(hwndmain, IDM_SOUND));
    EXPECT_EQ(PlatGetSetting("playback/sound", 0), 1);
    Play(ScriptFile("s.scr", {"00:00\tPlay\t/cd/t.wav 0 0", "10:00\tOff"}), 5);
    EXPECT_EQ(sink.heard.size(), 5u * SoundEngine::LivePerFrame * 2);
}

} // namespace
