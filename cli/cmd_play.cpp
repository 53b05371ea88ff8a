// quorvane-cli play: plays a script headless against a simulated clock, with
// mouse actions at chosen steps and pictures of ActualPlane written on the
// way. Message boxes go to standard output as "TITLE: TEXT".
#include "cli/cli.h"

#include "picture/display.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "playback/pbmenu.h"
#include "playback/playbk.h"
#include "project/appstate.h"
#include "project/prefs.h"

#include <QCommandLineParser>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

static const char PLAYHELP[] =
    "usage: quorvane-cli play SCRIPT [--project FILE] [--home DIR] [--steps N] [--step-ms MS]\n"
    "                         [--at STEP:ACTION]... [--snap STEP:OUT.png]... [--snap-raw "
    "STEP:OUT]...\n"
    "                         [--seed N]\n"
    "\n"
    "Starts playback of SCRIPT (a PC path or a target path) and plays it, running\n"
    "timer steps with the clock advancing MS milliseconds (default 33) before each,\n"
    "until playback ends or N steps have run (default 200000).\n"
    "\n"
    "  --home DIR          the program's directory (PLAYBK.TXT, vars.raw); default:\n"
    "                      the executable's directory\n"
    "  --project FILE      project file; default DIR/PROJECTS/DEFAULT.PRJ if it exists\n"
    "  --at STEP:ACTION    just before step STEP (from 1): play, stop, move:X,Y,\n"
    "                      down:X,Y, up:X,Y, rdown:X,Y, rup:X,Y, click:X,Y (CD-i\n"
    "                      display window coordinates)\n"
    "  --snap STEP:OUT.png ActualPlane after step STEP as a PNG\n"
    "  --snap-raw STEP:OUT ActualPlane after step STEP as its 322560 raw bytes\n"
    "  --seed N            seed of the random numbers instead of the time\n"
    "\n"
    "Prints 'steps=S frames=F playing=P' at the end. Exit status 1 when an \"Error\"\n"
    "message box was shown, 2 on wrong usage, else 0.\n";

namespace {

enum class ActKind { Play, Stop, Mouse, Click };
struct Action {
    ActKind kind;
    unsigned msg;
    int x, y;
};
struct Snap {
    bool raw;
    std::string path;
};

LResult MainProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    if (msg == WM_TIMER && wparam == 1 && mulMode == 0) {
        if (Playbkinterrupt() != 0) PlatKillTimer(hwnd, 1);
        return 0;
    }
    return PlatDefWindowProc(hwnd, msg, wparam, lparam);
}

// The CD-i display passes the mouse to playback in Playback mode and shows
// ActualPlane below its title bar.
LResult DisplayProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    switch (msg) {
    case WM_MOUSEMOVE:
        if (mulMode == 0) PlaybkMouseMove(hwnd, msg, wparam, lparam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (mulMode == 0) PlaybkButton(hwnd, msg, wparam, lparam);
        return 0;
    case WM_PAINT: {
        DrawContext* dc = PlatBeginPaint(hwnd);
        if (dc && ActualPlane)
            PlatDrawBitmap(dc, 0, 20, PLANEWIDTH, PLANEHEIGHT, 0, 0, ActualPlane, PLANEWIDTH,
                           PLANEHEIGHT);
        PlatEndPaint(hwnd, dc);
        return 0;
    }
    default:
        return PlatDefWindowProc(hwnd, msg, wparam, lparam);
    }
}

bool ParseStep(const QString& text, long* step, QString* rest) {
    int colon = text.indexOf(':');
    if (colon <= 0) return false;
    bool ok = false;
    long s = text.left(colon).toLong(&ok);
    if (!ok || s < 1) return false;
    *step = s;
    *rest = text.mid(colon + 1);
    return true;
}

