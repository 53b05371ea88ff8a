// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings with sound: quorvane-cli play --record mixes the title's sound
// into the file, decoded back here with FFmpeg's libraries. The lossless
// kind gives back the mixer's own samples, and a picture change and the
// sound that starts with it fall on video frame N and sample N x 1600.
#include "app/harness/headlessplay.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "sound/engine.h"
#include "support/flacfile.h"
#include "support/pb_fixture.h"
#include "support/picfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Runs the recorder as a program of its own and checks the file it leaves, or its messages. Decode
// turns a recording into one flag per video frame and a list of stereo samples. Video runs at 30
// frames and sound at 48000 samples a second, so frame n belongs to the 1600 sample pairs from n *
// 1600 on, and the tests use this to hold picture and sound against each other. The first test
// also plays the title in this process and compares sample for sample. Sizes and stream counts are
// asserted before the contents are used.
struct Decoded {
    std::vector<int16_t> sound; // left, right
    int rate = 0;
    // Points at the name in FFmpeg's own static codec description, so it stays valid after the
    // contexts are freed.
    const char* codec = "";
    int soundstreams = 0;
    std::vector<bool> videolit; // per video frame: is anything brighter than black
};

// Every frame of the file's first video and sound streams.
Decoded Decode(const std::string& path) {
    Decoded d;
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* fmt = nullptr;
    // A file that cannot be opened gives an empty result, which callers notice by its stream and
    // frame counts.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return d;
    avformat_find_stream_info(fmt, nullptr);
    const int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Counts every sound stream and not just the best one, so a recording with two of them would
    // be noticed.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) d.soundstreams += 1;
    AVCodecContext* ctx[2] = {nullptr, nullptr};
    const int idx[2] = {v, a};
    for (int k = 0; k < 2; ++k) {
        // A missing stream has a negative index. Its context stays null, and the loops below test
        // for that.
        if (idx[k] < 0) continue;
        const AVCodecParameters* par = fmt->streams[idx[k]]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        ctx[k] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx[k], par);
        avcodec_open2(ctx[k], codec, nullptr);
        if (k == 1) {
            d.rate = par->sample_rate;
            d.codec = codec->name;
        }
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    // Takes all frames the decoder has ready. One packet may give none or several, and a negative
    // result means that it wants more input or has ended.
    auto take = [&](int k) {
        while (avcodec_receive_frame(ctx[k], f) >= 0) {
            if (k == 0) {
                bool lit = false;
                // Stops at the first byte of the first plane above 100. The test picture's grey of
                // 200 passes this mark and black does not.
                for (int y = 0; y < f->height && !lit; ++y)
                    for (int x = 0; x < f->linesize[0] && !lit; ++x)
                        lit = f->data[0][y * f->linesize[0] + x] > 100;
                d.videolit.push_back(lit);
            } else {
                // Interleaved samples share one plane, with channel c of sample i at 2 * i + c.
                // Otherwise each channel has its own plane. The tests look at the samples of mkv
                // files only.
                for (int i = 0; i < f->nb_samples; ++i)
                    for (int c = 0; c < 2; ++c)
                        d.sound.push_back(f->format == AV_SAMPLE_FMT_S16
                                              ? reinterpret_cast<int16_t*>(f->data[0])[2 * i + c]
                                              : reinterpret_cast<int16_t*>(f->data[c])[i]);
            }
            av_frame_unref(f);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        for (int k = 0; k < 2; ++k)
            if (ctx[k] && pkt->stream_index == idx[k]) {
                avcodec_send_packet(ctx[k], pkt);
                take(k);
            }
        av_packet_unref(pkt);
    }
    for (int k = 0; k < 2; ++k)
        if (ctx[k]) {
            // An empty packet tells the decoder that the input has ended, so it hands out the
            // frames it still holds. Without it the last frames would be missing from the counts.
            avcodec_send_packet(ctx[k], nullptr);
            take(k);
            avcodec_free_context(&ctx[k]);
        }
    av_frame_free(&f);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return d;
}

// Quotes a path for the command line. The path must not contain a single quote, as none is
// escaped.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

class RecordSound : public PbFixture {
  public:
    // quorvane-cli play of a script of the home directory, recorded to out.
    CliResult Record(const std::string& script, int steps, const std::string& out,
                     const std::string& extra = "") {
        // The text of extra follows the step count directly, so it must begin with a blank, as "
        // --no-sound" does.
        return RunQuorvaneCli("play " + Quote(dir.file(script)) + " --home " + Quote(dir.path()) +
                                  " --steps " + std::to_string(steps) + extra + " --record " +
                                  Quote(out),
                              dir.file("err.txt"));
    }
};

TEST_F(RecordSound, TheDemosFirstTwentySecondsHoldTheMixersSamples) {
    const std::string demo = std::string(QUORVANE_SOURCE_DIR) + "/data/demo/";
    const std::string project = std::string(QUORVANE_BINARY_DIR) + "/cli/PROJECTS/DEFAULT.PRJ";
    TempDir home;
    const std::string out = home.file("demo.mkv");
    // 600 frames of 33 ms at 30 a second: 20 seconds of video.
    CliResult r = RunQuorvaneCli(
        "play /h0/SCRIPTS/INTRO.SCR --seed 1 --steps 600 --at 160:click:10,10"
        " --home " +
            Quote(home.path()) + " --project " + Quote(project) + " --record " + Quote(out),
        home.file("err.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Decoded got = Decode(out);
    ASSERT_EQ(got.soundstreams, 1);
    EXPECT_STREQ(got.codec, "flac");
    EXPECT_EQ(got.rate, 48000);
    ASSERT_EQ(got.videolit.size(), 600u);

    // The same title here, with the mixer listening, on a fresh home as well.
    std::snprintf(theprefs.pcpaths[0], PREFTEXTSIZE, "%scd/", demo.c_str());
    std::snprintf(theprefs.pcpaths[1], PREFTEXTSIZE, "%sh0/", demo.c_str());
    SoundEngine engine(SoundEngine::RecordingPerFrame);
    // Attached before the title starts and detached only after it ends, so that it hears every
    // step.
    engine.attach();
    std::vector<int16_t> want;
    HeadlessPlayRun run;
    run.maxsteps = 600;
    PlayAction click;
    ASSERT_TRUE(ParsePlayAction("click:10,10", &click));
    // Must be the same click at the same step as in the command line above, or the two runs would
    // part ways.
    run.actions.emplace(160, click);
    run.afterstep = [&](long step) {
        // A step outside playback adds nothing, so the size checked below also proves that the
        // title played through all 600 steps.
        if (playingback) engine.take(step, &want);
    };
    HeadlessPlay("/h0/SCRIPTS/INTRO.SCR", run);
    engine.detach();
    EXPECT_TRUE(engine.heard());
    ASSERT_EQ(want.size(), 600u * 1600 * 2);
    ASSERT_EQ(got.sound.size(), want.size());
    EXPECT_TRUE(got.sound == want);
    // The theme is in it: half a second from the first frame.
    long heard = 0;
    // Looks at the left channel only. Two silent recordings would also be equal, so the comparison
    // above needs this check beside it.
    for (size_t i = 0; i < want.size(); i += 2)
        heard += want[i] != 0;
    EXPECT_GT(heard, 20000);
}

TEST_F(RecordSound, APictureAndItsSoundShareTheirStepInEveryKind) {
    WritePicFile(dir.file("A.CL8"), PicSolid(384, 280, 200, 200, 200));
    // A tone of a steady level: nothing of it is zero.
    WriteWavFile(dir.file("tone.wav"), 48000, 1, std::vector<int16_t>(48000, 0x3000));
    // Cut and Play both start at 01:00, which is frame 30, so the sound must begin at sample 30 *
    // 1600 = 48000. The final Off at 05:00 is frame 150, beyond the 60 steps recorded.
    WriteFileBytes(dir.file("T.SCR"), "00:00\tOff\r01:00\tCut\t" + dir.file("A.CL8") +
                                          "\r01:00\tPlay\t" + dir.file("tone.wav") +
                                          " 0 0\r05:00\tOff\r");
    // The same without an audio command.
    WriteFileBytes(dir.file("Q.SCR"),
                   "00:00\tOff\r01:00\tCut\t" + dir.file("A.CL8") + "\r05:00\tOff\r");
    for (const char* kind : {"mkv", "mp4", "webm"}) {
        SCOPED_TRACE(kind);
        const std::string quiet = dir.file(std::string("quiet.") + kind);
        CliResult r = Record("Q.SCR", 40, quiet);
        ASSERT_EQ(r.status, 0) << r.err;
        // Without an audio command the file has no sound stream at all, rather than a silent one.
        EXPECT_EQ(Decode(quiet).soundstreams, 0);
        const std::string out = dir.file(std::string("take.") + kind);
        r = Record("T.SCR", 60, out);
        ASSERT_EQ(r.status, 0) << r.err;
        const Decoded got = Decode(out);
        ASSERT_EQ(got.soundstreams, 1);
        ASSERT_EQ(got.videolit.size(), 60u);
        size_t frame = 0;
        // If no frame is lit, this ends at 60 and the comparison with 30 fails.
        while (frame < got.videolit.size() && !got.videolit[frame])
            ++frame;
        EXPECT_EQ(frame, 30u);
        if (std::string(kind) != "mkv") continue;
        size_t sample = 0;
        while (sample * 2 < got.sound.size() && got.sound[2 * sample] == 0)
            ++sample;
        EXPECT_EQ(sample, 30u * 1600);
        EXPECT_EQ(got.sound[2 * sample], 0x3000);
    }
    // --no-sound leaves it out.
    const std::string out = dir.file("nosound.mkv");
    CliResult r = Record("T.SCR", 40, out, " --no-sound");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Decode(out).soundstreams, 0);
}

TEST_F(RecordSound, APauseIsSilenceAndAfterItPictureAndSoundAreTogetherToTheSample) {
    WritePicFile(dir.file("A.CL8"), PicSolid(384, 280, 200, 200, 200));
    // A ramp that tells every sample apart and is never zero.
    std::vector<int16_t> ramp;
    for (int i = 0; i < 48000 * 4; ++i)
        ramp.push_back(static_cast<int16_t>(1 + i % 30000));
    WriteWavFile(dir.file("ramp.wav"), 48000, 1, ramp);
    // The picture comes at 00:20 of the title, after the pause.
    WriteFileBytes(dir.file("T.SCR"), "00:00\tPlay\t" + dir.file("ramp.wav") +
                                          " 0 0\r00:20\tCut\t" + dir.file("A.CL8") +
                                          "\r02:00\tOff\r");
    struct Case {
        int stepms;
        const char* pause; // the --at options that pause and play again
    };
    for (const Case& c :
         {Case{33, " --at 11:play --at 41:play"}, Case{66, " --at 4:play --at 9:play"},
          Case{100, " --at 3:play --at 7:play"}}) {
        SCOPED_TRACE(c.stepms);
        const std::string out = dir.file("paused.mkv");
        CliResult r = Record("T.SCR", 1000, out,
                             " --step-ms " + std::to_string(c.stepms) + std::string(c.pause));
        ASSERT_EQ(r.status, 0) << r.err;
        const Decoded got = Decode(out);
        // The sound ends with the video.
        ASSERT_EQ(got.sound.size(), got.videolit.size() * 1600 * 2);
        // The file, then silence for whole frames of the pause, then the
        // file again from where it stopped.
        const long n = static_cast<long>(got.sound.size() / 2);
        long from = 0;
        while (from < n && got.sound[2 * from] != 0)
            ++from;
        long to = from;
        while (to < n && got.sound[2 * to] == 0)
            ++to;
        ASSERT_GT(from, 0);
        EXPECT_EQ(from % 1600, 0);
        EXPECT_EQ((to - from) % 1600, 0);
        EXPECT_GE(to - from, 3L * 1600) << "no pause";
        for (long i = 0; i < n; ++i) {
            const long pos = i < from ? i : i < to ? -1 : i - (to - from);
            ASSERT_EQ(got.sound[2 * i], pos < 0 ? 0 : ramp[pos]) << i;
        }
        // The picture timed 00:20 comes with the file's sound of 00:20, to
        // the frame when a step is a frame, else within the step that ran it.
        long frame = 0;
        while (frame < static_cast<long>(got.videolit.size()) && !got.videolit[frame])
            ++frame;
        const long filepos = frame * 1600 - (to - from);
        const int perstep = (c.stepms + 32) / 33;
        EXPECT_LE(filepos, 20L * 1600);
        EXPECT_GT(filepos, (20L - perstep) * 1600);
        if (c.stepms == 33) {
            EXPECT_EQ(filepos, 20L * 1600);
        }
    }
}

TEST_F(RecordSound, ADamagedHeaderOrAPipeIsSaidAndTheRecordingGoesOn) {
    ASSERT_TRUE(WriteFlacFile(dir.file("good.flac"), 48000, std::vector<int16_t>(4800, 1000)));
    WriteFileBytes(dir.file("huge.flac"),
                   LyingFlac(ReadFileBytes(dir.file("good.flac")), 655350, 8, 1180000000));
    WriteFileBytes(dir.file("slow.flac"),
                   LyingFlac(ReadFileBytes(dir.file("good.flac")), 1, 1, 4800));
    ASSERT_EQ(mkfifo(dir.file("fifo.wav").c_str(), 0600), 0);
    WriteFileBytes(dir.file("T.SCR"),
                   "00:00\tPlay\t" + dir.file("huge.flac") + " 0 0\r00:01\tPlay\t" +
                       dir.file("slow.flac") + " 0 0\r00:02\tPlay\t" + dir.file("fifo.wav") +
                       " 0 0\r00:03\tPlay\t" + dir.file("good.flac") + " 0 0\r01:00\tOff\r");
    CliResult r = Record("T.SCR", 40, dir.file("t.mkv"));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* said : {"huge.flac has no sound", "slow.flac cannot be resampled from 1 Hz",
                             "fifo.wav is not a file"})
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    const Decoded got = Decode(dir.file("t.mkv"));
    // The title ends at 01:00, and the sound with it.
    ASSERT_EQ(got.videolit.size(), 30u);
    ASSERT_EQ(got.sound.size(), 30u * 1600 * 2);
    EXPECT_EQ(got.sound[2 * (3 * 1600 + 10)], 1000);
}

TEST_F(RecordSound, AFileThatCannotBePlayedIsSaidOnceOnStandardError) {
    WriteFileBytes(dir.file("T.SCR"), "00:00\tPlay\t" + dir.file("none.wav") +
                                          " 0 0\r00:10\tPlay\t" + dir.file("none.wav") +
                                          " 0 0\r01:00\tOff\r");
    CliResult r = Record("T.SCR", 40, dir.file("t.mkv"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string said = "quorvane-cli: Cannot play " + dir.file("none.wav");
    ASSERT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(said, r.err.find(said) + 1), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(dir.file("PLAYBK.TXT")).find("Cannot play"), std::string::npos);
}

} // namespace
