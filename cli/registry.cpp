// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch of quorvane-cli, built into both of its programs: the table
// of cli/commands.h, with the rows the program does not hold left empty.
// Each program supplies CliProgramStart, CliProgramEnd and CliRunEngine
// (cli/front.cpp, cli/engine.cpp).
#include "cli/registry.h"

#include "cli/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
// A row for each subcommand; its where column (ENGINE, FRONT) picks
// QUORVANE_CLI_RUN_ENGINE or QUORVANE_CLI_RUN_FRONT above.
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
    std::printf("\n'quorvane-cli COMMAND --help' (or 'quorvane-cli help COMMAND') describes a "
                "command;\n'quorvane-cli --version' prints the version.\n");
}

// How many single-letter edits (an insertion, a deletion, a change, or two
// neighbours swapped) turn a into b.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The command a mistyped name most likely meant: the nearest within two
// edits (and fewer than the name has letters), or none.
const CliCommand* Nearest(const std::string& name) {
    const CliCommand* best = nullptr;
    size_t bestdistance = 3;
    for (const CliCommand& c : commands) {
        const size_t d = EditDistance(name, Spelled(c.name));
        if (d < bestdistance && d < name.size()) {
            best = &c;
            bestdistance = d;
        }
    }
    return best;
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
static int FinishStdout(int rc) {
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !CliStdoutFailureTold()) {
        std::fprintf(stderr, "quorvane-cli: standard output: %s\n", std::strerror(errno));
        return rc > 1 ? rc : 1;
    }
    return rc;
}

int CliMain(int argc, char** argv) {
    startargv = argv;
    if (argc < 2) return TopUsage("no command given");
    const char* first = argv[1];
    // "help COMMAND" is "COMMAND --help".
    const bool helpfor = std::strcmp(first, "help") == 0 && argc >= 3;
    if (!helpfor && (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0 ||
                     std::strcmp(first, "help") == 0)) {
        Usage();
        return FinishStdout(0);
    }
    if (std::strcmp(first, "--version") == 0) return CliVersion(argv);
    if (first[0] == '-') return TopUsage((std::string("unknown option '") + first + "'").c_str());
    const char* name = helpfor ? argv[2] : first;
    const CliCommand* cmd = Find(name);
    if (!cmd) {
        std::string problem = std::string("unknown command '") + name + "'";
        if (const CliCommand* near = Nearest(name))
            problem += "; did you mean '" + Spelled(near->name) + "'?";
        return TopUsage(problem.c_str());
    }
    // --version means the version wherever it stands among the options.
    if (!helpfor)
        for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
            if (std::strcmp(argv[i], "--version") == 0) return CliVersion(argv);
#if QUORVANE_CLI_FRONT
    if (!cmd->run) return CliRunEngine(argv);
#endif
    CliArgv args{"quorvane-cli " + Spelled(cmd->name)};
    if (helpfor) args.emplace_back("--help");
    for (int i = helpfor ? 3 : 2; i < argc; ++i)
        args.emplace_back(argv[i]);
    if (int rc = CliProgramStart(); rc != 0) return rc;
    int rc = cmd->run(args);
    rc = FinishStdout(rc);
    CliProgramEnd();
    return rc;
}
