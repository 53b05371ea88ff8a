// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli menu: reads a menu file into the Menu Creator's menu, prints
// what it holds, and optionally writes it back out.
#include "cli/commands.h"
#include "platform/files.h"

#include "menus/menued.h"
#include "picture/display.h"
#include "platform/headless/headless.h"
#include "project/prefs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Runs the Menu Creator's load and save code without its window. Both functions install a scripted
// driver that collects message boxes, allocate the planes, start the menu, load a project for its
// path table and then call LoadMMenu. The loaded menu lives in globals such as mmenulinept,
// numhotspots and menuvideo, and its picture in ActualPlane, so results must be taken before
// EndMMenu and FreePlanes. CliMenu lists or saves the menu, while CliMenuPlane copies the picture
// out and draws the hotspots on the copy.
static const char MENUHELP[] =
    "usage: quorvane-cli menu FILE [--project P] [--save OUT] [--ignore-interrupted-save]\n"
    "\n"
    "Loads the menu FILE (at most 140700 bytes) with the path table of the\n"
    "project P (default: PROJECTS/DEFAULT.PRJ of the program directory, when\n"
    "there is one); its picture is decoded but not shown. Prints video=, one\n"
    "line per hotspot 'INDEX TRANSPARENT RETURNER X1 Y1 X2 Y2 ACTIVATOR BRANCH',\n"
    "then timeout= and timeoutreturn=. With --save, writes the menu to OUT.\n"
    "FILE - reads standard input; --save - writes the menu to standard output\n"
    "in place of the listing.\n"
    "Exit status 1 when loading or saving failed.\n"
    "\n"
    "A file whose last save was interrupted (its backup .NAME.qvsave lies beside\n"
    "it) is refused with exit status 1, saying where the earlier text is, unless\n"
    "--ignore-interrupted-save is given.\n";

int CliMenu(const CliArgv& args) {
    CliArgs cli("menu", MENUHELP);
    if (int rc =
            CliParse(cli, args, {{"project", 0, true}, {"save", 0, true}, CLIIGNOREINTERRUPTED}, 1,
                     1, "one FILE expected");
        rc >= 0)
        return rc;
    // IsSet tells a --save with an empty value from no --save at all; Value alone could not.
    if (cli.IsSet("save") && cli.Value("save").empty()) return CliUsage(cli, "--save is empty");
    const std::string file = cli.Positional(0);
    for (const std::string& f : {file, cli.Value("project")})
        if (int rc = CliRefuseInterrupted(cli, f); rc >= 0) return rc;
    CliTempFile input, output;
    std::string path, why;
    // From here path is what gets loaded, while file stays the name the user typed, for messages.
    if (!CliInputPath(file, &input, &path)) return 1;
    // SaveMMenu writes to a named file, so a save to standard output goes through the temporary
    // file output and is copied from there. The listing is then left out, to keep the menu the
    // only thing written.
    const bool savetostdout = cli.IsSet("save") && CliIsStdio(cli.Value("save"));
    if (savetostdout && !output.Create(&why)) {
        CliFail("", why);
        return 1;
    }
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);

    if (InitPrefs() != 0 || AllocPlanes() != 0 || StartMMenu() != 0) {
        CliFail("", "out of memory");
        return 1;
    }
    int rc = 0;
    if (CliLoadProject(cli.Value("project"), driver, nullptr) != 0) rc = 1;
    // Boxes already shown by the project load are counted here, so that CliLoadProblem can tell
    // them from those LoadMMenu adds.
    const size_t shown = driver->boxes.size();
    if (rc == 0 && LoadMMenu(path.c_str(), MENUFILEMAX) != 0) {
        CliFail(file, CliLoadProblem(path, driver, shown, "not a menu file"));
        rc = 1;
    }
    // From here on failures only set rc instead of returning, so that every path reaches EndMMenu
    // and FreePlanes.
    if (rc == 0 && !savetostdout) {
        std::printf("video=%s\n", menuvideo);
        for (int i = 0; i < numhotspots; ++i) {
            const MMENU* r = mmenulinept[i];
            // The precision limits the read to the size of menubranchto, so a branch that fills
            // the field without a terminating zero is not read past its end.
            std::printf("%d %d %d %u %u %u %u %u %.*s\n", i, r->transparent ? 1 : 0,
                        r->returner ? 1 : 0, static_cast<unsigned>(r->xpos1),
                        static_cast<unsigned>(r->ypos1), static_cast<unsigned>(r->xpos2),
                        static_cast<unsigned>(r->ypos2), static_cast<unsigned>(r->activator),
                        static_cast<int>(sizeof r->menubranchto), r->menubranchto);
        }
        std::printf("timeout=%s\ntimeoutreturn=%d\n", timeoutname, timeoutreturn ? 1 : 0);
        std::fflush(stdout);
    }
    if (rc == 0) {
        // The reason went to standard error with the loader's warning; a
        // save would cut the file to what was read.
        if (menureadpartial) rc = 1;
        // A menu read in part is still listed above, but never saved, and the status is 1 with or
        // without --save.
        if (cli.IsSet("save") && menureadpartial) {
            CliFail(file, "read in part; " + cli.Value("save") + " is not written");
        } else if (cli.IsSet("save")) {
            const std::string out = cli.Value("save");
            const std::string target = savetostdout ? output.path() : out;
            // Has to come before the save: it lets a pipe or a device named as the target be
            // written in place.
            PlatAllowDirectOutput(target.c_str());
            if (SaveMMenu(target.c_str()) != 0) {
                CliFailWrite(out, CliWriteProblem(out));
                rc = 1;
            } else if (savetostdout && !output.CopyToStdout(&why)) {
                CliFailWrite("-", why);
                rc = 1;
            }
        }
    }
    EndMMenu();
    FreePlanes();
    return rc;
}

