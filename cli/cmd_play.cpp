// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli play: plays a script headless against a simulated clock, with
// mouse actions at chosen steps and pictures of ActualPlane written on the
// way. Message boxes go to standard output as "TITLE: TEXT".
#include "cli/commands.h"
#include "cli/png.h"
#include "platform/files.h"

#include "app/harness/headlessplay.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "playback/player.h"
#include "project/prefs.h"
#include "script/script.h"
#include "shellstate/appstate.h"
#include "sound/clip.h"
#include "sound/engine.h"
#include "video/recorder.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

static const char PLAYHELP[] =
    "usage: quorvane-cli play SCRIPT [--project FILE] [--home DIR] [--steps N] [--step-ms MS]\n"
    "                         [--at STEP:ACTION]... [--snap STEP:OUT.png]... [--snap-raw "
    "STEP:OUT]...\n"
    "                         [--seed N] [--wait-lock] [--record OUT.mkv|OUT.mp4|OUT.webm]\n"
    "                         [--no-sound] [--ignore-interrupted-save] [--from TIME]\n"
    "                         [--player]\n"
    "\n"
    "Starts playback of SCRIPT (a PC path or a target path) and plays it, running\n"
    "timer steps with the clock advancing MS milliseconds (default 33) before each,\n"
    "until playback ends or N steps have run (default 200000). N and every STEP\n"
    "are at most 2147483647, MS at most 3600000 (an hour).\n"
    "\n"
    "  --home DIR          the program's directory (PLAYBK.TXT, vars.raw); default:\n"
    "                      the executable's directory when it holds QUOR.CL8, else\n"
    "                      $XDG_DATA_HOME/quorvane (~/.local/share/quorvane)\n"
    "  --project FILE      project file; default DIR/PROJECTS/DEFAULT.PRJ if it exists,\n"
    "                      or the title's project of a SCRIPT outside its directories\n"
    "  --at STEP:ACTION    just before step STEP (from 1): play, stop, move:X,Y,\n"
    "                      down:X,Y, up:X,Y, rdown:X,Y, rup:X,Y, click:X,Y (CD-i\n"
    "                      display window coordinates)\n"
    "  --from TIME         starts at TIME of the title's clock (a timecode such as\n"
    "                      01:15 or 00:01:15:00, or frames): everything before runs\n"
    "                      unpaced and unpainted, as the title would play it; the\n"
    "                      steps of --steps, --at and --snap, the recording and the\n"
    "                      sound start there. A wait that halts the clock before\n"
    "                      TIME starts the steps at the wait\n"
    "  --snap STEP:OUT.png ActualPlane after step STEP as a PNG; STEP may be a\n"
    "                      timecode of two to four numbers (00:10:OUT.png): the\n"
    "                      picture of that frame of the title's clock, after the\n"
    "                      step that ran its lines\n"
    "  --snap-raw STEP:OUT ActualPlane after step STEP as its 322560 raw bytes\n"
    "  --seed N            seed of the random numbers instead of the time\n"
    "  --wait-lock         wait while another Quorvane uses DIR instead of failing\n"
    "  --record OUT        the playback as the video OUT, one frame per 33 ms of\n"
    "                      playback (a wait or a pause holds its picture, a pause\n"
    "                      is silent), at 30 frames per second: .mkv lossless\n"
    "                      (FFV1, RGB), .mp4 (H.264, or MPEG-4 Part 2 where\n"
    "                      H.264 is missing), .webm (VP9);\n"
    "                      written under another name and renamed when complete;\n"
    "                      with the title's sound mixed in at 48000 Hz, sample for\n"
    "                      sample with the frames (1600 a frame): FLAC in .mkv,\n"
    "                      AAC in .mp4, Opus in .webm; no sound stream when no\n"
    "                      audio command ran. A sound file that cannot be played\n"
    "                      is said once on standard error. Ctrl+C (SIGINT,\n"
    "                      SIGTERM, SIGHUP) ends the playback there and keeps the\n"
    "                      video, exit status 128 + the signal; a second one gives\n"
    "                      up without a file\n"
    "  --no-sound          records no sound\n"
    "  --player            plays as a CD-i player would: menu timeouts run, menu\n"
    "                      pictures show, Pause Video holds, text files and text\n"
    "                      are drawn, the last line lasts its duration (the\n"
    "                      snapshots and the video never show the captions of\n"
    "                      the commands not previewed)\n"
    "\n"
    "One Quorvane at a time uses a program directory: while another holds it,\n"
    "play prints 'Another Quorvane is using DIR' and exits 1.\n"
    "\n"
    "Prints 'steps=S frames=F playing=P' at the end. Exit status 1 when an \"Error\"\n"
    "message box was shown, the project could not be loaded, playback could not\n"
    "start, PLAYBK.TXT or vars.raw could not be written (\"Couldn't write ...\"), a\n"
    "snapshot could not be written or the recording failed, 2 on wrong usage, else 0.\n"
    "\n"
    "A file whose last save was interrupted (its backup .NAME.qvsave lies beside\n"
    "it) is refused with exit status 1, saying where the earlier text is, unless\n"
    "--ignore-interrupted-save is given.\n";

