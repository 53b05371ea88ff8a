// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli play: plays a script headless against a simulated clock, with
// mouse actions at chosen steps and pictures of ActualPlane written on the
// way. Message boxes go to standard output as "TITLE: TEXT".
#include "cli/commands.h"
#include "cli/png.h"

#include "app/harness/headlessplay.h"
#include "app/state/appstate.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "sound/engine.h"
#include "video/recorder.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

static const char PLAYHELP[] =
    "usage: quorvane-cli play SCRIPT [--project FILE] [--home DIR] [--steps N] [--step-ms MS]\n"
    "                         [--at STEP:ACTION]... [--snap STEP:OUT.png]... [--snap-raw "
    "STEP:OUT]...\n"
    "                         [--seed N] [--wait-lock] [--record OUT.mkv|OUT.mp4|OUT.webm]\n"
    "                         [--no-sound]\n"
    "\n"
    "Starts playback of SCRIPT (a PC path or a target path) and plays it, running\n"
    "timer steps with the clock advancing MS milliseconds (default 33) before each,\n"
    "until playback ends or N steps have run (default 200000).\n"
    "\n"
    "  --home DIR          the program's directory (PLAYBK.TXT, vars.raw); default:\n"
    "                      the executable's directory when it holds QUOR.CL8, else\n"
    "                      $XDG_DATA_HOME/quorvane (~/.local/share/quorvane)\n"
    "  --project FILE      project file; default DIR/PROJECTS/DEFAULT.PRJ if it exists\n"
    "  --at STEP:ACTION    just before step STEP (from 1): play, stop, move:X,Y,\n"
    "                      down:X,Y, up:X,Y, rdown:X,Y, rup:X,Y, click:X,Y (CD-i\n"
    "                      display window coordinates)\n"
    "  --snap STEP:OUT.png ActualPlane after step STEP as a PNG\n"
    "  --snap-raw STEP:OUT ActualPlane after step STEP as its 322560 raw bytes\n"
    "  --seed N            seed of the random numbers instead of the time\n"
    "  --wait-lock         wait while another Quorvane uses DIR instead of failing\n"
    "  --record OUT        the playback as the video OUT, one frame per 33 ms of\n"
    "                      playback (a wait holds its picture), at 30 frames per\n"
    "                      second: .mkv lossless (FFV1, RGB), .mp4 (H.264, or\n"
    "                      MPEG-4 Part 2 where H.264 is missing), .webm (VP9);\n"
    "                      written under another name and renamed when complete;\n"
    "                      with the title's sound mixed in at 48000 Hz, sample for\n"
    "                      sample with the frames (1600 a frame): FLAC in .mkv,\n"
    "                      AAC in .mp4, Opus in .webm; no sound stream when no\n"
    "                      audio command ran. A sound file that cannot be played\n"
    "                      is said once on standard error\n"
    "  --no-sound          records no sound\n"
    "\n"
    "One Quorvane at a time uses a program directory: while another holds it,\n"
    "play prints 'Another Quorvane is using DIR' and exits 1.\n"
    "\n"
    "Prints 'steps=S frames=F playing=P' at the end. Exit status 1 when an \"Error\"\n"
    "message box was shown, the project could not be loaded, playback could not\n"
    "start, PLAYBK.TXT or vars.raw could not be written (\"Couldn't write ...\"), a\n"
    "snapshot could not be written or the recording failed, 2 on wrong usage, else 0.\n";

namespace {

struct Snap {
    bool raw;
    std::string path;
};

// A decimal number, all of text, in [lo, hi].
bool ParseNumber(const std::string& text, long long lo, long long hi, long long* out) {
    if (text.empty() || text.size() > 20) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi || std::isspace(uint8_t(text[0])))
        return false;
    *out = v;
    return true;
}

bool ParseStep(const std::string& text, long* step, std::string* rest) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    long long s = 0;
    if (!ParseNumber(text.substr(0, colon), 1, LONG_MAX, &s)) return false;
    *step = static_cast<long>(s);
    *rest = text.substr(colon + 1);
    return true;
}

// Written whole or not at all, so a failed write leaves no cut file.
bool WriteSnap(const Snap& s) {
    if (s.raw) return PlatExportFile(s.path.c_str(), ActualPlane, PLANESIZE) == 0;
    std::string why;
    return CliWritePlanePng(s.path.c_str(), ActualPlane, &why);
}

} // namespace

