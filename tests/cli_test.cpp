// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli as scripts use it: "-" for standard input and output, the
// usage errors, failed writes to standard output, relative names and the
// reasons a picture did not load.
#include "support/picfile.h"
#include "support/testutil.h"

#include "picture/display.h"

#include <QImage>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string CLI = std::string(QUORVANE_BINARY_DIR) + "/cli/quorvane-cli";

// Runs a shell command line in dir, with CLI standing for the program.
CliResult RunIn(const TempDir& dir, std::string cmd) {
    for (size_t at; (at = cmd.find("CLI")) != std::string::npos;)
        cmd.replace(at, 3, "'" + CLI + "'");
    // Braced, so standard error of every command of a pipe is kept.
    return RunShell("{ cd '" + dir.path() + "' && " + cmd + "; }", dir.file("stderr.txt"));
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

const std::string PNGSIG = "\x89PNG\r\n\x1a\n";

} // namespace

TEST(CliConventions, Cases) {
    TempDir dir;
    WritePicFile(dir.file("a.dyv"), PicSolid(4, 2, 200, 100, 50));
    WritePicFile(dir.file("pic.cl8"), PicSolid(4, 2, 200, 100, 50));
    WriteFileBytes(dir.file("noext"), PicFileBytes(PicSolid(4, 2, 1, 2, 3)));
    WriteFileBytes(dir.file("text.cl8"), "hello, not a picture");
    const std::string script = "00:00      \tCut      \t/cd/pics/a.cl8\r";
    WriteFileBytes(dir.file("s.scr"), script);
    const std::string menu = "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5\rTIMEOUT / NO_RETURN\r";
    WriteFileBytes(dir.file("m.mnu"), menu);
    WriteFileBytes(dir.file("bad.scr"), "00:00      \tCut      \t" + dir.file("text.cl8") + "\r");
    WriteFileBytes(dir.file("part.mnu"), "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5\r");
    RunIn(dir, "mkdir -p h0/SCRIPTS && cp s.scr h0/SCRIPTS/S.SCR");
    WriteFileBytes(dir.file("p.prj"), "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n;\r\n\r\n"
                                      "PATHLIST:\r\n/h0/=" +
                                          dir.file("h0/") + "\r\nend\r\nEND\r\n");

    // No failing case may leave its output, o2.raw, behind.
    struct Case {
        const char* name;
        std::string cmd;
        int status;
        std::string outprefix; // standard output starts so
        std::string err;       // standard error holds this (exactly, when exacterr)
        bool exacterr = false;
    };
    const std::string usage = "Try 'quorvane-cli --help'\n";
    const Case cases[] = {
        {"decode stdin to PNG on stdout", "CLI decode - --png - < pic.cl8", 0, PNGSIG, ""},
        {"decode raw to stdout", "CLI decode pic.cl8 --raw - | wc -c", 0, std::to_string(PLANESIZE),
         ""},
        {"decode -o by extension png", "CLI decode pic.cl8 -o o.png && head -c 8 o.png", 0, PNGSIG,
         ""},
        {"decode -o by extension raw", "CLI decode pic.cl8 -o o.raw && wc -c < o.raw", 0,
         std::to_string(PLANESIZE), ""},
        {"decode -o unknown extension", "CLI decode pic.cl8 -o o.bmp", 2, "",
         "quorvane-cli decode: -o wants a name ending in .png or .raw (or --png/--raw o.bmp)\n"
         "Try 'quorvane-cli decode --help'\n",
         true},
        {"decode relative name, dot at index 1", "CLI decode a.dyv --raw - | wc -c", 0,
         std::to_string(PLANESIZE), ""},
        {"encode stdin to stdout", "CLI decode pic.cl8 --png - | CLI encode - --coding clut8 -o -",
         0, "FORM", ""},
        {"script stdin saved to stdout", "CLI script - --save - < s.scr", 0, script, ""},
        {"menu stdin saved to stdout", "CLI menu - --save - < m.mnu", 0, menu, ""},
        {"print to stdout", "CLI print s.scr -o - --home .", 0, "%PDF", "script pages=1\n"},
        {"usage: unknown option", "CLI decode pic.cl8 --frobnicate", 2, "",
         "quorvane-cli decode: unknown option '--frobnicate'\nTry 'quorvane-cli decode --help'\n",
         true},
        {"usage: missing operand", "CLI script", 2, "",
         "quorvane-cli script: one FILE expected\nTry 'quorvane-cli script --help'\n", true},
        {"usage: missing value", "CLI encode pic.cl8 --coding", 2, "",
         "quorvane-cli encode: '--coding' needs a value\nTry 'quorvane-cli encode --help'\n", true},
        {"usage: flag with a value", "CLI play s.scr --wait-lock=yes", 2, "",
         "quorvane-cli play: '--wait-lock' takes no value\nTry 'quorvane-cli play --help'\n", true},
        {"usage: unknown command", "CLI frobnicate", 2, "",
         "quorvane-cli: unknown command 'frobnicate'\n" + usage, true},
        {"usage: a near command", "CLI plya s.scr", 2, "",
         "quorvane-cli: unknown command 'plya'; did you mean 'play'?\n" + usage, true},
        {"usage: an option for a command", "CLI --bogus", 2, "",
         "quorvane-cli: unknown option '--bogus'\n" + usage, true},
        {"help COMMAND", "CLI help play", 0, "usage: quorvane-cli play SCRIPT", "", true},
        {"help of no command", "CLI help frobnicate", 2, "",
         "quorvane-cli: unknown command 'frobnicate'\n" + usage, true},
        {"--version after a command (engine)", "CLI play --version", 0, "quorvane-cli ", "", true},
        {"--version after a command (front)", "CLI decode pic.cl8 --version", 0, "quorvane-cli ",
         "", true},
        {"-- ends the options", "CLI decode -- --png", 1, "",
         "quorvane-cli: --png: No such file or directory\n", true},
        {"--opt=value", "CLI decode --style=greyscale pic.cl8 --raw=- | wc -c", 0,
         std::to_string(PLANESIZE), ""},
        {"full standard output (engine)", "CLI script s.scr > /dev/full", 1, "",
         "quorvane-cli: standard output: No space left on device\n", true},
        {"full standard output (front)", "CLI decode pic.cl8 --raw - > /dev/full", 1, "",
         "quorvane-cli: standard output: No space left on device\n", true},
        {"why: a full disk (raw)", "CLI decode pic.cl8 --raw /dev/full", 1, "",
         "quorvane-cli: /dev/full: No space left on device\n", true},
        {"why: a full disk (PNG)", "CLI decode pic.cl8 --png /dev/full", 1, "",
         "quorvane-cli: /dev/full: No space left on device\n", true},
        {"why: missing", "CLI decode none.cl8 --raw o2.raw", 1, "",
         "quorvane-cli: none.cl8: No such file or directory\n", true},
        {"why: not a picture", "CLI decode text.cl8 --raw o2.raw", 1, "",
         "quorvane-cli: text.cl8: not a picture file: "},
        {"no extension: read by the header", "CLI decode noext --raw - | wc -c", 0,
         std::to_string(PLANESIZE), "", true},
        {"why: play", "CLI play bad.scr --steps 2 --home .", 0, "",
         "quorvane-cli: " + dir.file("text.cl8") + ": not a picture file"},
        {"why: stdin not a picture", "echo hello | CLI decode - --raw o2.raw", 1, "",
         "quorvane-cli: standard input: not a picture file: "},
        {"why: a script named", "CLI script none.scr", 1, "",
         "Warning: Unable to open script\nquorvane-cli: none.scr: No such file or directory\n",
         true},
        {"print: a picture is no script", "CLI print pic.cl8 -o o2.raw --home .", 1, "",
         "quorvane-cli: pic.cl8: a CD-i picture, not a script or a menu\n"},
        {"print: a file that is no script", "CLI print text.cl8 -o o2.raw --home .", 1, "",
         "quorvane-cli: No line of text.cl8 was read: its first line is no script line; nothing "
         "is printed\n"},
        {"print: a menu read in part", "CLI print part.mnu -o o2.raw --home .", 1, "",
         "quorvane-cli: part.mnu: read in part; nothing is printed\n"},
        {"project from standard input", "CLI project - < p.prj", 0, "quopaths[0]=/h0/\n", "", true},
        {"analyse takes a target path", "CLI analyse /h0/SCRIPTS/S.SCR --project p.prj --home .", 1,
         "", "", true},
        {"analyse of a missing script", "CLI analyse none.scr --home .", 2, "",
         "quorvane-cli: none.scr: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunIn(dir, c.cmd);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        EXPECT_TRUE(StartsWith(r.out, c.outprefix)) << c.name << ": " << r.out.substr(0, 80);
        if (c.exacterr)
            EXPECT_EQ(r.err, c.err) << c.name;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(FileExistsExact(dir.file("-"))) << c.name;
        EXPECT_FALSE(FileExistsExact(dir.file("o2.raw"))) << c.name;
    }
}

// Thumbnails keep the picture's own aspect and never grow; a menu's shows
// its hotspots. decode --crop writes the picture's own rectangle.
TEST(CliThumbnail, SizesAspectAndMenuOutlines) {
    TempDir dir;
    WritePicFile(dir.file("wide.cl8"), PicSolid(300, 100, 200, 100, 50));
    WritePicFile(dir.file("tall.cl8"), PicSolid(40, 200, 10, 20, 30));
    WritePicFile(dir.file("tiny.cl8"), PicSolid(4, 2, 10, 20, 30));
    WriteFileBytes(dir.file("m.mnu"),
                   "VIDEO /\rREGION /cd/a RETURN D_RECT 100 100 300 300 5\rTIMEOUT / NO_RETURN\r");
    // Named as the desktop may find them: by their content alone, and .rl3
    // with no .cl4 beside it.
    WriteFileBytes(dir.file("noext"), PicFileBytes(PicSolid(30, 10, 250, 0, 0)));
    WriteFileBytes(dir.file("pic.rl3"), PicFileBytes(PicSolid(20, 40, 0, 250, 0)));
    const struct {
        std::string cmd;
        int width, height;
    } cases[] = {
        {"CLI thumbnail -s 60 wide.cl8 t.png", 60, 20},
        {"CLI thumbnail --size=50 tall.cl8 t.png", 10, 50},
        {"CLI thumbnail tiny.cl8 t.png", 4, 2},
        {"CLI thumbnail -s 96 - t.png < wide.cl8", 96, 32},
        {"CLI thumbnail m.mnu t.png", 128, 93},
        {"CLI thumbnail noext t.png", 30, 10},
        {"CLI thumbnail pic.rl3 t.png", 20, 40},
        {"CLI decode --crop pic.rl3 -o t.png", 20, 40},
        {"CLI decode --crop wide.cl8 --at 10,20 -o t.png", 300, 100},
        {"CLI decode --crop wide.cl8 --at 200,200 -o t.png", 184, 80},
    };
    for (const auto& c : cases) {
        std::remove(dir.file("t.png").c_str());
        const CliResult r = RunIn(dir, c.cmd);
        ASSERT_EQ(r.status, 0) << c.cmd << "\n" << r.err;
        const QImage img(QString::fromStdString(dir.file("t.png")));
        EXPECT_EQ(img.width(), c.width) << c.cmd;
        EXPECT_EQ(img.height(), c.height) << c.cmd;
    }
    // The hotspot (plane pixels 50..150) outlined in white, then black
    // inside, over the black of a menu without a picture, at full size.
    RunIn(dir, "CLI thumbnail -s 384 m.mnu t.png");
    const QImage menu(QString::fromStdString(dir.file("t.png")));
    ASSERT_EQ(menu.width(), 384);
    EXPECT_EQ(qRed(menu.pixel(50, 100)), 255);
    EXPECT_EQ(qRed(menu.pixel(51, 100)), 0);
    EXPECT_EQ(qRed(menu.pixel(100, 100)), 0);
    EXPECT_EQ(qRed(menu.pixel(100, 50)), 255);
    RunIn(dir, "CLI thumbnail noext t.png");
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("t.png"))).pixel(5, 5), qRgb(250, 0, 0));
    RunIn(dir, "CLI thumbnail pic.rl3 t.png");
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("t.png"))).pixel(5, 5), qRgb(0, 250, 0));
    // A menu whose picture is missing has no thumbnail: a black one would
    // be cached as if it were the menu.
    WriteFileBytes(dir.file("lost.mnu"), "VIDEO /cd/PICS/NONE.CL8\rREGION /cd/a RETURN D_RECT 1 2 "
                                         "3 4 5\rTIMEOUT / NO_RETURN\r");
    const CliResult lost = RunIn(dir, "CLI thumbnail lost.mnu t2.png");
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("quorvane-cli: lost.mnu: Couldn't load picture for menu"),
              std::string::npos)
        << lost.err;
    EXPECT_FALSE(FileExistsExact(dir.file("t2.png")));
    // Wrong usage and a missing input.
    EXPECT_EQ(RunIn(dir, "CLI thumbnail -s 0 wide.cl8 t.png").status, 2);
    EXPECT_EQ(RunIn(dir, "CLI thumbnail wide.cl8").status, 2);
    const CliResult missing = RunIn(dir, "CLI thumbnail none.cl8 t2.png");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quorvane-cli: none.cl8: No such file or directory\n");
    EXPECT_FALSE(FileExistsExact(dir.file("t2.png")));
}