namespace {

struct Snap {
    bool raw;
    std::string path;
};

// Steps and frames are counted in ints; a step of at most an hour keeps
// one step's clock far below where the 32-bit tick count wraps.
constexpr long long MAXSTEPS = INT_MAX;
constexpr long long MAXSTEPMS = 3600000;

// A snapshot at a frame of the title's clock rather than at a step.
struct TimedSnap {
    long frame;
    Snap snap;
    bool taken = false;
};

bool ParseStep(const std::string& text, long* step, std::string* rest) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    long long s = 0;
    if (!CliNumber(text.substr(0, colon), 1, MAXSTEPS, &s)) return false;
    *step = static_cast<long>(s);
    *rest = text.substr(colon + 1);
    return true;
}

// STEP:REST or TIME:REST where TIME is a timecode of two to four numbers
// joined by ':' ("00:10:out.png"); *frame is -1 for a step.
bool ParseStepOrTime(const std::string& text, long* step, long* frame, std::string* rest) {
    size_t at = 0;
    int groups = 0;
    size_t timeend = 0;
    while (groups < 4) {
        size_t colon = text.find(':', at);
        if (colon == std::string::npos || colon == at) break;
        const std::string group = text.substr(at, colon - at);
        if (group.find_first_not_of("0123456789") != std::string::npos) break;
        ++groups;
        timeend = colon;
        at = colon + 1;
    }
    if (groups >= 2) {
        const long f = ParseTime(text.substr(0, timeend).c_str());
        if (f < 0) return false;
        *frame = f;
        *step = 0;
        *rest = text.substr(timeend + 1);
        return true;
    }
    *frame = -1;
    return ParseStep(text, step, rest);
}

// Written whole or not at all, so a failed write leaves no cut file.
bool WriteSnap(const Snap& s) {
    if (s.raw) return PlatExportFile(s.path.c_str(), ActualPlane, PLANESIZE) == 0;
    std::string why;
    return CliWritePlanePng(s.path.c_str(), ActualPlane, &why);
}

// What the command line asks of one play.
struct PlayRequest {
    std::string script;
    std::string home;
    bool waitlock = false;
    HeadlessPlayRun run;
    std::multimap<long, Snap> snaps;
    std::vector<TimedSnap> timedsnaps;
    std::string recordpath;
    std::string project;
    bool fixseed = false;
    uint32_t seed = 0;
    bool sound = true; // mixed into a recording
    bool player = false;
};

