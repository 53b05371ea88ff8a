// SPDX-License-Identifier: GPL-3.0-or-later
// A short look at what the windowing layer draws: a main window with a menu,
// controls and a picture, and a modal dialog over it. The shot is written to
// platform_example.png in the build tree. Offscreen, the screen is composed
// from the widgets; under Xvfb (tests/gui/example_xvfb.sh) it is the real
// screen.
#include "platform/platform.h"
#include "platform/qt/qtbackend.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Puts a window and a modal dialog on show, pictures them together and checks one pixel of the
// result. The test fills a shared plane of blue, green, red bytes with a gradient, which the
// window procedure draws on each WM_PAINT, and then blocks in the dialog. The dialog's start-up
// handler posts a timer that fires inside the dialog's loop, stores the picture in a shared image
// and ends the dialog, which lets the test go on. The plane and the main window's handle must be
// set before the dialog opens.
std::vector<unsigned char> plane;

LResult ExampleProc(WindowHandle w, unsigned msg, WParam wp, LParam lp) {
    if (msg == WM_PAINT) {
        DrawContext* dc = PlatBeginPaint(w);
        PlatDrawBitmap(dc, 0, 0, 384, 280, 0, 0, plane.data(), 384, 280);
        PlatSetTextColor(dc, PlatRGB(255, 255, 255));
        PlatSetBkMode(dc, BkMode::Transparent);
        PlatTextOut(dc, 12, 10, "Quorvane windowing layer", -1);
        // Not inverts what is already under the pen, so the pen's colour of 0 plays no part; the
        // null brush leaves the picture inside the rectangle untouched.
        PlatSelectPen(dc, PenStyle::Dot, 1, 0);
        PlatSelectNullBrush(dc);
        PlatSetROP2(dc, RasterOp::Not);
        PlatRectangle(dc, 60, 60, 220, 170);
        // Without the return to CopyPen the line along the bottom row (y = 279 of 280) would
        // invert the picture instead of showing the caption colour.
        PlatSetROP2(dc, RasterOp::CopyPen);
        PlatSelectPen(dc, PenStyle::Solid, 1, PlatGetSysColor(COLOR_ACTIVECAPTION));
        PlatMoveTo(dc, 0, 279);
        PlatLineTo(dc, 384, 279);
        PlatEndPaint(w, dc);
        return 0;
    }
    return PlatDefWindowProc(w, msg, wp, lp);
}

// ExampleDlgProc reaches into these rows by id: it ticks 102 and fills 103 and 104. The count at
// the end of tmpl has to stay equal to the seven rows here.
const PlatDialogItem items[] = {
    {PlatControlKind::Static, -1, "&Script name:", 6, 8, 50, 8, 0},
    {PlatControlKind::Edit, 101, "intro.scr", 60, 6, 90, 12, WS_TABSTOP},
    {PlatControlKind::AutoCheckBox, 102, "Loop playback", 6, 24, 80, 10, WS_TABSTOP},
    {PlatControlKind::ListBox, 103, "", 6, 38, 80, 40, LBS_SORT},
    {PlatControlKind::ComboDropList, 104, "", 92, 38, 58, 60, 0},
    {PlatControlKind::DefPushButton, IDOK, "OK", 46, 84, 50, 14, WS_TABSTOP},
    {PlatControlKind::PushButton, IDCANCEL, "Cancel", 100, 84, 50, 14, WS_TABSTOP},
};
const PlatDialogTemplate tmpl{"EXAMPLE", "Example dialog", 40, 60,    158,
                              104,       "MS Sans Serif",  8,  items, 7};

QImage Shot(WindowHandle main, WindowHandle dlg) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && screen) {
        // Window 0 means the whole screen, so one grab holds both windows. A null grab falls
        // through to the composed picture.
        QImage img = screen->grabWindow(0).toImage();
        if (!img.isNull()) return img;
    }
    // Offscreen there is no screen to grab: compose the top-level widgets.
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(QColor(0, 128, 128));
    QPainter p(&img);
    // Order matters: the dialog is painted last so that it covers the main window. Each frame
    // lands at its own geometry position, which the pixel check in the test relies on.
    for (WindowHandle w : {main, dlg}) {
        QWidget* f = PlatQtFrame(w);
        p.drawPixmap(f->geometry().topLeft(), f->grab());
    }
    return img;
}

// Read by the timer in ExampleDlgProc, so the test sets it before it opens the dialog.
WindowHandle examplemain = nullptr;
QImage shot;

