// SPDX-License-Identifier: GPL-3.0-or-later
// Sound beside playback: the CD-i ADPCM decoder against sound groups worked
// out by hand, and the engine and mixer driven by real playback, rendered
// without a sound device.
#include "playback/playbk.h"
#include "playback/seek.h"
#include "sound/adpcm.h"
#include "sound/clip.h"
#include "sound/decoder.h"
#include "sound/engine.h"
#include "support/flacfile.h"
#include "support/pb_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// ADPCM

struct GroupCase {
    const char* what;
    int bits;
    bool stereo;
    int unit;              // the sound unit that holds the data; the others are zero
    uint8_t param;         // filter << 4 | range
    std::vector<int> data; // the unit's first samples, as signed 4- or 8-bit values
    std::vector<int> expect;
};

// Worked out from the description: data x 2^(12 - range) (4 bits) or
// x 2^(8 - range) (8 bits), plus (K0 x s1 + K1 x s2 + 32) >> 6, clipped.
const GroupCase groupcases[] = {
    {"4-bit, filter 0, range 0", 4, false, 0, 0x00, {7, -8, 1, 0}, {28672, -32768, 4096, 0}},
    {"4-bit, filter 0, range 12", 4, false, 0, 0x0c, {7, -8, -1}, {7, -8, -1}},
    {"4-bit, a range past 12 counts as 12", 4, false, 0, 0x0f, {7, -1}, {7, -1}},
    {"4-bit, filter 1", 4, false, 0, 0x18, {1, 0, 0}, {16, 15, 14}},
    {"4-bit, filter 2", 4, false, 0, 0x28, {1, 0, 0}, {16, 29, 39}},
    {"4-bit, filter 3", 4, false, 0, 0x38, {1, 0, 0}, {16, 25, 25}},
    {"4-bit, filter 1 clips high", 4, false, 0, 0x10, {7, 7}, {28672, 32767}},
    {"4-bit, filter 1 clips low", 4, false, 0, 0x10, {-8, -8}, {-32768, -32768}},
    {"4-bit, an odd unit takes the high nibbles", 4, false, 1, 0x0c, {5, -3}, {5, -3}},
    {"8-bit, filter 0, range 0", 8, false, 0, 0x00, {127, -128, 1}, {32512, -32768, 256}},
    {"8-bit, filter 0, range 8", 8, false, 2, 0x08, {127, -128}, {127, -128}},
    {"8-bit, filter 2", 8, false, 0, 0x28, {16, 0}, {16, 29}},
    {"4-bit stereo, the right channel", 4, true, 1, 0x18, {1, 0}, {16, 15}},
    {"8-bit stereo, the right channel", 8, true, 3, 0x08, {100}, {100}},
};

void PutSample(uint8_t* group, int bits, int unit, int j, int v) {
    if (bits == 8) {
        group[16 + 4 * j + unit] = static_cast<uint8_t>(v);
        return;
    }
    uint8_t& b = group[16 + 4 * j + unit / 2];
    if (unit & 1)
        b = static_cast<uint8_t>((b & 0x0f) | ((v & 0x0f) << 4));
    else
        b = static_cast<uint8_t>((b & 0xf0) | (v & 0x0f));
}

TEST(CdiAdpcm, SoundGroupsDecodeAsWorkedOutByHand) {
    for (const GroupCase& c : groupcases) {
        SCOPED_TRACE(c.what);
        uint8_t group[CDI_SOUNDGROUP] = {};
        // Only the unit's parameter is set, in both of its copies.
        const int units = c.bits == 8 ? 4 : 8;
        if (c.bits == 8) {
            for (int k = 0; k < 4; ++k)
                group[4 * k + c.unit] = c.param;
        } else {
            group[4 + c.unit] = c.param;
            group[c.unit < 4 ? c.unit : c.unit + 8] = c.param;
        }
        for (size_t j = 0; j < c.data.size(); ++j)
            PutSample(group, c.bits, c.unit, static_cast<int>(j), c.data[j]);
        CdiAdpcmState st;
        int16_t out[224];
        ASSERT_EQ(CdiDecodeSoundGroup(group, c.bits, c.stereo, &st, out), units * 28);
        const int channels = c.stereo ? 2 : 1;
        const int ch = c.stereo ? c.unit & 1 : 0;
        const int slot = c.stereo ? c.unit / 2 : c.unit;
        for (size_t j = 0; j < c.expect.size(); ++j)
            EXPECT_EQ(out[(slot * 28 + j) * channels + ch], c.expect[j]) << "sample " << j;
    }
}

