// SPDX-License-Identifier: GPL-3.0-or-later
// Menu Creator editing driven through the CD-i display's window procedure:
// drawing, selecting and resizing hotspots with the mouse, the rubber band,
// the drawing of the hotspots, and Front, Back and Cut.
#include "menus/menued.h"

#include "picture/display.h"
#include "shellstate/appstate.h"
#include "support/menus_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class MenuEdit : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        MakeWindows();
    }
    static void Drag(int x0, int y0, int x1, int y1) {
        HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, x0, y0);
        HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2);
        HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, x1, y1);
        HeadlessMouse(cdidispwnd, WM_LBUTTONUP, x1, y1);
    }
    static void Click(int x, int y) {
        HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, x, y);
        HeadlessMouse(cdidispwnd, WM_LBUTTONUP, x, y);
    }
    static std::vector<int> Rect(int i) {
        const MMENU* r = mmenulinept[i];
        return {r->xpos1, r->ypos1, r->xpos2, r->ypos2};
    }
    static std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (int i = 0; i < numhotspots; ++i)
            out.push_back(mmenulinept[i]->menubranchto);
        return out;
    }
};

TEST_F(MenuEdit, BoxFromAnyCornerCreatesTheSameHotspotInFront) {
    const int corners[4][4] = {
        {200, 120, 100, 60}, {100, 60, 200, 120}, {200, 60, 100, 120}, {100, 120, 200, 60}};
    for (const auto& c : corners) {
        StartMMenu();
        SetHotspot(0, 10, 10, 20, 20, "/cd/old");
        numhotspots = 1;
        Drag(c[0], c[1], c[2], c[3]);
        ASSERT_EQ(numhotspots, 2) << c[0] << "," << c[1];
        EXPECT_EQ(Rect(0), (std::vector<int>{200, 80, 400, 200}));
        const MMENU* r = mmenulinept[0];
        EXPECT_EQ(r->activator, ACT_LDOWN | ACT_RDOWN);
        EXPECT_EQ(r->transparent, 0);
        EXPECT_EQ(r->returner, 0);
        EXPECT_STREQ(r->menubranchto, "/cd/SCRIPTS/"); // no branch yet
        EXPECT_STREQ(mmenulinept[1]->menubranchto, "/cd/old");
        EXPECT_EQ(activehotspot, 0);
        EXPECT_EQ(menualtered, 1);
        EXPECT_EQ(draggingbox, 0);
    }
}