// Only a name is held to 255 bytes, not a whole path: a picture deep in
// directories decodes, a name too long is the system's refusal.
TEST(CliNames, LongPathsLoadLongNamesAreRefused) {
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 6; ++i)
        deep += std::string(60, char('a' + i)) + "/";
    ASSERT_EQ(RunIn(dir, "mkdir -p " + deep).status, 0);
    WritePicFile(dir.file(deep + "p.cl8"), PicSolid(4, 2, 200, 100, 50));
    EXPECT_GT(dir.file(deep + "p.cl8").size(), 255u);
    const std::string name = std::string(256, 'n') + ".cl8";
    const struct {
        std::string args;
        int status;
        const char* err;
    } cases[] = {
        {"decode " + deep + "p.cl8 --raw - | wc -c", 0, ""},
        {"decode --crop " + deep + "p.cl8 -o t.png", 0, ""},
        {"thumbnail " + deep + "p.cl8 t.png", 0, ""},
        {"decode " + name + " --raw o", 1, "File name too long"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunIn(dir, "CLI " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.find("too long: "), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_EQ(RunIn(dir, "CLI decode " + deep + "p.cl8 --raw - | wc -c").out,
              std::to_string(PLANESIZE) + "\n");
}

// Every number typed is read whole and held to its limits: the last value
// inside works, the first outside and one no machine word holds are wrong
// usage (status 2, the option named on the first line), never an abort.
TEST(CliNumbers, LimitsOfEveryNumber) {
    TempDir dir;
    WritePicFile(dir.file("p.cl8"), PicSolid(300, 100, 200, 100, 50));
    WriteFileBytes(dir.file("s.scr"), "00:00\tCut\t" + dir.file("p.cl8") + "\r");
    const std::string big = "99999999999999999999999";
    const struct {
        std::string args;
        int status;
        const char* option; // named in the problem for status 2
    } cases[] = {
        {"decode p.cl8 --at 32767,-32768 --raw o", 0, ""},
        {"decode p.cl8 --at -32768,32767 --crop --raw o", 1, ""}, // off the plane
        {"decode p.cl8 --at 2147483647,0 --crop --raw o", 2, "--at"},
        {"decode p.cl8 --at 32768,0 --raw o", 2, "--at"},
        {"decode p.cl8 --at 0,-32769 --raw o", 2, "--at"},
        {"decode p.cl8 --at 0," + big + " --raw o", 2, "--at"},
        {"decode p.cl8 --at 1,2,3 --raw o", 2, "--at"},
        {"decode p.cl8 -j 256 --raw o", 0, ""},
        {"decode p.cl8 -j 257 --raw o", 2, "-j"},
        {"decode p.cl8 -j " + big + " --raw o", 2, "-j"},
        {"decode p.cl8 -j 4x --raw o", 2, "-j"},
        {"encode p.cl8 -j -1 --coding clut8 -o e/", 2, "-j"},
        {"thumbnail -s 4096 p.cl8 t.png", 0, ""},
        {"thumbnail -s 4097 p.cl8 t.png", 2, "-s"},
        {"thumbnail -s -" + big + " p.cl8 t.png", 2, "-s"},
        {"thumbnail -s +8 p.cl8 t.png", 2, "-s"},
        {"play s.scr --home . --steps 0", 0, ""},
        {"play s.scr --home . --steps 2147483648", 2, "--steps"},
        {"play s.scr --home . --steps 1 --step-ms 3600000", 0, ""},
        {"play s.scr --home . --steps 1 --step-ms 3600001", 2, "--step-ms"},
        {"play s.scr --home . --steps 1 --step-ms 4294967296", 2, "--step-ms"},
        {"play s.scr --home . --steps 1 --at 2147483647:play", 0, ""},
        {"play s.scr --home . --steps 1 --at 2147483648:play", 2, "--at"},
        {"play s.scr --home . --steps 1 --at 0:play", 2, "--at"},
        {"play s.scr --home . --steps 1 --at 1:move:32767,-32768", 0, ""},
        {"play s.scr --home . --steps 1 --at 1:move:32768,0", 2, "--at"},
        {"play s.scr --home . --steps 1 --snap " + big + ":x.png", 2, "--snap"},
        {"play s.scr --home . --steps 1 --seed 4294967295", 0, ""},
        {"play s.scr --home . --steps 1 --seed 4294967296", 2, "--seed"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunIn(dir, "CLI " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        if (c.status != 2) continue;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.option), std::string::npos) << c.args << ": " << r.err;
    }
}

// A file whose in-place save was interrupted (its backup beside it) is
// refused by every subcommand that opens it, saying where the earlier text
// is, unless told to open it as it is.
TEST(CliInterruptedSave, EveryOpenSaysSoUnlessTold) {
    TempDir dir;
    const std::string script = "00:00\tCut\t/cd/a.cl8\r";
    const std::string menu = "VIDEO /\rREGION /cd/a RETURN D_RECT 1 2 3 4 5\rTIMEOUT / NO_RETURN\r";
    WriteFileBytes(dir.file("s.scr"), script);
    WriteFileBytes(dir.file(".s.scr.qvsave"), script);
    WriteFileBytes(dir.file("m.mnu"), menu);
    WriteFileBytes(dir.file(".m.mnu.qvsave"), menu);
    WriteFileBytes(dir.file("ok.scr"), script);
    const std::string project = "KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n\r\nPATHLIST:\r\n"
                                "/cd/=" +
                                dir.path() +
                                "\r\nend\r\n\r\nDEFAULTPATHS:\r\nend\r\n"
                                "\r\nMPEG=ON\r\nDURATION=60\r\nEND\r\n";
    RunIn(dir, "mkdir P");
    WriteFileBytes(dir.file("P/q.prj"), project);
    WriteFileBytes(dir.file("P/.q.prj.qvsave"), project);
    const struct {
        std::string args;
        std::string file; // the one refused
    } cases[] = {
        {"script s.scr", "s.scr"},
        {"menu m.mnu", "m.mnu"},
        {"menu - --project P/q.prj < m.mnu", "P/q.prj"},
        {"project P/q.prj", "P/q.prj"},
        {"play s.scr --home . --steps 1", "s.scr"},
        {"play ok.scr --home . --steps 1 --project P/q.prj", "P/q.prj"},
        {"analyse s.scr --home .", "s.scr"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunIn(dir, "CLI " + c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        const std::string backup = dir.file(c.file.substr(0, c.file.rfind('/') + 1) + "." +
                                            c.file.substr(c.file.rfind('/') + 1) + ".qvsave");
        EXPECT_NE(
            r.err.find(c.file + ": a save of it was interrupted; the earlier text is in " + backup),
            std::string::npos)
            << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        const CliResult told = RunIn(dir, "CLI " + c.args + " --ignore-interrupted-save");
        EXPECT_EQ(told.err.find("interrupted"), std::string::npos) << c.args << ": " << told.err;
        EXPECT_NE(told.out, "") << c.args;
    }
}

// Many pictures in one call: each output named after its input, each
// failure told with its file, the exit status the worst; the outputs the
// same bytes as one call per picture gives.
TEST(CliBatch, DecodeAndEncodeManyFiles) {
    TempDir dir;
    WritePicFile(dir.file("a.cl8"), PicSolid(4, 2, 200, 100, 50));
    WritePicFile(dir.file("b.dyv"), PicSolid(6, 2, 10, 200, 30));
    WritePicFile(dir.file("c.CL7"), PicSolid(2, 2, 1, 2, 3));
    WriteFileBytes(dir.file("bad.cl8"), "not a picture");
    RunIn(dir, "mkdir sub");
    WritePicFile(dir.file("sub/a.cl8"), PicSolid(4, 2, 1, 1, 1));

    CliResult r = RunIn(dir, "CLI decode a.cl8 b.dyv c.CL7 -j 2 -o out/ --raw raw");
    ASSERT_EQ(r.status, 2) << "a file output for several pictures";
    RunIn(dir, "mkdir raw");
    r = RunIn(dir, "CLI decode a.cl8 b.dyv c.CL7 bad.cl8 none.cl8 -j 3 -o out/ --raw raw/");
    EXPECT_EQ(r.status, 1);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_TRUE(StartsWith(ReadFileBytes(dir.file("out/") + name + ".png"), PNGSIG)) << name;
        EXPECT_EQ(ReadFileBytes(dir.file("raw/") + name + ".raw").size(), size_t(PLANESIZE));
    }
    EXPECT_FALSE(FileExistsExact(dir.file("out/bad.png")));
    EXPECT_FALSE(FileExistsExact(dir.file("out/none.png")));
    EXPECT_NE(r.err.find("quorvane-cli: bad.cl8: not a picture file"), std::string::npos);
    EXPECT_NE(r.err.find("quorvane-cli: none.cl8: No such file"), std::string::npos);
    EXPECT_EQ(RunIn(dir, "CLI decode b.dyv -o one.png").status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("one.png")), ReadFileBytes(dir.file("out/b.png")));

    // Two inputs of one name: the first is written, the second refused.
    r = RunIn(dir, "CLI decode a.cl8 sub/a.cl8 --png dup/");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sub/a.cl8: dup/a.png is already written for a.cl8"), std::string::npos)
        << r.err;
    r = RunIn(dir, "CLI decode a.cl8 --raw - | cmp - raw/a.raw");
    EXPECT_EQ(r.status, 0);

    // encode: every input into the directory, named for the coding.
    r = RunIn(dir, "CLI encode out/a.png out/b.png bad.cl8 --coding clut8 -j 2 -o enc/");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(StartsWith(ReadFileBytes(dir.file("enc/a.cl8")), "FORM"));
    EXPECT_TRUE(StartsWith(ReadFileBytes(dir.file("enc/b.cl8")), "FORM"));
    EXPECT_FALSE(FileExistsExact(dir.file("enc/bad.cl8")));
    EXPECT_NE(r.err.find("quorvane-cli: bad.cl8: not a picture"), std::string::npos) << r.err;
    EXPECT_EQ(RunIn(dir, "CLI encode out/a.png out/b.png --coding dyuv -o x.dyv").status, 2);
    EXPECT_EQ(RunIn(dir, "CLI encode out/a.png out/b.png --coding dyuv -j 0 -o enc/").status, 2);
    EXPECT_EQ(RunIn(dir, "CLI encode out/a.png out/none.png --coding dyuv -j 1 -o enc/").status, 1);
    EXPECT_TRUE(StartsWith(ReadFileBytes(dir.file("enc/a.dyv")), "FORM"));
    RunIn(dir, "mkdir two && cp out/a.png two/a.png");
    r = RunIn(dir, "CLI encode out/a.png two/a.png --coding clut8 -o dup/");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("two/a.png: dup/a.cl8 is already written for out/a.png"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(StartsWith(ReadFileBytes(dir.file("dup/a.cl8")), "FORM"));
}

// A batch stopped from outside: a signal to the parent alone (a kill, a
// service manager's TERM) or Ctrl+C to the whole group. The workers end
// with the parent, each output present is whole, and the next run into the
// directory finds nothing of the stopped one's left.
namespace {

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// In a process of its own that adopts the orphaned workers: starts the
// batch, sends sig once out/ holds a few files, and exits with how many
// more appeared after the signal, 100 when the workers outlived it by
// half a second.
int StopBatch(const TempDir& dir, const std::vector<std::string>& argv, int sig, bool group) {
    const pid_t helper = fork();
    if (helper == 0) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t batch = fork();
        if (batch == 0) {
            setpgid(0, 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            if (chdir(dir.path().c_str()) == 0) execv(CLI.c_str(), args.data());
            _exit(127);
        }
        setpgid(batch, batch);
        const std::string out = dir.file("out");
        for (int i = 0; i < 1000 && Names(out).size() < 3; ++i)
            usleep(2000);
        const size_t before = Names(out).size();
        kill(group ? -batch : batch, sig);
        // Every process of the batch gone within half a second.
        for (int i = 0; i < 50; ++i) {
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            if (waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) {
                size_t after = 0;
                for (const std::string& n : Names(out))
                    after += n[0] != '.';
                _exit(static_cast<int>(std::min<size_t>(99, after - std::min(after, before))));
            }
            usleep(10000);
        }
        kill(-batch, SIGKILL);
        while (waitpid(-1, nullptr, 0) > 0) {
        }
        _exit(100);
    }
    int status = 0;
    waitpid(helper, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(CliBatch, WorkersEndWithTheirParentAndLeaveOnlyWholeFiles) {
    TempDir dir;
    std::vector<std::string> argv = {CLI, "decode", "-j", "2", "-o", "out/"};
    for (int i = 0; i < 400; ++i) {
        const std::string name = "p" + std::to_string(i) + ".cl8";
        WritePicFile(dir.file(name), PicSolid(4, 2, i % 256, 100, 50));
        argv.push_back(name);
    }
    const struct {
        int sig;
        bool group;
    } stops[] = {{SIGKILL, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
    for (const auto& stop : stops) {
        RunIn(dir, "rm -rf out");
        // Only the few in flight while the signal travels may still have been
        // renamed into place, of the hundreds left.
        const int more = StopBatch(dir, argv, stop.sig, stop.group);
        EXPECT_GE(more, 0) << stop.sig;
        EXPECT_LE(more, 10) << stop.sig;
        for (const std::string& n : Names(dir.file("out"))) {
            if (n[0] == '.') continue;
            const QImage img(QString::fromStdString(dir.file("out/" + n)));
            EXPECT_EQ(img.width(), PLANEWIDTH) << stop.sig << ": " << n << " is not whole";
        }
        // A next run into the directory takes away what a killed writer left.
        EXPECT_EQ(RunIn(dir, "CLI decode p0.cl8 -o out/").status, 0);
        for (const std::string& n : Names(dir.file("out")))
            EXPECT_NE(n[0], '.') << stop.sig << ": " << n << " left";
    }
}

// Ctrl+C during play --record: the first signal ends the playback where it
// is and keeps a whole video under its name; a second gives up and leaves
// no file at all.
namespace {

struct Recording {
    TempDir dir;
    std::string script = dir.file("T.SCR");
    std::string video = dir.file("take.mkv");
    Recording() {
        WritePicFile(dir.file("A.CL8"), PicSolid(384, 280, 200, 0, 0));
        WritePicFile(dir.file("B.CL8"), PicSolid(384, 280, 0, 0, 200));
        WriteFileBytes(script, "00:00\tCut\t" + dir.file("A.CL8") + "\r00:05\tWipe LR\t" +
                                   dir.file("B.CL8") + "\t10\r01:00:00\tOff\r");
    }
    // The Off is a minute in: far longer than the test waits, so the
    // signals always find it recording.
    // Starts the recording, waits until it has written a while, then sends
    // the signals; the exit status.
    int Interrupt(std::initializer_list<int> sigs) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(CLI.c_str(), CLI.c_str(), "play", script.c_str(), "--home", dir.path().c_str(),
                  "--record", video.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The hidden file appears when the recording starts; half a second
        // more gives it frames.
        for (int i = 0; i < 500 && HiddenFiles().empty(); ++i)
            usleep(10000);
        usleep(500000);
        for (int sig : sigs)
            kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> HiddenFiles() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.path().c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] == '.' && std::strcmp(e->d_name, ".") != 0 &&
                    std::strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

} // namespace

TEST(CliRecordSignals, FirstSignalKeepsTheVideoSecondLeavesNothing) {
    ASSERT_TRUE(ToolRuns("ffprobe -version")) << "ffmpeg is missing (tools/install-deps)";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        Recording rec;
        EXPECT_EQ(rec.Interrupt({sig}), 128 + sig) << sig;
        EXPECT_TRUE(rec.HiddenFiles().empty()) << sig;
        ASSERT_TRUE(FileExistsExact(rec.video)) << sig;
        // A whole file: every frame decodes, and there are some.
        const std::string frames =
            CaptureCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                           "stream=nb_read_frames -of csv=p=0 '" +
                           rec.video + "'");
        EXPECT_GT(std::atoi(frames.c_str()), 0) << sig << ": " << frames;
    }
    // Two of one kind would merge into one while pending; two kinds arrive
    // one after the other, the lower number first.
    Recording rec;
    EXPECT_EQ(rec.Interrupt({SIGINT, SIGTERM}), 128 + SIGTERM);
    EXPECT_TRUE(rec.HiddenFiles().empty());
    EXPECT_FALSE(FileExistsExact(rec.video));
}

// The .mp4 a recording makes has its index at the front and says which
// colours it holds.
TEST(CliRecordSignals, Mp4IsFastStartAndColourTagged) {
    ASSERT_TRUE(ToolRuns("ffprobe -version")) << "ffmpeg is missing (tools/install-deps)";
    Recording rec;
    const std::string mp4 = rec.dir.file("take.mp4");
    ASSERT_EQ(RunIn(rec.dir, "CLI play T.SCR --home . --steps 20 --record take.mp4").status, 0);
    const std::string bytes = ReadFileBytes(mp4);
    const size_t moov = bytes.find("moov"), mdat = bytes.find("mdat");
    ASSERT_NE(moov, std::string::npos);
    EXPECT_LT(moov, mdat);
    EXPECT_EQ(CaptureCommand("ffprobe -v error -select_streams v:0 -show_entries "
                             "stream=color_range,color_space,color_primaries -of csv=p=0 '" +
                             mp4 + "'"),
              "tv,smpte170m,smpte170m\n");
}

// A PNG whose chunk fails its CRC is refused with the chunk named, whatever
// chunk it is; nothing is written.
TEST(CliEncode, RefusesAPngWithAWrongCrc) {
    TempDir dir;
    WritePicFile(dir.file("p.cl8"), PicSolid(8, 4, 200, 100, 50));
    ASSERT_EQ(RunIn(dir, "CLI decode p.cl8 --crop -o good.png").status, 0);
    const std::string good = ReadFileBytes(dir.file("good.png"));
    for (const char* chunk : {"IHDR", "IDAT", "IEND"}) {
        std::string bad = good;
        const size_t at = bad.find(chunk);
        ASSERT_NE(at, std::string::npos);
        bad[bad.size() - 1 == at + 7 ? at + 4 : at + 4 + 4] ^= 1; // a byte of data, or the CRC
        WriteFileBytes(dir.file("bad.png"), bad);
        const CliResult r = RunIn(dir, "CLI encode bad.png --coding clut8 -o out.cl8");
        EXPECT_EQ(r.status, 1) << chunk;
        EXPECT_NE(r.err.find("quorvane-cli: bad.png: a damaged PNG: chunk " + std::string(chunk) +
                             " at offset " + std::to_string(at - 4) + ": wrong CRC"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(FileExistsExact(dir.file("out.cl8"))) << chunk;
    }
    WriteFileBytes(dir.file("cut.png"), good.substr(0, good.size() - 20));
    const CliResult cut = RunIn(dir, "CLI encode cut.png --coding clut8 -o out.cl8");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("cut short"), std::string::npos) << cut.err;
    EXPECT_EQ(RunIn(dir, "CLI encode good.png --coding clut8 -o out.cl8").status, 0);
}

// Every option a command's --help names is on the manual page, under that
// command, and the page names no option the command does not take.
TEST(CliManual, EveryOptionOfEveryHelpIsOnThePage) {
    TempDir dir;
    std::string page =
        ReadFileBytes(std::string(QUORVANE_SOURCE_DIR) + "/data/desktop/quorvane-cli.1.in");
    ASSERT_FALSE(page.empty());
    for (const char* esc : {"\\fB", "\\fI", "\\fR", "\\fP"})
        for (size_t at; (at = page.find(esc)) != std::string::npos;)
            page.erase(at, 3);
    for (size_t at; (at = page.find("\\-")) != std::string::npos;)
        page.replace(at, 2, "-");
    const std::regex option("(^|[^A-Za-z0-9_-])(--?[a-z][a-z0-9-]*)");
    auto options = [&](const std::string& text) {
        std::set<std::string> found;
        for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
            if ((*it)[2] != "-h" && (*it)[2] != "--help") found.insert((*it)[2]);
        return found;
    };
    const std::string top = RunIn(dir, "CLI --help").out;
    std::vector<std::string> commands;
    const std::regex row("\n  ([a-z][a-z-]*) ");
    for (std::sregex_iterator it(top.begin(), top.end(), row), end; it != end; ++it)
        commands.push_back((*it)[1]);
    ASSERT_GE(commands.size(), 12u);
    // A command's part of the page: from its entry (.BI "NAME ...) to the
    // next command's or the next section.
    std::map<std::string, size_t> starts;
    for (const std::string& c : commands) {
        const size_t at = page.find("\n.BI \"" + c + " ");
        ASSERT_NE(at, std::string::npos) << c << " is not on the page";
        starts[c] = at;
    }
    for (const std::string& c : commands) {
        size_t end = page.find("\n.SH", starts[c]);
        for (const auto& [other, at] : starts)
            if (at > starts[c] && at < end) end = at;
        const std::set<std::string> onpage = options(page.substr(starts[c], end - starts[c]));
        const std::set<std::string> inhelp = options(RunIn(dir, "CLI " + c + " --help").out);
        for (const std::string& o : inhelp)
            EXPECT_TRUE(onpage.count(o)) << c << " " << o << " is not on the page";
        for (const std::string& o : onpage)
            EXPECT_TRUE(inhelp.count(o)) << c << " " << o << " is on the page, not in --help";
    }
}

// A new title plays and passes the analysis through its own project, never
// through the default project's directories (which hold a TITLE.CL8 too).
TEST(CliNewTitle, TheTitleAnalysesAndPlaysThroughItsOwnProject) {
    TempDir dir;
    const CliResult made = RunIn(dir, "CLI new-title D --name 'First Light'");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "project=" + dir.file("D/D.PRJ") +
                            "\nscript=" + dir.file("D/h0/SCRIPTS/START.SCR") +
                            "\ncard=" + dir.file("D/cd/PICS/TITLE.CL8") + "\n");
    const std::string using_ = "using the title's project " + dir.file("D/D.PRJ") + "\n";
    const CliResult analysed = RunIn(dir, "CLI analyse D/h0/SCRIPTS/START.SCR --home .");
    EXPECT_EQ(analysed.status, 0) << analysed.out << analysed.err;
    EXPECT_EQ(analysed.err, "quorvane-cli analyse: " + using_);
    const CliResult played = RunIn(dir, "CLI play D/h0/SCRIPTS/START.SCR --steps 80 --home .");
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out, "steps=80 frames=60 playing=1\n"); // waiting for the viewer
    EXPECT_EQ(played.err, "quorvane-cli play: " + using_);

    // Without its card the analysis finds the file missing in the title.
    std::remove(dir.file("D/cd/PICS/TITLE.CL8").c_str());
    EXPECT_EQ(RunIn(dir, "CLI analyse D/h0/SCRIPTS/START.SCR --home .").status, 1);
    const CliResult again = RunIn(dir, "CLI new-title D");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "New Title: Can't make a title in " + dir.file("D") +
                             ": it is not an empty directory\n");
    EXPECT_EQ(RunIn(dir, "CLI new-title").status, 2);
}

// play --player: a menu with a timeout and no click branches to its timeout
// script; without --player the same title waits, its log as it always was.
TEST(CliPlayer, TheTimeoutRunsOnlyInPlayerMode) {
    TempDir dir;
    WriteFileBytes(dir.file("menu.mnu"), "VIDEO /\rREGION " + dir.file("hot.scr") +
                                             " NO_RETURN D_RECT 0 40 768 560 4\rTIMEOUT " +
                                             dir.file("idle.scr") + " NO_RETURN\r");
    WriteFileBytes(dir.file("main.scr"), "0\tWait\t" + dir.file("menu.mnu") + " 00:05\r");
    WriteFileBytes(dir.file("idle.scr"), "0\tSet_var\tA 7\r");
    // From the script's first line to the closing block's first line.
    auto body = [&] {
        const std::string log = ReadFileBytes(dir.file("PLAYBK.TXT"));
        const size_t from = log.find("Loaded script");
        return log.substr(from, log.find("Playback stopped ") - from);
    };
    const CliResult player = RunIn(dir, "CLI play main.scr --home . --steps 20 --player");
    EXPECT_EQ(player.status, 0) << player.err;
    EXPECT_EQ(player.out, "Note: Playback finished.\nsteps=7 frames=0 playing=0\n");
    EXPECT_EQ(body(), "Loaded script: main.scr\r\n00:00\tWait\t" + dir.file("menu.mnu") +
                          "\t00:05\t\r\nTimeout of " + dir.file("menu.mnu") + ": branch to " +
                          dir.file("idle.scr") + "\r\n\r\nLoaded script: " + dir.file("idle.scr") +
                          "\r\n00:00\tSet_var\t\tA\t7\r\nEnd of script. Playback stopped.\r\n\r\n");
    const CliResult preview = RunIn(dir, "CLI play main.scr --home . --steps 20");
    EXPECT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(preview.out, "steps=20 frames=0 playing=1\n");
    EXPECT_EQ(body(), "Loaded script: main.scr\r\n00:00\tWait\t" + dir.file("menu.mnu") +
                          "\t00:05\t\r\n\r\n");
}

// check: findings on standard output and in CHECKS.TXT, exit 1; a clean
// title exits 0; a script that cannot be read exits 2.
TEST(CliCheck, ExitStatusTellsWhetherAnythingWasFound) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("fine").c_str(), 0700), 0);
    WriteFileBytes(dir.file("trap.scr"), "0\tCut\t" + dir.file("none.cl8") + "\r");
    WriteFileBytes(dir.file("fine/fine.scr"), "0\tSet_var\tA 1\r");
    const CliResult trap = RunIn(dir, "CLI check trap.scr --home .");
    EXPECT_EQ(trap.status, 1) << trap.err;
    const std::string line = dir.file("trap.scr") +
                             ":1: the last line (Cut) changes the picture, " +
                             "which is never seen: the last line has no duration [last-line]";
    EXPECT_EQ(trap.out, line + "\n");
    EXPECT_NE(ReadFileBytes(dir.file("CHECKS.TXT")).find(line + "\r\n"), std::string::npos);
    EXPECT_FALSE(FileExistsExact(dir.file("ANALYSIS.TXT")));
    const CliResult fine = RunIn(dir, "CLI check fine/fine.scr --home .");
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(fine.out, "");
    EXPECT_EQ(RunIn(dir, "CLI check none.scr --home .").status, 2);
    // A title made to start from has none of the traps.
    ASSERT_EQ(RunIn(dir, "CLI new-title T").status, 0);
    const CliResult made = RunIn(dir, "CLI check T/h0/SCRIPTS/START.SCR --home .");
    EXPECT_EQ(made.status, 0) << made.out << made.err;
}
