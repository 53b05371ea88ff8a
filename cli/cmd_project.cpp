// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli project: reads a project file and prints the record it gives.
#include "cli/commands.h"

#include "platform/headless/headless.h"
#include "project/prefs.h"

#include <cstdio>

// Loads one project file into the global theprefs and prints the result as key=value lines. The
// input is resolved to a path first, then the loader runs under a scripted driver that collects
// its message boxes. The listing is printed after a failed load too, so a caller must go by the
// exit status.
static const char PROJECTHELP[] =
    "usage: quorvane-cli project FILE [--ignore-interrupted-save]\n"
    "\n"
    "Loads the project FILE and prints its path table (quopaths[i]= and\n"
    "pcpaths[i]= for i 0 to 7), its eleven default directories, mpegplay= and\n"
    "scriptdefdur=. FILE - reads standard input. Exit status 1 when the project\n"
    "could not be loaded.\n"
    "\n"
    "A file whose last save was interrupted (its backup .NAME.qvsave lies beside\n"
    "it) is refused with exit status 1, saying where the earlier text is, unless\n"
    "--ignore-interrupted-save is given.\n";

int CliProject(const CliArgv& args) {
    CliArgs cli("project", PROJECTHELP);
    if (int rc = CliParse(cli, args, {CLIIGNOREINTERRUPTED}, 1, 1, "one FILE expected"); rc >= 0)
        return rc;
    const std::string file = cli.Positional(0);
    if (int rc = CliRefuseInterrupted(cli, file); rc >= 0) return rc;
    CliTempFile input;
    std::string path;
    if (!CliInputPath(file, &input, &path)) return 1;
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    size_t shown = driver->boxes.size();
    // Cleared first, so the value printed at the end cannot be one left from before this load.
    scriptdefdur = 0;
    LoadProject(path.c_str(), &theprefs);
    // A box more than before the call is what marks the load as failed.
    const bool failed = driver->boxes.size() > shown;
    if (failed) CliFail(file, CliLoadProblem(path, driver, shown, "not a project file"));
    for (int i = 0; i < PREFNUMPATHS; ++i) {
        std::printf("quopaths[%d]=%s\n", i, theprefs.quopaths[i]);
        std::printf("pcpaths[%d]=%s\n", i, theprefs.pcpaths[i]);
    }
    // Each row pairs a key with a pointer to a member of theprefs, so a row added to prefkinds is
    // printed without a change here.
    for (const PREFKIND& kind : prefkinds)
        std::printf("%s=%s\n", kind.key, theprefs.*kind.field);
    std::printf("mpegplay=%d\nscriptdefdur=%d\n", theprefs.mpegplay, scriptdefdur);
    std::fflush(stdout);
    return failed ? 1 : 0;
}