TEST_F(MenuEdit, NarrowGesturesSelectInsteadOfCreating) {
    const struct {
        int dx, dy;
        bool creates;
    } cases[] = {{7, 50, false}, {50, 7, false}, {-8, 50, false}, {50, -8, false}, {8, 8, true},
                 {-9, -9, true}, {8, -9, true},  {0, 0, false},   {8, 7, false}};
    for (const auto& c : cases) {
        StartMMenu();
        Drag(100, 100, 100 + c.dx, 100 + c.dy);
        EXPECT_EQ(numhotspots, c.creates ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(menualtered, c.creates ? 1 : 0) << c.dx << "," << c.dy;
    }
}

TEST_F(MenuEdit, ClickSelectsTheFrontMostHotspotStrictlyInside) {
    SetHotspot(0, 100, 100, 300, 300, "/cd/front"); // window 50..150, 70..170
    SetHotspot(1, 200, 200, 400, 400, "/cd/back");  // window 100..200, 120..220
    numhotspots = 2;
    const struct {
        int x, y, selected;
    } cases[] = {
        {120, 140, 0},                              // covered by both: the lower index wins
        {180, 200, 1},  {60, 80, 0}, {50, 100, -1}, // on the left edge of record 0
        {125, 120, 0},                              // on record 1's top edge but inside record 0
        {175, 120, -1},                             // on record 1's top edge only
        {300, 250, -1},                             // on nothing
    };
    for (const auto& c : cases) {
        activehotspot = -1;
        Click(c.x, c.y);
        EXPECT_EQ(activehotspot, c.selected) << c.x << "," << c.y;
    }
    EXPECT_EQ(menualtered, 0);
    EXPECT_EQ(numhotspots, 2);
}

TEST_F(MenuEdit, CornerGrabResizesWithinSevenPixels) {
    // Window corners (50, 70) (150, 70) (50, 170) (150, 170).
    const struct {
        int px, py; // press point
        int rx, ry; // release point
        std::vector<int> rect;
    } cases[] = {
        {57, 77, 40, 60, {80, 80, 300, 300}},       // top left, 7 away: the bottom right stays
        {43, 63, 60, 90, {120, 140, 300, 300}},     // top left, 7 away the other side
        {143, 77, 180, 60, {100, 80, 360, 300}},    // top right
        {57, 163, 40, 200, {80, 100, 300, 360}},    // bottom left
        {156, 176, 120, 150, {100, 100, 240, 260}}, // bottom right
        {156, 176, 20, 30, {40, 20, 100, 100}},     // dragged past the anchor: the edges swap
    };
    for (const auto& c : cases) {
        StartMMenu();
        SetHotspot(0, 100, 100, 300, 300);
        numhotspots = 1;
        activehotspot = 0;
        Drag(c.px, c.py, c.rx, c.ry);
        EXPECT_EQ(numhotspots, 1) << c.px << "," << c.py;
        EXPECT_EQ(activehotspot, 0);
        EXPECT_EQ(Rect(0), c.rect) << c.px << "," << c.py;
        EXPECT_EQ(menualtered, 1);
    }
}

TEST_F(MenuEdit, PressEightPixelsFromACornerStartsANewBox) {
    // 8 pixels from the top-left corner (50, 70) in each direction.
    const int presses[4][2] = {{58, 70}, {42, 70}, {50, 62}, {50, 78}};
    for (const auto& p : presses) {
        StartMMenu();
        SetHotspot(0, 100, 100, 300, 300);
        numhotspots = 1;
        activehotspot = 0;
        HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, p[0], p[1]);
        EXPECT_EQ(activehotspot, -1) << p[0] << "," << p[1];
        EXPECT_EQ(draggingbox, 1);
        HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 250, 250);
        ASSERT_EQ(numhotspots, 2) << p[0] << "," << p[1];
        EXPECT_EQ(Rect(0), (std::vector<int>{2 * p[0], 2 * p[1] - 40, 500, 460}));
        EXPECT_EQ(Rect(1), (std::vector<int>{100, 100, 300, 300}));
    }
}

TEST_F(MenuEdit, StripAboveThePictureIgnoresPresses) {
    SetHotspot(0, 100, 100, 300, 300);
    numhotspots = 1;
    activehotspot = 0;
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 100, 19);
    EXPECT_EQ(draggingbox, 0);
    EXPECT_EQ(activehotspot, 0);
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 300, 250);
    EXPECT_EQ(numhotspots, 1);
    EXPECT_EQ(menualtered, 0);
}

TEST_F(MenuEdit, BoxReleasedAboveThePictureStopsAtTheTop) {
    Drag(100, 100, 150, 5);
    ASSERT_EQ(numhotspots, 1);
    EXPECT_EQ(Rect(0), (std::vector<int>{200, 0, 300, 160}));
}

TEST_F(MenuEdit, FullTableRefusesANewHotspot) {
    for (int i = 0; i < MAXHOTSPOTS; ++i)
        SetHotspot(i, i, 0, i + 1, 1, ("/cd/s" + std::to_string(i)).c_str());
    numhotspots = MAXHOTSPOTS;
    Drag(100, 100, 200, 200);
    EXPECT_EQ(numhotspots, MAXHOTSPOTS);
    EXPECT_STREQ(mmenulinept[0]->menubranchto, "/cd/s0");
    EXPECT_STREQ(mmenulinept[255]->menubranchto, "/cd/s255");
    EXPECT_EQ(menualtered, 0);
    EXPECT_EQ(MenuBoxes(driver),
              std::vector<std::string>{"Menu Creator: Menu is full (256 hotspots)"});
}

