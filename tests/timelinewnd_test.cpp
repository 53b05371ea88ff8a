// SPDX-License-Identifier: GPL-3.0-or-later
// The Timeline window: opened from the Settings menu, a click on a bar
// selects its line, a drag moves its start as one edit Undo takes back, the
// keys zoom and move along the lines, and during playback a click on the
// ruler seeks.
#include "app/timelinewnd.h"
#include "playback/playbk.h"
#include "resources/app_res.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/shell_fixture.h"
#include "timeline/timeline.h"

#include <cmath>
#include <string>

namespace {

class TimelineWindow : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        WritePicFile(dir.file("R.CL8"), PicSolid(384, 280, 200, 0, 0));
        script = ScriptFile("A.SCR", {"00:00\tCut\t/h0/R.CL8", "01:00\tSet_var\tA 2",
                                      "02:00\tCut\t/h0/R.CL8", "04:00\tOff"});
        driver.files = {script};
        Command(IDM_OPEN);
        ASSERT_EQ(scriptlinemax, 4);
        Command(IDM_TIMELINE);
        ASSERT_TRUE(timelinewnd);
    }
    void TearDown() override {
        PlaybkStop();
        TimelineClose();
        ShellFixture::TearDown();
    }
    // The client point at frame f of the lane of line (1-based), as drawn.
    void At(long frame, int lane, int* x, int* y) const {
        TimelineLayout lay;
        lay.framewidth = TimelineZoom();
        *x = lay.X(frame) - TimelineScroll() + 1;
        *y = lay.LaneY(lane) + lay.laneh / 2;
    }
    std::string script;
};

TEST_F(TimelineWindow, ClickSelectsDragMovesTheStartAndUndoTakesItBack) {
    char title[64];
    PlatGetWindowText(timelinewnd, title, sizeof title);
    EXPECT_STREQ(title, "QUORVANE: Timeline");
    int x, y;
    At(30, LANE_CONTROL, &x, &y);
    HeadlessMouse(timelinewnd, WM_LBUTTONDOWN, x, y);
    HeadlessMouse(timelinewnd, WM_LBUTTONUP, x, y);
    EXPECT_EQ(scriptlinecur, 1);
    EXPECT_EQ(scriptaltered, 0) << "a click is no edit";

    // The third line, dragged 15 frames later: its start moves, the line
    // before lasts longer, the last line keeps its distance.
    At(60, LANE_PICTURES, &x, &y);
    HeadlessMouse(timelinewnd, WM_LBUTTONDOWN, x, y);
    const int by = static_cast<int>(15 * TimelineZoom());
    HeadlessMouse(timelinewnd, WM_MOUSEMOVE, x + by / 2, y, MK_LBUTTON);
    HeadlessMouse(timelinewnd, WM_MOUSEMOVE, x + by, y, MK_LBUTTON);
    HeadlessMouse(timelinewnd, WM_LBUTTONUP, x + by, y);
    EXPECT_EQ(scriptlinecur, 2);
    EXPECT_EQ(ParseTime(scriptlinept[2]->start), 75);
    EXPECT_EQ(ParseTime(scriptlinept[1]->duration), 45);
    EXPECT_EQ(ParseTime(scriptlinept[3]->start), 135);
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_STREQ(ScriptDocRecord().UndoLabel(), "Change Start");
    Command(IDM_UNDO);
    EXPECT_EQ(ParseTime(scriptlinept[2]->start), 60);
    EXPECT_EQ(ParseTime(scriptlinept[3]->start), 120);
}

TEST_F(TimelineWindow, KeysZoomAndWalkTheLines) {
    const double zoom = TimelineZoom();
    PlatSetFocus(timelinewnd);
    EXPECT_TRUE(HeadlessKeyDown(timelinewnd, VK_UP));
    EXPECT_GT(TimelineZoom(), zoom);
    EXPECT_TRUE(HeadlessKeyDown(timelinewnd, VK_DOWN));
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom);
    scriptlinecur = 0;
    EXPECT_TRUE(HeadlessKeyDown(timelinewnd, VK_RIGHT));
    EXPECT_TRUE(HeadlessKeyDown(timelinewnd, VK_RIGHT));
    EXPECT_EQ(scriptlinecur, 2);
    EXPECT_TRUE(HeadlessKeyDown(timelinewnd, VK_LEFT));
    EXPECT_EQ(scriptlinecur, 1);
}

// Ctrl+plus and Ctrl+minus zoom as Up and Down do; Ctrl+wheel zooms about
// the pointer (a notch as a key press, finer wheels in parts), the wheel
// alone scrolls along the time.
TEST_F(TimelineWindow, CtrlPlusMinusAndTheWheelZoomAndScroll) {
    PlatSetFocus(timelinewnd);
    const double zoom = TimelineZoom();
    EXPECT_TRUE(HeadlessKeyDown(timelinewnd, VK_ADD, MK_CONTROL));
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom * 1.5);
    EXPECT_TRUE(HeadlessKeyDown(timelinewnd, VK_SUBTRACT, MK_CONTROL));
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom);
    EXPECT_FALSE(HeadlessKeyDown(timelinewnd, VK_ADD)) << "plus alone is not taken";

    TimelineSetZoom(16);
    HeadlessWheel(timelinewnd, 600, 60, -3 * WHEEL_DELTA);
    const int scrolled = TimelineScroll();
    EXPECT_GT(scrolled, 0) << "turned towards the user: later times";
    HeadlessWheel(timelinewnd, 600, 60, WHEEL_DELTA);
    EXPECT_LT(TimelineScroll(), scrolled);
    EXPECT_DOUBLE_EQ(TimelineZoom(), 16);

    TimelineLayout lay;
    auto under = [&lay](int px) {
        lay.framewidth = TimelineZoom();
        return lay.FrameAt(px + TimelineScroll());
    };
    const long frame = under(600);
    HeadlessWheel(timelinewnd, 600, 60, -WHEEL_DELTA / 2, MK_CONTROL);
    EXPECT_NEAR(TimelineZoom(), 16 / std::sqrt(1.5), 1e-9);
    EXPECT_NEAR(under(600), frame, 1) << "the frame under the pointer stays there";
    HeadlessWheel(timelinewnd, 600, 60, WHEEL_DELTA / 2, MK_CONTROL);
    EXPECT_NEAR(TimelineZoom(), 16, 1e-9);
    EXPECT_NEAR(under(600), frame, 1);
}

TEST_F(TimelineWindow, DuringPlaybackTheRulerSeeks) {
    Command(IDM_PLAYBACK);
    Command(IDB_PLAYPAUSE);
    ASSERT_EQ(playingback, 1);
    int x, y;
    At(70, LANE_PICTURES, &x, &y);
    HeadlessMouse(timelinewnd, WM_LBUTTONDOWN, x, 5);
    HeadlessMouse(timelinewnd, WM_LBUTTONUP, x, 5);
    EXPECT_EQ(playedframes, 70);
    EXPECT_EQ(pbline, 3);
    // A click on a bar changes nothing of the script during playback.
    HeadlessMouse(timelinewnd, WM_LBUTTONDOWN, x, y);
    HeadlessMouse(timelinewnd, WM_MOUSEMOVE, x + 40, y, MK_LBUTTON);
    HeadlessMouse(timelinewnd, WM_LBUTTONUP, x + 40, y);
    EXPECT_EQ(ParseTime(scriptlinept[2]->start), 60);
    EXPECT_EQ(scriptaltered, 0);
}

} // namespace