bool ParseAction(const QString& text, Action* act) {
    if (text == "play") {
        *act = {ActKind::Play, 0, 0, 0};
        return true;
    }
    if (text == "stop") {
        *act = {ActKind::Stop, 0, 0, 0};
        return true;
    }
    int colon = text.indexOf(':');
    if (colon <= 0) return false;
    QString name = text.left(colon);
    QStringList xy = text.mid(colon + 1).split(',');
    if (xy.size() != 2) return false;
    bool okx = false, oky = false;
    int x = xy[0].toInt(&okx), y = xy[1].toInt(&oky);
    if (!okx || !oky || x < -32768 || x > 32767 || y < -32768 || y > 32767) return false;
    static const std::map<QString, unsigned> msgs = {
        {"move", WM_MOUSEMOVE},    {"down", WM_LBUTTONDOWN}, {"up", WM_LBUTTONUP},
        {"rdown", WM_RBUTTONDOWN}, {"rup", WM_RBUTTONUP},    {"click", WM_LBUTTONDOWN}};
    auto it = msgs.find(name);
    if (it == msgs.end()) return false;
    *act = {name == "click" ? ActKind::Click : ActKind::Mouse, it->second, x, y};
    return true;
}

void RunAction(const Action& a) {
    switch (a.kind) {
    case ActKind::Play:
        Playbkpp();
        break;
    case ActKind::Stop:
        PlaybkStop();
        break;
    case ActKind::Mouse:
        HeadlessMouse(cdidispwnd, a.msg, a.x, a.y);
        break;
    case ActKind::Click:
        HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, a.x, a.y);
        HeadlessMouse(cdidispwnd, WM_LBUTTONUP, a.x, a.y);
        break;
    }
}

bool WriteSnap(const Snap& s) {
    if (s.raw) {
        FILE* f = std::fopen(s.path.c_str(), "wb");
        if (!f) return false;
        bool ok = std::fwrite(ActualPlane, 1, PLANESIZE, f) == static_cast<size_t>(PLANESIZE);
        return std::fclose(f) == 0 && ok;
    }
    QImage img(PLANEWIDTH, PLANEHEIGHT, QImage::Format_RGB888);
    for (int y = 0; y < PLANEHEIGHT; ++y) {
        const unsigned char* src = ActualPlane + static_cast<long>(y) * PLANEROWBYTES;
        unsigned char* dst = img.scanLine(y);
        for (int x = 0; x < PLANEWIDTH; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return img.save(QString::fromStdString(s.path), "PNG");
}

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "quorvane-cli play: %s\n", problem);
    std::fputs(PLAYHELP, stderr);
    return 2;
}

} // namespace

