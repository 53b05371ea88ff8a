// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli: the engine without windows, one subcommand per task.
#include "cli/cli.h"

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "project/prefs.h"
#include "project/progdir.h"
#include "quorvane_version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

static std::map<std::string, CliCommand>& Commands() {
    static std::map<std::string, CliCommand> commands;
    return commands;
}

CliRegistrar::CliRegistrar(const CliCommand& cmd) {
    Commands()[cmd.name] = cmd;
}

static ScriptedDriver clidriver;

ScriptedDriver* CliInstallDriver(CliBoxStream stream) {
    FILE* out = stream == CliBoxStream::Stdout ? stdout : stderr;
    clidriver.onbox = [out](const HeadlessMessageBox& box) {
        std::fprintf(out, "%s: %s\n", box.title.c_str(), box.text.c_str());
        std::fflush(out);
    };
    HeadlessSetDriver(&clidriver);
    return &clidriver;
}

void CliSetHome(const QString& home) {
    if (home.isEmpty()) {
        // Subcommands that never touch the program directory still work, so
        // a failure here is a warning; those that do report their own.
        if (FindProgramDirectory(defpname, sizeof defpname, nullptr) != 0)
            ReportProgramDirectoryError("quorvane-cli");
        return;
    }
    QByteArray h = CliBytes(home);
    if (!h.endsWith('/')) h += '/';
    // A cut directory would put the log and the report somewhere else.
    if (static_cast<size_t>(h.size()) >= sizeof defpname) {
        std::fprintf(stderr,
                     "quorvane-cli: home directory path too long (at most %zu characters)\n",
                     sizeof defpname - 1);
        std::exit(2);
    }
    std::snprintf(defpname, sizeof defpname, "%s", h.constData());
}

static void Usage(FILE* out) {
    std::fprintf(out, "usage: quorvane-cli COMMAND [options]\n\ncommands:\n");
    for (const auto& [name, cmd] : Commands())
        std::fprintf(out, "  %-10s %s\n", name.c_str(), cmd.summary);
    std::fprintf(out, "\n'quorvane-cli COMMAND --help' describes a command; "
                      "'quorvane-cli --version' prints the version.\n");
}

// No application object: none of the subcommands shows a window, and without
// one the tool starts in a few milliseconds. The headless backend still
// answers message boxes and runs playback's timer.
int main(int argc, char** argv) {
    // One character a byte: the arguments come back as the bytes given (see
    // CliBytes), not decoded and encoded again by the locale.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLatin1(argv[i]);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvane-cli %s (Qt %s)\n", QUORVANE_VERSION, qVersion());
        return 0;
    }
    PlatInit(PlatBackend::HeadlessNoApp, &argc, argv);
    CliInstallDriver(CliBoxStream::Stderr);
    if (InitPrefs() != 0) {
        std::fprintf(stderr, "quorvane-cli: out of memory\n");
        return 2;
    }
    CliSetHome(QString());
    if (args.size() < 2 || args[1] == "--help" || args[1] == "-h" || args[1] == "help") {
        Usage(args.size() < 2 ? stderr : stdout);
        return args.size() < 2 ? 2 : 0;
    }
    auto it = Commands().find(args[1].toStdString());
    if (it == Commands().end()) {
        std::fprintf(stderr, "quorvane-cli: unknown command '%s'\n", CliBytes(args[1]).constData());
        Usage(stderr);
        return 2;
    }
    CliSetHome(QString());
    int rc = 0;
    if (it->second.runplain) {
        std::vector<std::string> plain{"quorvane-cli " + it->first};
        for (int i = 2; i < argc; ++i)
            plain.emplace_back(argv[i]);
        rc = it->second.runplain(plain);
    } else {
        QStringList sub = args.mid(2);
        sub.prepend(QStringLiteral("quorvane-cli ") + args[1]);
        rc = it->second.run(sub);
    }
    FreePrefs();
    PlatShutdown();
    return rc;
}
