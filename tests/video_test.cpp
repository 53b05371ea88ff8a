// SPDX-License-Identifier: GPL-3.0-or-later
// Recording to video: the lossless container gives back every frame bit for
// bit, the sharing formats open at 30 frames per second, and a recording that
// cannot be written leaves nothing under the chosen name.
#include "platform/fault.h"
#include "platform/files.h"
#include "support/faultsweep.h"
#include "support/filekinds.h"
#include "support/picfile.h"
#include "support/testutil.h"
#include "video/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t PlaneBytes = VideoRecorder::Width * VideoRecorder::Height * 3;

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::vector<std::vector<uint8_t>> RandomPlanes(int count) {
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> planes(count, std::vector<uint8_t>(PlaneBytes));
    for (auto& p : planes)
        for (auto& b : p)
            b = static_cast<uint8_t>(rng());
    return planes;
}

} // namespace

TEST(Record, MkvFramesComeBackBitForBit) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    TempDir scratch;
    const std::string& dir = scratch.path();
    std::string out = scratch.file("take.mkv");
    auto planes = RandomPlanes(5);
    VideoRecorder rec;
    ASSERT_TRUE(rec.open(out)) << rec.error();
    for (const auto& p : planes)
        ASSERT_TRUE(rec.addFrame(p.data())) << rec.error();
    // A held frame is simply written again.
    ASSERT_TRUE(rec.addFrame(planes.back().data()));
    ASSERT_TRUE(rec.finish()) << rec.error();
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"take.mkv"});
    // A new file's permissions, as any program's (not the temporary file's
    // private ones); a recording over a file keeps that file's.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    ASSERT_TRUE(rec.open(out)) << rec.error();
    for (const auto& p : planes)
        ASSERT_TRUE(rec.addFrame(p.data())) << rec.error();
    ASSERT_TRUE(rec.addFrame(planes.back().data()));
    ASSERT_TRUE(rec.finish()) << rec.error();
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    std::string raw = CaptureCommand("ffmpeg -v error -i " + out + " -f rawvideo -pix_fmt bgr24 -");
    ASSERT_EQ(raw.size(), PlaneBytes * 6);
    for (size_t i = 0; i < 6; ++i) {
        const auto& want = planes[i < 5 ? i : 4];
        EXPECT_EQ(0, std::memcmp(raw.data() + i * PlaneBytes, want.data(), PlaneBytes))
            << "frame " << i;
    }
}

TEST(Record, SharingFormatsOpenAtThirtyFramesPerSecond) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    auto planes = RandomPlanes(3);
    for (const char* ext : {".mp4", ".webm"}) {
        TempDir scratch;
        std::string out = scratch.file(std::string("take") + ext);
        VideoRecorder rec;
        ASSERT_TRUE(rec.open(out)) << ext << ": " << rec.error();
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(rec.addFrame(planes[i % 3].data()));
        ASSERT_TRUE(rec.finish()) << rec.error();
        std::string probe =
            CaptureCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                           "stream=r_frame_rate,nb_read_frames,width,height -of csv=p=0 " +
                           out);
        EXPECT_EQ(probe, "384,280,30/1,12\n") << ext;
    }
}

TEST(Record, RefusesNamesItCannotWrite) {
    VideoRecorder rec;
    EXPECT_FALSE(rec.open("/tmp/take.avi"));
    EXPECT_NE(rec.error().find(".mkv, .mp4, .webm"), std::string::npos);
    EXPECT_FALSE(rec.open("/nonexistent-dir/take.mkv"));
    EXPECT_FALSE(rec.error().empty());
    EXPECT_FALSE(rec.isOpen());
}

// A recording is written as every other output is: what the name is decides
// how. Named on a command line, a pipe or a device is written in place.
TEST(Record, FollowsTheSaveRules) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    auto planes = RandomPlanes(3);
    // A whole Matroska file: its EBML header, and ffmpeg reads three frames.
    auto whole = [](const std::string& bytes) {
        if (bytes.compare(0, 4, "\x1a\x45\xdf\xa3") != 0) return false;
        TempDir scratch;
        WriteFileBytes(scratch.file("v.mkv"), bytes);
        return CaptureCommand("ffmpeg -v error -i '" + scratch.file("v.mkv") +
                              "' -f rawvideo -pix_fmt bgr24 - | wc -c") ==
               std::to_string(PlaneBytes * 3) + "\n";
    };
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.what);
        TempDir t;
        MakeKind(t, "take.mkv", k.kind);
        const std::string out = t.file("take.mkv");
        PlatAllowDirectOutput(out.c_str());
        std::unique_ptr<PipeReader> reader;
        if (k.kind == Kind::Fifo) reader = std::make_unique<PipeReader>(out);
        VideoRecorder rec;
        bool ok = rec.open(out);
        for (int i = 0; ok && i < 3; ++i)
            ok = rec.addFrame(planes[i].data());
        ok = ok && rec.finish();
        if (!ok) {
            EXPECT_NE(rec.error().find("Cannot record to " + out), std::string::npos)
                << rec.error();
        }
        const std::string piped = reader ? reader->Finish() : "";
        ExpectWritten(t, "take.mkv", k.kind, ok, whole, true, piped);
    }
}

