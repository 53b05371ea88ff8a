// Speed of playback's composition: one composition of ActualPlane per
// transition type at a position in mid-transition, beside plain copies of a
// plane that show what the memory alone allows, and quorvane-cli play of a
// title that dissolves on every frame for 1800 steps, as a whole process.
//
// Targets: a dissolve composition at or below 0.3 ms, a wipe or a curtain at
// or below 0.1 ms. The bytes/s column of the plane copies is the memory
// bandwidth for the 322560 bytes of one plane.
#include "picture/display.h"
#include "playback/compose.h"
#include "playback/playbk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Planes {
    Planes() {
        if (AllocPlanes() != 0) std::abort();
        table = static_cast<unsigned char*>(std::malloc(PBDISLOOKUPSIZE));
        if (!table) std::abort();
        PlaybkFillDisLookup(table);
        pbdislookup = table;
        // Different content in every byte, so nothing is cheaper than real pictures.
        for (long i = 0; i < PLANESIZE; ++i) {
            FrontPlane[i] = static_cast<unsigned char>((i * 31) ^ (i >> 7));
            BackPlane[i] = static_cast<unsigned char>((i * 17) + (i >> 9));
        }
        PlaybkResetEffect();
    }
    ~Planes() {
        pbdislookup = nullptr;
        std::free(table);
        FreePlanes();
    }
    unsigned char* table;
};

void BM_Compose(benchmark::State& state) {
    Planes planes;
    pbeffecttype = static_cast<int>(state.range(0));
    pbeffectamount = 2.5f;
    float effect = 1.0f;
    for (auto _ : state) {
        // Move along the transition so every frame composes a new split.
        pbeffect = effect;
        effect = effect >= 98.0f ? 1.0f : effect + 2.5f;
        PlaybkComposeActual();
        benchmark::DoNotOptimize(ActualPlane[PLANESIZE / 2]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PLANESIZE);
    static const char* const names[] = {"",        "dissolve", "curtain open", "curtain close",
                                        "wipe LR", "wipe RL",  "wipe TB",      "wipe BT"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_Compose)->DenseRange(PBFX_DISSOLVE, PBFX_WIPEBT)->Unit(benchmark::kMicrosecond);

// The floor: one plane copied (what a composition at rest does), and one
// plane's worth read from two planes and written to a third, as the
// dissolve must.
void BM_PlaneCopy(benchmark::State& state) {
    Planes planes;
    for (auto _ : state) {
        std::memcpy(ActualPlane, FrontPlane, PLANESIZE);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PLANESIZE);
}
BENCHMARK(BM_PlaneCopy)->Unit(benchmark::kMicrosecond);

__attribute__((noinline)) void ReadTwoWriteOne(unsigned char* __restrict dst,
                                               const unsigned char* __restrict a,
                                               const unsigned char* __restrict b) {
    for (long i = 0; i < PLANESIZE; ++i)
        dst[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

void BM_PlaneReadTwoWriteOne(benchmark::State& state) {
    Planes planes;
    for (auto _ : state) {
        ReadTwoWriteOne(ActualPlane, FrontPlane, BackPlane);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PLANESIZE);
}
BENCHMARK(BM_PlaneReadTwoWriteOne)->Unit(benchmark::kMicrosecond);

// quorvane-cli play of a script whose dissolves overlap, so that every one
// of the 1800 steps composes a dissolve; the whole process is timed.
void BM_CliPlayDissolves(benchmark::State& state) {
    const std::string cli = std::string(QUORVANE_BINARY_DIR) + "/cli/quorvane-cli";
    const std::string pics = std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/pictures/";
    if (!std::filesystem::exists(cli)) {
        state.SkipWithError("quorvane-cli is not built");
        return;
    }
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("quorvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    // A dissolve of 100 frames every 90 frames: the next one settles the
    // last before it ends, so no frame rests on a plain plane.
    std::string script;
    for (int k = 0; k <= 20; ++k)
        script += std::to_string(90 * k) + "\tDissolve\t" + pics +
                  (k % 2 ? "ramp.rl7" : "bars.rl7") + " 100\r";
    script += "1950\tOff\r";
    const std::string scriptpath = (home / "dissolves").string();
    if (FILE* f = std::fopen(scriptpath.c_str(), "wb")) {
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    const std::string cmd = "'" + cli + "' play '" + scriptpath + "' --home '" + home.string() +
                            "' --steps 1800 --seed 1 > /dev/null";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rc != 0) {
            state.SkipWithError("quorvane-cli play failed");
            break;
        }
    }
    if (state.iterations() > 0)
        state.counters["ms_per_step"] =
            seconds * 1000.0 / (static_cast<double>(state.iterations()) * 1800.0);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_CliPlayDissolves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
