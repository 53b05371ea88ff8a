// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands' shared parsing of their arguments (see cli.h).
#include "cli/cli.h"

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "project/prefs.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

// Turns a subcommand's argument list into options and hands their values out as Latin-1 bytes.
// CliParse comes first and fills cli.parser; CliPositional, CliValue and CliOutput then read from
// that parser. CliLoadProject falls back on a path built from the global defpname, so that must
// hold the program directory by then.
int CliParse(CliArgs& cli, const QStringList& args, const QList<QCommandLineOption>& options,
             int positional, const char* countproblem) {
    QCommandLineOption help(QStringList{"h", "help"});
    cli.parser.addOption(help);
    cli.parser.addOptions(options);
    if (!cli.parser.parse(args)) return CliUsage(cli, CliBytes(cli.parser.errorText()).constData());
    // Asked before the positional arguments are counted, so --help alone prints the help and gives
    // 0 instead of the complaint about a wrong count.
    if (cli.parser.isSet(help)) {
        std::fputs(cli.help, stdout);
        return 0;
    }
    if (cli.parser.positionalArguments().size() != positional) return CliUsage(cli, countproblem);
    return -1;
}

int CliUsage(const CliArgs& cli, const char* problem) {
    if (problem) std::fprintf(stderr, "quorvane-cli %s: %s\n", cli.name, problem);
    std::fputs(cli.help, stderr);
    return 2;
}

QByteArray CliBytes(const QString& arg) {
    return arg.toLatin1();
}

QByteArray CliPositional(const CliArgs& cli, int i) {
    const QStringList p = cli.parser.positionalArguments();
    return i >= 0 && i < p.size() ? CliBytes(p[i]) : QByteArray();
}

QByteArray CliValue(const CliArgs& cli, const QCommandLineOption& option) {
    return CliBytes(cli.parser.value(option));
}

QByteArray CliOutput(const CliArgs& cli, const QCommandLineOption& option) {
    QByteArray out = CliValue(cli, option);
    PlatAllowDirectOutput(out.constData());
    return out;
}

int CliLoadProject(const CliArgs& cli, const QCommandLineOption& option, ScriptedDriver* driver,
                   QByteArray* path) {
    QByteArray prj;
    if (cli.parser.isSet(option)) {
        prj = CliValue(cli, option);
    } else {
        prj = QByteArray(defpname) + "PROJECTS/DEFAULT.PRJ";
        if (!PlatFileExists(prj.constData())) return 0;
    }
    if (path) *path = prj;
    // Failure is recognised by the boxes LoadProject adds: with 2 boxes before and 3 after the
    // result is -1, with 2 and 2 it is 0.
    size_t shown = driver->boxes.size();
    LoadProject(prj.constData(), &theprefs);
    return driver->boxes.size() > shown ? -1 : 0;
}

QByteArray CliAbsolute(const QByteArray& path) {
    if (path.startsWith('/')) return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    QByteArray abs(cwd);
    // In the root directory cwd already ends in a slash, so "a.dyv" becomes "/a.dyv" and not
    // "//a.dyv".
    if (!abs.endsWith('/')) abs += '/';
    return abs + path;
}