// Returns -1 with *req filled, else the status to exit with.
int ParsePlay(const CliArgv& args, PlayRequest* req) {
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
                           {"no-sound"},
                           {"from", 0, true},
                           {"player"},
                           CLIIGNOREINTERRUPTED},
                          1, 1, "one SCRIPT expected");
        rc >= 0)
        return rc;
    long long number = 0;
    if (cli.IsSet("steps")) {
        if (!CliNumber(cli.Value("steps"), 0, MAXSTEPS, &number))
            return CliUsage(cli, "--steps wants a count from 0 to " + std::to_string(MAXSTEPS) +
                                     ", got '" + cli.Value("steps") + "'");
        req->run.maxsteps = static_cast<long>(number);
    }
    if (cli.IsSet("step-ms")) {
        if (!CliNumber(cli.Value("step-ms"), 0, MAXSTEPMS, &number))
            return CliUsage(cli, "--step-ms wants milliseconds from 0 to " +
                                     std::to_string(MAXSTEPMS) + ", got '" + cli.Value("step-ms") +
                                     "'");
        req->run.stepms = static_cast<unsigned>(number);
    }
    for (const std::string& v : cli.Values("at")) {
        long s;
        std::string rest;
        PlayAction a;
        if (!ParseStep(v, &s, &rest) || !ParsePlayAction(rest, &a))
            return CliUsage(cli, "bad --at '" + v + "'");
        req->run.actions.emplace(s, a);
    }
    for (int raw = 0; raw < 2; ++raw) {
        for (const std::string& v : cli.Values(raw ? "snap-raw" : "snap")) {
            long s, frame;
            std::string out;
            if (!ParseStepOrTime(v, &s, &frame, &out) || out.empty())
                return CliUsage(cli, "bad --snap '" + v + "'");
            if (frame >= 0)
                req->timedsnaps.push_back({frame, Snap{raw != 0, out}});
            else
                req->snaps.emplace(s, Snap{raw != 0, out});
        }
    }
    if (cli.IsSet("from")) {
        const long f = ParseTime(cli.Value("from").c_str());
        if (f < 0) return CliUsage(cli, "--from wants a timecode");
        req->run.fromframe = f;
    }
    req->recordpath = cli.Value("record");
    if (cli.IsSet("record") && !VideoRecorder::IsSupported(req->recordpath))
        return CliUsage(cli, "--record wants a name ending in .mkv, .mp4 or .webm");
    if (cli.IsSet("seed")) {
        if (!CliNumber(cli.Value("seed"), 0, UINT32_MAX, &number))
            return CliUsage(cli, "--seed wants a number");
        req->fixseed = true;
        req->seed = static_cast<uint32_t>(number);
    }
    req->script = cli.Positional(0);
    for (const std::string& f : {req->script, cli.Value("project")})
        if (int rc = CliRefuseInterrupted(cli, f); rc >= 0) return rc;
    req->home = cli.Value("home");
    req->waitlock = cli.IsSet("wait-lock");
    req->sound = !cli.IsSet("no-sound");
    req->player = cli.IsSet("player");
    // The project is loaded by the session, which needs the home first.
    req->project = cli.Value("project");
    return -1;
}

// Each picture that did not load, told once with the reason.
void TellPictureFailed(const char* path) {
    static std::set<std::string> told;
    if (!told.insert(path).second) return;
    CliFail(path, CliPictureProblem(path));
}

// Ctrl+C (and SIGTERM, SIGHUP) during a recording: the first ends the
// playback after the step under way, so the video is finished and kept; a
// second gives up at once, without the half-written file. The encoders run
// threads of their own, so the signals are blocked in every thread and taken
// by one thread that waits for them: two signals arriving together are still
// a first and a second.
std::atomic<int> stopsignal{0};

constexpr int STOPSIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void CatchStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : STOPSIGNALS)
        sigaddset(&set, sig);
    // Before any encoder thread exists, so that each inherits the mask.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    std::thread([set] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0) continue;
            int none = 0;
            if (stopsignal.compare_exchange_strong(none, sig)) {
                // The step under way finishes without waiting for any file.
                SoundStopWaiting();
                continue;
            }
            PlatRemoveTempFiles();
            _exit(128 + sig);
        }
    }).detach();
}

// One play: what it takes (the planes, the display windows, the recorder)
// it owns, and gives back in its destructor whichever way the play ends.
class PlaySession {
  public:
    explicit PlaySession(PlayRequest request) : req_(std::move(request)) {}
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Takes the directory, the project and the resources; 0, or the status
    // to exit with after its message.
    int Open();
    // Plays until the end, the step limit or a stop asked for.
    void Run();
    // Finishes the recording, prints the summary; the exit status.
    int Report();

  private:
    void AfterStep(long step);
    void TakeTimedSnaps();
    void BeforeSteps();

    PlayRequest req_;
    ScriptedDriver* driver_ = nullptr;
    bool planes_ = false;
    bool windows_ = false;
    VideoRecorder recorder_;
    // The sound is mixed only for a recording, on the recording's clock.
    SoundEngine sound_{SoundEngine::RecordingPerFrame};
    bool withsound_ = false;
    std::vector<int16_t> samples_;
    long clockfrom_ = 0; // pbclockframes where the steps began (after --from)
    bool progress_ = false;
    long ran_ = 0;
    bool snapfailed_ = false;
    bool recordfailed_ = false;
};

