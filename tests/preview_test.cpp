// SPDX-License-Identifier: GPL-3.0-or-later
// The preview window on the headless backend: where the picture goes for a
// window size, how its points map back to the CD-i display, a hotspot lit
// through it, its context menu, full screen, and recording a playback.
#include "app/preview.h"
#include "app/shell.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "resources/app_res.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Preview = ShellFixture;

TEST(PreviewLayout, ScalesToFitOnBlack) {
    const struct {
        int w, h;
        bool sharp;
        PREVIEWLAYOUT want;
    } cases[] = {
        {768, 560, true, {0, 0, 768, 560}},        // exactly twice the plane
        {1000, 600, true, {116, 20, 768, 560}},    // 2x, centred
        {1920, 1080, true, {384, 120, 1152, 840}}, // 3x on a full HD screen
        {383, 279, true, {5, 0, 372, 279}},        // too small: the 4:3 fit
        {800, 600, false, {0, 0, 800, 600}},       // 4:3 exactly
        {1920, 1080, false, {240, 0, 1440, 1080}}, // pillarboxed
        {640, 1000, false, {0, 260, 640, 480}},    // letterboxed
    };
    for (const auto& c : cases) {
        PREVIEWLAYOUT l;
        PreviewLayout(c.w, c.h, c.sharp, &l);
        EXPECT_EQ(l.x, c.want.x) << c.w << "x" << c.h << " sharp " << c.sharp;
        EXPECT_EQ(l.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(l.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(l.height, c.want.height) << c.w << "x" << c.h;
    }
}

TEST(PreviewLayout, CornersAndCentreMapToTheDisplay) {
    for (bool sharp : {true, false}) {
        PREVIEWLAYOUT l;
        PreviewLayout(1920, 1080, sharp, &l);
        const struct {
            int px, py, dx, dy;
        } cases[] = {
            {l.x, l.y, 0, 20},
            {l.x + l.width - 1, l.y, 383, 20},
            {l.x, l.y + l.height - 1, 0, 299},
            {l.x + l.width - 1, l.y + l.height - 1, 383, 299},
            {l.x + l.width / 2, l.y + l.height / 2, 192, 160},
        };
        for (const auto& c : cases) {
            int dx = -1, dy = -1;
            ASSERT_TRUE(PreviewToDisplay(l, c.px, c.py, &dx, &dy));
            EXPECT_EQ(dx, c.dx) << "sharp " << sharp << " at " << c.px << "," << c.py;
            EXPECT_EQ(dy, c.dy) << "sharp " << sharp << " at " << c.px << "," << c.py;
        }
        int dx, dy;
        EXPECT_FALSE(PreviewToDisplay(l, l.x - 1, l.y, &dx, &dy)); // the black border
        EXPECT_FALSE(PreviewToDisplay(l, l.x, l.y + l.height, &dx, &dy));
    }
}

// A wait on a menu whose transparent hotspot shows the back plane: moving
// the pointer over the hotspot in the preview lights it on the display.
TEST_F(Preview, HotspotLightsThroughThePreview) {
    WritePicFile(dir.file("FRONT.CL8"), PicSolid(384, 280, 200, 0, 0));
    WritePicFile(dir.file("BACK.CL8"), PicSolid(384, 280, 0, 0, 200));
    {
        std::ofstream m(dir.file("MENU.MNU"), std::ios::binary);
        m << "VIDEO /h0/FRONT.CL8\rTREGION $MM_continue NO_RETURN D_RECT 100 100 400 300 "
             "16\rTIMEOUT / NO_RETURN\r";
    }
    std::string script =
        ScriptFile("A.SCR", {"00:00\tCut\t/h0/FRONT.CL8", "00:00\tBackground\t/h0/BACK.CL8",
                             "00:01\tWait\t/h0/MENU.MNU"});
    Command(IDM_PLAYBACK);
    Command(IDM_PREVIEWWINDOW);
    ASSERT_NE(previewwnd, nullptr);
    HeadlessSetTickCount(1000);
    ASSERT_EQ(PlaybkStart(hwndmain, script.c_str()), 0);
    Playbkpp();
    for (int i = 0; i < 4; ++i) {
        HeadlessAdvanceTicks(33);
        HeadlessFireTimer(hwndmain, 1);
    }
    HeadlessPump();
    PlatRect r;
    PlatGetClientRect(previewwnd, &r);
    PREVIEWLAYOUT l;
    PreviewLayout(r.right, r.bottom, PreviewSharp(), &l);
    auto at = [&](int u, int v) { // a plane pixel's centre in the preview
        return std::make_pair(l.x + (2 * u + 1) * l.width / (2 * PLANEWIDTH),
                              l.y + (2 * v + 1) * l.height / (2 * PLANEHEIGHT));
    };
    // Plane pixel (100, 100) lies inside the hotspot (50..200 x 50..150).
    EXPECT_EQ(HeadlessPixel(previewwnd, at(100, 100).first, at(100, 100).second),
              PlatRGB(200, 0, 0));
    HeadlessMouse(previewwnd, WM_MOUSEMOVE, at(100, 100).first, at(100, 100).second);
    HeadlessAdvanceTicks(33);
    HeadlessFireTimer(hwndmain, 1);
    HeadlessPump();
    const unsigned char* p = ActualPlane + (100 * PLANEWIDTH + 100) * 3;
    EXPECT_EQ(p[0], 200) << "the back plane shows through the lit hotspot";
    EXPECT_EQ(HeadlessPixel(previewwnd, at(100, 100).first, at(100, 100).second),
              PlatRGB(0, 0, 200));
    // Outside the hotspot the shown plane stays.
    EXPECT_EQ(HeadlessPixel(previewwnd, at(300, 250).first, at(300, 250).second),
              PlatRGB(200, 0, 0));
    PlatSendMessage(previewwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(previewwnd, nullptr);
}

TEST_F(Preview, ContextMenuChoosesScalingAndFullScreen) {
    Command(IDM_PREVIEWWINDOW);
    ASSERT_NE(previewwnd, nullptr);
    WindowHandle w = previewwnd;
    // Off the picture, a right press opens the menu.
    driver.popupanswers.push_back(PVC_SMOOTH);
    HeadlessMouse(w, WM_RBUTTONDOWN, 0, 0);
    ASSERT_EQ(driver.popups.size(), 1u);
    EXPECT_EQ(driver.popups[0][0], "&Sharp Pixels (Whole-Number Scaling)");
    EXPECT_EQ(driver.popups[0][5], "&Record...");
    EXPECT_EQ(driver.popups[0][6], "S&top Recording");
    // Keyboard and double click toggle full screen; Escape leaves it.
    EXPECT_TRUE(HeadlessKey(w, VK_F11));
    EXPECT_TRUE(PlatIsFullScreen(w));
    EXPECT_TRUE(HeadlessKey(w, VK_ESCAPE));
    EXPECT_FALSE(PlatIsFullScreen(w));
    HeadlessMouse(w, WM_LBUTTONDBLCLK, 10, 10);
    EXPECT_TRUE(PlatIsFullScreen(w));
    // The choice from the menu is remembered for the next window.
    EXPECT_FALSE(PreviewSharp());
    PlatSendMessage(w, WM_CLOSE, 0, 0);
    Command(IDM_PREVIEWWINDOW);
    EXPECT_FALSE(PreviewSharp());
    PlatSendMessage(previewwnd, WM_COMMAND, PVC_SHARP, 0);
    EXPECT_TRUE(PreviewSharp());
    // Over the picture in Playback mode the right button belongs to the title.
    Command(IDM_PLAYBACK);
    HeadlessMouse(previewwnd, WM_RBUTTONDOWN, 100, 100);
    EXPECT_EQ(driver.popups.size(), 1u);
    PlatSendMessage(previewwnd, WM_CLOSE, 0, 0);
}

// The window opens beside the main window, not over it, and the next time
// where it was when it closed, at the size it had.
TEST_F(Preview, OpensBesideTheMainWindowThenWhereItWasLeft) {
    PlatRect main, r;
    PlatGetWindowRect(hwndmain, &main);
    // At the left of the 1024-pixel screen, the room on its right fits the
    // plane.
    PlatMoveWindow(hwndmain, 0, 0, main.right - main.left, main.bottom - main.top);
    PlatGetWindowRect(hwndmain, &main);
    Command(IDM_PREVIEWWINDOW);
    ASSERT_NE(previewwnd, nullptr);
    PlatGetWindowRect(previewwnd, &r);
    EXPECT_TRUE(r.left >= main.right || r.right <= main.left)
        << r.left << "-" << r.right << " over " << main.left << "-" << main.right;
    EXPECT_GE(r.right - r.left, 384);
    PlatMoveWindow(previewwnd, 40, 30, 500, 400);
    PlatSendMessage(previewwnd, WM_CLOSE, 0, 0);
    ASSERT_EQ(previewwnd, nullptr);
    Command(IDM_PREVIEWWINDOW);
    PlatGetWindowRect(previewwnd, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 400);
    PlatSendMessage(previewwnd, WM_CLOSE, 0, 0);
}

// Settings, Record Preview and Stop Recording: each is offered only when it
// can act, and the preview's title says when a recording runs.
TEST_F(Preview, RecordingFromTheSettingsMenuShowsInTheTitle) {
    auto title = [] {
        char t[96] = "";
        PlatGetWindowText(previewwnd, t, sizeof t);
        return std::string(t);
    };
    EXPECT_TRUE(PlatIsMenuItemEnabled(hwndmain, IDM_RECORDPREVIEW));
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_STOPRECORDING));
    const std::string out = dir.file("take.mkv");
    CopyField(scriptname, sizeof scriptname, dir.file("A.SCR").c_str());
    driver.files = {out};
    Command(IDM_RECORDPREVIEW); // opens the window, then asks for the file
    ASSERT_NE(previewwnd, nullptr);
    ASSERT_FALSE(driver.filedialogs.empty());
    EXPECT_EQ(driver.filedialogs.back().initialdir + "/", dir.file("")); // the title's folder
    ASSERT_TRUE(PreviewRecording());
    EXPECT_EQ(title(), "QUORVANE: Preview - recording");
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_RECORDPREVIEW));
    EXPECT_TRUE(PlatIsMenuItemEnabled(hwndmain, IDM_STOPRECORDING));
    Command(IDM_STOPRECORDING);
    EXPECT_FALSE(PreviewRecording());
    EXPECT_EQ(title(), "QUORVANE: Preview");
    EXPECT_TRUE(PlatIsMenuItemEnabled(hwndmain, IDM_RECORDPREVIEW));
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_STOPRECORDING));
    PlatSendMessage(previewwnd, WM_CLOSE, 0, 0);
}

