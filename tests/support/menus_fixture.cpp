#include "support/menus_fixture.h"

#include "picture/display.h"
#include "platform/textutil.h"
#include "project/appstate.h"
#include "project/prefs.h"

#include <cstring>
#include <filesystem>

static LResult MenuTestCdiProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    switch (msg) {
    case WM_MOUSEMOVE:
        return MenuEdMouseMove(hwnd, msg, wparam, lparam);
    case WM_LBUTTONDOWN:
        return MenuEdLButtonDown(hwnd, msg, wparam, lparam);
    case WM_LBUTTONUP:
        return MenuEdLButtonUp(hwnd, msg, wparam, lparam);
    case WM_LBUTTONDBLCLK:
        return MenuEdDoubleClick(hwnd, msg, wparam, lparam);
    case WM_PAINT: {
        DrawContext* dc = PlatBeginPaint(hwnd);
        if (dc && ActualPlane) PlatDrawBitmap(dc, 0, 20, 384, 280, 0, 0, ActualPlane, 384, 280);
        PlatEndPaint(hwnd, dc);
        DrawMenuEditorHotspots();
        return 0;
    }
    default:
        return PlatDefWindowProc(hwnd, msg, wparam, lparam);
    }
}

static LResult MenuTestBranchProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    if (msg == WM_PAINT) {
        DrawContext* dc = PlatBeginPaint(hwnd);
        if (dc) {
            PlatRect info{0, 20, 248, 238};
            PlatFillRect(dc, &info, PlatRGB(255, 255, 255));
            MERenderHotspotInfo(dc);
        }
        PlatEndPaint(hwnd, dc);
        return 0;
    }
    return PlatDefWindowProc(hwnd, msg, wparam, lparam);
}

void MenuFixture::SetUp() {
    cd = dir.path() + "cd/";
    for (const char* sub : {"", "SCRIPTS", "MENUS", "PICS"})
        std::filesystem::create_directories(cd + sub);
    ASSERT_EQ(InitPrefs(), 0);
    CopyField(theprefs.quopaths[0], PREFTEXTSIZE, "/cd/");
    CopyField(theprefs.pcpaths[0], PREFTEXTSIZE, cd.c_str());
    CopyField(theprefs.scrptpath, PREFTEXTSIZE, "/cd/SCRIPTS/");
    CopyField(theprefs.menuspath, PREFTEXTSIZE, "/cd/MENUS/");
    CopyField(theprefs.videopath, PREFTEXTSIZE, "/cd/PICS/");
    // Entries 1..7 stay empty, and an empty entry maps everything: fill
    // them so that a path outside /cd/ really lies outside the project.
    for (int i = 1; i < PREFNUMPATHS; ++i) {
        FormatField(theprefs.quopaths[i], PREFTEXTSIZE, "/x%d/", i);
        FormatField(theprefs.pcpaths[i], PREFTEXTSIZE, "/nonexistent-%d/", i);
    }
    ASSERT_EQ(AllocPlanes(), 0);
    ASSERT_EQ(StartMMenu(), 0);
    HeadlessSetDriver(&driver);
}

void MenuFixture::TearDown() {
    PlatClearFaults();
    HeadlessSetDriver(nullptr);
    if (cdidispwnd) PlatDestroyWindow(cdidispwnd);
    if (cdibranchwnd) PlatDestroyWindow(cdibranchwnd);
    cdidispwnd = nullptr;
    cdibranchwnd = nullptr;
    EndMMenu();
    FreePlanes();
    FreePrefs();
}

void MenuFixture::MakeWindows() {
    static bool registered = false;
    if (!registered) {
        PlatWindowClass cdi{"CD-i", MenuTestCdiProc, true, false, 0};
        PlatWindowClass branch{"Branch Viewer", MenuTestBranchProc, false, true,
                               PlatRGB(255, 255, 255)};
        ASSERT_EQ(PlatRegisterClass(&cdi), 0);
        ASSERT_EQ(PlatRegisterClass(&branch), 0);
        registered = true;
    }
    cdidispwnd = PlatCreateWindow("CD-i", "CD-i", WS_VISIBLE, 0, 0, 384, 300, nullptr, 0);
    cdibranchwnd = PlatCreateWindow("Branch Viewer", "Branch Viewer", WS_VISIBLE, 400, 0, 248, 238,
                                    nullptr, 0);
    ASSERT_NE(cdidispwnd, nullptr);
    ASSERT_NE(cdibranchwnd, nullptr);
}

void MenuFixture::SetHotspot(int i, int x1, int y1, int x2, int y2, const char* branch,
                             int activator, int transparent, int returner) {
    MMENU* r = mmenulinept[i];
    std::memset(r, 0, sizeof *r);
    r->xpos1 = static_cast<uint16_t>(x1);
    r->ypos1 = static_cast<uint16_t>(y1);
    r->xpos2 = static_cast<uint16_t>(x2);
    r->ypos2 = static_cast<uint16_t>(y2);
    CopyField(r->menubranchto, sizeof r->menubranchto, branch);
    r->activator = static_cast<uint8_t>(activator);
    r->transparent = static_cast<uint8_t>(transparent);
    r->returner = static_cast<uint8_t>(returner);
}

std::vector<std::string> MenuBoxes(const ScriptedDriver& d) {
    std::vector<std::string> out;
    for (const auto& b : d.boxes)
        out.push_back(b.title + ": " + b.text);
    return out;
}
