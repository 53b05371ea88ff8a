// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the Analysis of a whole title: quorvane-cli analyse as a process,
// on generated titles of 1000 and 10,000 scripts of 50 lines, one menu for every
// five scripts, the scripts naming their files in lower case where the title
// holds them in upper case (as titles copied from discs do), and a fifth of
// the pictures and some branch targets missing.
//
// Goal (tools/run-benchmarks prints it after the run): the title of 10,000
// scripts takes at most 1 s, and at most 1.2 times ten times the time of the
// title of 1000: the work grows with the title, no faster.
#include "bench/process.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int Lines = 50;
constexpr int Pictures = 200; // on disk; the scripts name 250

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

std::string Num(const char* fmt, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// A title of `scripts` scripts chained by branches with return, so the
// analysis of the first reaches every one.
struct Title {
    explicit Title(int scripts) {
        root = std::filesystem::temp_directory_path() /
               ("quorvane-bench-analysis-" + std::to_string(::getpid()) + "-" +
                std::to_string(scripts));
        std::filesystem::remove_all(root);
        const auto sdir = root / "h0" / "SCRIPTS", mdir = root / "h0" / "MENUS",
                   pdir = root / "cd" / "PICS";
        for (const auto& d : {sdir, mdir, pdir})
            std::filesystem::create_directories(d);
        for (int p = 0; p < Pictures; ++p)
            WriteFile(pdir / Num("P%03d.CL8", p), "picture");
        for (int s = 0; s < scripts; ++s) {
            std::string text;
            for (int k = 0; k < Lines; ++k) {
                const std::string at = std::to_string(25 * k) + "\t";
                if (k == 10 && s + 1 < scripts)
                    text += at + "Br_alwys_r\t/h0/scripts/" + Num("s%04d.scr", s + 1) + "\r";
                else if (k == 20 && s % 5 == 0)
                    text += at + "Menu\t/h0/menus/" + Num("m%04d.mnu", s / 5) + " 30:00\r";
                else if (k == 30 && s % 10 == 3)
                    text += at + "Br_alwys_r\t/h0/scripts/" + Num("x%04d.scr", s) + "\r";
                else
                    text += at + (k % 2 ? "Cut" : "Dissolve") + "\t/cd/pics/" +
                            Num("p%03d.cl8", (s * Lines + k) % (Pictures + Pictures / 4)) +
                            (k % 2 ? "" : " 00:10") + "\r";
            }
            WriteFile(sdir / Num("S%04d.SCR", s), text);
        }
        // The last menu's timeout names the first script as the others name
        // scripts, in lower case: the start script under a second spelling.
        for (int m = 0; m * 5 < scripts; ++m) {
            std::string text = "VIDEO /cd/PICS/P000.CL8\r";
            for (int h = 1; h <= 4; ++h)
                text += "REGION /h0/scripts/" + Num("s%04d.scr", (5 * m + h) % scripts) +
                        " RETURN D_RECT 0 0 10 10 16\r";
            text += "REGION /h0/scripts/" + Num("y%04d.scr", m) + " RETURN D_RECT 0 0 10 10 16\r";
            const bool last = 5 * (m + 1) >= scripts;
            text +=
                "TIMEOUT /h0/scripts/" + Num("s%04d.scr", last ? 0 : 5 * m + 2) + " NO_RETURN\r";
            WriteFile(mdir / Num("M%04d.MNU", m), text);
        }
        project = (root / "TITLE.PRJ").string();
        WriteFile(project, "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n;a generated "
                           "title\r\n\r\nPATHLIST:\r\n/h0/=" +
                               (root / "h0").string() + "/\r\n/cd/=" + (root / "cd").string() +
                               "/\r\nend\r\n");
        first = (sdir / "S0000.SCR").string();
    }
    ~Title() {
        std::error_code ec;
        if (!std::getenv("QUORVANE_BENCH_KEEP")) std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    std::string project, first;
};

// The analysis finds missing files, so the tool exits with 1: the run counts
// when it made its report.
void BM_CliAnalyse(benchmark::State& state) {
    Title title(static_cast<int>(state.range(0)));
    const std::string cli = BenchCliPath();
    if (access(cli.c_str(), X_OK) != 0) {
        state.SkipWithError("quorvane-cli is not built");
        return;
    }
    const std::vector<std::string> args = {
        cli, "analyse", title.first, "--project", title.project, "--home", title.root.string()};
    std::vector<double> times;
    for (auto _ : state) {
        const double secs = TimeProcess(args, 1);
        if (secs < 0) {
            state.SkipWithError("quorvane-cli analyse failed");
            return;
        }
        state.SetIterationTime(secs);
        times.push_back(secs);
    }
    state.counters["wall_ms"] = MedianOf(times) * 1000.0;
    state.SetLabel(std::to_string(state.range(0)) + " scripts");
}
BENCHMARK(BM_CliAnalyse)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