// The menu's picture as the Menu Creator shows it, with every hotspot's
// outline drawn in: a light line with a dark one inside, seen on any
// picture. The hotspots are in half plane pixels.
bool CliMenuPlane(const std::string& path, std::vector<unsigned char>* plane, std::string* why) {
    ScriptedDriver* driver = CliInstallDriver(CliBoxStream::Stderr);
    if (AllocPlanes() != 0 || StartMMenu() != 0) {
        FreePlanes();
        *why = "out of memory";
        return false;
    }
    // The result is ignored, unlike in CliMenu: a project that fails to load does not stop the
    // picture from being made.
    CliLoadProject(std::string(), driver, nullptr);
    // Taken after the project load, so only boxes raised by LoadMMenu count against it. One such
    // box makes the load a failure even when LoadMMenu returned 0.
    const size_t shown = driver->boxes.size();
    // Every problem of a load that worked (its picture, a part read) is a box.
    const bool loaded = LoadMMenu(path.c_str(), MENUFILEMAX) == 0 && driver->boxes.size() == shown;
    if (!loaded) *why = CliLoadProblem(path, driver, shown, "not a menu file");
    if (loaded) {
        // Copied because FreePlanes below gives up ActualPlane, and so that the outlines never
        // touch the original. When the load fails, *plane is left as the caller passed it.
        plane->assign(ActualPlane, ActualPlane + PLANESIZE);
        auto dot = [plane](int x, int y, unsigned char v) {
            // Clips each pixel on its own, so a hotspot reaching past the plane keeps the part of
            // its outline that is inside.
            if (x < 0 || y < 0 || x >= PLANEWIDTH || y >= PLANEHEIGHT) return;
            unsigned char* p = plane->data() + size_t(y) * PLANEROWBYTES + size_t(x) * 3;
            p[0] = p[1] = p[2] = v;
        };
        // Goes from last to first, so where outlines cross, the hotspot with the lower index is on
        // top.
        for (int i = numhotspots - 1; i >= 0; --i) {
            const MMENU* r = mmenulinept[i];
            // The corners may be stored in either order. With xpos1 300 and xpos2 101, left is 50
            // and right is 150, as the halving drops the remainder.
            const int left = std::min(r->xpos1, r->xpos2) / 2;
            const int right = std::max(r->xpos1, r->xpos2) / 2;
            const int top = std::min(r->ypos1, r->ypos2) / 2;
            const int bottom = std::max(r->ypos1, r->ypos2) / 2;
            // Ring 0 is the light outer line and ring 1 the dark one a pixel further in: edges at
            // 10 and 20 give a second ring at 11 and 19.
            for (int ring = 0; ring < 2; ++ring) {
                const unsigned char v = ring ? 0 : 255;
                const int l = left + ring, t = top + ring, rr = right - ring, b = bottom - ring;
                for (int x = l; x <= rr; ++x) {
                    dot(x, t, v);
                    dot(x, b, v);
                }
                for (int y = t; y <= b; ++y) {
                    dot(l, y, v);
                    dot(rr, y, v);
                }
            }
        }
    }
    EndMMenu();
    FreePlanes();
    return loaded;
}
