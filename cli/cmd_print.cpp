// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli print: a script or a menu file printed to PDF, with the pages
// the desktop program's Print makes.
#include "cli/commands.h"
#include "platform/files.h"

#include "app/print.h"
#include "app/shell.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "project/prefs.h"
#include "script/script.h"
#include "shellstate/appstate.h"

#include "cli/guiapp.h"
#include <QBuffer>
#include <QByteArray>

#include <QGuiApplication>
#include <QPdfWriter>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Builds the whole PDF in memory and hands it to CliSaveOutput only when drawing gave a page
// count, so a failure on the way leaves OUT untouched. CliPrint first settles what to read: the
// options, a local path for FILE, then the project, whose path table in theprefs may map FILE to
// another path. Next it makes sure of a GUI application. The answer of CliIsMenuFile then picks
// one of two load and draw routes, and both report through the same page count.
static const char PRINTHELP[] =
    "usage: quorvane-cli print FILE -o OUT.pdf [--project P] [--home DIR]\n"
    "\n"
    "FILE is a PC path or a target path such as /h0/START.SCR.\n"
    "\n"
    "Prints the script or menu FILE to the PDF file OUT, as the desktop program's\n"
    "Print does. A file whose first line begins with VIDEO is a menu: its picture\n"
    "with every hotspot outlined and numbered, then the hotspots and the timeout\n"
    "script. Any other file is a script: a table of its lines with page numbers.\n"
    "Names are shown as target paths through the path table of the project P\n"
    "(default: PROJECTS/DEFAULT.PRJ of the program directory, when there is one),\n"
    "which also finds the menu's picture. --home DIR is the program directory\n"
    "(default: the executable's, or the per-user one of an installed program).\n"
    "FILE - reads standard input, -o - writes the PDF to standard output (the\n"
    "summary line then goes to standard error). Exit status 1 when FILE could\n"
    "not be read or OUT could not be written.\n";

int CliPrint(const CliArgv& args) {
    CliArgs cli("print", PRINTHELP);
    if (int rc =
            CliParse(cli, args, {{"output", 'o', true}, {"project", 0, true}, {"home", 0, true}}, 1,
                     1, "one FILE expected");
        rc >= 0)
        return rc;
    if (cli.Value("output").empty()) return CliUsage(cli, "-o OUT.pdf is needed");
    std::string file = cli.Positional(0);
    CliTempFile input;
    if (!CliInputPath(file, &input, &file)) return 1;
    const std::string out = cli.Value("output");
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    CliSetHome(cli.Value("home"));

    std::string prj;
    if (CliLoadProject(cli.Value("project"), driver, &prj) != 0) {
        CliFail(prj, "the project could not be loaded");
        return 1;
    }
    // A target path (/h0/...) is taken through the path table, as play does.
    file = CliTitleFile(file);
    if (const std::string why = CliReadProblem(file); !why.empty()) {
        CliFail(cli.Positional(0), why);
        return 1;
    }
    // Its bytes may well read as a script of no lines.
    if (ShellKindOfFile(file.c_str()) == ShellFileKind::Picture) {
        CliFail(cli.Positional(0), "a CD-i picture, not a script or a menu");
        return 1;
    }
    std::unique_ptr<QGuiApplication> app = CliMakeGuiApplication();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        CliFail("", "no fonts to print with");
        return 1;
    }

    QByteArray pdf;
    int pages = -1;
    const bool menu = CliIsMenuFile(file);
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Quorvane"));
        // Titled as the pages are headed: the target path the title knows
        // the file by, not where it lies on this PC.
        writer.setTitle(QString::fromLocal8Bit(
            PrintJobNames(file.c_str(), menu ? MODE_MENU : MODE_SCRIPT).document.c_str()));
        if (menu) {
            // The Menu Creator shows the picture as it loads the menu.
            const size_t shown = driver->boxes.size();
            const bool loaded = AllocPlanes() == 0 && StartMMenu() == 0 &&
                                LoadMMenu(file.c_str(), MENUFILEMAX) == 0;
            // Pages of a part of the menu would pass for the whole of it.
            if (!loaded || menureadpartial) {
                CliFail(cli.Positional(0),
                        loaded ? "read in part; nothing is printed"
                               : CliLoadProblem(file, driver, shown, "not a menu file"));
                EndMMenu();
                FreePlanes();
                return 1;
            }
            pages = PrintMenuOn(&writer, file.c_str());
            EndMMenu();
            FreePlanes();
        } else {
            std::vector<SCRIPTLINE> buf(SCRIPTRECORDS);
            std::memset(buf.data(), 0, buf.size() * sizeof(SCRIPTLINE));
            const size_t shown = driver->boxes.size();
            SCRIPTREAD read{};
            if (LoadScriptRead(file.c_str(), reinterpret_cast<char*>(buf.data()), SCRIPTBUFSIZE,
                               &read) != 0) {
                CliFail(cli.Positional(0),
                        CliLoadProblem(file, driver, shown, "not a script file"));
                return 1;
            }
            // A picture, or any file that is no script, reads as a script
            // of no lines; pages of a part would pass for the whole.
            if (read.stop != SCRIPTREAD_WHOLE) {
                char note[1024];
                ScriptReadNote(&read, cli.Positional(0).c_str(), note, sizeof note);
                CliFail("", std::string(note) + "; nothing is printed");
                return 1;
            }
            int count = 0;
            while (count < SCRIPTMAXLINES && buf[static_cast<size_t>(count)].start[0])
                ++count;
            pages = PrintScriptOn(&writer, buf.data(), count, file.c_str(), iscompressed);
        }
    }
    if (pages < 0) {
        CliFail("", "the pages could not be drawn");
        return 1;
    }
    if (!CliSaveOutput(out, pdf.constData(), static_cast<long>(pdf.size()))) {
        CliFailWrite(out, CliWriteProblem(out));
        return 1;
    }
    // Standard output may be the PDF itself.
    std::fprintf(CliIsStdio(out) ? stderr : stdout, "%s pages=%d\n", menu ? "menu" : "script",
                 pages);
    return 0;
}