LResult ExampleDlgProc(WindowHandle dlg, unsigned msg, WParam wp, LParam) {
    if (msg == WM_INITDIALOG) {
        WindowHandle list = PlatGetDlgItem(dlg, 103), combo = PlatGetDlgItem(dlg, 104);
        for (const char* s : {"menu.mnu", "intro.scr", "Branch.scr"})
            PlatListAddString(list, s);
        // Index 1 is intro.scr, the name in the edit box, whether the strings stand in the order
        // added or sorted (Branch.scr, intro.scr, menu.mnu).
        PlatListSetCurSel(list, 1);
        for (const char* s : {"Normal", "Fast"})
            PlatComboAddString(combo, s);
        PlatComboSetCurSel(combo, 0);
        PlatCheckDlgButton(dlg, 102, 1);
        // Let the dialog come up and paint before the shot.
        QTimer::singleShot(300, [dlg] {
            // The shot has to come before PlatEndDialog, while the dialog is still up. The lambda
            // holds dlg by value because the procedure has long returned when the timer fires.
            shot = Shot(examplemain, dlg);
            PlatEndDialog(dlg, IDOK);
        });
        return 1;
    }
    // The low word of wp carries the id of the button. Leaving this way before the timer fires
    // keeps shot null, and the test then fails on its null check.
    if (msg == WM_COMMAND && (LoWord(wp) == IDOK || LoWord(wp) == IDCANCEL)) {
        PlatEndDialog(dlg, LoWord(wp));
        return 1;
    }
    return 0;
}

} // namespace

TEST(PlatformExample, WindowWithDialogScreenshot) {
    plane.assign(384 * 280 * 3, 0);
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 384; ++x) {
            // A row takes 384 * 3 = 1152 bytes. For x = 300, y = 250 the offset is 288000 + 900 =
            // 288900, and the bytes become blue 203, green 100, red 131. The largest values are
            // 213, 127 and 150, so no cast wraps.
            unsigned char* px = &plane[static_cast<size_t>(y) * 1152 + static_cast<size_t>(x) * 3];
            px[0] = static_cast<unsigned char>(120 + y / 3);
            px[1] = static_cast<unsigned char>(x / 3);
            px[2] = static_cast<unsigned char>(40 + (x + y) / 6);
        }
    PlatWindowClass wc{"ExampleWnd", ExampleProc, false, true, PlatRGB(0, 0, 0)};
    ASSERT_EQ(PlatRegisterClass(&wc), 0);
    // Each Popup needs its own EndPopup, and both count towards the 8 given in res.
    static const PlatMenuItem menu[] = {
        {PlatMenuKind::Popup, 0, "&File"},     {PlatMenuKind::Item, 1, "&Open...\tCtrl+O"},
        {PlatMenuKind::Separator, 0, nullptr}, {PlatMenuKind::Item, 2, "E&xit"},
        {PlatMenuKind::EndPopup, 0, nullptr},  {PlatMenuKind::Popup, 0, "&Play"},
        {PlatMenuKind::Item, 3, "&Start"},     {PlatMenuKind::EndPopup, 0, nullptr},
    };
    static const PlatMenuResource res{"EXAMPLEMENU", menu, 8};
    WindowHandle main = PlatCreateWindow("ExampleWnd", "Quorvane example", WS_OVERLAPPEDWINDOW, 20,
                                         20, 384, 280, nullptr, 0);
    ASSERT_NE(main, nullptr);
    PlatSetMenu(main, &res);
    PlatShowWindow(main, true);
    // Gives the main window a chance to show and paint before the dialog's loop takes over.
    QApplication::processEvents();

    examplemain = main;
    std::string path = std::string(QUORVANE_BINARY_DIR) + "/platform_example.png";
    // Blocks until the timer ends the dialog, so shot is filled by the time the next line reads
    // it.
    EXPECT_EQ(PlatDialogBox(nullptr, &tmpl, main, ExampleDlgProc, 0), IDOK);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString(path), "PNG"));
    // The picture shows through where the frame's client area lies.
    QWidget* canvas = PlatQtWidget(main);
    // Goes from canvas to frame to picture coordinates, undoing the placement done in Shot. The
    // point (300, 250) lies clear of the inverted rectangle, which ends at (220, 170), and of the
    // title text.
    QPoint c = canvas->mapTo(PlatQtFrame(main), QPoint(300, 250)) +
               PlatQtFrame(main)->geometry().topLeft();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QRgb px = shot.pixel(c);
        // The same formulas as the fill loop, giving 131, 100 and 203 here; a swap of red and blue
        // on the way to the screen would show up.
        EXPECT_EQ(qRed(px), 40 + (300 + 250) / 6);
        EXPECT_EQ(qGreen(px), 300 / 3);
        EXPECT_EQ(qBlue(px), 120 + 250 / 3);
    }
    PlatDestroyWindow(main);
}
