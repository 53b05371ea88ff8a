// Picture decoding speed: a full 384 x 280 picture in DYUV, CLUT8, CLUT4 and
// RL7 (bands, and a photo-like picture whose runs are short) decoded from
// memory, and quorvane-cli decode run on a file as a whole process, to a raw
// plane and to a PNG: wall time and peak memory.
//
// Goal for decode --png of the DYUV picture: at most 9 ms and 8 MiB.
#include "bench/process.h"
#include "picture/display.h"
#include "picture/encode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Smooth shading with fine texture, as a scanned photograph has: neighbours
// differ by a little, so palette codings see runs of one to a few pixels.
RgbImage PhotoPicture() {
    RgbImage img;
    img.width = PLANEWIDTH;
    img.height = PLANEHEIGHT;
    uint32_t seed = 12345;
    for (int y = 0; y < PLANEHEIGHT; ++y)
        for (int x = 0; x < PLANEWIDTH; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) % 24) - 12;
            const double r = std::hypot(x - 150.0, y - 120.0);
            const int base = static_cast<int>(128 + 90 * std::sin(r / 23.0));
            auto clamp = [](int v) {
                return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            };
            img.rgb.push_back(clamp(base + grain));
            img.rgb.push_back(clamp(base / 2 + y / 3 + grain));
            img.rgb.push_back(clamp(255 - base + x / 5 + grain));
        }
    return img;
}

std::vector<uint8_t> Encoded(PicEncoding coding, bool photo = false) {
    static const RgbImage bands = TestPicture();
    static const RgbImage photograph = PhotoPicture();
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
void BM_DecodeClut8(benchmark::State& state) {
    DecodeBench(state, PicEncoding::Clut8);
}
void BM_DecodeRl7(benchmark::State& state) {
    DecodeBench(state, PicEncoding::Rl7);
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
BENCHMARK(BM_DecodeClut8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeClut4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRl7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeRl7Photo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CliDecodeProcess)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
