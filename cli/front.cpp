// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli as started: the rows of cli/commands.h marked FRONT need
// nothing but the picture loader, the file layer and a PNG writer, so this
// program runs them itself without loading any Qt library; for every other
// row it becomes quorvane-cli-engine through exec with the same arguments.
#include "cli/registry.h"
#include "platform/files.h"

#include "cli/cli.h"
#include "platform/platform.h"
#include "quorvane_installdirs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

// The file layer's warnings (an output that is a directory or read-only,
// several files matching a name) appear as every quorvane-cli box does:
// "TITLE: TEXT" on standard error, answered as the headless driver answers.
static int PrintBox(WindowHandle, const char* text, const char* title, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
    return PlatDefaultAnswer(flags);
}

int CliProgramStart() {
    PlatSetMessageSink(PrintBox);
    return 0;
}

void CliProgramEnd() {}

// Only the engine installed with this program (in libexec, relative to this
// program, so a staged or moved installation works), or beside it in the
// build tree; never one found relative to the working directory.
static std::string CliEnginePath() {
    char dir[4096];
    PlatExecutableDir(dir, sizeof dir);
    if (dir[0] != '/') return std::string();
    const std::string programdir = dir;
    if (programdir == QUORVANE_CLI_BUILD_DIR) return programdir + "quorvane-cli-engine";
    return programdir + QUORVANE_BINDIR_TO_ENGINE + "/quorvane-cli-engine";
}

int CliRunEngine(char** argv) {
    const std::string engine = CliEnginePath();
    if (engine.empty()) {
        std::fprintf(stderr, "quorvane-cli: cannot tell where this program is installed\n");
        return 2;
    }
    std::fflush(stdout);
    execv(engine.c_str(), argv);
    std::fprintf(stderr, "quorvane-cli: cannot start %s: %s\n", engine.c_str(),
                 std::strerror(errno));
    return 2;
}

int CliVersion(char** argv) {
    return CliRunEngine(argv);
}

int main(int argc, char** argv) {
    return CliMain(argc, argv);
}
