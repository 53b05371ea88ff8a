// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli check: the author checks of a title without windows; writes
// CHECKS.TXT in the home directory and prints each finding.
#include "checks/checks.h"
#include "cli/commands.h"

#include <cstdio>
#include <string>

// Runs the author checks on one title and reports the findings twice, to a file and to standard
// output. Once the arguments are parsed and CliOpenTitle has given the script path, AuthorChecks
// collects the findings and AuthorChecksReport writes the report file. Printing comes last, so
// findings appear on standard output only after the report call has succeeded. The exit status
// tells a title with findings (1) from a run that could not finish (2).
static const char CHECKHELP[] =
    "usage: quorvane-cli check SCRIPT [--project FILE] [--home DIR]\n"
    "                             [--ignore-interrupted-save]\n"
    "\n"
    "Walks the title from SCRIPT (a PC path or a target path) as analyse does,\n"
    "through branches, menu hotspots and menu timeouts, and looks for what the\n"
    "preview does not show: a last line that changes the picture, a Menu line\n"
    "no Wait follows, hotspots outside their picture or covered by another, a\n"
    "missing menu picture, timeouts without a timeout script and the reverse,\n"
    "Play and Loop files that cannot be played, a sound longer than the script\n"
    "that plays it, scripts of the title's directories that nothing reaches,\n"
    "branch loops that never wait, Text outside the plane, and pictures whose\n"
    "coding does not match their extension. Each finding is printed as\n"
    "FILE:LINE: TEXT [tag] and written to DIR/CHECKS.TXT (CR LF line ends)\n"
    "with the same lines. The project and DIR are found as analyse finds\n"
    "them.\n"
    "\n"
    "Exit status: 0 when nothing was found, 1 when something was, 2 when SCRIPT\n"
    "cannot be read or CHECKS.TXT not written (or on wrong usage, or when the\n"
    "project FILE could not be loaded).\n"
    "\n"
    "A file whose last save was interrupted (its backup .NAME.qvsave lies beside\n"
    "it) is refused with exit status 1, saying where the earlier text is, unless\n"
    "--ignore-interrupted-save is given.\n";

int CliCheck(const CliArgv& args) {
    CliArgs cli("check", CHECKHELP);
    // The limits 1, 1 ask for exactly one SCRIPT. A negative result lets the command go on, while
    // 0 or more is returned as the exit status.
    if (int rc =
            CliParse(cli, args, {{"project", 0, true}, {"home", 0, true}, CLIIGNOREINTERRUPTED}, 1,
                     1, "one SCRIPT expected");
        rc >= 0)
        return rc;
    if (int rc = CliTitleArgs(cli); rc >= 0) return rc;
    std::string script;
    if (!CliOpenTitle(cli, &script)) return 2;

    std::vector<CHECKFINDING> findings;
    // A nonzero result means the checks could not be run, which is different from an empty list of
    // findings. The reason from CliReadProblem is preferred; when it has none, the fixed text
    // stands in, so the user is always told something.
    if (AuthorChecks(script.c_str(), &findings) != 0) {
        CliFail(cli.Positional(0), CliReadProblem(script).empty() ? "cannot be read as a script"
                                                                  : CliReadProblem(script));
        return 2;
    }
    std::string path;
    // Only a negative result is a failure. Returning here skips the printing below, so status 2
    // comes without a list of findings.
    if (AuthorChecksReport(script.c_str(), &path) < 0) return 2;
    for (const CHECKFINDING& f : findings)
        std::printf("%s\n", AuthorCheckLine(f).c_str());
    std::fflush(stdout);
    // The status depends on whether there are findings, not on how many: 1 finding and 50 findings
    // both give 1.
    return findings.empty() ? 0 : 1;
}
