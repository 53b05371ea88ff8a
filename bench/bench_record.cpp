// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of recording: quorvane-cli play --record of 750 frames of dissolves,
// beside FFmpeg's own command-line tool encoding the same frames, read raw
// from a file, with the same encoder settings and its default threads. The
// two run in turns, five times each; the counters are the medians and their
// ratio.
//
// Goals (tools/run-benchmarks prints them after the run): a lossless .mkv at
// most 1.1 times the ffmpeg tool's time, an .mp4 at most 1.0 times. With
// sound (the title plays 44.1 kHz stereo throughout, which both resample to
// 48 kHz; FLAC in .mkv, AAC in .mp4): at most 1.1 times.
#include "bench/process.h"
#include "bench/support.h"
#include "video/backend.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

constexpr int Frames = 750;
constexpr int Rounds = 5;

// A dissolve of 100 frames every 90 frames, so every frame is a new mix.
std::string DissolvesScript() {
    // One begins every 90 frames until 100 frames past the recording's end.
    return BenchDissolveLines((Frames + 100 + 89) / 90, 90) + std::to_string(Frames + 300) +
           "\tOff\r";
}

// A 44.1 kHz stereo tone as long as the recording, as a WAV file.
bool WriteTone(const std::string& path) {
    const uint32_t rate = 44100, frames = rate * (Frames / 30 + 2);
    std::vector<int16_t> pcm(2 * static_cast<size_t>(frames));
    for (uint32_t i = 0; i < frames; ++i)
        pcm[2 * i] = pcm[2 * i + 1] =
            static_cast<int16_t>((i * 440 * 2 / rate % 2 ? 1 : -1) * 8000);
    return BenchWriteWav(path, rate, 2, pcm);
}

std::string FindFfmpeg() {
    for (const char* p : {"/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg"})
        if (access(p, X_OK) == 0) return p;
    return std::string();
}

// The encoder settings of each kind of file as the recorder sets them.
std::vector<std::string> PeerSettings(const std::string& ext) {
    if (ext == "mkv") {
        // The cores this process may run on, as the recorder counts them:
        // under taskset both make the same number of slices.
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cores = sched_getaffinity(0, sizeof set, &set) == 0
                              ? CPU_COUNT(&set)
                              : static_cast<int>(std::thread::hardware_concurrency());
        return {"-c:v",      "ffv1", "-level",   "3",
                "-slicecrc", "1",    "-slices",  std::to_string(Ffv1SliceCount(cores)),
                "-g",        "30",   "-pix_fmt", "bgr0"};
    }
    return {"-c:v", "libx264", "-preset", "fast", "-g", "30", "-pix_fmt", "yuv420p"};
}

void BM_Record(benchmark::State& state, const std::string& ext, bool sound) {
    const std::string cli = BenchCliPath();
    const std::string ffmpeg = FindFfmpeg();
    if (access(cli.c_str(), X_OK) != 0 || ffmpeg.empty()) {
        state.SkipWithError("quorvane-cli or ffmpeg is missing");
        return;
    }
    BenchScratch scratch("record");
    const std::string script = scratch.File("dissolves");
    const std::string tone = scratch.File("tone.wav");
    if (sound && !WriteTone(tone)) {
        state.SkipWithError("the sound could not be made");
        return;
    }
    scratch.Write("dissolves", (sound ? "0\tPlay\t" + tone + " 0 0\r" : "") + DissolvesScript());
    const std::string ours = scratch.File("ours." + ext);
    const std::string theirs = scratch.File("theirs." + ext);
    const std::string raw = scratch.File("frames.bgr");
    const std::vector<std::string> play = {cli,
                                           "play",
                                           script,
                                           "--home",
                                           scratch.dir.string(),
                                           "--steps",
                                           std::to_string(Frames),
                                           "--seed",
                                           "1",
                                           "--record",
                                           ours};
    // The peer reads the very frames of a lossless recording of ours.
    const std::string lossless = scratch.File("frames.mkv");
    std::vector<std::string> first = play;
    first.back() = lossless;
    if (TimeProcess(first) < 0 || TimeProcess({ffmpeg, "-y", "-v", "error", "-i", lossless, "-f",
                                               "rawvideo", "-pix_fmt", "bgr24", raw}) < 0) {
        state.SkipWithError("the frames could not be made");
        return;
    }
    std::vector<std::string> peer = {ffmpeg,     "-y",       "-v",    "error", "-f",
                                     "rawvideo", "-pix_fmt", "bgr24", "-s",    "384x280",
                                     "-r",       "30",       "-i",    raw};
    if (sound) {
        for (const char* a : {"-i", tone.c_str(), "-map", "0:v", "-map", "1:a", "-ar", "48000",
                              "-c:a", ext == "mkv" ? "flac" : "aac", "-shortest"})
            peer.push_back(a);
    }
    for (const std::string& s : PeerSettings(ext))
        peer.push_back(s);
    peer.push_back(theirs);

    std::vector<double> mine, peers;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const double a = TimeProcess(play);
            const double b = TimeProcess(peer);
            if (a < 0 || b < 0) {
                state.SkipWithError(a < 0 ? "quorvane-cli failed" : "ffmpeg failed");
                return;
            }
            mine.push_back(a);
            peers.push_back(b);
        }
        state.SetIterationTime(MedianOf(mine));
    }
    const double m = MedianOf(mine), p = MedianOf(peers);
    state.counters["ours_ms"] = m * 1000.0;
    state.counters["peer_ms"] = p * 1000.0;
    state.counters["ratio"] = p > 0 ? m / p : 0;
    state.SetLabel(ext + ", " + std::to_string(Frames) + " frames" + (sound ? ", with sound" : ""));
}

BENCHMARK_CAPTURE(BM_Record, mkv, std::string("mkv"), false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Record, mp4, std::string("mp4"), false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Record, mkv_sound, std::string("mkv"), true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Record, mp4_sound, std::string("mp4"), true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