// A recording made in the desktop program holds one frame per frame played.
TEST_F(Preview, RecordsThePlayedFrames) {
    ASSERT_TRUE(ToolRuns("ffprobe -version")) << "ffmpeg is missing (tools/install-deps)";
    WritePicFile(dir.file("X.CL8"), PicSolid(384, 280, 200, 0, 0));
    std::string script = ScriptFile("A.SCR", {"00:00\tCut\t/h0/X.CL8", "00:20\tOff"});
    Command(IDM_PLAYBACK);
    Command(IDM_PREVIEWWINDOW);
    std::string out = dir.file("take.mkv");
    ASSERT_EQ(PreviewStartRecording(out.c_str()), 0);
    HeadlessSetTickCount(1000);
    ASSERT_EQ(PlaybkStart(hwndmain, script.c_str()), 0);
    Playbkpp();
    for (int i = 0; i < 40 && playingback; ++i) {
        HeadlessAdvanceTicks(33);
        HeadlessFireTimer(hwndmain, 1);
    }
    int played = playedframestotal;
    ASSERT_EQ(PreviewStopRecording(), 0);
    FILE* p = popen(("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                     "stream=nb_read_frames -of csv=p=0 " +
                     out)
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    char buf[64] = "";
    ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
    pclose(p);
    EXPECT_EQ(std::atoi(buf), played);
    PlatSendMessage(previewwnd, WM_CLOSE, 0, 0);
}

} // namespace
