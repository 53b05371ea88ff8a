// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane: the desktop program on the Qt backend.
#include "app/shell.h"
#include "app/sound.h"

#include "platform/platform.h"
#include "quorvane_version.h"

#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const char HELP[] =
    "usage: quorvane [--version] [--help] [--quit-after-start] [FILE...]\n"
    "\n"
    "Previews, edits and checks CD-i titles. Each FILE opens as the File menu's\n"
    "Open would: a script (.scr) in the Script Creator, a menu (.mnu) in the Menu\n"
    "Creator, a project (.prj) as the project, a CD-i picture on the CD-i display;\n"
    "of several files of one kind the first is opened.\n"
    "\n"
    "  --help              prints this text and exits\n"
    "  --version           prints the version and the version of Qt, and exits\n"
    "  --quit-after-start  quits as soon as the main window is up\n"
    "\n"
    "Qt's own options (-platform NAME, -style NAME, ...) are accepted as well.\n"
    "For work without a display, use quorvane-cli.\n";

// Qt's options that take no value.
bool QtFlagOption(const char* arg) {
    static const char* const flags[] = {"-reverse", "-widgetcount", "-nograb",
                                        "-dograb",  "-sync",        "-testability"};
    for (const char* o : flags)
        if (std::strcmp(arg, o) == 0 || (arg[0] == '-' && std::strcmp(arg + 1, o) == 0))
            return true;
    return false;
}

// Qt's options that take the next argument as their value: that argument is
// no file of ours.
bool QtOptionWithValue(const char* arg) {
    static const char* const withvalue[] = {"-platform",        "-platformpluginpath",
                                            "-platformtheme",   "-plugin",
                                            "-qmljsdebugger",   "-style",
                                            "-stylesheet",      "-session",
                                            "-display",         "-geometry",
                                            "-title",           "-name",
                                            "-qwindowgeometry", "-qwindowtitle",
                                            "-qwindowicon",     "-fontengine",
                                            "-dialogs"};
    for (const char* o : withvalue)
        if (std::strcmp(arg, o) == 0 || (arg[0] == '-' && std::strcmp(arg + 1, o) == 0))
            return true;
    return false;
}

// Whether Qt will find a screen: a platform chosen by the environment or on
// the command line (offscreen, for the tests) is taken as it is; otherwise
// an X or Wayland display must be named. Qt itself would abort.
bool HaveDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    for (const char* var : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(var);
        if (v && v[0]) return true;
    }
    return false;
}

int TellBox(WindowHandle, const char* text, const char* title, unsigned flags) {
    std::string line = text ? text : "";
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "quorvane: %s: %s\n", title ? title : "", line.c_str());
    return PlatClosedBoxAnswer(flags);
}

} // namespace

int main(int argc, char** argv) {
    // Our own options come out of argv before Qt sees it; Qt's own (such as
    // -platform) stay, and so do the files, which are opened after start-up.
    int kept = 1;
    static const char* files[256];
    int nfiles = 0, extra = 0;
    bool onlyfiles = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!onlyfiles && std::strcmp(arg, "--version") == 0) {
            std::printf("quorvane %s (Qt %s)\n", QUORVANE_VERSION, qVersion());
            return 0;
        }
        if (!onlyfiles && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(HELP, stdout);
            return 0;
        }
        if (!onlyfiles && std::strcmp(arg, "--quit-after-start") == 0) {
            shellquitafterstart = 1;
        } else if (!onlyfiles && std::strcmp(arg, "--") == 0) {
            onlyfiles = true;
        } else if (!onlyfiles && arg[0] == '-' && arg[1]) {
            // Refused here, before any window: Qt would pass over it, and the
            // program would start as if nothing had been asked.
            if (!QtFlagOption(arg) && !QtOptionWithValue(arg)) {
                std::fprintf(stderr, "quorvane: unknown option '%s' (quorvane --help lists them)\n",
                             arg);
                return 2;
            }
            argv[kept++] = argv[i];
            if (QtOptionWithValue(arg) && i + 1 < argc) argv[kept++] = argv[++i];
        } else if (nfiles < static_cast<int>(sizeof files / sizeof files[0])) {
            files[nfiles++] = arg;
        } else {
            ++extra;
        }
    }
    argv[kept] = nullptr;
    argc = kept;
    if (extra)
        std::fprintf(stderr, "quorvane: %d more files named than the %d looked at\n", extra,
                     static_cast<int>(sizeof files / sizeof files[0]));
    if (!HaveDisplay(argc, argv)) {
        std::fputs("quorvane: no display; use quorvane-cli for work without one\n", stderr);
        return 2;
    }
    shellstartfiles = files;
    shellstartcount = nfiles;
    if (PlatInit(PlatBackend::Qt, &argc, argv) != 0) return 1;
    // A start that quits at once has nobody to answer a box: each one is
    // written to stderr and answered as if closed.
    if (shellquitafterstart) PlatSetMessageSink(TellBox);
    // The output listens from the start, so that even a playback begun at
    // once is heard (it opens the output, and the module, itself); the
    // output and the libraries its module loads are opened a moment after
    // the main window is up and painted, so the window does not wait for
    // them. A start that quits at once never loads them.
    constexpr int SoundAfterStartMs = 300;
    const std::unique_ptr<SoundSink> sound = NewQtSoundSink();
    ShellSetSoundSinkCold(sound.get());
    QTimer::singleShot(SoundAfterStartMs, [] { ShellWarmSoundSink(); });
    const int code = WinMain();
    ShellSetSoundSink(nullptr);
    PlatShutdown();
    return code == -1 ? 1 : code;
}
