// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli analyse: runs the analysis of a title without windows, writes
// ANALYSIS.TXT in the home directory and prints the same report.
#include "cli/cli.h"

#include "analysis/analysis.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "project/prefs.h"

#include <cstdio>
#include <string>

static const char ANALYSEHELP[] =
    "usage: quorvane-cli analyse SCRIPT [--project FILE] [--home DIR] [--single]\n"
    "\n"
    "Analyses the script at the PC path SCRIPT and, unless --single is given,\n"
    "every script it reaches through branches, menu hotspots and menu timeouts.\n"
    "The path table comes from the project FILE (default DIR/PROJECTS/DEFAULT.PRJ\n"
    "when it exists). The report is written to DIR/ANALYSIS.TXT (CR LF line\n"
    "ends) and printed on standard output with LF line ends. DIR defaults to\n"
    "the program directory: the directory of quorvane-cli when it holds\n"
    "QUOR.CL8, else $XDG_DATA_HOME/quorvane (~/.local/share/quorvane). Message\n"
    "boxes go to standard error as TITLE: TEXT.\n"
    "\n"
    "Exit status: 0 when the report counts no warnings, 1 when it counts any,\n"
    "2 when no report could be made (or on wrong usage, or when the project\n"
    "FILE could not be loaded).\n";

static int RunAnalyse(const QStringList& args) {
    QCommandLineOption project("project", "", "FILE");
    QCommandLineOption home("home", "", "DIR");
    QCommandLineOption single("single");
    CliArgs cli{"analyse", ANALYSEHELP};
    if (int rc = CliParse(cli, args, {project, home, single}, 1); rc >= 0) return rc;
    if (cli.parser.positionalArguments()[0].isEmpty() ||
        (cli.parser.isSet(project) && cli.parser.value(project).isEmpty()) ||
        (cli.parser.isSet(home) && cli.parser.value(home).isEmpty()))
        return CliUsage(cli);

    CliSetHome(cli.parser.isSet(home) ? QString::fromLatin1(CliAbsolute(CliValue(cli, home)))
                                      : QString());
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    if (InitPrefs() != 0) {
        std::fprintf(stderr, "quorvane-cli analyse: out of memory\n");
        return 2;
    }
    scriptdefdur = 0;
    // A default project that does not load leaves the table empty; one named
    // on the command line must load.
    if (CliLoadProject(cli, project, driver, nullptr) != 0 && cli.parser.isSet(project)) return 2;

    // The path table holds absolute directories, so a relative SCRIPT is
    // taken from the current directory.
    QByteArray script = CliAbsolute(CliPositional(cli, 0));
    if (Analyse(script.constData(), cli.parser.isSet(single) ? 1 : 0) != 0) return 2;

    std::string report = std::string(defpname) + "ANALYSIS.TXT";
    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(report.c_str(), 64L * 1024 * 1024, &data, &size, &toolarge) != 0) {
        std::fprintf(stderr, "quorvane-cli analyse: cannot read %s\n", report.c_str());
        return 2;
    }
    std::string text;
    text.reserve(static_cast<size_t>(size));
    for (long i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        text += static_cast<char>(data[i]);
    }
    PlatFreeBlock(data);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return anwarnt == 0 && anwarne == 0 && anwarno == 0 ? 0 : 1;
}

static CliRegistrar analysecommand({"analyse",
                                    "check a title for missing files and close picture changes",
                                    RunAnalyse});