PlaySession::~PlaySession() {
    sound_.detach();
    recorder_.abandon(); // nothing, once finished
    if (windows_) HeadlessPlayClose();
    if (planes_) FreePlanes();
}

int PlaySession::Open() {
    // Nothing here looks at the drawing record or the display window's image
    // (snapshots are taken from ActualPlane): over a long run the record
    // would grow by one op a frame, and the image cost a plane copy a frame.
    HeadlessRecordDrawing(false);
    HeadlessKeepImages(false);
    if (req_.fixseed) PlaybkFixSeed(true, req_.seed);
    driver_ = CliInstallDriver(CliBoxStream::Stdout);
    pbpicturefailed = TellPictureFailed;
    CliSetHome(req_.home);
    // Two playbacks in one directory would interleave the log and lose each
    // other's saved variables.
    if (PlatLockDirectory(defpname, req_.waitlock) == 1) {
        std::fprintf(stderr, "Another Quorvane is using %s\n", defpname);
        return 1;
    }
    // Without its path table no name of the title would map: nothing to play.
    std::string prj;
    if (CliLoadProject(req_.project, driver_, &prj) != 0) {
        CliFail(prj, "the project could not be loaded");
        return 1;
    }
    if (CliTitleProject("play", !req_.project.empty(), req_.script, driver_) != 0) return 1;
    if (AllocPlanes() != 0) {
        CliFail("", "out of memory");
        return 1;
    }
    planes_ = true;
    if (HeadlessPlayOpen() != 0) {
        std::fprintf(stderr, "quorvane-cli: cannot make the display windows\n");
        return 1;
    }
    windows_ = true;
    for (const auto& [step, snap] : req_.snaps)
        PlatAllowDirectOutput(snap.path.c_str());
    // A pipe or a device named here is written in place, as --snap's are.
    if (!req_.recordpath.empty()) PlatAllowDirectOutput(req_.recordpath.c_str());
    withsound_ = !req_.recordpath.empty() && req_.sound;
    if (withsound_) {
        sound_.onproblem = [](const std::string& what) {
            std::fprintf(stderr, "quorvane-cli: %s\n", what.c_str());
        };
        sound_.attach();
    }
    if (!req_.recordpath.empty()) {
        CatchStopSignals();
        if (!recorder_.open(req_.recordpath, withsound_ ? SoundEngine::Rate : 0)) {
            std::fprintf(stderr, "quorvane-cli: %s\n", recorder_.error().c_str());
            return 1;
        }
        if (!recorder_.notice().empty())
            std::fprintf(stderr, "quorvane-cli: %s\n", recorder_.notice().c_str());
    }
    progress_ = !req_.recordpath.empty() && isatty(STDERR_FILENO);
    return 0;
}

void PlaySession::AfterStep(long step) {
    if (stopsignal && playingback) {
        // As the Stop of the title: the log is closed and the variables
        // saved as at any other end.
        RunPlayAction(PlayAction{PlayAction::Stop, 0, 0, 0});
        std::fprintf(stderr, "%squorvane-cli: %s at step %ld; finishing the video\n",
                     progress_ ? "\n" : "", strsignal(stopsignal.load()), step);
        progress_ = false;
    }
    // The video runs on the playback clock, one frame for every 33 ms
    // the timer steps count while the title plays: a picture held by a wait
    // or a pause is repeated, so the video lasts as long as the playback did.
    while (playingback && recorder_.isOpen() &&
           recorder_.framesWritten() < pbclockframes - clockfrom_)
        if (!recorder_.addFrame(ActualPlane)) {
            std::fprintf(stderr, "%squorvane-cli: %s\n", progress_ ? "\n" : "",
                         recorder_.error().c_str());
            recordfailed_ = true;
        }
    // Frame N of the video and samples N x 1600 on come from the same frame
    // of the playback clock; a pause is silence in both.
    if (withsound_ && recorder_.isOpen()) {
        if (sound_.heard() && !recorder_.soundHeard()) {
            std::fprintf(stderr, "%squorvane-cli: %s\n", progress_ ? "\n" : "",
                         recorder_.error().c_str());
            recordfailed_ = true;
        }
        samples_.clear();
        sound_.take(clockfrom_ + recorder_.framesWritten(), &samples_);
        if (!recorder_.addAudio(samples_.data(), static_cast<long>(samples_.size() / 2))) {
            std::fprintf(stderr, "%squorvane-cli: %s\n", progress_ ? "\n" : "",
                         recorder_.error().c_str());
            recordfailed_ = true;
        }
    }
    if (progress_ && recorder_.isOpen() && step % 15 == 0)
        std::fprintf(stderr, "\rrecording: %ld frames, %.1f s of title", recorder_.framesWritten(),
                     recorder_.framesWritten() / double(VideoRecorder::FramesPerSecond));
    auto sr = req_.snaps.equal_range(step);
    for (auto it = sr.first; it != sr.second; ++it)
        if (!WriteSnap(it->second)) {
            CliFailWrite(it->second.path, CliWriteProblem(it->second.path));
            snapfailed_ = true;
        }
    TakeTimedSnaps();
}

