// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli as started: decoding a picture needs nothing but the loader,
// the file layer and a PNG writer, so this small program does it itself,
// without loading any Qt library or the windowing layer, and starts in a
// millisecond or two. Every other subcommand, and the usage text, belong to
// quorvane-cli-engine beside it, which this program becomes through exec with
// the same arguments, so scripts see one tool.
#include "cli/cli.h"

#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

static std::map<std::string, CliCommand>& Commands() {
    static std::map<std::string, CliCommand> commands;
    return commands;
}

CliRegistrar::CliRegistrar(const CliCommand& cmd) {
    Commands()[cmd.name] = cmd;
}

// The file layer's warnings (an output that is a directory or read-only,
// several files matching a name) appear as every quorvane-cli box does:
// "TITLE: TEXT" on standard error, answered as the headless driver answers.
// Defined here, the windowing core is not linked into this program at all.
int PlatMessageBox(WindowHandle, const char* text, const char* title, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
    return PlatDefaultAnswer(flags);
}

int main(int argc, char** argv) {
    if (argc >= 2) {
        auto it = Commands().find(argv[1]);
        if (it != Commands().end() && it->second.runplain) {
            std::vector<std::string> sub{"quorvane-cli " + it->first};
            for (int i = 2; i < argc; ++i)
                sub.emplace_back(argv[i]);
            return it->second.runplain(sub);
        }
    }
    char dir[4096];
    PlatExecutableDir(dir, sizeof dir);
    // Only the engine installed beside this program, never one found
    // relative to the working directory.
    if (dir[0] != '/') {
        std::fprintf(stderr, "quorvane-cli: cannot tell where this program is installed\n");
        return 2;
    }
    const std::string engine = std::string(dir) + "quorvane-cli-engine";
    execv(engine.c_str(), argv);
    std::fprintf(stderr, "quorvane-cli: cannot start %s: %s\n", engine.c_str(),
                 std::strerror(errno));
    return 2;
}