TEST_F(MenuEdit, RubberBandIsInvertedThenErased) {
    std::memset(ActualPlane, 0x40, PLANESIZE); // grey picture
    PlatInvalidateRect(cdidispwnd, nullptr, false);
    PlatUpdateWindow(cdidispwnd);
    HeadlessMouse(cdidispwnd, WM_LBUTTONDOWN, 100, 100);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 150, 10); // over the strip: no drawing
    HeadlessClearDrawOps(cdidispwnd);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 150, 130);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 170, 140);

    // Besides the rubber band the display writes its title with the position.
    std::vector<PlatRect> rects;
    for (const DrawOp& op : HeadlessDrawOps(cdidispwnd)) {
        if (op.kind != DrawOp::Rectangle) continue;
        EXPECT_EQ(op.rop, RasterOp::Not);
        EXPECT_TRUE(op.nullbrush);
        rects.push_back(op.rect);
    }
    ASSERT_EQ(rects.size(), 4u);
    const int want[4][4] = {
        {100, 100, 100, 100}, {100, 100, 150, 130}, {100, 100, 150, 130}, {100, 100, 170, 140}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rects[i].left, want[i][0]) << i;
        EXPECT_EQ(rects[i].top, want[i][1]) << i;
        EXPECT_EQ(rects[i].right, want[i][2]) << i;
        EXPECT_EQ(rects[i].bottom, want[i][3]) << i;
    }
    // The old outline is gone, the new one shows inverted over the picture.
    const Colour grey = PlatRGB(0x40, 0x40, 0x40);
    const Colour inverted = PlatRGB(0xBF, 0xBF, 0xBF);
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 125, 100), inverted); // top edge, shared
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 125, 129), grey);     // old bottom edge
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 125, 139), inverted); // new bottom edge
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 125, 120), grey);     // inside, no fill

    // Without a drag, moving draws nothing.
    HeadlessMouse(cdidispwnd, WM_LBUTTONUP, 170, 140);
    HeadlessClearDrawOps(cdidispwnd);
    HeadlessMouse(cdidispwnd, WM_MOUSEMOVE, 180, 150);
    for (const DrawOp& op : HeadlessDrawOps(cdidispwnd))
        EXPECT_NE(op.kind, DrawOp::Rectangle);
}

TEST_F(MenuEdit, HotspotsAreDrawnBackToFrontWithThePictureCopiedBackInside) {
    // A picture with a distinct colour in every pixel of the area in use.
    for (int y = 0; y < PLANEHEIGHT; ++y)
        for (int x = 0; x < PLANEWIDTH; ++x) {
            unsigned char* p = ActualPlane + y * PLANEROWBYTES + x * 3;
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 0x80;
        }
    SetHotspot(0, 100, 100, 300, 300); // window 50..150, 70..170
    SetHotspot(1, 400, 400, 200, 200); // stored with its corners swapped: 100..200, 120..220
    SetHotspot(2, 600, 40, 700, 140);  // 300..350, 40..90
    numhotspots = 3;
    activehotspot = 1;
    PlatInvalidateRect(cdidispwnd, nullptr, false);
    PlatUpdateWindow(cdidispwnd);
    HeadlessClearDrawOps(cdidispwnd);
    DrawMenuEditorHotspots();

    const auto& ops = HeadlessDrawOps(cdidispwnd);
    struct Want {
        DrawOp::Kind kind;
        int l, t, r, b;
    };
    const std::vector<Want> want = {
        {DrawOp::Rectangle, 300, 40, 350, 90},   {DrawOp::Bitmap, 301, 41, 349, 89},
        {DrawOp::Rectangle, 100, 120, 200, 220}, {DrawOp::Bitmap, 101, 121, 199, 219},
        {DrawOp::Rectangle, 96, 116, 104, 124},  {DrawOp::Rectangle, 196, 116, 204, 124},
        {DrawOp::Rectangle, 96, 216, 104, 224},  {DrawOp::Rectangle, 196, 216, 204, 224},
        {DrawOp::Rectangle, 50, 70, 150, 170},   {DrawOp::Bitmap, 51, 71, 149, 169},
    };
    ASSERT_EQ(ops.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(ops[i].kind, want[i].kind) << i;
        EXPECT_EQ(ops[i].rect.left, want[i].l) << i;
        EXPECT_EQ(ops[i].rect.top, want[i].t) << i;
        EXPECT_EQ(ops[i].rect.right, want[i].r) << i;
        EXPECT_EQ(ops[i].rect.bottom, want[i].b) << i;
        if (ops[i].kind == DrawOp::Rectangle) {
            EXPECT_EQ(ops[i].pen, PenStyle::Dot) << i;
            EXPECT_EQ(ops[i].colour, PlatRGB(0, 0, 0)) << i;
            EXPECT_EQ(ops[i].rop, RasterOp::CopyPen) << i;
            EXPECT_TRUE(ops[i].nullbrush) << i;
        }
    }
    // Where the front hotspot covers the outline of the one behind it, the
    // picture shows through; the picture pixel at window (x, y) is plane
    // (x, y - 20).
    auto picture = [](int x, int y) {
        return PlatRGB(0x80, static_cast<unsigned>(y - 20), static_cast<unsigned>(x));
    };
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 120, 120),
              picture(120, 120)); // record 1's top edge under record 0
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 100, 150),
              picture(100, 150)); // record 1's left edge under record 0
    EXPECT_EQ(HeadlessPixel(cdidispwnd, 175, 175), picture(175, 175)); // inside record 1
    // The dotted outline of the front hotspot shows in black somewhere on
    // its top edge.
    bool dotted = false;
    for (int x = 52; x < 148; ++x)
        dotted |= HeadlessPixel(cdidispwnd, x, 70) == PlatRGB(0, 0, 0);
    EXPECT_TRUE(dotted);
}