// Every write of a recording can fail; each failure keeps the old video and
// leaves nothing beside it.
TEST(Record, EveryFaultKeepsTheOldFile) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    TempDir t;
    const std::string out = t.file("take.mkv");
    WriteFileBytes(out, "the old take");
    auto planes = RandomPlanes(2);
    std::string error;
    const int faults = FaultSweep(
        PlatFault::Any, false,
        [&] {
            VideoRecorder rec;
            bool ok = rec.open(out);
            for (const auto& p : planes)
                ok = ok && rec.addFrame(p.data());
            ok = ok && rec.finish();
            error = ok ? "" : rec.error();
        },
        [&](int) {
            EXPECT_FALSE(error.empty()); // what the programs tell the user
            EXPECT_EQ(ReadFileBytes(out), "the old take");
            EXPECT_EQ(StrayFiles(t.path(), {"take.mkv"}), "");
        });
    EXPECT_GE(faults, 3); // the open, a write at least, the rename
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadFileBytes(out).compare(0, 4, "\x1a\x45\xdf\xa3"), 0);
}

// A device that fills up: the system's reason, said once, and the call that
// meets it returns, with or without sound, whichever stage hits it first.
TEST(Record, AFullDeviceGivesItsReason) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    auto planes = RandomPlanes(2);
    const std::vector<int16_t> sound(2 * 1600, 1000);
    for (const char* name : {"take.mkv", "take.mp4", "take.webm"})
        for (int rate : {0, 48000}) {
            SCOPED_TRACE(std::string(name) + (rate ? " with sound" : ""));
            TempDir t;
            const std::string out = t.file(name);
            ASSERT_EQ(symlink("/dev/full", out.c_str()), 0);
            PlatAllowDirectOutput(out.c_str());
            VideoRecorder rec;
            bool ok = rec.open(out, rate) && (!rate || rec.soundHeard());
            for (int i = 0; ok && i < 60; ++i)
                ok = rec.addFrame(planes[i % 2].data()) && rec.addAudio(sound.data(), 1600);
            ok = ok && rec.finish();
            EXPECT_FALSE(ok);
            const std::string reason = "No space left on device";
            const size_t at = rec.error().find(reason);
            EXPECT_NE(at, std::string::npos) << rec.error();
            EXPECT_EQ(rec.error().find(reason, at + 1), std::string::npos) << rec.error();
        }
}

// The file is the same byte for byte however the caller hands over its
// pictures and its samples: a frame and its samples in turn, or every frame
// first and then the sound in runs of any length.
TEST(Record, TheFileDoesNotDependOnHowItWasFed) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    constexpr int Frames = 45;
    auto planes = RandomPlanes(3);
    std::vector<int16_t> sound(2 * 1600 * Frames);
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<int16_t>((i / 2 * 440 * 2 / 48000 % 2 ? 1 : -1) * 6000 + i % 7);
    auto record = [&](const std::string& out, bool inturn) {
        VideoRecorder rec;
        bool ok = rec.open(out, 48000) && rec.soundHeard();
        for (int i = 0; ok && i < Frames; ++i) {
            ok = rec.addFrame(planes[i % 3].data());
            if (inturn) ok = ok && rec.addAudio(sound.data() + 2 * 1600 * i, 1600);
        }
        for (long at = 0, n = 1; ok && !inturn && at < 1600 * Frames; at += n, n = n * 3 + 1) {
            n = std::min(n, 1600 * Frames - at);
            ok = rec.addAudio(sound.data() + 2 * at, n);
        }
        ok = ok && rec.finish();
        EXPECT_TRUE(ok) << rec.error();
        return ReadFileBytes(out);
    };
    TempDir t;
    const std::string inturn = record(t.file("a.mp4"), true);
    EXPECT_EQ(CaptureCommand("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                             t.file("a.mp4") + "'"),
              "video\naudio\n");
    EXPECT_TRUE(inturn == record(t.file("b.mp4"), false));
}

