// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli-engine: every subcommand, over the engine without windows. No
// application object: none of the subcommands shows a window, and without
// one the engine starts in a few milliseconds. The headless backend still
// answers message boxes and runs playback's timer.
#include "cli/registry.h"
#include "platform/files.h"

#include "cli/cli.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "project/prefs.h"
#include "project/progdir.h"
#include "project/titleproject.h"
#include "quorvane_installdirs.h"
#include "quorvane_version.h"

#include <QtGlobal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static ScriptedDriver clidriver;

ScriptedDriver* CliInstallDriver(CliBoxStream stream) {
    FILE* out = stream == CliBoxStream::Stdout ? stdout : stderr;
    clidriver.onbox = [out](const HeadlessMessageBox& box) {
        // A failed save's box ends with the system's reason, which the
        // subcommand tells in its own failure line: said once.
        std::string text = box.text;
        const std::string why = std::string("\n") + PlatSaveFailure();
        if (why.size() > 1 && text.size() > why.size() &&
            text.compare(text.size() - why.size(), why.size(), why) == 0)
            text.erase(text.size() - why.size());
        std::fprintf(out, "%s: %s\n", box.title.c_str(), text.c_str());
        std::fflush(out);
    };
    HeadlessSetDriver(&clidriver);
    return &clidriver;
}

void CliSetHome(const std::string& home) {
    if (home.empty()) return;
    std::string h = home;
    if (h.back() != '/') h += '/';
    // A cut directory would put the log and the report somewhere else.
    if (h.size() >= sizeof defpname) {
        std::fprintf(stderr,
                     "quorvane-cli: home directory path too long (at most %zu characters)\n",
                     sizeof defpname - 1);
        std::exit(2);
    }
    std::snprintf(defpname, sizeof defpname, "%s", h.c_str());
}

int CliLoadProject(const std::string& named, ScriptedDriver* driver, std::string* path) {
    std::string prj = named;
    if (prj.empty()) {
        prj = std::string(defpname) + "PROJECTS/DEFAULT.PRJ";
        if (!PlatFileExists(prj.c_str())) return 0;
    }
    if (path) *path = prj;
    size_t shown = driver->boxes.size();
    LoadProject(prj.c_str(), &theprefs);
    return driver->boxes.size() > shown ? -1 : 0;
}

std::string CliLoadProblem(const std::string& path, const ScriptedDriver* driver, size_t shown,
                           const char* fallback) {
    if (!CliIsStdio(path)) {
        std::string why = CliReadProblem(path);
        if (!why.empty()) return why;
    }
    if (driver && driver->boxes.size() > shown) return driver->boxes.back().text;
    return fallback;
}

std::string CliTitleFile(const std::string& name) {
    char mapped[PATHBUFSIZE] = "";
    if (ParsePathToPC(name.c_str(), mapped, theprefs.quopaths, theprefs.pcpaths) == 0 &&
        std::strcmp(mapped, name.c_str()) != 0 && PlatFileExists(mapped))
        return mapped;
    return name;
}

int CliTitleProject(const char* cmdname, bool projectnamed, const std::string& file,
                    ScriptedDriver* driver) {
    char titleprj[PATHBUFSIZE];
    const std::string abs = CliAbsolute(file);
    if (projectnamed || ProjectMapsFile(&theprefs, abs.c_str()) ||
        FindTitleProject(abs.c_str(), titleprj, sizeof titleprj) != 0)
        return 0;
    std::fprintf(stderr, "quorvane-cli %s: using the title's project %s\n", cmdname, titleprj);
    return CliLoadProject(titleprj, driver, nullptr);
}

int CliTitleArgs(const CliArgs& cli) {
    if (cli.Positional(0).empty()) return CliUsage(cli, "SCRIPT is empty");
    for (const char* o : {"project", "home"})
        if (cli.IsSet(o) && cli.Value(o).empty())
            return CliUsage(cli, std::string("--") + o + " is empty");
    for (const std::string& f : {cli.Positional(0), cli.Value("project")})
        if (int rc = CliRefuseInterrupted(cli, f); rc >= 0) return rc;
    return -1;
}

bool CliOpenTitle(const CliArgs& cli, std::string* script) {
    CliSetHome(CliAbsolute(cli.Value("home")));
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    if (CliLoadProject(cli.Value("project"), driver, nullptr) != 0 && cli.IsSet("project"))
        return false;
    // The path table holds absolute directories, so a relative SCRIPT is
    // taken from the current directory.
    *script = CliAbsolute(CliTitleFile(cli.Positional(0)));
    // A script of another title would quietly resolve through the default
    // project's directories: its own title's project is used instead.
    return CliTitleProject(cli.name, cli.IsSet("project"), *script, driver) == 0;
}

static int startargc = 0;
static char** startargv = nullptr;

int CliProgramStart() {
    PlatInit(PlatBackend::HeadlessNoApp, &startargc, startargv);
    CliInstallDriver(CliBoxStream::Stderr);
    if (InitPrefs() != 0) {
        std::fprintf(stderr, "quorvane-cli: out of memory\n");
        return 2;
    }
    // Subcommands that never touch the program directory still work, so a
    // failure here is a warning; those that do report their own.
    if (FindProgramDirectory(defpname, sizeof defpname, nullptr) != 0)
        ReportProgramDirectoryError("quorvane-cli");
    return 0;
}

void CliProgramEnd() {
    FreePrefs();
    PlatShutdown();
}

int CliVersion(char**) {
    std::printf("quorvane-cli %s (Qt %s)\n", QUORVANE_VERSION, qVersion());
    return 0;
}

int main(int argc, char** argv) {
    // Installed, the engine lives in libexec, but the data, the project
    // template and the recorder's module are found relative to the
    // programs, as for quorvane-cli itself.
    char dir[4096];
    PlatExecutableDir(dir, sizeof dir);
    if (dir[0] == '/' && std::strcmp(dir, QUORVANE_CLI_BUILD_DIR) != 0) {
        const std::string bindir = std::string(dir) + QUORVANE_ENGINE_TO_BINDIR;
        char real[PATH_MAX];
        PlatSetExecutableDir(realpath(bindir.c_str(), real) ? real : bindir.c_str());
    }
    startargc = argc;
    startargv = argv;
    return CliMain(argc, argv);
}
