// SPDX-License-Identifier: GPL-3.0-or-later
// Many pictures in one call: quorvane-cli decode of 2,000 pictures to PNG,
// as one process per picture (what a shell loop does) against one call with
// every picture and a worker per core. The counter speedup is the first time
// over the second.
//
// Goal: one call at least 20 times as fast as one process per picture.
#include "bench/process.h"
#include "picture/display.h"
#include "picture/encode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int PICTURES = 2000;

// Pictures of a few codings, each a little different, in a scratch
// directory removed at the end.
struct PictureSet {
    std::string dir;
    std::vector<std::string> names;
    PictureSet() {
        char templ[] = "/tmp/quorvane-bench-XXXXXX";
        if (!mkdtemp(templ)) return;
        dir = templ;
        const PicEncoding codings[] = {PicEncoding::Dyuv, PicEncoding::Clut8, PicEncoding::Rl7};
        const char* exts[] = {"dyv", "cl8", "rl7"};
        std::vector<std::vector<uint8_t>> files;
        for (int c = 0; c < 3; ++c) {
            RgbImage img;
            img.width = PLANEWIDTH;
            img.height = PLANEHEIGHT;
            for (int y = 0; y < PLANEHEIGHT; ++y)
                for (int x = 0; x < PLANEWIDTH; ++x) {
                    img.rgb.push_back(static_cast<uint8_t>(x * 255 / 383));
                    img.rgb.push_back(static_cast<uint8_t>((x / 24 + y / 20 + c) % 7 * 36));
                    img.rgb.push_back(static_cast<uint8_t>(y * 255 / 279));
                }
            std::vector<uint8_t> file;
            std::string err;
            if (!EncodePicture(img, codings[c], &file, &err)) return;
            files.push_back(file);
        }
        for (int i = 0; i < PICTURES; ++i) {
            const std::string name = dir + "/p" + std::to_string(i) + "." + exts[i % 3];
            if (FILE* f = std::fopen(name.c_str(), "wb")) {
                std::fwrite(files[size_t(i % 3)].data(), 1, files[size_t(i % 3)].size(), f);
                std::fclose(f);
                names.push_back(name);
            }
        }
    }
    ~PictureSet() {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
};

// Runs argv to its end; false when it did not start or failed.
bool RunQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = SpawnQuietFast(argv.data());
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_CliDecodeBatch(benchmark::State& state) {
    const std::string cli = BenchCliPath();
    PictureSet set;
    if (access(cli.c_str(), X_OK) != 0 || set.names.size() != size_t(PICTURES)) {
        state.SkipWithError("quorvane-cli is not built or the pictures could not be made");
        return;
    }
    double each = 0, batch = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& name : set.names)
            if (!RunQuiet({cli, "decode", name, "--png", set.dir + "/one.png"})) {
                state.SkipWithError("one decode failed");
                return;
            }
        each = Seconds(start);
        std::vector<std::string> args{cli, "decode"};
        args.insert(args.end(), set.names.begin(), set.names.end());
        args.push_back("-o");
        args.push_back(set.dir + "/out/");
        start = std::chrono::steady_clock::now();
        if (!RunQuiet(args)) {
            state.SkipWithError("the batch decode failed");
            return;
        }
        batch = Seconds(start);
        state.SetIterationTime(batch);
    }
    state.counters["per_process_s"] = each;
    state.counters["one_call_s"] = batch;
    state.counters["speedup"] = batch > 0 ? each / batch : 0;
}

} // namespace

BENCHMARK(BM_CliDecodeBatch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
