// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli path: converts one path between the target and the PC side
// through a project's path table.
#include "cli/commands.h"

#include "platform/headless/headless.h"
#include "project/prefs.h"

#include <cstdio>
#include <cstring>

#include <strings.h>

static const char PATHHELP[] =
    "usage: quorvane-cli path --project FILE (--to-pc | --to-os9) PATH\n"
    "\n"
    "Loads the project FILE and converts PATH with its path table: --to-pc\n"
    "maps a target path to a PC path, --to-os9 a PC path to a target path\n"
    "(with the file name in lower case). Prints the result; exit status 1 when\n"
    "no mapping matched (an empty entry of the table maps nothing) or the\n"
    "project could not be loaded.\n";

// The path table takes the first entry whose prefix begins the path, and an
// empty entry begins every path: converted through it, a path comes back
// as it was (with its directories in capitals), which is no mapping at all.
static bool MapsThroughAnEntry(const std::string& path, bool topc) {
    for (int i = 0; i < PREFNUMPATHS; ++i) {
        const char* prefix = topc ? theprefs.quopaths[i] : theprefs.pcpaths[i];
        const size_t n = std::strlen(prefix);
        if (n <= path.size() && strncasecmp(path.c_str(), prefix, n) == 0) return n > 0;
    }
    return false;
}

int CliPath(const CliArgv& args) {
    CliArgs cli("path", PATHHELP);
    if (int rc = CliParse(cli, args, {{"project", 0, true}, {"to-pc"}, {"to-os9"}}, 1, 1,
                          "one PATH expected");
        rc >= 0)
        return rc;
    if (cli.Value("project").empty()) return CliUsage(cli, "--project FILE is needed");
    if (cli.IsSet("to-pc") == cli.IsSet("to-os9"))
        return CliUsage(cli, "one of --to-pc and --to-os9 is needed");
    const std::string prj = cli.Value("project");
    const std::string path = cli.Positional(0);
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    size_t shown = driver->boxes.size();
    LoadProject(prj.c_str(), &theprefs);
    if (driver->boxes.size() > shown) {
        CliFail(prj, CliLoadProblem(prj, driver, shown, "the project could not be loaded"));
        return 1;
    }
    char result[PATHBUFSIZE];
    int r;
    if (cli.IsSet("to-pc")) {
        r = ParsePathToPC(path.c_str(), result, theprefs.quopaths, theprefs.pcpaths);
    } else {
        r = ParsePathToOS9(path.c_str(), result, theprefs.quopaths, theprefs.pcpaths);
        if (r == 0) MakeFilenameLower(result);
    }
    if (r != 0 || !MapsThroughAnEntry(path, cli.IsSet("to-pc"))) {
        CliFail(path, "no mapping matches");
        return 1;
    }
    std::printf("%s\n", result);
    return 0;
}