int CliPlay(const CliArgv& args) {
    CliArgs cli("play", PLAYHELP);
    if (int rc = CliParse(cli, args,
                          {{"project", 0, true},
                           {"home", 0, true},
                           {"steps", 0, true},
                           {"step-ms", 0, true},
                           {"at", 0, true},
                           {"snap", 0, true},
                           {"snap-raw", 0, true},
                           {"seed", 0, true},
                           {"wait-lock"},
                           {"record", 0, true},
                           {"no-sound"}},
                          1, 1, "one SCRIPT expected");
        rc >= 0)
        return rc;
    long long number = 0;
    long maxsteps = 200000;
    unsigned ms = 33;
    if (cli.IsSet("steps")) {
        if (!ParseNumber(cli.Value("steps"), 0, LONG_MAX, &number))
            return CliUsage(cli, "--steps wants a count");
        maxsteps = static_cast<long>(number);
    }
    if (cli.IsSet("step-ms")) {
        if (!ParseNumber(cli.Value("step-ms"), 0, UINT_MAX, &number))
            return CliUsage(cli, "--step-ms wants milliseconds");
        ms = static_cast<unsigned>(number);
    }
    HeadlessPlayRun run;
    run.maxsteps = maxsteps;
    run.stepms = ms;
    for (const std::string& v : cli.Values("at")) {
        long s;
        std::string rest;
        PlayAction a;
        if (!ParseStep(v, &s, &rest) || !ParsePlayAction(rest, &a))
            return CliUsage(cli, "bad --at '" + v + "'");
        run.actions.emplace(s, a);
    }
    std::multimap<long, Snap> snaps;
    for (int raw = 0; raw < 2; ++raw) {
        for (const std::string& v : cli.Values(raw ? "snap-raw" : "snap")) {
            long s;
            std::string out;
            if (!ParseStep(v, &s, &out) || out.empty())
                return CliUsage(cli, "bad --snap '" + v + "'");
            PlatAllowDirectOutput(out.c_str());
            snaps.emplace(s, Snap{raw != 0, out});
        }
    }
    std::string recordpath = cli.Value("record");
    if (cli.IsSet("record") && !VideoRecorder::IsSupported(recordpath))
        return CliUsage(cli, "--record wants a name ending in .mkv, .mp4 or .webm");
    // A pipe or a device named here is written in place, as --snap's are.
    if (!recordpath.empty()) PlatAllowDirectOutput(recordpath.c_str());
    if (cli.IsSet("seed")) {
        if (!ParseNumber(cli.Value("seed"), 0, UINT32_MAX, &number))
            return CliUsage(cli, "--seed wants a number");
        PlaybkFixSeed(true, static_cast<uint32_t>(number));
    }

    // Nothing here looks at the drawing record or the display window's image
    // (snapshots are taken from ActualPlane): over a long run the record
    // would grow by one op a frame, and the image cost a plane copy a frame.
    HeadlessRecordDrawing(false);
    HeadlessKeepImages(false);
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stdout);
    CliSetHome(cli.Value("home"));
    // Two playbacks in one directory would interleave the log and lose each
    // other's saved variables.
    if (PlatLockDirectory(defpname, cli.IsSet("wait-lock")) == 1) {
        std::fprintf(stderr, "Another Quorvane is using %s\n", defpname);
        return 1;
    }
    // Without its path table no name of the title would map: nothing to play.
    std::string prj;
    if (CliLoadProject(cli, "project", driver, &prj) != 0) {
        std::fprintf(stderr, "quorvane-cli play: project %s could not be loaded\n", prj.c_str());
        return 1;
    }
    if (AllocPlanes() != 0) {
        std::fprintf(stderr, "quorvane-cli play: out of memory\n");
        return 1;
    }

    if (HeadlessPlayOpen() != 0) {
        std::fprintf(stderr, "quorvane-cli play: cannot make the display windows\n");
        FreePlanes();
        return 1;
    }
    VideoRecorder recorder;
    bool recordfailed = false;
    // The sound is mixed only for a recording, on the recording's clock.
    SoundEngine sound(SoundEngine::RecordingPerFrame);
    const bool withsound = !recordpath.empty() && !cli.IsSet("no-sound");
    std::vector<int16_t> samples;
    if (withsound) {
        sound.onproblem = [](const std::string& what) {
            std::fprintf(stderr, "quorvane-cli play: %s\n", what.c_str());
        };
        sound.attach();
    }
    if (!recordpath.empty()) {
        if (!recorder.open(recordpath, withsound ? SoundEngine::Rate : 0)) {
            std::fprintf(stderr, "quorvane-cli play: %s\n", recorder.error().c_str());
            HeadlessPlayClose();
            FreePlanes();
            return 1;
        }
        if (!recorder.notice().empty())
            std::fprintf(stderr, "quorvane-cli play: %s\n", recorder.notice().c_str());
    }
    const bool progress = !recordpath.empty() && isatty(STDERR_FILENO);
    bool snapfailed = false;
    run.afterstep = [&](long step) {
        // The video runs on the playback clock, one frame for every 33 ms
        // while the title plays: a picture held by a wait is repeated, so the
        // video lasts as long as the playback did.
        const long units = step * static_cast<long>(ms) / PBFRAMEMS;
        while (playingback && recorder.isOpen() && recorder.framesWritten() < units)
            if (!recorder.addFrame(ActualPlane)) {
                std::fprintf(stderr, "%squorvane-cli play: %s\n", progress ? "\n" : "",
                             recorder.error().c_str());
                recordfailed = true;
            }
        // Frame N of the video and samples N x 1600 on come from the same step.
        if (withsound && recorder.isOpen()) {
            if (sound.heard() && !recorder.soundHeard()) {
                std::fprintf(stderr, "%squorvane-cli play: %s\n", progress ? "\n" : "",
                             recorder.error().c_str());
                recordfailed = true;
            }
            samples.clear();
            sound.take(recorder.framesWritten(), &samples);
            if (!recorder.addAudio(samples.data(), static_cast<long>(samples.size() / 2))) {
                std::fprintf(stderr, "%squorvane-cli play: %s\n", progress ? "\n" : "",
                             recorder.error().c_str());
                recordfailed = true;
            }
        }
        if (progress && recorder.isOpen() && step % 15 == 0)
            std::fprintf(stderr, "\rrecording: %ld frames, %.1f s of title",
                         recorder.framesWritten(),
                         recorder.framesWritten() / double(VideoRecorder::FramesPerSecond));
        auto sr = snaps.equal_range(step);
        for (auto it = sr.first; it != sr.second; ++it)
            if (!WriteSnap(it->second)) {
                std::fprintf(stderr, "quorvane-cli play: cannot write %s\n",
                             it->second.path.c_str());
                snapfailed = true;
            }
    };
    const std::string script = cli.Positional(0);
    long ran = HeadlessPlay(script.c_str(), run);
    // A start that worked leaves playback on (no steps asked) or runs step 1.
    bool startfailed = ran == 0 && !playingback;
    if (startfailed)
        std::fprintf(stderr, "quorvane-cli play: playback of %s did not start\n", script.c_str());
    for (const auto& [s, sn] : snaps)
        if (s > ran)
            std::fprintf(stderr, "quorvane-cli play: no step %ld ran for %s\n", s, sn.path.c_str());
    sound.detach();
    if (recorder.isOpen()) {
        long frames = recorder.framesWritten();
        if (!recorder.finish()) {
            std::fprintf(stderr, "%squorvane-cli play: %s\n", progress ? "\n" : "",
                         recorder.error().c_str());
            recordfailed = true;
        } else if (progress) {
            std::fprintf(stderr, "\rrecorded: %ld frames, %.1f s of title\n", frames,
                         frames / double(VideoRecorder::FramesPerSecond));
        }
    }
    std::printf("steps=%ld frames=%d playing=%d\n", ran, playedframestotal, playingback ? 1 : 0);
    std::fflush(stdout);

    bool error = false;
    for (const HeadlessMessageBox& b : driver->boxes)
        if (b.title == "Error") error = true;
    HeadlessPlayClose();
    FreePlanes();
    // Told once by the stop ("Couldn't write PLAYBK.TXT"), which may come
    // only with the close above.
    const bool writefailed = pbwritefailed != 0;
    return error || startfailed || snapfailed || writefailed || recordfailed ? 1 : 0;
}
