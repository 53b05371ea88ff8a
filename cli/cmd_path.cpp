// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli path: converts one path between the target and the PC side
// through a project's path table.
#include "cli/cli.h"

#include "platform/headless/headless.h"
#include "project/prefs.h"

#include <cstdio>

static const char PATHHELP[] =
    "usage: quorvane-cli path --project FILE (--to-pc | --to-os9) PATH\n"
    "\n"
    "Loads the project FILE and converts PATH with its path table: --to-pc\n"
    "maps a target path to a PC path, --to-os9 a PC path to a target path\n"
    "(with the file name in lower case). Prints the result; exit status 1 when\n"
    "no mapping matched or the project could not be loaded.\n";

static int RunPath(const QStringList& args) {
    QCommandLineOption project("project", "", "FILE");
    QCommandLineOption topc("to-pc");
    QCommandLineOption toos9("to-os9");
    CliArgs cli{"path", PATHHELP};
    if (int rc = CliParse(cli, args, {project, topc, toos9}, 1); rc >= 0) return rc;
    if (!cli.parser.isSet(project) || cli.parser.value(project).isEmpty() ||
        cli.parser.isSet(topc) == cli.parser.isSet(toos9))
        return CliUsage(cli);
    QByteArray prj = CliValue(cli, project);
    QByteArray path = CliPositional(cli, 0);
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    size_t shown = driver->boxes.size();
    if (InitPrefs() != 0) {
        std::fprintf(stderr, "quorvane-cli path: out of memory\n");
        return 1;
    }
    LoadProject(prj.constData(), &theprefs);
    if (driver->boxes.size() > shown) return 1;
    char result[PATHBUFSIZE];
    int r;
    if (cli.parser.isSet(topc)) {
        r = ParsePathToPC(path.constData(), result, theprefs.quopaths, theprefs.pcpaths);
    } else {
        r = ParsePathToOS9(path.constData(), result, theprefs.quopaths, theprefs.pcpaths);
        if (r == 0) MakeFilenameLower(result);
    }
    if (r != 0) {
        std::fprintf(stderr, "quorvane-cli path: no mapping matches %s\n", path.constData());
        return 1;
    }
    std::printf("%s\n", result);
    return 0;
}

static CliRegistrar pathcommand({"path", "convert a path between target and PC form", RunPath});