TEST(CdiAdpcm, SectorsOfEachLevelDecodeWithTheirSubheadersCoding) {
    struct Level {
        const char* what;
        CdiCoding coding;
        int range;
    };
    const Level levels[] = {{"level A mono", {false, 37800, 8}, 0},
                            {"level B stereo", {true, 37800, 4}, 4},
                            {"level C mono", {false, 18900, 4}, 8}};
    for (const Level& lv : levels) {
        SCOPED_TRACE(lv.what);
        const int channels = lv.coding.stereo ? 2 : 1;
        std::vector<int16_t> pcm(5000 * channels);
        const int step = (1 << (16 - lv.coding.bits)) >> lv.range;
        // Whole steps, so filter 0 carries them exactly.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(((static_cast<int>(i) * 5) % 15 - 7) * step);
        std::vector<uint8_t> form2 = CdiEncodeFilter0(pcm, lv.coding, lv.range);
        ASSERT_EQ(form2.size() % CDI_SECTOR_FORM2, 0u);
        // The same sectors with sync, header and a spare EDC, plus a data
        // sector of another kind that is skipped.
        std::vector<uint8_t> raw;
        const uint8_t sync[12] = {0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0};
        auto addraw = [&](const uint8_t* body) {
            raw.insert(raw.end(), sync, sync + 12);
            const uint8_t header[4] = {0, 2, 0, 2};
            raw.insert(raw.end(), header, header + 4);
            raw.insert(raw.end(), body, body + CDI_SECTOR_FORM2);
        };
        std::vector<uint8_t> datasector(CDI_SECTOR_FORM2, 0x55);
        datasector[2] = datasector[6] = 0x08; // data, form 1
        addraw(datasector.data());
        for (size_t s = 0; s < form2.size(); s += CDI_SECTOR_FORM2)
            addraw(form2.data() + s);
        // Sectors from the subheader on that begin with the data sector, as
        // an interleaved file does.
        std::vector<uint8_t> interleaved = datasector;
        interleaved.insert(interleaved.end(), form2.begin(), form2.end());
        for (const std::vector<uint8_t>* file : {&form2, &raw, &interleaved}) {
            ASSERT_TRUE(CdiLooksLikeSectors(file->data(), file->size()));
            CdiAudio audio;
            std::string why;
            ASSERT_TRUE(CdiDecodeSectors(file->data(), file->size(), &audio, &why)) << why;
            EXPECT_EQ(audio.rate, lv.coding.rate);
            EXPECT_EQ(audio.channels, channels);
            ASSERT_GE(audio.samples.size(), pcm.size());
            EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), audio.samples.begin()));
        }
    }
    // A reserved coding is refused with a reason.
    std::vector<uint8_t> bad = CdiEncodeFilter0({0}, {false, 37800, 4}, 0);
    bad[3] = bad[7] = 0x30;
    CdiAudio audio;
    std::string why;
    EXPECT_FALSE(CdiDecodeSectors(bad.data(), bad.size(), &audio, &why));
    EXPECT_NE(why.find("reserved"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Sound files

// The first frames of a file as the worker reads them, from its start.
std::vector<float> DecodeFirst(const std::string& path, long frames) {
    SoundDecoder d;
    std::string why;
    std::vector<float> all(2 * static_cast<size_t>(frames));
    if (!d.open(path, SoundEngine::Rate, &why)) return {};
    long got = 0, n;
    while (got < frames && (n = d.read(all.data() + 2 * got, std::min(8192L, frames - got))) > 0)
        got += n;
    all.resize(2 * static_cast<size_t>(got));
    return all;
}

// ---------------------------------------------------------------------------
// The engine under real playback

constexpr int PF = SoundEngine::RecordingPerFrame; // 1600 samples a frame

class Sound : public PbFixture {
  public:
    void SetUp() override {
        PbFixture::SetUp();
        engine.attach();
        engine.onproblem = [this](const std::string& what) { problems.push_back(what); };
        // A stereo ramp that tells every sample apart: left i, right -i.
        for (int i = 0; i < filelen; ++i) {
            wav.push_back(static_cast<int16_t>(i % 30000));
            wav.push_back(static_cast<int16_t>(-(i % 30000)));
        }
        WriteWavFile(dir.file("t.wav"), SoundEngine::Rate, 2, wav);
        WriteWavFile(dir.file("c.wav"), SoundEngine::Rate, 1, std::vector<int16_t>(filelen, 16384));
    }
    void TearDown() override {
        engine.detach();
        PbFixture::TearDown();
    }
    // Plays the script for steps frames of 33 ms; the sound of those frames.
    // The scripts end with a line past the steps, so that they keep running.
    std::vector<int16_t> Run(std::initializer_list<std::string> lines, int steps) {
        EXPECT_EQ(StartAndPlay(Script("s.scr", lines)), 0);
        Steps(steps);
        std::vector<int16_t> out;
        engine.take(engine.clock(), &out);
        return out;
    }
    int Left(const std::vector<int16_t>& out, long i) { return out[2 * i]; }
    int FileLeft(long i) { return wav[2 * i]; }

    SoundEngine engine{PF};
    std::vector<std::string> problems;
    std::vector<int16_t> wav;
    const int filelen = 100000;
};

TEST_F(Sound, PlayAtAnInsetGivesTheFilesSamplesFromThere) {
    const std::vector<int16_t> out = Run({"0 Play /cd/t.wav 10 0", "900 Off"}, 30);
    ASSERT_EQ(out.size(), 30u * PF * 2);
    for (long i = 0; i < 30L * PF; ++i) {
        ASSERT_EQ(out[2 * i], wav[2 * (i + 10 * PF)]) << i;
        ASSERT_EQ(out[2 * i + 1], wav[2 * (i + 10 * PF) + 1]) << i;
    }
    // The interpreter still knows nothing of it.
    EXPECT_NE(Log().find("Play\t/cd/t.wav\t10\t0\nAbove command unsupported"), std::string::npos)
        << Log();
}

TEST_F(Sound, PlayForADurationThenSilenceAndAListMixesItsFiles) {
    // Two channels of the list, the ramp and the constant, for 5 frames.
    const std::vector<int16_t> out = Run({"3 Play /cd/t.wav,/cd/c.wav 0 5", "900 Off"}, 12);
    for (long i = 0; i < 12L * PF; ++i) {
        const long f = i - 3L * PF;
        const int want = f >= 0 && f < 5L * PF ? std::min(32767, FileLeft(f) + 16384) : 0;
        ASSERT_EQ(Left(out, i), want) << i;
    }
}

TEST_F(Sound, LoopRepeatsItsSpanExactly) {
    const std::vector<int16_t> out = Run({"0 Loop /cd/t.wav 01 02", "900 Off"}, 20);
    for (long i = 0; i < 20L * PF; ++i)
        ASSERT_EQ(Left(out, i), FileLeft(PF + i % (2 * PF))) << i;
}

TEST_F(Sound, VolumeRampsInDecibelsAndMastervolAdds) {
    // 20 dB over 3 frames: the attenuation moves linearly, sample by sample.
    std::vector<int16_t> out = Run({"0 Volume 20 03", "0 Play /cd/c.wav 0 0", "900 Off"}, 6);
    const long ramp = 3L * PF;
    for (long i : {0L, ramp / 2 - 1, ramp - 1, ramp + 100, 6L * PF - 1}) {
        const double atten = 20.0 * std::min(i + 1, ramp) / ramp;
        EXPECT_NEAR(Left(out, i), 16384 * std::pow(10.0, -atten / 20), 1.0) << i;
    }
    PlaybkStop();
    // At once for 00:00; the master level adds to it; 128 dB and more is silence.
    out = Run(
        {"0 Mastervol 6", "0 Volume 14 0", "0 Play /cd/c.wav 0 0", "2 Volume 200 0", "900 Off"}, 4);
    EXPECT_EQ(Left(out, 0), 1638);
    EXPECT_EQ(Left(out, 2 * PF - 1), 1638);
    EXPECT_EQ(Left(out, 2 * PF), 0);
}

TEST_F(Sound, APreviewIsTheSoundToComeUntilALineChangesItAndMovesNothing) {
    // A loop that wraps within the preview, a ramp under way, and a stop.
    EXPECT_EQ(StartAndPlay(Script(
                  "s.scr", {"0 Loop /cd/t.wav 00 02", "0 Volume 20 10", "12 Stop", "900 Off"})),
              0);
    Steps(5);
    std::vector<int16_t> passed, ahead, again, later;
    engine.take(engine.clock(), &passed);
    const long at = engine.clock();
    engine.preview(4, &ahead);
    engine.preview(4, &again);
    ASSERT_EQ(ahead.size(), 4u * PF * 2);
    EXPECT_EQ(again, ahead);
    Steps(4);
    engine.take(engine.clock(), &later);
    EXPECT_EQ(later, ahead);
    // Up to the stop the preview is what plays; from its frame it is not.
    ahead.clear();
    engine.preview(4, &ahead);
    Steps(4);
    later.clear();
    engine.take(engine.clock(), &later);
    const size_t stop = static_cast<size_t>(12 - (at + 4)) * PF * 2;
    EXPECT_TRUE(std::equal(later.begin(), later.begin() + stop, ahead.begin()));
    EXPECT_NE(ahead[stop + 1000], 0);
    EXPECT_TRUE(std::all_of(later.begin() + stop, later.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(Sound, PauseAudioInsertsExactlyItsDurationOfSilence) {
    const std::vector<int16_t> out =
        Run({"0 Play /cd/t.wav 0 0", "10 Pause Audio|05", "900 Off"}, 30);
    for (long i = 0; i < 30L * PF; ++i) {
        const int want = i < 10L * PF ? FileLeft(i) : i < 15L * PF ? 0 : FileLeft(i - 5L * PF);
        ASSERT_EQ(Left(out, i), want) << i;
    }
}

TEST_F(Sound, ABranchKeepsTheSoundUntilTheNewScriptStopsIt) {
    Script("b.scr", {"0 Off", "10 Stop", "40 Off"});
    const std::vector<int16_t> out =
        Run({"0 Play /cd/t.wav 0 0", "5 Br_alwys_nr /cd/b.scr", "50 Off"}, 25);
    // The branch step's frame still passes on the clock; the new script's
    // frame 10 is the clock's frame 16.
    for (long i = 0; i < 25L * PF; ++i)
        ASSERT_EQ(Left(out, i), i < 16L * PF ? FileLeft(i) : 0) << i;
}

TEST_F(Sound, APauseIsSilenceAndAfterItTheSoundIsWhereThePicturesAreAndTheStopSilencesIt) {
    ASSERT_EQ(StartAndPlay(Script("s.scr", {"0 Play /cd/t.wav 0 0", "90 Off"})), 0);
    Steps(5);
    Playbkpp(); // pause
    Steps(5);
    Playbkpp();
    Steps(5);
    // The clock counts the paused frames: they are silence, and the file
    // goes on after them where it was.
    EXPECT_EQ(engine.clock(), 15);
    EXPECT_EQ(engine.clock(), pbclockframes);
    std::vector<int16_t> out;
    engine.take(engine.clock(), &out);
    ASSERT_EQ(out.size(), 15u * PF * 2);
    for (long i = 0; i < 15L * PF; ++i)
        ASSERT_EQ(Left(out, i), i < 5L * PF    ? FileLeft(i)
                                : i < 10L * PF ? 0
                                               : FileLeft(i - 5L * PF))
            << i;
    // Nothing is handed out ahead of the clock.
    out.clear();
    engine.take(engine.clock() + 5, &out);
    EXPECT_TRUE(out.empty());
    Steps(1);
    PlaybkStop();
    engine.take(engine.clock() + 5, &out);
    ASSERT_EQ(out.size(), 1u * PF * 2);
    for (long i = 0; i < PF; ++i)
        ASSERT_EQ(Left(out, i), FileLeft(i + 10L * PF)) << i;
}

TEST_F(Sound, AFileThatCannotBePlayedIsSaidOnceAndNeverLogged) {
    WriteFileBytes(dir.file("junk.wav"), "not a sound file at all");
    Run({"0 Play /cd/missing.wav 0 0", "1 Play /cd/missing.wav,/cd/junk.wav 0 0",
         "2 Loop /cd/junk.wav 0 0", "900 Off"},
        4);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("Cannot play /cd/missing.wav: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("Cannot play /cd/junk.wav: ", 0), 0u) << problems[1];
    EXPECT_EQ(Log().find("Cannot play"), std::string::npos);
    // A new playback says it again, as it loads the script: the files of its
    // Play and Loop lines are read before the first step.
    PlaybkStop();
    ASSERT_EQ(Start(Script("s.scr", {"50 Play /cd/missing.wav 0 0", "900 Off"})), 0);
    EXPECT_EQ(problems.size(), 3u);
    Playbkpp();
    Steps(60); // the line runs, and says nothing more
    EXPECT_EQ(problems.size(), 3u);
}

TEST_F(Sound, AFileChangedBetweenPlaybacksIsReadAgain) {
    std::vector<int16_t> out = Run({"0 Play /cd/t.wav 0 0", "900 Off"}, 2);
    EXPECT_EQ(Left(out, 100), FileLeft(100));
    PlaybkStop();
    WriteWavFile(dir.file("t.wav"), SoundEngine::Rate, 1, std::vector<int16_t>(5000, -77));
    out = Run({"0 Play /cd/t.wav 0 0", "900 Off"}, 4);
    ASSERT_EQ(out.size(), 4u * PF * 2);
    EXPECT_EQ(Left(out, 100), -77);
    EXPECT_EQ(Left(out, 5000), 0);
}

TEST_F(Sound, CdiAudioFilesPlayResampledToTheMixersRate) {
    // Level C mono, 18.9 kHz: a square wave of whole steps at range 0.
    std::vector<int16_t> pcm(18900);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (i / 50) % 2 ? 4096 * 3 : -4096 * 3;
    const std::vector<uint8_t> file = CdiEncodeFilter0(pcm, {false, 18900, 4}, 0);
    WriteFileBytes(dir.file("sq.aud"), std::string(file.begin(), file.end()));
    SoundDecoder decoder;
    std::string why;
    ASSERT_TRUE(decoder.open(dir.file("sq.aud"), SoundEngine::Rate, &why)) << why;
    EXPECT_EQ(decoder.sourceRate(), 18900);
    std::vector<float> frames(2 * 60000);
    frames.resize(2 * static_cast<size_t>(decoder.read(frames.data(), 60000)));
    // The file holds whole sectors of 4032 samples: 5 of them.
    EXPECT_NEAR(frames.size() / 2.0, 5 * 4032 * 48000.0 / 18900, 2);
    // The middle of a half wave keeps its level.
    EXPECT_NEAR(frames[2 * static_cast<long>(75 * 48000.0 / 18900)], 12288 / 32768.0, 0.02);
    const std::vector<int16_t> out = Run({"0 Play /cd/sq.aud 0 0", "900 Off"}, 3);
    EXPECT_TRUE(problems.empty());
    EXPECT_NEAR(Left(out, static_cast<long>(75 * 48000.0 / 18900)), 12288, 600);
}

TEST_F(Sound, FilesThatCannotBePlayedEndWithAMessageNeverAnAbortOrAHang) {
    std::vector<int16_t> tone(4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(10000 * std::sin(0.05 * static_cast<double>(i)));
    ASSERT_TRUE(WriteFlacFile(dir.file("good.flac"), 48000, tone));
    const std::string flac = ReadFileBytes(dir.file("good.flac"));
    WriteFileBytes(dir.file("huge.flac"), LyingFlac(flac, 655350, 8, 1180000000));
    WriteFileBytes(dir.file("slow.flac"), LyingFlac(flac, 1, 1, 4800));
    ASSERT_EQ(mkfifo(dir.file("fifo.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("dir.wav").c_str(), 0700), 0);
    struct Case {
        const char* file;
        const char* said; // the end of the message
    } cases[] = {
        {"/cd/huge.flac", "huge.flac has no sound"},
        {"/cd/slow.flac", "slow.flac cannot be resampled from 1 Hz"},
        {"/cd/fifo.wav", "fifo.wav is not a file"},
        {"/cd/dir.wav", "dir.wav is a directory"},
        {"/dev/zero", "/dev/zero is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        problems.clear();
        const std::vector<int16_t> out = Run(
            {"0 Play " + std::string(c.file) + " 0 0", "1 Play /cd/good.flac 0 0", "900 Off"}, 3);
        ASSERT_EQ(problems.size(), 1u);
        const std::string want = std::string("Cannot play ") + c.file + ": ";
        EXPECT_EQ(problems[0].rfind(want, 0), 0u) << problems[0];
        EXPECT_EQ(problems[0].substr(problems[0].size() - std::strlen(c.said)), c.said)
            << problems[0];
        // Silence where it would have played, and the next file plays.
        for (long i = 0; i < PF; ++i)
            ASSERT_EQ(Left(out, i), 0) << i;
        EXPECT_EQ(Left(out, PF + 100), tone[100]) << (problems.size() > 1 ? problems[1] : "");
        PlaybkStop();
    }
    // Nothing sized from the lying header.
    EXPECT_LT(SoundFramesKept(), 10L * SoundEngine::Rate);
}

TEST_F(Sound, ABranchToALongFileNeverReadsOrWaitsOnThePlayingThreadAndKeepsOnlyTheLead) {
    // Five minutes at 44.1 kHz: resampled as it plays.
    std::vector<int16_t> wave(44100L * 300);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] =
            static_cast<int16_t>(((i / 100) % 2 ? 1 : -1) * (1000 + static_cast<int>(i / 44100)));
    ASSERT_TRUE(WriteFlacFile(dir.file("long.flac"), 44100, wave));
    Script("b.scr", {"0 Play /cd/long.flac 0 0", "9000 Off"});
    // The output's engine: it never holds the frame clock.
    engine.setWaiting(false);
    const long long decoded = SoundFramesDecodedOnThisThread();
    const long waits = SoundWaitsOnThisThread();
    ASSERT_EQ(StartAndPlay(Script("s.scr", {"0 Off", "3 Br_alwys_nr /cd/b.scr", "9000 Off"})), 0);
    Steps(30);
    std::vector<int16_t> out;
    engine.take(engine.clock(), &out);
    EXPECT_EQ(SoundFramesDecodedOnThisThread(), decoded);
    EXPECT_EQ(SoundWaitsOnThisThread(), waits);
    // Waiting from here on, the sound is the file's, read in order, at the
    // place of the playback clock; and what is kept is the lead, not the
    // five minutes.
    engine.setWaiting(true);
    const std::vector<float> whole = DecodeFirst(dir.file("long.flac"), 30L * SoundEngine::Rate);
    ASSERT_EQ(whole.size(), 2u * 30 * SoundEngine::Rate);
    long most = 0;
    for (int k = 0; k < 20; ++k) {
        Steps(30);
        out.clear();
        engine.take(engine.clock(), &out);
        most = std::max(most, SoundFramesKept());
    }
    // The branch step's frame passes on the clock; b.scr's frame 0 is 4.
    const long at = (engine.clock() - 4 - 1) * PF;
    for (long i = 0; i < PF; ++i)
        ASSERT_EQ(Left(out, static_cast<long>(out.size() / 2) - PF + i),
                  std::lround(whole[2 * (at + i)] * 32768.0f))
            << i;
    EXPECT_LT(most, static_cast<long>((SoundLead() + 1) * SoundEngine::Rate));
}

TEST_F(Sound, APlayWhoseFirstChannelIsEmptyPlaysTheChannelsItNamesFromItsInset) {
    // As the Play dialog writes it with channel 0 left empty.
    const std::vector<int16_t> out = Run({"0 Play ,/cd/t.wav,/cd/c.wav 00:02 00:01", "900 Off"}, 3);
    EXPECT_TRUE(problems.empty());
    for (long i = 0; i < 3L * PF; ++i)
        ASSERT_EQ(Left(out, i), std::min(32767, FileLeft(i + 2 * PF) + 16384)) << i;
}

// A seek puts the sound back where a play that got there frame by frame has
// it: which files play and where, a loop, an audio pause, the levels and
// their ramps, across a branch and its return. What plays from the frame
// sought is sample for sample the full play's.
TEST_F(Sound, ASeekPlaysFromItsFrameTheSoundAFullPlayHasThere) {
    Script("b.scr", {"0 Play /cd/t.wav,/cd/c.wav 02 0", "6 Volume 10 04", "12 Pause Audio|03",
                     "20 Mastervol 0"});
    const std::string title =
        Script("a.scr", {"0 Play /cd/t.wav 0 0", "8 Volume 20 06", "15 Pause Audio|04",
                         "22 Mastervol 3", "30 Loop /cd/t.wav 01 02", "44 Br_alwys_r /cd/b.scr",
                         "44 Volume 0 03", "50 Play /cd/t.wav 05 0", "140 Off"});
    // The reference: the clock after each step, the first step that ends on
    // each frame of the title (a seek arrives there), and the sound of every
    // frame of the clock.
    ASSERT_EQ(StartAndPlay(title), 0);
    std::vector<long> clocks;
    std::map<int, size_t> first;
    std::string scripts;
    while (playingback && playedframestotal < 130) {
        Step();
        clocks.push_back(engine.clock());
        first.emplace(playedframestotal, clocks.size() - 1);
        const std::string name = pbscriptname;
        const char letter = name.size() > 4 ? name[name.size() - 5] : '?'; // a of a.scr
        if (scripts.empty() || scripts.back() != letter) scripts += letter;
    }
    ASSERT_EQ(scripts, "aba") << "the branch and its return are played";
    std::vector<int16_t> ref;
    engine.take(engine.clock(), &ref);
    PlaybkStop();

    struct Case {
        const char* what;
        int playfirst, to;
    };
    const Case cases[] = {
        {"back into the first file's ramp", 60, 10},
        {"back into the audio pause", 40, 17},
        {"back into the loop", 80, 35},
        {"forward, not played yet", 5, 27},
        {"forward across the branch", 20, 58},
        {"back out of the branch", 90, 40},
        {"back after the return", 120, 100},
        {"to the frame it is at", 33, 33},
    };
    constexpr int After = 12; // steps compared after the seek
    // The sound of the run ahead made and let go, or (as the desktop has
    // it) only moved on and never made.
    static SoundEngine* skipping = nullptr;
    skipping = &engine;
    for (const bool unheard : {false, true})
        for (int interval : {10, 1000}) {
            engine.setUnheardAhead(unheard);
            void (*drop)() = [] {
                std::vector<int16_t> dropped;
                skipping->take(skipping->clock(), &dropped);
            };
            pbaheadhook = unheard ? drop : nullptr;
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", checkpoints every " +
                             std::to_string(interval) + (unheard ? ", run ahead unheard" : ""));
                ASSERT_TRUE(first.count(c.to) && first.at(c.to) + After < clocks.size());
                PlaybkKeepCheckpoints(true, interval);
                ASSERT_EQ(StartAndPlay(title), 0);
                while (playingback && playedframestotal < c.playfirst)
                    Step();
                ASSERT_EQ(PlaybkSeek(c.to), 0);
                // What played before and on the way is nobody's to hear.
                std::vector<int16_t> out;
                engine.take(engine.clock(), &out);
                out.clear();
                const long from = engine.clock();
                Steps(After);
                engine.take(engine.clock(), &out);
                const long reffrom = clocks[first.at(c.to)], refto = clocks[first.at(c.to) + After];
                ASSERT_EQ(engine.clock() - from, refto - reffrom);
                ASSERT_EQ(out.size(), static_cast<size_t>(refto - reffrom) * PF * 2);
                const auto want = ref.begin() + reffrom * PF * 2;
                const auto differs = std::mismatch(out.begin(), out.end(), want).first;
                EXPECT_TRUE(differs == out.end())
                    << "first differing sample " << (differs - out.begin()) / 2 << " of the frame "
                    << c.to << " on";
                PlaybkStop();
                PlaybkKeepCheckpoints(false);
            }
        }
    pbaheadhook = nullptr;
    engine.setUnheardAhead(false);
}

} // namespace
