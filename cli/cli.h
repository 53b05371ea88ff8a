// quorvane-cli: subcommands register themselves here; main() dispatches.
#pragma once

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