// Stopped before its first frame, even with sound given: no file, and the
// reason; an old video of that name stays.
TEST(Record, NoFrameKeepsNoFile) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    TempDir t;
    const std::vector<int16_t> sound(2 * 1600, 100);
    for (const char* name : {"take.mkv", "take.mp4", "old.webm"}) {
        const std::string out = t.file(name);
        if (name[0] == 'o') WriteFileBytes(out, "the old take");
        VideoRecorder rec;
        ASSERT_TRUE(rec.open(out, 48000)) << rec.error();
        ASSERT_TRUE(rec.soundHeard()) << rec.error();
        ASSERT_TRUE(rec.addAudio(sound.data(), 1600)) << rec.error();
        EXPECT_FALSE(rec.finish()) << name;
        EXPECT_EQ(rec.error(), "Nothing was recorded to " + out +
                                   ": the recording ended before its first frame");
    }
    EXPECT_EQ(Entries(t.path()), std::vector<std::string>{"old.webm"});
    EXPECT_EQ(ReadFileBytes(t.file("old.webm")), "the old take");
}

// A recording dropped part way, its encoders busy and its queues full, lets
// go at once of everything, the temporary file too.
TEST(Record, ADroppedRecordingLeavesNoFile) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    TempDir t;
    auto planes = RandomPlanes(2);
    const std::vector<int16_t> sound(2 * 1600, 1000);
    for (const char* name : {"take.mkv", "take.mp4"}) {
        VideoRecorder rec;
        ASSERT_TRUE(rec.open(t.file(name), 48000)) << rec.error();
        ASSERT_TRUE(rec.soundHeard()) << rec.error();
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(rec.addFrame(planes[i % 2].data())) << rec.error();
            ASSERT_TRUE(rec.addAudio(sound.data(), 1600)) << rec.error();
        }
    }
    EXPECT_TRUE(Entries(t.path()).empty());
}

// The temporary name is short: a name of 255 bytes records.
TEST(Record, LongestNameRecords) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    TempDir t;
    const std::string out = t.file(std::string(251, 'n') + ".mkv");
    auto planes = RandomPlanes(1);
    VideoRecorder rec;
    ASSERT_TRUE(rec.open(out)) << rec.error();
    ASSERT_TRUE(rec.addFrame(planes[0].data())) << rec.error();
    ASSERT_TRUE(rec.finish()) << rec.error();
    EXPECT_EQ(Entries(t.path()), std::vector<std::string>{std::string(251, 'n') + ".mkv"});
}

// A file size limit makes the writes fail part way; the child reports what the
// recorder said, and nothing may be left in the directory.
TEST(Record, FailedWriteLeavesNoFile) {
    TempDir scratch;
    const std::string& dir = scratch.path();
    std::string out = scratch.file("take.mkv");
    auto planes = RandomPlanes(2);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        VideoRecorder rec;
        if (!rec.open(out)) _exit(3);
        bool failed = false;
        for (int i = 0; i < 200 && !failed; ++i)
            failed = !rec.addFrame(planes[i % 2].data());
        if (!failed) failed = !rec.finish();
        _exit(failed && !rec.error().empty() ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Entries(dir).empty());
}

// quorvane-cli play --record, as a whole process on a small title: a cut, a
// wipe and an end, with no wait, so every step plays one frame.
namespace {

struct RecordTitle {
    TempDir dir;
    std::string script;
    RecordTitle() {
        WritePicFile(dir.file("A.CL8"), PicSolid(384, 280, 200, 0, 0));
        WritePicFile(dir.file("B.CL8"), PicSolid(384, 280, 0, 0, 200));
        script = dir.file("T.SCR");
        WriteFileBytes(script, "00:00\tCut\t" + dir.file("A.CL8") + "\r00:05\tWipe LR\t" +
                                   dir.file("B.CL8") + "\t10\r10:00\tOff\r");
    }
    CliResult Play(const std::string& extra) {
        return RunQuorvaneCli("play '" + script + "' --home '" + dir.path() + "' " + extra,
                              dir.file("err.txt"));
    }
};

} // namespace

