// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli analyse: runs the analysis of a title without windows, writes
// ANALYSIS.TXT in the home directory and prints the same report.
#include "cli/commands.h"
#include "platform/files.h"

#include "analysis/analysis.h"
#include "platform/headless/headless.h"
#include "project/prefs.h"

#include <cstdio>
#include <string>

// Runs one analysis and turns its outcome into an exit status. The command line is parsed first,
// then CliOpenTitle fills in the script path that Analyse works on. Analyse leaves its report in a
// file and its warning counts in globals, and CliAnalyse picks up both: it reads the file back,
// prints it with LF line ends and derives the status from the counts. Each stage returns early on
// failure, so nothing reaches standard output unless a report was made and could be read.
static const char ANALYSEHELP[] =
    "usage: quorvane-cli analyse SCRIPT [--project FILE] [--home DIR] [--single]\n"
    "                               [--ignore-interrupted-save]\n"
    "\n"
    "Analyses the script SCRIPT (a PC path or a target path such as\n"
    "/h0/SCRIPTS/INTRO.SCR) and, unless --single is given,\n"
    "every script it reaches through branches, menu hotspots and menu timeouts.\n"
    "The path table comes from the project FILE (default DIR/PROJECTS/DEFAULT.PRJ\n"
    "when it exists). Without --project, a SCRIPT that lies outside every\n"
    "directory the default project maps is analysed through its title's\n"
    "project: a .prj file in one of the four directories above SCRIPT whose\n"
    "path table maps it (said on standard error). The report is written to DIR/ANALYSIS.TXT (CR LF "
    "line\n"
    "ends) and printed on standard output with LF line ends. DIR defaults to\n"
    "the program directory: the directory of quorvane-cli when it holds\n"
    "QUOR.CL8, else $XDG_DATA_HOME/quorvane (~/.local/share/quorvane). Message\n"
    "boxes go to standard error as TITLE: TEXT.\n"
    "\n"
    "Exit status: 0 when the report counts no warnings, 1 when it counts any,\n"
    "2 when no report could be made (or on wrong usage, or when the project\n"
    "FILE could not be loaded).\n"
    "\n"
    "A file whose last save was interrupted (its backup .NAME.qvsave lies beside\n"
    "it) is refused with exit status 1, saying where the earlier text is, unless\n"
    "--ignore-interrupted-save is given.\n";

int CliAnalyse(const CliArgv& args) {
    CliArgs cli("analyse", ANALYSEHELP);
    // A result of 0 or more is a final exit status and ends the command here; a negative one means
    // the arguments were accepted and work goes on. CliTitleArgs below follows the same rule.
    if (int rc = CliParse(
            cli, args, {{"project", 0, true}, {"home", 0, true}, {"single"}, CLIIGNOREINTERRUPTED},
            1, 1, "one SCRIPT expected");
        rc >= 0)
        return rc;
    if (int rc = CliTitleArgs(cli); rc >= 0) return rc;
    scriptdefdur = 0;
    std::string script;
    if (!CliOpenTitle(cli, &script)) return 2;
    // The report's "in N second(s)" is the time the analysis took.
    HeadlessFollowRealClock(true);
    // The real clock is followed only around this call, and is switched off again before the
    // result is looked at, so the failure return below cannot leave it on.
    const int analysed = Analyse(script.c_str(), cli.IsSet("single") ? 1 : 0);
    HeadlessFollowRealClock(false);
    if (analysed != 0) {
        // A message is printed here only when CliReadProblem has a reason to give. Without one the
        // status is still 2.
        if (const std::string why = CliReadProblem(script); !why.empty())
            CliFail(cli.Positional(0), why);
        return 2;
    }

    // The name is appended without a separator, so defpname has to end in one already.
    std::string report = std::string(defpname) + "ANALYSIS.TXT";
    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(report.c_str(), 64L * 1024 * 1024, &data, &size, &toolarge) != 0) {
        CliFail(report, CliReadProblem(report).empty() ? "cannot be read" : CliReadProblem(report));
        return 2;
    }
    std::string text;
    text.reserve(static_cast<size_t>(size));
    for (long i = 0; i < size; ++i) {
        // Drops a CR only when an LF follows it: the four bytes A CR LF B become A LF B. A lone
        // CR, or one that is the last byte, is kept. The bound is tested before data[i + 1] is
        // read.
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        text += static_cast<char>(data[i]);
    }
    PlatFreeBlock(data);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // All three counters must be zero for status 0; a single warning in one of them gives 1.
    return anwarnt == 0 && anwarne == 0 && anwarno == 0 ? 0 : 1;
}
