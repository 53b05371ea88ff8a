// SPDX-License-Identifier: GPL-3.0-or-later
// Picture decoding speed: a full 384 x 280 picture in DYUV, CLUT8, CLUT4 and
// RL7 (bands, and a photo-like picture whose runs are short) decoded from
// memory, crafted 64 MiB files of empty chunks and of chunks of runs that
// each cover the plane (each at most 50 ms), and
// quorvane-cli decode run on a file as a whole process, to a raw plane and to
// a PNG: wall time and peak memory; encoding speed of the photo-like picture
// in DYUV and CLUT8.
//
// Goal for decode --png of the DYUV picture: at most 9 ms and 8 MiB.
#include "bench/process.h"
#include "picture/display.h"
#include "picture/encode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A busy picture, so the run-length coding has short runs as well as long.
RgbImage TestPicture() {
    RgbImage img;
    img.width = PLANEWIDTH;
    img.height = PLANEHEIGHT;
    for (int y = 0; y < PLANEHEIGHT; ++y)
        for (int x = 0; x < PLANEWIDTH; ++x) {
            int band = (x / 24 + y / 20) % 7;
            img.rgb.push_back(static_cast<uint8_t>(x * 255 / 383));
            img.rgb.push_back(static_cast<uint8_t>(band * 36));
            img.rgb.push_back(static_cast<uint8_t>(y * 255 / 279));
        }
    return img;
}

// Soft shapes over gradients with a little noise: what a scanned photograph
// asks of the DYUV encoder's search.
RgbImage PhotoLike() {
    RgbImage img;
    img.width = PLANEWIDTH;
    img.height = PLANEHEIGHT;
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < PLANEHEIGHT; ++y)
        for (int x = 0; x < PLANEWIDTH; ++x) {
            double d = std::hypot(x - 250.0, y - 110.0);
            double blob = 90.0 * std::exp(-d * d / (2 * 45.0 * 45.0));
            double c[3] = {60 + 0.4 * x + blob, 40 + 0.5 * y + 0.3 * blob, 200 - 0.3 * x - 0.2 * y};
            for (double v : c)
                img.rgb.push_back(static_cast<uint8_t>(std::clamp(v + noise(rng), 0.0, 255.0)));
        }
    return img;
}