static int RunPlay(const QStringList& args) {
    QCommandLineParser parser;
    QCommandLineOption help(QStringList{"h", "help"});
    QCommandLineOption project("project", "", "FILE");
    QCommandLineOption home("home", "", "DIR");
    QCommandLineOption steps("steps", "", "N");
    QCommandLineOption stepms("step-ms", "", "MS");
    QCommandLineOption at("at", "", "STEP:ACTION");
    QCommandLineOption snap("snap", "", "STEP:OUT");
    QCommandLineOption snapraw("snap-raw", "", "STEP:OUT");
    QCommandLineOption seed("seed", "", "N");
    parser.addOptions({help, project, home, steps, stepms, at, snap, snapraw, seed});
    parser.addPositionalArgument("SCRIPT", "");
    if (!parser.parse(args)) return Usage(parser.errorText().toLocal8Bit().constData());
    if (parser.isSet(help)) {
        std::fputs(PLAYHELP, stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1) return Usage("one SCRIPT expected");

    long maxsteps = 200000;
    unsigned ms = 33;
    bool ok = true;
    if (parser.isSet(steps)) {
        maxsteps = parser.value(steps).toLong(&ok);
        if (!ok || maxsteps < 0) return Usage("--steps wants a count");
    }
    if (parser.isSet(stepms)) {
        ms = parser.value(stepms).toUInt(&ok);
        if (!ok) return Usage("--step-ms wants milliseconds");
    }
    std::multimap<long, Action> actions;
    for (const QString& v : parser.values(at)) {
        long s;
        QString rest;
        Action a;
        if (!ParseStep(v, &s, &rest) || !ParseAction(rest, &a)) return Usage("bad --at");
        actions.emplace(s, a);
    }
    std::multimap<long, Snap> snaps;
    for (int raw = 0; raw < 2; ++raw) {
        for (const QString& v : parser.values(raw ? snapraw : snap)) {
            long s;
            QString rest;
            if (!ParseStep(v, &s, &rest) || rest.isEmpty()) return Usage("bad --snap");
            snaps.emplace(s, Snap{raw != 0, rest.toStdString()});
        }
    }
    if (parser.isSet(seed)) {
        uint32_t sv = parser.value(seed).toUInt(&ok);
        if (!ok) return Usage("--seed wants a number");
        PlaybkFixSeed(true, sv);
    }

    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stdout);
    CliSetHome(parser.value(home));
    QByteArray prj;
    if (parser.isSet(project)) {
        prj = parser.value(project).toLocal8Bit();
    } else {
        prj = QByteArray(defpname) + "PROJECTS/DEFAULT.PRJ";
        if (!PlatFileExists(prj.constData())) prj.clear();
    }
    if (!prj.isEmpty()) LoadProject(prj.constData(), &theprefs);
    if (AllocPlanes() != 0) {
        std::fprintf(stderr, "quorvane-cli play: out of memory\n");
        return 1;
    }

    static const PlatWindowClass mainclass = {"QuorvanePlayMain", MainProc, false, false, 0};
    static const PlatWindowClass dispclass = {"QuorvanePlayDisplay", DisplayProc, false, false, 0};
    PlatRegisterClass(&mainclass);
    PlatRegisterClass(&dispclass);
    hwndmain = PlatCreateWindow("QuorvanePlayMain", "Quorvane", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                nullptr, 0);
    cdidispwnd = PlatCreateWindow("QuorvanePlayDisplay", "", WS_CHILD | WS_VISIBLE, 0, 0,
                                  PLANEWIDTH, PLANEHEIGHT + 20, hwndmain, 1);
    mulMode = 0;

    uint32_t clock = 0;
    HeadlessSetTickCount(clock);
    QByteArray script = parser.positionalArguments()[0].toLocal8Bit();
    long ran = 0;
    if (PlaybkStart(hwndmain, script.constData()) == 0) {
        Playbkpp();
        for (long s = 1; s <= maxsteps && playingback; ++s) {
            auto range = actions.equal_range(s);
            for (auto it = range.first; it != range.second; ++it)
                RunAction(it->second);
            clock += ms;
            HeadlessSetTickCount(clock);
            if (!HeadlessFireTimer(hwndmain, 1) && playingback) Playbkinterrupt();
            ran = s;
            auto sr = snaps.equal_range(s);
            for (auto it = sr.first; it != sr.second; ++it)
                if (!WriteSnap(it->second))
                    std::fprintf(stderr, "quorvane-cli play: cannot write %s\n",
                                 it->second.path.c_str());
        }
    }
    for (const auto& [s, sn] : snaps)
        if (s > ran)
            std::fprintf(stderr, "quorvane-cli play: no step %ld ran for %s\n", s, sn.path.c_str());
    std::printf("steps=%ld frames=%d playing=%d\n", ran, playedframestotal, playingback ? 1 : 0);
    std::fflush(stdout);

    bool error = false;
    for (const HeadlessMessageBox& b : driver->boxes)
        if (b.title == "Error") error = true;
    PlaybkStop();
    PlatDestroyWindow(hwndmain);
    hwndmain = cdidispwnd = nullptr;
    FreePlanes();
    return error ? 1 : 0;
}

static CliRegistrar playregistrar({"play", "plays a script headless and reports what it did",
                                   RunPlay});
