// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli: subcommands register themselves here; main() dispatches.
#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>
#include <string>
#include <vector>

struct CliCommand {
    const char* name;
    const char* summary;
    // args[0] is "quorvane-cli NAME"; the rest are the subcommand's own.
    // Exit status 0 success, 1 the work found a failure, 2 wrong usage.
    int (*run)(const QStringList& args);
    // In place of run, for a subcommand that uses no Qt at all (quorvane-cli
    // then runs it without loading Qt): the same arguments as plain strings.
    int (*runplain)(const std::vector<std::string>& args) = nullptr;
};

struct CliRegistrar {
    explicit CliRegistrar(const CliCommand& cmd);
};

// Message boxes of the engine go to this stream as "TITLE: TEXT" and are
// answered with OK (or Cancel where there is no OK). Returns the driver so a
// subcommand can look at what was shown.
class ScriptedDriver;
enum class CliBoxStream { Stdout, Stderr };
ScriptedDriver* CliInstallDriver(CliBoxStream stream);

// defpname from --home (or the executable's directory), with a trailing '/'.
void CliSetHome(const QString& home);

// The front every subcommand shares: its options and -h/--help, the count of
// positional arguments, and exit status 2 with the help on standard error for
// wrong usage.
struct CliArgs {
    const char* name; // "play"
    const char* help; // printed by --help, and after wrong usage
    QCommandLineParser parser;
};
// Parses args (args[0] is "quorvane-cli NAME"). Returns -1 when the subcommand
// goes on; otherwise the status to exit with: 0 once --help printed the help,
// 2 after a parse error ("quorvane-cli NAME: ERROR" and the help) or when the
// positional arguments are not `positional` in number (the help, after
// "quorvane-cli NAME: countproblem" when that is given).
int CliParse(CliArgs& cli, const QStringList& args, const QList<QCommandLineOption>& options,
             int positional, const char* countproblem = nullptr);
// Wrong usage the subcommand found itself: "quorvane-cli NAME: PROBLEM" when
// a problem is given, then the help, on standard error. Returns 2.
int CliUsage(const CliArgs& cli, const char* problem = nullptr);
// Arguments are taken as the bytes given, whatever the locale: main() hands
// them over one byte a character (Latin-1), so every name the file system
// holds comes back exactly. Every path and text of an argument goes through
// CliBytes, never toLocal8Bit or toUtf8.
QByteArray CliBytes(const QString& arg);
// Positional argument i as the bytes given.
QByteArray CliPositional(const CliArgs& cli, int i);
// The value of an option as the bytes given.
QByteArray CliValue(const CliArgs& cli, const QCommandLineOption& option);
// The value of an option naming a file to write: as CliValue, and a device
// or a pipe named there (/dev/null, /dev/stdout) is written in place.
QByteArray CliOutput(const CliArgs& cli, const QCommandLineOption& option);
// Loads the path table: the project named by option, else
// PROJECTS/DEFAULT.PRJ of the program directory when there is one. Returns 0
// (also when there was nothing to load), or -1 when loading showed a box,
// with the project's path in *path.
class ScriptedDriver;
int CliLoadProject(const CliArgs& cli, const QCommandLineOption& option, ScriptedDriver* driver,
                   QByteArray* path);
// A path made absolute against the current directory, bytes kept.
QByteArray CliAbsolute(const QByteArray& path);
