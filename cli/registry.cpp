// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch of quorvane-cli, built into both of its programs: the table
// of cli/commands.h, with the rows the program does not hold left empty.
// Each program supplies CliProgramStart, CliProgramEnd and CliRunEngine
// (cli/front.cpp, cli/engine.cpp).
#include "cli/registry.h"

#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(const CliArgv& args); // nullptr: the engine runs it
};

#if QUORVANE_CLI_FRONT
#define QUORVANE_CLI_RUN_ENGINE(function) nullptr
#else
#define QUORVANE_CLI_RUN_ENGINE(function) (&function)
#endif
#define QUORVANE_CLI_RUN_FRONT(function) (&function)
#define QUORVANE_CLI_ROW(name, function, where, summary)                                           \
    {#name, summary, QUORVANE_CLI_RUN_##where(function)},
const CliCommand commands[] = {QUORVANE_CLI_COMMANDS(QUORVANE_CLI_ROW)};
#undef QUORVANE_CLI_ROW

// A subcommand's name as typed: the table's '_' is a '-'.
std::string Spelled(const char* name) {
    std::string s(name);
    for (char& c : s)
        if (c == '_') c = '-';
    return s;
}

const CliCommand* Find(const char* name) {
    for (const CliCommand& c : commands)
        if (Spelled(c.name) == name) return &c;
    return nullptr;
}

void Usage() {
    std::printf("usage: quorvane-cli COMMAND [options]\n\ncommands:\n");
    for (const CliCommand& c : commands)
        std::printf("  %-12s %s\n", Spelled(c.name).c_str(), c.summary);
    std::printf("\n'quorvane-cli COMMAND --help' describes a command; "
                "'quorvane-cli --version' prints the version.\n");
}

int TopUsage(const char* problem) {
    std::fprintf(stderr, "quorvane-cli: %s\nTry 'quorvane-cli --help'\n", problem);
    return 2;
}

char** startargv = nullptr;

} // namespace

void CliNeedEngine() {
#if QUORVANE_CLI_FRONT
    std::exit(CliRunEngine(startargv));
#endif
}

// Output that could not be written is a failure like any other: a full disk
// or a closed pipe must not look like success to a script.
static int FinishStdout(const char* name, int rc) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quorvane-cli %s: cannot write standard output: %s\n", name,
                     std::strerror(errno));
        return rc > 1 ? rc : 1;
    }
    return rc;
}

int CliMain(int argc, char** argv) {
    startargv = argv;
    if (argc < 2) return TopUsage("no command given");
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0 ||
        std::strcmp(first, "help") == 0) {
        Usage();
        return FinishStdout("help", 0);
    }
    if (std::strcmp(first, "--version") == 0) return CliVersion(argv);
    const CliCommand* cmd = Find(first);
    if (!cmd) {
        const std::string problem = std::string("unknown command '") + first + "'";
        return TopUsage(problem.c_str());
    }
#if QUORVANE_CLI_FRONT
    if (!cmd->run) return CliRunEngine(argv);
#endif
    CliArgv args{"quorvane-cli " + Spelled(cmd->name)};
    for (int i = 2; i < argc; ++i)
        args.emplace_back(argv[i]);
    if (int rc = CliProgramStart(); rc != 0) return rc;
    int rc = cmd->run(args);
    rc = FinishStdout(Spelled(cmd->name).c_str(), rc);
    CliProgramEnd();
    return rc;
}
