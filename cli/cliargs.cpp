// The subcommands' shared parsing of their arguments (see cli.h).
#include "cli/cli.h"

#include <cstdio>

int CliParse(CliArgs& cli, const QStringList& args, const QList<QCommandLineOption>& options,
             int positional, const char* countproblem) {
    QCommandLineOption help(QStringList{"h", "help"});
    cli.parser.addOption(help);
    cli.parser.addOptions(options);
    if (!cli.parser.parse(args))
        return CliUsage(cli, cli.parser.errorText().toLocal8Bit().constData());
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

QByteArray CliPositional(const CliArgs& cli, int i) {
    const QStringList p = cli.parser.positionalArguments();
    return i >= 0 && i < p.size() ? p[i].toLocal8Bit() : QByteArray();
}
