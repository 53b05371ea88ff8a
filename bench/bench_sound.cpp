// SPDX-License-Identifier: GPL-3.0-or-later
// Quality and speed of quorvane-cli encode-sound at levels B and C, on ten
// seconds of each test signal at the level's own rate (so no resampler
// stands between the input and the comparison). Each file is encoded as a
// whole process, three times, and the median taken; the signal-to-noise
// ratio is of our decoder's reading of the file against the input.
//
// The peer is the open encoder of the same coding, psxavenc, when
// QUORVANE_BENCH_PSXAVENC names a build of it (-t xacd, the same rate,
// channels and bits). Without it the comparison is with a search of our own
// that tries every filter and range for each sound unit and codes each
// sample to its nearest step (CdiSearch::Exhaustive), the best that the
// choice of filter and range alone can do, and the speed with that search
// run in process.
//
// Goals (tools/run-benchmarks prints them): on every signal at least the
// other's SNR, on average at least 1 dB more, and no more time per second
// of sound.
#include "bench/process.h"
#include "bench/support.h"
#include "sound/adpcm.h"
#include "sound/adpcmenc.h"
#include "tests/support/soundsignals.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Seconds = 10;
constexpr int Rounds = 3;

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    const sf_count_t frames = static_cast<sf_count_t>(pcm.size() / channels);
    const bool ok = sf_writef_short(sf, pcm.data(), frames) == frames;
    return sf_close(sf) == 0 && ok;
}

// The SNR of a file of sectors against the input, or -1000 when it does
// not decode to at least the input's length in the input's shape.
double SnrOfFile(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    CdiAudio audio;
    std::string why;
    if (!CdiDecodeSectors(bytes.data(), bytes.size(), &audio, &why) || audio.rate != rate ||
        audio.channels != channels || audio.samples.size() < pcm.size())
        return -1000;
    return CdiSnr(pcm.data(), audio.samples.data(), pcm.size());
}

double MedianTime(const std::vector<std::string>& args) {
    std::vector<double> times;
    for (int r = 0; r < Rounds; ++r) {
        const double t = TimeProcess(args);
        if (t < 0) return -1;
        times.push_back(t);
    }
    return MedianOf(times);
}

int ChannelsOf(TestSignal s) {
    return s == TestSignal::Music || s == TestSignal::Noise ? 2 : 1;
}

void BM_EncodeSound(benchmark::State& state, char level, TestSignal signal) {
    static BenchScratch scratch("sound");
    const std::string cli = BenchCliPath();
    CdiCoding coding;
    const int channels = ChannelsOf(signal);
    CdiLevelCoding(level, channels == 2, &coding);
    const std::vector<int16_t> pcm =
        MakeTestSignal(signal, coding.rate, channels, long(Seconds) * coding.rate);
    const std::string stem = std::string(1, level) + TestSignalName(signal);
    const std::string wav = scratch.File(stem + ".wav");
    const std::string ours = scratch.File(stem + ".aud");
    const std::string theirs = scratch.File(stem + ".xa");
    if (!WriteWav(wav, pcm, coding.rate, channels)) {
        state.SkipWithError("cannot write the input");
        return;
    }
    const char* peer = std::getenv("QUORVANE_BENCH_PSXAVENC");
    const bool havepeer = peer && *peer && access(peer, X_OK) == 0;
    for (auto _ : state) {
        const double t =
            MedianTime({cli, "encode-sound", wav, "--level", std::string(1, level), "-o", ours});
        if (t < 0) {
            state.SkipWithError("quorvane-cli encode-sound failed");
            return;
        }
        state.SetIterationTime(t);
        state.counters["ours_snr"] = SnrOfFile(ours, pcm, coding.rate, channels);
        state.counters["ours_ms_s"] = t * 1000 / Seconds;
        if (havepeer) {
            const double tp =
                MedianTime({peer, "-q", "-t", "xacd", "-f", std::to_string(coding.rate), "-c",
                            std::to_string(channels), "-b", "4", wav, theirs});
            if (tp < 0) {
                state.SkipWithError("the peer failed");
                return;
            }
            state.counters["peer_snr"] = SnrOfFile(theirs, pcm, coding.rate, channels);
            state.counters["peer_ms_s"] = tp * 1000 / Seconds;
        } else {
            CdiEncodeSettings bound;
            bound.coding = coding;
            bound.search = CdiSearch::Exhaustive;
            const auto start = std::chrono::steady_clock::now();
            const std::vector<uint8_t> file = CdiEncodeSectors(pcm.data(), pcm.size(), bound);
            const double tb =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            CdiAudio audio;
            std::string why;
            CdiDecodeSectors(file.data(), file.size(), &audio, &why);
            state.counters["bound_snr"] = CdiSnr(pcm.data(), audio.samples.data(), pcm.size());
            state.counters["bound_ms_s"] = tb * 1000 / Seconds;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    for (char level : {'B', 'C'})
        for (TestSignal s : testsignals) {
            const std::string name =
                std::string("BM_EncodeSound/") + level + "/" + TestSignalName(s);
            benchmark::RegisterBenchmark(name.c_str(), BM_EncodeSound, level, s)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