void EncodeBench(benchmark::State& state, PicEncoding coding) {
    static const RgbImage img = PhotoLike();
    std::vector<uint8_t> file;
    std::string err;
    for (auto _ : state) {
        bool ok = EncodePicture(img, coding, &file, &err);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_EncodeDyuv(benchmark::State& state) {
    EncodeBench(state, PicEncoding::Dyuv);
}
void BM_EncodeClut8(benchmark::State& state) {
    EncodeBench(state, PicEncoding::Clut8);
}

std::vector<uint8_t> Encoded(PicEncoding coding, bool photo = false) {
    static const RgbImage bands = TestPicture();
    static const RgbImage photograph = PhotoLike();
    const RgbImage& img = photo ? photograph : bands;
    std::vector<uint8_t> file;
    std::string err;
    if (!EncodePicture(img, coding, &file, &err)) std::abort();
    return file;
}

void DecodeBench(benchmark::State& state, PicEncoding coding, bool photo = false) {
    const std::vector<uint8_t> file = Encoded(coding, photo);
    std::vector<unsigned char> plane(PLANESIZE);
    for (auto _ : state) {
        int rc = DisplayDecode(file.data(), static_cast<long>(file.size()), plane.data(), 0, 0);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_DecodeDyuv(benchmark::State& state) {
    DecodeBench(state, PicEncoding::Dyuv);
}
void BM_DecodeDyuvAccurate(benchmark::State& state) {
    dyuvstyle = DYUVSTYLE_ACCURATE;
    DecodeBench(state, PicEncoding::Dyuv);
    dyuvstyle = DYUVSTYLE_NORMAL;
}
void BM_DecodeClut8(benchmark::State& state) {
    DecodeBench(state, PicEncoding::Clut8);
}
void BM_DecodeRl7(benchmark::State& state) {
    DecodeBench(state, PicEncoding::Rl7);
}

void Put32(std::vector<uint8_t>& f, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        f.push_back(static_cast<uint8_t>(v >> s));
}

// "FORM", a size nobody reads, "IMAG".
std::vector<uint8_t> ContainerStart() {
    std::vector<uint8_t> f = {'F', 'O', 'R', 'M'};
    Put32(f, 0);
    f.insert(f.end(), {'I', 'M', 'A', 'G'});
    return f;
}

// A hostile 64 MiB file: an RL7 header of 65535 rows of line size 0, then
// empty IDAT chunks up to the size limit, decoded far above the plane. It
// draws nothing; its cost must follow the file's size, not rows x chunks.
std::vector<uint8_t> CraftedFile() {
    std::vector<uint8_t> f = ContainerStart();
    auto put32 = [&f](uint32_t v) { Put32(f, v); };
    auto id = [&f](const char* s) { f.insert(f.end(), s, s + 4); };
    id("IHDR");
    put32(14);
    const uint8_t ihdr[14] = {0, 0, 0, 0, 0xFF, 0xFF, 0, 8, 0, 8, 0, 16, 128, 128};
    f.insert(f.end(), ihdr, ihdr + 14);
    const size_t limit = 64u * 1024 * 1024;
    f.reserve(limit);
    while (f.size() + 8 <= limit) {
        id("IDAT");
        put32(0);
    }
    return f;
}

void BM_DecodeCraftedEmptyChunks(benchmark::State& state) {
    const std::vector<uint8_t> file = CraftedFile();
    std::vector<unsigned char> plane(PLANESIZE);
    for (auto _ : state) {
        int rc =
            DisplayDecode(file.data(), static_cast<long>(file.size()), plane.data(), 0, -100000);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

// Hostile 64 MiB files of chunks that each cover the whole plane with a run
// to the end of every row: 280 bytes a chunk in RL3 (range 0), 560 in RL7
// (range 1), alternating between two colours. Painted chunk by chunk they
// cost the plane each; the goal is at most 50 ms.
std::vector<uint8_t> CraftedRunFile(bool rl7) {
    std::vector<uint8_t> f = ContainerStart();
    auto put32 = [&f](uint32_t v) { Put32(f, v); };
    auto id = [&f](const char* s) { f.insert(f.end(), s, s + 4); };
    id("PLTE");
    put32(4 + 768);
    f.insert(f.end(), 4 + 768, 0x40);
    id("IHDR");
    put32(14);
    const uint8_t ihdr[14] = {1, 128, 1, 128, 1, 24, 0, static_cast<uint8_t>(rl7 ? 8 : 9), 0, 8};
    f.insert(f.end(), ihdr, ihdr + 14);
    const size_t limit = 64u * 1024 * 1024;
    const size_t chunk = 8 + PLANEHEIGHT * (rl7 ? 2u : 1u);
    f.reserve(limit);
    for (unsigned n = 0; f.size() + chunk <= limit; ++n) {
        id("IDAT");
        put32(static_cast<uint32_t>(chunk - 8));
        for (int r = 0; r < PLANEHEIGHT; ++r) {
            if (rl7) {
                f.push_back(static_cast<uint8_t>(0x80 | (n & 1)));
                f.push_back(0);
            } else {
                f.push_back(static_cast<uint8_t>(0x80 | (n & 1) << 4));
            }
        }
    }
    return f;
}

void BM_DecodeCraftedRunChunks(benchmark::State& state) {
    const bool rl7 = state.range(0) != 0;
    const std::vector<uint8_t> file = CraftedRunFile(rl7);
    std::vector<unsigned char> plane(PLANESIZE);
    for (auto _ : state) {
        int rc = DisplayDecode(file.data(), static_cast<long>(file.size()), plane.data(), 0, 0);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetLabel(rl7 ? "RL7" : "RL3");
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_DecodeClut4(benchmark::State& state) {
    DecodeBench(state, PicEncoding::Clut4);
}
void BM_DecodeRl7Photo(benchmark::State& state) {
    DecodeBench(state, PicEncoding::Rl7, true);
}

// quorvane-cli decode of the DYUV picture as a whole process, to a raw plane
// (range 0) or to a PNG (range 1).
void BM_CliDecodeProcess(benchmark::State& state) {
    char dir[] = "/tmp/bench_pictureXXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const bool png = state.range(0) != 0;
    const std::string pic = std::string(dir) + "/bench.dyuv";
    const std::string out = std::string(dir) + (png ? "/bench.png" : "/bench.raw");
    const std::vector<uint8_t> file = Encoded(PicEncoding::Dyuv);
    FILE* f = std::fopen(pic.c_str(), "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size()) {
        if (f) std::fclose(f);
        state.SkipWithError("cannot write the picture");
        return;
    }
    std::fclose(f);
    RunCliProcess(state, {"decode", pic, png ? "--png" : "--raw", out});
    state.SetLabel(png ? "--png" : "--raw");
    std::remove(pic.c_str());
    std::remove(out.c_str());
    rmdir(dir);
}

} // namespace

BENCHMARK(BM_DecodeDyuv)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeDyuvAccurate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeClut8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeClut4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRl7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRl7Photo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeCraftedEmptyChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeCraftedRunChunks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDyuv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeClut8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliDecodeProcess)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