void PlaySession::BeforeSteps() {
    clockfrom_ = pbclockframes;
    if (withsound_) {
        samples_.clear();
        sound_.take(clockfrom_, &samples_);
    }
}

void PlaySession::TakeTimedSnaps() {
    for (TimedSnap& t : req_.timedsnaps) {
        // The lines of a frame run in the step that counts the next.
        if (t.taken || playedframestotal <= t.frame || !playingback) continue;
        t.taken = true;
        if (!WriteSnap(t.snap)) {
            CliFailWrite(t.snap.path, CliWriteProblem(t.snap.path));
            snapfailed_ = true;
        }
    }
}

void PlaySession::Run() {
    HeadlessPlayRun run = req_.run;
    run.afterstep = [this](long step) { AfterStep(step); };
    pbplayer = req_.player ? 1 : 0;
    run.started = [this] { BeforeSteps(); };
    // Ahead of the start the sound is heard by no one: it is taken and let
    // go, so that it neither piles up nor comes out late.
    run.aheadstep = [this] {
        if (!withsound_) return;
        samples_.clear();
        sound_.take(sound_.clock(), &samples_);
    };
    ran_ = HeadlessPlay(req_.script.c_str(), run);
}

int PlaySession::Report() {
    // A start that worked leaves playback on (no steps asked) or runs step 1.
    const bool startfailed = ran_ == 0 && !playingback;
    if (startfailed) CliFail(req_.script, "playback did not start");
    for (const auto& [s, sn] : req_.snaps)
        if (s > ran_) CliFailWrite(sn.path, "no step " + std::to_string(s) + " ran");
    for (const TimedSnap& t : req_.timedsnaps)
        if (!t.taken) {
            char time[20];
            RenderTime(time, t.frame);
            CliFailWrite(t.snap.path, std::string("the title's clock never reached ") + time);
        }
    sound_.detach();
    if (recorder_.isOpen()) {
        const long frames = recorder_.framesWritten();
        if (!recorder_.finish()) {
            std::fprintf(stderr, "%squorvane-cli: %s\n", progress_ ? "\n" : "",
                         recorder_.error().c_str());
            recordfailed_ = true;
        } else if (progress_) {
            std::fprintf(stderr, "\rrecorded: %ld frames, %.1f s of title\n", frames,
                         frames / double(VideoRecorder::FramesPerSecond));
        }
    }
    std::printf("steps=%ld frames=%d playing=%d\n", ran_, playedframestotal, playingback ? 1 : 0);
    std::fflush(stdout);

    bool error = false;
    for (const HeadlessMessageBox& b : driver_->boxes)
        if (b.title == "Error") error = true;
    // Told once by the stop ("Couldn't write PLAYBK.TXT"), which may come
    // only with the close of the windows.
    HeadlessPlayClose();
    windows_ = false;
    const bool writefailed = pbwritefailed != 0;
    if (error || startfailed || snapfailed_ || writefailed || recordfailed_) return 1;
    // Stopped by a signal: the work was cut short, as a shell reports it.
    return stopsignal.load() ? 128 + stopsignal.load() : 0;
}

} // namespace

int CliPlay(const CliArgv& args) {
    PlayRequest req;
    if (int rc = ParsePlay(args, &req); rc >= 0) return rc;
    PlaySession session(std::move(req));
    if (int rc = session.Open(); rc != 0) return rc;
    session.Run();
    return session.Report();
}
