// SPDX-License-Identifier: GPL-3.0-or-later
// Settings, "Sound" in the desktop program: with an audio output installed,
// each timer step hands it the frames that passed (a recording's 1600 samples each),
// a file that cannot be played goes to its status line, the stop silences
// it, and the item's check is kept with the settings.
#include "app/preview.h"
#include "app/shell.h"
#include "app/sound.h"
#include "platform/headless/headless.h"
#include "playback/playbk.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "sound/engine.h"
#include "support/shell_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// An output that can die (its writes fail, it will not open) and return.
struct FakeSink : SoundSink {
    int opens = 0, closes = 0;
    bool alive = true;
    std::vector<int16_t> heard;
    std::vector<std::string> said;
    bool open(int rate, std::string* why) override {
        EXPECT_EQ(rate, 48000);
        ++opens;
        if (!alive) *why = "no audio output device";
        return alive;
    }
    bool write(const int16_t* lr, long frames, long perframe) override {
        EXPECT_EQ(perframe, SoundEngine::RecordingPerFrame);
        if (!alive) return false;
        heard.insert(heard.end(), lr, lr + 2 * frames);
        return true;
    }
    void close() override { ++closes; }
    void say(const std::string& text) override { said.push_back(text); }
};

class ShellSound : public ShellFixture {
  public:
    void SetUp() override {
        ShellFixture::SetUp();
        ShellSoundWaitForFiles(true);
        ShellSetSoundSink(&sink);
    }
    void TearDown() override {
        PlaybkStop();
        ShellSetSoundSink(nullptr);
        ShellSoundWaitForFiles(false);
        if (!ShellSoundOn()) ShellSoundToggle(hwndmain);
        ShellFixture::TearDown();
    }
    void Play(const std::string& script, int steps) {
        Command(IDM_PLAYBACK);
        HeadlessSetTickCount(tick);
        ASSERT_EQ(PlaybkStart(hwndmain, script.c_str()), 0);
        Playbkpp();
        for (int i = 0; i < steps; ++i)
            Step();
    }
    void Step() {
        tick += 33;
        HeadlessSetTickCount(tick);
        HeadlessFireTimer(hwndmain, 1);
    }
    static std::string Status() {
        char text[256];
        PlatGetStatusText(hwndmain, text, sizeof text);
        return text;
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
    // For each frame what a recording carries for it (1600 samples), which
    // the output plays in its 33 ms; the third line starts the file again.
    ASSERT_EQ(sink.heard.size(), 10u * SoundEngine::RecordingPerFrame * 2);
    for (long i = 0; i < 10L * SoundEngine::RecordingPerFrame; ++i) {
        const long pos = i < 1600 ? i : i < 2 * 1600 ? -1 : i - 2 * 1600;
        ASSERT_EQ(sink.heard[2 * i], pos < 0 ? 0 : wav[pos]) << i;
    }
    ASSERT_EQ(sink.said.size(), 1u);
    EXPECT_EQ(sink.said[0].rfind("Cannot play /cd/gone.wav: ", 0), 0u) << sink.said[0];
    EXPECT_EQ(Status(), sink.said[0]); // on the main window's status line
    const int closes = sink.closes;
    PlaybkStop();
    EXPECT_EQ(sink.closes, closes + 1);
}

TEST_F(ShellSound, AColdOutputOpensWithTheFirstPlaybackOrWhenWarmedOnce) {
    WriteWavFile(dir.file("t.wav"), 48000, 1, std::vector<int16_t>(48000, 1000));
    const std::string script = ScriptFile("s.scr", {"00:00\tPlay\t/cd/t.wav 0 0", "10:00\tOff"});
    // Warmed with nothing playing: opened and closed again, once.
    FakeSink warmed;
    ShellSetSoundSinkCold(&warmed);
    EXPECT_EQ(warmed.opens, 0);
    ShellWarmSoundSink();
    ShellWarmSoundSink();
    EXPECT_EQ(warmed.opens, 1);
    EXPECT_EQ(warmed.closes, 1);
    // A playback before the warm-up is heard from its first frame, and the
    // warm-up does not silence it.
    sink = FakeSink();
    ShellSetSoundSinkCold(&sink);
    Play(script, 3);
    EXPECT_EQ(sink.opens, 1);
    ShellWarmSoundSink();
    EXPECT_EQ(sink.opens, 1);
    EXPECT_EQ(sink.closes, 0);
    Step();
    ASSERT_EQ(sink.heard.size(), 4u * SoundEngine::RecordingPerFrame * 2);
    EXPECT_EQ(sink.heard.front(), 1000);
    ShellSetSoundSink(nullptr);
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
    EXPECT_EQ(sink.heard.size(), 5u * SoundEngine::RecordingPerFrame * 2);
}

TEST_F(ShellSound, AnOutputThatGoesIsOpenedAgainAndPlaysWhereTheTitleIs) {
    std::vector<int16_t> wav;
    for (int i = 0; i < 48000 * 10; ++i)
        wav.push_back(static_cast<int16_t>(1 + i % 20000));
    WriteWavFile(dir.file("t.wav"), 48000, 1, wav);
    const long pf = SoundEngine::RecordingPerFrame;
    Play(ScriptFile("s.scr", {"00:00\tPlay\t/cd/t.wav 0 0", "10:00\tOff"}), 5);
    ASSERT_EQ(sink.heard.size(), 5u * pf * 2);
    sink.alive = false; // unplugged
    for (int i = 0; i < 200; ++i)
        Step();
    ASSERT_FALSE(sink.said.empty());
    EXPECT_EQ(sink.said[0], "No sound: the audio output went away; trying again");
    // Tried about once a second, and said each time while there is none.
    EXPECT_GE(sink.opens, 2 + 5);
    EXPECT_LE(sink.opens, 2 + 7);
    EXPECT_EQ(sink.said.back(), "No sound: no audio output device; trying again");
    EXPECT_EQ(Status(), sink.said.back());
    sink.alive = true; // back
    sink.heard.clear();
    const int steps = 5 + 200;
    int more = 0;
    while (sink.heard.empty() && more < 40) {
        Step();
        ++more;
    }
    EXPECT_EQ(sink.said.back(), "Sound is back");
    EXPECT_EQ(Status(), "Sound is back");
    // What is heard first is the title's sound of the frame that just
    // passed, not what piled up while there was no output.
    ASSERT_EQ(sink.heard.size(), 1u * pf * 2);
    const long frame = steps + more - 1;
    for (long i = 0; i < pf; ++i)
        ASSERT_EQ(sink.heard[2 * i], wav[frame * pf + i]) << i;
}

TEST_F(ShellSound, SoundTurnedOnDuringAPlaybackStartsWhereTheTitleIs) {
    std::vector<int16_t> wav;
    for (int i = 0; i < 48000 * 2; ++i)
        wav.push_back(static_cast<int16_t>(1 + i % 20000));
    WriteWavFile(dir.file("t.wav"), 48000, 1, wav);
    Command(IDM_SOUND); // off
    const long pf = SoundEngine::RecordingPerFrame;
    Play(ScriptFile("s.scr", {"00:00\tPlay\t/cd/t.wav 0 0", "10:00\tOff"}), 8);
    EXPECT_TRUE(sink.heard.empty());
    Command(IDM_SOUND); // on
    Step();
    Step();
    ASSERT_EQ(sink.heard.size(), 2u * pf * 2);
    for (long i = 0; i < 2 * pf; ++i)
        ASSERT_EQ(sink.heard[2 * i], wav[8 * pf + i]) << i;
}

TEST_F(ShellSound, ARecordingHasTheSoundOfItsFramesAndNoneWhenSoundIsOff) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    std::vector<int16_t> wav;
    // Starts at 1, so no sample of the file can be taken for silence.
    for (int i = 0; i < 48000; ++i)
        wav.push_back(static_cast<int16_t>(1 + i % 20000));
    WriteWavFile(dir.file("t.wav"), 48000, 1, wav);
    const std::string script =
        ScriptFile("s.scr", {"00:00\tOff", "00:05\tPlay\t/cd/t.wav 0 0", "10:00\tOff"});
    const std::string out = dir.file("take.mkv");
    ASSERT_EQ(PreviewStartRecording(out.c_str()), 0);
    Play(script, 20);
    ASSERT_EQ(PreviewStopRecording(), 0);
    const std::string raw =
        CaptureCommand("ffmpeg -v error -i '" + out + "' -map 0:a -f s16le -ac 2 -");
    // Two channels of two bytes make 4 bytes a sample frame: 20 * 1600 * 4 = 128000 bytes.
    ASSERT_EQ(raw.size(), 20u * SoundEngine::RecordingPerFrame * 4);
    std::vector<int16_t> got(raw.size() / 2);
    std::memcpy(got.data(), raw.data(), raw.size());
    // The sound starts with frame 5 of the video, at the file's start.
    for (long i = 0; i < 20L * SoundEngine::RecordingPerFrame; ++i) {
        // Five frames of 1600 samples come first, so sample 8000 of the recording is wav[0].
        const long pos = i - 5L * SoundEngine::RecordingPerFrame;
        ASSERT_EQ(got[2 * i], pos < 0 ? 0 : wav[pos]) << i;
    }
    PlaybkStop();
    Command(IDM_SOUND); // off
    const std::string quiet = dir.file("quiet.mkv");
    ASSERT_EQ(PreviewStartRecording(quiet.c_str()), 0);
    Play(script, 10);
    ASSERT_EQ(PreviewStopRecording(), 0);
    // Empty output means that the recording has no audio stream at all, not a silent one.
    EXPECT_EQ(CaptureCommand("ffprobe -v error -select_streams a -show_entries stream=codec_name "
                             "-of csv=p=0 '" +
                             quiet + "'"),
              "");
}

} // namespace