TEST(RecordCli, MkvHoldsEveryFrameAsTheSnapshotsShowIt) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    RecordTitle t;
    std::string out = t.dir.file("take.mkv");
    CliResult r = t.Play("--steps 40 --record '" + out + "' --snap-raw '8:" + t.dir.file("s8") +
                         "' --snap-raw '25:" + t.dir.file("s25") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string raw =
        CaptureCommand("ffmpeg -v error -i '" + out + "' -f rawvideo -pix_fmt bgr24 -");
    ASSERT_EQ(raw.size(), PlaneBytes * 40) << "one frame per step played";
    EXPECT_EQ(r.out.find("frames=40"), r.out.find("frames="));
    for (int step : {8, 25})
        EXPECT_EQ(raw.substr((step - 1) * PlaneBytes, PlaneBytes),
                  ReadFileBytes(t.dir.file("s" + std::to_string(step))))
            << "step " << step;
}

TEST(RecordCli, Mp4OpensAtThirtyFramesPerSecond) {
    ASSERT_TRUE(ToolRuns("ffmpeg -version")) << "ffmpeg is missing (tools/install-deps)";
    RecordTitle t;
    std::string out = t.dir.file("take.mp4");
    CliResult r = t.Play("--steps 30 --record '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(CaptureCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                             "stream=r_frame_rate,nb_read_frames -of csv=p=0 '" +
                             out + "'"),
              "30/1,30\n");
}

TEST(RecordCli, FailuresLeaveNoFile) {
    RecordTitle t;
    // A name the recorder cannot write is wrong usage.
    EXPECT_EQ(t.Play("--steps 5 --record '" + t.dir.file("take.avi") + "'").status, 2);
    // A file size limit stops the recording part way.
    std::string out = t.dir.file("take.mkv");
    std::string cmd = "ulimit -f 4; '" + std::string(QUORVANE_BINARY_DIR) +
                      "/cli/quorvane-cli' play '" + t.script + "' --home '" + t.dir.path() +
                      "' --steps 60 --record '" + out + "' 2>&1";
    std::string said = CaptureCommand(cmd + "; echo status=$?");
    EXPECT_NE(said.find("status=1"), std::string::npos) << said;
    EXPECT_NE(said.find("Recording stopped"), std::string::npos) << said;
    EXPECT_FALSE(FileExistsExact(out));
    for (const std::string& name : Entries(t.dir.path()))
        EXPECT_EQ(name.find(".take.mkv"), std::string::npos) << name;
}

// A recording ended by a signal leaves no temporary file, whether the
// program finished the video first or not.
TEST(RecordCli, SignalsLeaveNoTemporaryFile) {
    for (const char* sig : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(sig);
        RecordTitle t;
        const std::string cmd = "'" + std::string(QUORVANE_BINARY_DIR) +
                                "/cli/quorvane-cli' play '" + t.script + "' --home '" +
                                t.dir.path() + "' --steps 100000000 --record '" +
                                t.dir.file("take.mkv") + "' 2>/dev/null & pid=$!; " +
                                // Signalled once the recording is under way.
                                "for i in $(seq 200); do ls -A '" + t.dir.path() +
                                "' | grep -q '^\\.' && break; sleep 0.05; done; kill -" + sig +
                                " $pid; wait $pid; echo status=$?";
        const std::string said = CaptureCommand(cmd);
        EXPECT_NE(said.find("status="), std::string::npos);
        for (const std::string& name : Entries(t.dir.path()))
            EXPECT_NE(name[0], '.') << name;
    }
}

// The video libraries load with the first recording, not with the program:
// they are over a hundred libraries, and every quorvane-cli command would pay
// for them at start-up. The dynamic loader lists what it loads.
TEST(RecordCli, VideoLibrariesLoadOnlyToRecord) {
    RecordTitle t;
    const std::string cli = "LD_DEBUG=libs '" + std::string(QUORVANE_BINARY_DIR) +
                            "/cli/quorvane-cli' play '" + t.script + "' --home '" + t.dir.path() +
                            "' --steps 3";
    std::string said = CaptureCommand(cli + " 2>&1 >/dev/null; echo status=$?");
    EXPECT_NE(said.find("status=0"), std::string::npos) << said;
    EXPECT_NE(said.find("libQt6Core"), std::string::npos) << "the loader said nothing: " << said;
    EXPECT_EQ(said.find("libavcodec"), std::string::npos) << "play without --record loaded it";
    said = CaptureCommand(cli + " --record '" + t.dir.file("take.mkv") +
                          "' 2>&1 >/dev/null; echo status=$?");
    EXPECT_NE(said.find("status=0"), std::string::npos) << said;
    EXPECT_NE(said.find("libavcodec"), std::string::npos);
}
