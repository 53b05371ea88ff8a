// SPDX-License-Identifier: GPL-3.0-or-later
// Printed scripts and menus, written to PDF and read back with the poppler
// tools: every command and target is in the text, pages are numbered, and the
// menu's picture is on the page where its hotspots are outlined.
#include "printout/printout.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string TempPdf(const char* name) {
    return std::string("/tmp/quorvane-") + name + ".pdf";
}

void Set(char* dst, size_t size, const char* text) {
    std::snprintf(dst, size, "%s", text);
}
#define SET(f, t) Set(f, sizeof(f), t)

} // namespace

TEST(Printout, ScriptTableHasEveryLineAndNumberedPages) {
    ASSERT_TRUE(ToolRuns("pdftotext -v")) << "poppler-utils are missing (tools/install-deps)";
    // Enough lines for several pages, each command and target distinct.
    std::vector<SCRIPTLINE> lines(150);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCRIPTLINE& l = lines[i];
        std::memset(&l, 0, sizeof l);
        SET(l.start, ("00:" + std::to_string(10 + i % 50)).c_str());
        SET(l.duration, "00:02");
        SET(l.command, i % 2 ? "Dissolve" : "Wipe LR");
        SET(l.filepath, "/cd/pics/");
        SET(l.filename, ("pic" + std::to_string(i) + ".dyv").c_str());
        SET(l.param1, "10");
    }
    std::string out = TempPdf("script");
    int pages;
    {
        QPdfWriter pdf(QString::fromStdString(out));
        PRINTSCRIPT s{"/h0/scripts/start.scr", 1, lines.data(), static_cast<int>(lines.size())};
        pages = PrintScriptPages(&pdf, s);
    }
    ASSERT_GT(pages, 1);
    std::string text = CaptureCommand("pdftotext -layout " + out + " -");
    EXPECT_NE(text.find("Script /h0/scripts/start.scr (compressed)"), std::string::npos);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(text.find("/cd/pics/pic" + std::to_string(i) + ".dyv"), std::string::npos)
            << "line " << i;
    EXPECT_NE(text.find("Wipe LR"), std::string::npos);
    EXPECT_NE(text.find("Dissolve"), std::string::npos);
    for (int p = 1; p <= pages; ++p)
        EXPECT_NE(text.find("Page " + std::to_string(p) + " of " + std::to_string(pages)),
                  std::string::npos);
    std::remove(out.c_str());
}

TEST(Printout, MenuPageShowsThePictureInsideEachHotspot) {
    ASSERT_TRUE(ToolRuns("pdftotext -v")) << "poppler-utils are missing (tools/install-deps)";
    // A picture of four flat quadrants, so any pixel well inside a hotspot
    // has a known colour.
    std::vector<unsigned char> plane(384 * 280 * 3);
    const unsigned char quad[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 384; ++x) {
            const unsigned char* c = quad[(y >= 140) * 2 + (x >= 192)];
            std::memcpy(&plane[(static_cast<size_t>(y) * 384 + x) * 3], c, 3);
        }
    MMENU a{}, b{};
    a.xpos1 = 40, a.ypos1 = 40, a.xpos2 = 300, a.ypos2 = 240; // top-left quadrant
    SET(a.menubranchto, "/h0/scripts/tour.scr");
    a.activator = ACT_LUP;
    b.xpos1 = 420, b.ypos1 = 320, b.xpos2 = 700, b.ypos2 = 520; // bottom-right quadrant
    SET(b.menubranchto, "/h0/scripts/credits.scr");
    b.transparent = 1;
    b.returner = 1;
    b.activator = ACT_RUP;
    const MMENU* hs[] = {&a, &b};
    std::string out = TempPdf("menu");
    {
        QPdfWriter pdf(QString::fromStdString(out));
        PRINTMENU m{"/h0/menus/main.mnu",
                    "/cd/pics/menu.cl8",
                    plane.data(),
                    hs,
                    2,
                    "/h0/scripts/idle.scr",
                    1};
        ASSERT_EQ(PrintMenuPages(&pdf, m), 1);
    }
    std::string text = CaptureCommand("pdftotext -layout " + out + " -");
    for (const char* want :
         {"/h0/scripts/tour.scr", "/h0/scripts/credits.scr", "40,40 - 300,240", "right up",
          "left up", "/h0/scripts/idle.scr (with return)", "/cd/pics/menu.cl8", "Page 1 of 1"})
        EXPECT_NE(text.find(want), std::string::npos) << want;

    std::string png = "/tmp/quorvane-menu-page";
    ASSERT_EQ(std::system(("pdftoppm -r 72 -png -singlefile " + out + " " + png).c_str()), 0);
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    // Find the picture: the first row from the top that holds the blue of the
    // top-left quadrant, and its extent.
    int top = -1, left = -1, right = -1;
    for (int y = 0; y < page.height() && top < 0; ++y)
        for (int x = 0; x < page.width(); ++x) {
            QRgb c = page.pixel(x, y);
            if (qRed(c) > 230 && qGreen(c) < 30 && qBlue(c) < 30) {
                top = y;
                left = x;
                break;
            }
        }
    ASSERT_GE(top, 0) << "no picture on the page";
    for (int x = page.width() - 1; x > left; --x) {
        QRgb c = page.pixel(x, top + 2);
        if (qGreen(c) > 230 && qRed(c) < 30) {
            right = x;
            break;
        }
    }
    ASSERT_GT(right, left);
    double w = right - left + 1, h = w * 3 / 4;
    auto at = [&](double mx, double my) {
        return page.pixel(static_cast<int>(left + mx * w / 768),
                          static_cast<int>(top + my * h / 560));
    };
    // Centres of the two hotspots: red (top-left), yellow (bottom-right).
    QRgb c1 = at(170, 140), c2 = at(560, 420);
    EXPECT_GT(qRed(c1), 230);
    EXPECT_LT(qGreen(c1), 30);
    EXPECT_GT(qRed(c2), 230);
    EXPECT_GT(qGreen(c2), 230);
    EXPECT_LT(qBlue(c2), 30);
    std::remove(out.c_str());
    std::remove((png + ".png").c_str());
}