struct OrderCase {
    const char* name;
    void (*op)();
    int count;    // hotspots A, B, C... in use
    int selected; // before
    std::vector<std::string> order;
    int after; // selection after
    int altered;
};

// The test list shows a case by its name, not as a dump of its bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuOrder : public MenuFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MenuOrder, Stacking) {
    const OrderCase& c = GetParam();
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < c.count; ++i)
        SetHotspot(i, 10 * i, 0, 10 * i + 5, 5, names[i]);
    numhotspots = c.count;
    activehotspot = c.selected;
    c.op();
    std::vector<std::string> got;
    for (int i = 0; i < numhotspots; ++i)
        got.push_back(mmenulinept[i]->menubranchto);
    EXPECT_EQ(got, c.order);
    EXPECT_EQ(activehotspot, c.after);
    EXPECT_EQ(menualtered, c.altered);
    // The records move whole.
    for (int i = 0; i < numhotspots; ++i)
        EXPECT_EQ(mmenulinept[i]->xpos1, 10 * (mmenulinept[i]->menubranchto[0] - 'A'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuOrder,
    ::testing::Values(
        OrderCase{"FrontOfTheLast", MEHotspotFront, 3, 2, {"C", "A", "B"}, 0, 1},
        OrderCase{"FrontOfTheMiddle", MEHotspotFront, 3, 1, {"B", "A", "C"}, 0, 1},
        OrderCase{"FrontOfTheFirst", MEHotspotFront, 3, 0, {"A", "B", "C"}, 0, 0},
        OrderCase{"FrontWithoutSelection", MEHotspotFront, 3, -1, {"A", "B", "C"}, -1, 0},
        OrderCase{"BackOfTheFirst", MEHotspotBack, 3, 0, {"B", "C", "A"}, 2, 1},
        OrderCase{"BackOfTheLastStillAlters", MEHotspotBack, 3, 2, {"A", "B", "C"}, 2, 1},
        OrderCase{"BackOfASingleHotspot", MEHotspotBack, 1, 0, {"A"}, 0, 0},
        OrderCase{"CutTheMiddle", MECutHotspot, 3, 1, {"A", "C"}, -1, 1},
        OrderCase{"CutTheLast", MECutHotspot, 3, 2, {"A", "B"}, -1, 1},
        OrderCase{"CutWithoutSelection", MECutHotspot, 3, -1, {"A", "B", "C"}, -1, 0}),
    [](const ::testing::TestParamInfo<OrderCase>& p) { return std::string(p.param.name); });

TEST_F(MenuEdit, DoubleClickInsideTheSelectedHotspotOpensItsProperties) {
    SetHotspot(0, 100, 100, 300, 300); // window 50..150, 70..170
    SetHotspot(1, 400, 400, 600, 500);
    numhotspots = 2;
    const struct {
        int selected, x, y;
        bool opens;
    } cases[] = {{0, 100, 100, true},  {0, 50, 100, false},   {0, 100, 170, false},
                 {0, 250, 240, false}, {-1, 100, 100, false}, {1, 100, 100, false}};
    for (const auto& c : cases) {
        driver.dialogs.clear();
        activehotspot = c.selected;
        HeadlessMouse(cdidispwnd, WM_LBUTTONDBLCLK, c.x, c.y);
        EXPECT_EQ(driver.dialogs,
                  c.opens ? std::vector<std::string>{"MEMAIN"} : std::vector<std::string>{})
            << c.selected << " " << c.x << "," << c.y;
    }
}

} // namespace
