// SPDX-License-Identifier: GPL-3.0-or-later
// Printing: quorvane-cli print makes the PDF of a script or a menu, read back
// with the poppler tools; the desktop program's Print hands the same pages to
// the print preview.
#include "app/print.h"
#include "app/shell.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs the command line program as a separate process and searches the text of the PDF it made.
// Each wanted string is looked for on its own, so a failure names the missing one, but neither
// their order nor their columns are checked.
TEST(PrintCli, ScriptPdfHasEveryCommandTargetAndPageNumber) {
    ASSERT_TRUE(ToolRuns("pdftotext -v")) << "poppler-utils are missing (tools/install-deps)";
    TempDir dir;
    std::string script = dir.file("SHOW.SCR");
    // Fields are separated by tabs and each command ends in a bare carriage return. The five
    // commands fit on one page, which the "pages=1" line and the "Page 1 of 1" footer below depend
    // on.
    WriteFileBytes(script, "00:00\tCut\t/cd/pics/title.cl8\r"
                           "02:00\tDissolve\t/cd/pics/sky.dyv\t20\r"
                           "04:00\tWipe BT\t/cd/pics/grid.cl4\t10\r"
                           "06:00\tBr_alwys_r\t/h0/scripts/menu.scr\r"
                           "08:00\tPlay\t/cd/audio/theme.aud\r");
    CliResult r = RunQuorvaneCli("print '" + script + "' -o '" + dir.file("s.pdf") + "' --home '" +
                                     dir.path() + "'",
                                 dir.file("err.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "script pages=1\n");
    // The final "-" makes pdftotext write to standard output, where CaptureCommand picks it up.
    std::string text = CaptureCommand("pdftotext -layout '" + dir.file("s.pdf") + "' -");
    for (const char* want : {"Cut", "/cd/pics/title.cl8", "Dissolve", "/cd/pics/sky.dyv", "Wipe BT",
                             "/cd/pics/grid.cl4", "Br_alwys_r", "/h0/scripts/menu.scr", "Play",
                             "/cd/audio/theme.aud", "Page 1 of 1", "SHOW.SCR"})
        EXPECT_NE(text.find(want), std::string::npos) << want;
}

TEST(PrintCli, MenuPageShowsThePictureInsideTheHotspot) {
    ASSERT_TRUE(ToolRuns("pdftotext -v")) << "poppler-utils are missing (tools/install-deps)";
    TempDir dir;
    WritePicFile(dir.file("BG.CL8"), PicSolid(384, 280, 0, 160, 0));
    std::string menu = dir.file("MAIN.MNU");
    // The rectangle's corners 200,150 and 560,410 must come back in the page text. Its centre is
    // ((200+560)/2, (150+410)/2) = (380, 280), the point sampled further down.
    WriteFileBytes(menu, "VIDEO " + dir.file("BG.CL8") +
                             "\rREGION /h0/tour.scr NO_RETURN D_RECT 200 150 560 410 16\r"
                             "TIMEOUT / NO_RETURN\r");
    std::string pdf = dir.file("m.pdf");
    CliResult r = RunQuorvaneCli(
        "print '" + menu + "' -o '" + pdf + "' --home '" + dir.path() + "'", dir.file("err.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "menu pages=1\n");
    std::string text = CaptureCommand("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("/h0/tour.scr"), std::string::npos) << text;
    EXPECT_NE(text.find("200,150 - 560,410"), std::string::npos) << text;
    // With -singlefile, pdftoppm adds only ".png" to the given name, with no page number, so the
    // result is page.png. At 72 dpi one pixel is one PDF point.
    ASSERT_EQ(
        std::system(
            ("pdftoppm -r 72 -png -singlefile '" + pdf + "' '" + dir.file("page") + "'").c_str()),
        0);
    QImage page(QString::fromStdString(dir.file("page.png")));
    ASSERT_FALSE(page.isNull());
    // The picture is the block of its green from the top left; the hotspot's
    // centre, in menu units (380, 280), is the picture's centre.
    int top = -1, left = -1, right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            QRgb c = page.pixel(x, y);
            // The limits lie around the picture's colour (0, 160, 0), so white paper and black
            // text do not count as picture.
            if (qGreen(c) > 140 && qGreen(c) < 180 && qRed(c) < 20 && qBlue(c) < 20) {
                // Rows are scanned from the top, so the first match fixes both top and left. That
                // is enough because the picture is an upright solid rectangle; right and bottom
                // keep growing until the last match.
                if (top < 0) top = y, left = x;
                right = std::max(right, x);
                bottom = y;
            }
        }
    // Stops here when no green was found, since the corners would still be -1 and the sample below
    // would be meaningless.
    ASSERT_GE(top, 0) << "the picture is not on the page";
    // Scales menu units, 768 by 560, to the block found. The multiplication comes first, so the
    // integer division cuts off only once: with right - left = 383, 383 * 380 / 768 gives 189.
    QRgb centre = page.pixel(left + (right - left) * 380 / 768, top + (bottom - top) * 280 / 560);
    // Green at the hotspot's centre shows that the picture is not covered there; a white fill
    // would fail the red check.
    EXPECT_NEAR(qGreen(centre), 160, 12);
    EXPECT_LT(qRed(centre), 20);
}

TEST(PrintCli, RefusesWhatItCannotPrint) {
    TempDir dir;
    EXPECT_EQ(RunQuorvaneCli("print '" + dir.file("none.scr") + "' -o '" + dir.file("x.pdf") + "'",
                             dir.file("err.txt"))
                  .status,
              1);
    // Without -o the status is 2 rather than 1, although the script is missing here too.
    EXPECT_EQ(RunQuorvaneCli("print '" + dir.file("none.scr") + "'", dir.file("err.txt")).status,
              2);
    EXPECT_FALSE(FileExistsExact(dir.file("x.pdf")));
}

using PrintCommandTest = ShellFixture;

TEST_F(PrintCommandTest, PrintHandsTheScriptToThePreview) {
    // Sixty lines are enough to run past one page, as the page count below requires.
    MakeLines(60);
    // The answer has to be queued before the command, because the job is already checked right
    // after Command returns.
    driver.printanswers.push_back(true);
    Command(IDM_PRINT);
    ASSERT_EQ(HeadlessPrintJobs().size(), 1u);
    // This entry is read only before the second print adds another to the list.
    const HeadlessPrintJob& job = HeadlessPrintJobs().back();
    EXPECT_TRUE(job.printed);
    EXPECT_GE(job.pages, 2);
    EXPECT_EQ(job.pdf.compare(0, 5, "%PDF-"), 0);
    EXPECT_TRUE(TakeBoxes().empty());
    // Closing the preview prints nothing and says nothing.
    driver.printanswers.push_back(false);
    Command(IDM_PRINT);
    ASSERT_EQ(HeadlessPrintJobs().size(), 2u);
    EXPECT_FALSE(HeadlessPrintJobs().back().printed);
    EXPECT_TRUE(TakeBoxes().empty());
    // The next test expects exactly one job after its own print, so none may be left over.
    HeadlessClearPrintJobs();
}

// The PDF's Title as poppler reads it ("" when it has none).
std::string PdfTitle(const std::string& pdffile) {
    const std::string info = CaptureCommand("pdfinfo '" + pdffile + "'");
    // Skips the six characters of "Title:" and the padding, then takes the rest of the line:
    // "Title:  abc" gives "abc". A title line holding only spaces gives "", as the first non-space
    // is the newline itself.
    const size_t at = info.find("Title:");
    if (at == std::string::npos) return "";
    const size_t from = info.find_first_not_of(' ', at + 6);
    return info.substr(from, info.find('\n', from) - from);
}

// The PDF the print dialog proposes is named after the file alone: never a
// target path inside a file name. The PDF itself is titled with the target
// path, the name the title knows the file by.
TEST_F(PrintCommandTest, ThePdfIsNamedAfterTheFileAndTitledWithItsTargetPath) {
    ASSERT_TRUE(ToolRuns("pdfinfo -v")) << "poppler-utils are missing (tools/install-deps)";
    const struct {
        const char* pcpath;
        int mode;
        const char* want;
    } cases[] = {{"/home/a/h0/SCRIPTS/CLOSE.SCR", 1, "CLOSE.pdf"},
                 {"/home/a/menus/MAIN.MNU", 2, "MAIN.pdf"},
                 {"/home/a/v1.2/noext", 1, "noext.pdf"},
                 {"/home/a/.hidden", 2, ".hidden.pdf"},
                 {"", 1, "script.pdf"},
                 {nullptr, 2, "menu.pdf"}};
    // Only a dot inside the last path component starts an extension: the one in "v1.2" belongs to
    // a folder, and the leading one in ".hidden" is part of the name. An empty or null path falls
    // back to a name chosen by the mode.
    for (const auto& c : cases) {
        char out[256];
        PrintPdfName(c.pcpath, c.mode, out, sizeof out);
        EXPECT_STREQ(out, c.want) << (c.pcpath ? c.pcpath : "null");
    }
    // Mapped, unmapped and untitled files.
    std::filesystem::create_directories(dir.file("SCRIPTS"));
    const std::string script = ScriptFile("SCRIPTS/CLOSE.SCR", {"00:00\tCut\tA.CL8"});
    const std::string folder = dir.file("SCRIPTS/");
    const struct {
        std::string pcpath;
        int mode;
        PrintNames want;
    } jobs[] = {
        {script,
         MODE_SCRIPT,
         {"Print /h0/SCRIPTS/CLOSE.SCR", "/h0/SCRIPTS/CLOSE.SCR", folder + "CLOSE.pdf"}},
        {"/elsewhere/MAIN.MNU",
         MODE_MENU,
         {"Print /elsewhere/MAIN.MNU", "/elsewhere/MAIN.MNU", "/elsewhere/MAIN.pdf"}},
        {"", MODE_SCRIPT, {"Print (untitled)", "(untitled)", "script.pdf"}},
    };
    // A file outside the mapped folders keeps its PC path as title, and an untitled one gets a PDF
    // name without a folder.
    for (const auto& j : jobs) {
        const PrintNames got = PrintJobNames(j.pcpath.c_str(), j.mode);
        EXPECT_EQ(got.window, j.want.window) << j.pcpath;
        EXPECT_EQ(got.document, j.want.document) << j.pcpath;
        EXPECT_EQ(got.pdffile, j.want.pdffile) << j.pcpath;
    }

    driver.files = {script};
    Command(IDM_OPEN);
    driver.printanswers.push_back(true);
    Command(IDM_PRINT);
    ASSERT_EQ(HeadlessPrintJobs().size(), 1u);
    // Copied, because the list is cleared on the next line while the job is still needed.
    const HeadlessPrintJob job = HeadlessPrintJobs().back();
    HeadlessClearPrintJobs();
    // Proposed beside the script, in the title's folder.
    EXPECT_EQ(job.pdfname, folder + "CLOSE.pdf");
    EXPECT_EQ(job.title, "Print /h0/SCRIPTS/CLOSE.SCR");
    WriteFileBytes(dir.file("desk.pdf"), job.pdf);
    EXPECT_EQ(PdfTitle(dir.file("desk.pdf")), "/h0/SCRIPTS/CLOSE.SCR");

    // quorvane-cli print, given the PC path or the target path, through
    // the same project.
    const std::string prj = dir.file("title.prj");
    // Saves the path mapping in use here, so that the separate process can translate between PC
    // and target paths.
    SaveProject(prj.c_str(), &theprefs);
    for (const std::string& file : {script, std::string("/h0/SCRIPTS/CLOSE.SCR")}) {
        CliResult r = RunQuorvaneCli("print '" + file + "' -o '" + dir.file("cli.pdf") +
                                         "' --project '" + prj + "' --home '" + dir.path() + "'",
                                     dir.file("err.txt"));
        // Both rounds write the same cli.pdf, so a failed second run must stop here, before the
        // first run's title is read again.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(PdfTitle(dir.file("cli.pdf")), "/h0/SCRIPTS/CLOSE.SCR") << file;
    }
}

} // namespace
