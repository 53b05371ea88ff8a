// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks share: a scratch directory for the files of a run, the
// dissolving titles they time, and playback in this process as quorvane-cli
// plays.
#pragma once

#include "app/harness/headlessplay.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

// A directory of its own under the temporary directory
// (quorvane-bench-WHAT-PID-N), removed with everything in it at the end.
struct BenchScratch {
    explicit BenchScratch(const char* what) {
        dir = std::filesystem::temp_directory_path() /
              ("quorvane-bench-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(++count));
        std::filesystem::create_directories(dir);
    }
    ~BenchScratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    BenchScratch(const BenchScratch&) = delete;
    BenchScratch& operator=(const BenchScratch&) = delete;
    std::string File(const std::string& name) const { return (dir / name).string(); }
    // Writes text (bytes as they are) to the file name; its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = File(name);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }
    std::filesystem::path dir;
    static inline int count = 0;
};

// `lines` script lines, a dissolve of 100 frames every `every` frames
// between two of the golden pictures in turn; with every below 100 each
// settles the one before, so no frame rests on a plain plane. The title's
// end is the caller's.
inline std::string BenchDissolveLines(int lines, int every) {
    const std::string pics = std::string(QUORVANE_SOURCE_DIR) + "/tests/golden/pictures/";
    std::string script;
    for (int k = 0; k < lines; ++k)
        script += std::to_string(every * k) + "\tDissolve\t" + pics +
                  (k % 2 ? "ramp.rl7" : "bars.rl7") + " 100\r";
    return script;
}

// 16-bit PCM samples (interleaved) as a WAV file; false when it could not be
// written whole.
inline bool BenchWriteWav(const std::string& path, uint32_t rate, uint16_t channels,
                          const std::vector<int16_t>& pcm) {
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string f;
    auto put = [&f](uint32_t v, int n) {
        for (int k = 0; k < n; ++k)
            f.push_back(static_cast<char>(v >> (8 * k)));
    };
    f += "RIFF";
    put(36 + bytes, 4);
    f += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2u, 2);
    put(16, 2);
    f += "data";
    put(bytes, 4);
    for (int16_t v : pcm)
        put(static_cast<uint16_t>(v), 2);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
    return std::fclose(out) == 0 && ok;
}

// Playback in this process as quorvane-cli plays: the headless backend (set
// up once for the whole program), the display windows, no drawing recorded
// and no image kept, the home in `home`. ok tells whether it all came up;
// everything is put back when the object goes.
struct BenchPlayback {
    explicit BenchPlayback(const std::filesystem::path& home) {
        static const bool platform = [] {
            static char name[] = "bench";
            static char* argv[] = {name, nullptr};
            int argc = 1;
            return PlatInit(PlatBackend::Headless, &argc, argv) == 0;
        }();
        std::snprintf(defpname, sizeof defpname, "%s/", home.c_str());
        HeadlessRecordDrawing(false);
        HeadlessKeepImages(false);
        ok = platform && InitPrefs() == 0 && AllocPlanes() == 0 && HeadlessPlayOpen() == 0;
    }
    ~BenchPlayback() {
        HeadlessPlayClose();
        FreePlanes();
        FreePrefs();
        HeadlessRecordDrawing(true);
        HeadlessKeepImages(true);
    }
    BenchPlayback(const BenchPlayback&) = delete;
    BenchPlayback& operator=(const BenchPlayback&) = delete;
    // Starts the script at clock 0, running.
    bool Start(const std::string& script) {
        HeadlessSetTickCount(0);
        if (PlaybkStart(hwndmain, script.c_str()) != 0) return false;
        Playbkpp();
        return true;
    }
    bool ok = false;
};
