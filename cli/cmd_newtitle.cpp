// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli new-title: the desktop program's File, New Title from the
// command line, for scripts and for a first title without the desktop.
#include "app/newtitle.h"
#include "cli/commands.h"

#include <cstdio>

// Turns the command line into one NewTitleMake call, which creates the title and fills a NEWTITLE
// with the paths it made, and prints those paths as key=value lines for a script to read.
static const char NEWTITLEHELP[] =
    "usage: quorvane-cli new-title DIR [--name NAME]\n"
    "\n"
    "Makes a title to start from in DIR, which must be missing or empty:\n"
    "the directories h0/SCRIPTS, h0/MENUS, cd/PICS and cd/AUDIO; the project\n"
    "DIR/BASE.PRJ (BASE the last name of DIR), which maps /h0/ and /cd/ to\n"
    "DIR/h0/ and DIR/cd/ with the default project's directories and a default\n"
    "duration of 02:00; the title card cd/PICS/TITLE.CL8, which shows NAME\n"
    "(-n, --name; default BASE); and the start script h0/SCRIPTS/START.SCR,\n"
    "which cuts to the card, waits for a click and ends. DIR is made absolute\n"
    "against the current directory, since the project names it by its whole\n"
    "path.\n"
    "\n"
    "Prints project=, script= and card= with the PC paths made. Exit status 0\n"
    "on success, 1 when DIR is not empty or a file cannot be written, 2 on\n"
    "wrong usage.\n";

int CliNewTitle(const CliArgv& args) {
    CliArgs cli("new-title", NEWTITLEHELP);
    if (int rc = CliParse(cli, args, {{"name", 'n', true}}, 1, 1, "one DIR expected"); rc >= 0)
        return rc;
    // Installed before NewTitleMake so that message boxes go to standard error and standard output
    // carries nothing but the three result lines.
    CliInstallDriver(CliBoxStream::Stderr);
    const std::string dir = CliAbsolute(cli.Positional(0));
    // Passed on as it is, even when --name was not given; no default is chosen here.
    const std::string name = cli.Value("name");
    NEWTITLE made;
    // Returns before the printf, so a script gets all three paths or none.
    if (NewTitleMake(dir.c_str(), name.c_str(), &made) != 0) return 1;
    std::printf("project=%s\nscript=%s\ncard=%s\n", made.project, made.script, made.card);
    return 0;
}
