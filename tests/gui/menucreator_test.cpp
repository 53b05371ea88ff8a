// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator through the real Qt widgets: the application's CD-i
// display and Branch Viewer, three hotspots drawn over a picture with
// Qt mouse events, and what the widgets then show.
//
// MENUCREATOR_HOLD_MS=N keeps the windows on screen for N milliseconds at
// the end, for a look (or a screenshot) under a real display server.
#include "menus/menued.h"

#include "app/shell.h"

#include "gui/settle.h"
#include "picture/display.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/testutil.h"
#include "support/titlemap.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The widget showing a window's client area: the one that carries the
// window's record and has the client's size.
QWidget* ClientWidget(WindowHandle hwnd) {
    PlatRect r;
    PlatGetClientRect(hwnd, &r);
    for (QWidget* wd : QApplication::allWidgets()) {
        QVariant tag = wd->property("quorvane_rec");
        if (tag.isValid() && tag.value<quintptr>() == reinterpret_cast<quintptr>(hwnd) &&
            wd->width() == r.right - r.left && wd->height() == r.bottom - r.top)
            return wd;
    }
    return nullptr;
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButtons held) {
    QPointF local(x, y);
    QMouseEvent ev(type, local, w->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// A real drag: press, a few moves with the button held, release.
void Drag(QWidget* w, int x0, int y0, int x1, int y1) {
    Mouse(w, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        Mouse(w, QEvent::MouseMove, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, x1, y1, Qt::NoButton);
    Settle();
}

// Runs act on the dialog of that caption once it is on screen.
void WhenDialogOpens(const QString& caption, std::function<void(QDialog*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, caption, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d && d->isVisible() && d->windowTitle() == caption) {
                poll->stop();
                poll->deleteLater();
                act(d);
                return;
            }
        }
    });
    poll->start(20);
}

template <class T> T* Child(QDialog* d, const QString& text) {
    for (T* c : d->findChildren<T*>())
        if (c->text() == text) return c;
    return nullptr;
}

// The widget of a dialog control, by its id.
template <class T> T* Control(QDialog* d, int id) {
    QVariant dlgtag = d->property("quorvane_rec");
    WindowHandle dlg = reinterpret_cast<WindowHandle>(dlgtag.value<quintptr>());
    WindowHandle c = PlatGetDlgItem(dlg, id);
    for (T* w : d->findChildren<T*>()) {
        QVariant tag = w->property("quorvane_rec");
        if (tag.isValid() && tag.value<quintptr>() == reinterpret_cast<quintptr>(c)) return w;
    }
    return nullptr;
}

// Typing as a person does: select all, then one key press per character.
void TypeInto(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
        QApplication::sendEvent(e, &release);
    }
}

QRgb Px(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFFu;
}

class MenuCreatorQt : public ::testing::Test {
  protected:
    void SetUp() override {
        cd = dir.path() + "cd/";
        std::filesystem::create_directories(cd + "PICS");
        ASSERT_EQ(InitPrefs(), 0);
        MapTitle({{"/cd/", cd}}, OtherEntries::Empty);
        CopyField(theprefs.scrptpath, PREFTEXTSIZE, "/cd/SCRIPTS/");
        ASSERT_EQ(AllocPlanes(), 0);
        ASSERT_EQ(StartMMenu(), 0);

        // Sixteen bands of colour, light to dark from left to right.
        PicSpec pic;
        pic.coding = PIC_CLUT8;
        pic.width = 384;
        pic.height = 280;
        for (int i = 0; i < 16; ++i) {
            pic.palette.push_back(static_cast<uint8_t>(255 - i * 8));
            pic.palette.push_back(static_cast<uint8_t>(120 + i * 6));
            pic.palette.push_back(static_cast<uint8_t>(60 + i * 10));
        }
        for (int y = 0; y < 280; ++y)
            for (int x = 0; x < 384; ++x)
                pic.data.push_back(static_cast<uint8_t>(x / 24));
        WritePicFile(cd + "PICS/BANDS.D", pic);

        // The application's own windows, in Menu Creator mode.
        ASSERT_EQ(ShellCreateWindows(), 0);
        ShellShowWindows();
        Settle();
        ShellSetMode(hwndmain, 117);
        Settle();
    }
    void TearDown() override {
        ShellCloseWindows();
        EndMMenu();
        FreePlanes();
        FreePrefs();
    }
    // One hotspot, selected, at window 30..150, 50..140.
    static void SetUpHotspot() {
        MMENU* r = mmenulinept[0];
        std::memset(r, 0, sizeof *r);
        r->xpos1 = 60;
        r->ypos1 = 60;
        r->xpos2 = 300;
        r->ypos2 = 240;
        r->activator = ACT_LDOWN | ACT_RDOWN;
        CopyField(r->menubranchto, sizeof r->menubranchto, "/cd/SCRIPTS/");
        numhotspots = 1;
        activehotspot = 0;
    }
    TempDir dir;
    std::string cd;
};

TEST_F(MenuCreatorQt, HotspotsDrawnWithTheMouseOverThePicture) {
    ASSERT_EQ(MESetVideo((cd + "PICS/BANDS.D").c_str()), 0);
    ASSERT_STREQ(menuvideo, "/cd/PICS/bands.d");
    Settle();
    QWidget* cdi = ClientWidget(cdidispwnd);
    QWidget* branch = ClientWidget(cdibranchwnd);
    ASSERT_NE(cdi, nullptr);
    ASSERT_NE(branch, nullptr);

    Drag(cdi, 30, 50, 150, 140);   // from the top left
    Drag(cdi, 340, 60, 200, 170);  // from the top right
    Drag(cdi, 110, 270, 290, 120); // from the bottom left, over the first two

    // Halfway through a fourth drag, the rubber band shows inverted.
    Mouse(cdi, QEvent::MouseButtonPress, 20, 230, Qt::LeftButton);
    Mouse(cdi, QEvent::MouseMove, 60, 290, Qt::LeftButton);
    Settle();
    QImage band = cdi->grab().toImage();
    const unsigned char* p = ActualPlane + (270 - 20) * PLANEROWBYTES + 40 * 3;
    EXPECT_EQ(Px(band, 40, 230), qRgb(255 - p[2], 255 - p[1], 255 - p[0]) & 0xFFFFFFu);
    // Released on the spot it began: a click on nothing, no new hotspot.
    Mouse(cdi, QEvent::MouseMove, 20, 230, Qt::LeftButton);
    Mouse(cdi, QEvent::MouseButtonRelease, 20, 230, Qt::NoButton);
    Settle();

    // Click into the second hotspot where no other covers it: selected.
    Mouse(cdi, QEvent::MouseButtonPress, 320, 80, Qt::LeftButton);
    Mouse(cdi, QEvent::MouseButtonRelease, 320, 80, Qt::NoButton);
    Settle();

    ASSERT_EQ(numhotspots, 3);
    const int want[3][4] = {{220, 200, 580, 500}, {400, 80, 680, 300}, {60, 60, 300, 240}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mmenulinept[i]->xpos1, want[i][0]) << i;
        EXPECT_EQ(mmenulinept[i]->ypos1, want[i][1]) << i;
        EXPECT_EQ(mmenulinept[i]->xpos2, want[i][2]) << i;
        EXPECT_EQ(mmenulinept[i]->ypos2, want[i][3]) << i;
    }
    EXPECT_EQ(activehotspot, 1);
    EXPECT_EQ(menualtered, 1);

    PlatInvalidateRect(cdidispwnd, nullptr, false);
    PlatInvalidateRect(cdibranchwnd, nullptr, false);
    Settle(50);
    QImage shot = cdi->grab().toImage();
    auto picture = [](int x, int y) {
        const unsigned char* q = ActualPlane + (y - 20) * PLANEROWBYTES + x * 3;
        return qRgb(q[2], q[1], q[0]) & 0xFFFFFFu;
    };
    // Inside a hotspot the picture shows, also where the front one covers
    // the outlines of those behind it (record 2's right edge, record 1's
    // bottom edge).
    EXPECT_EQ(Px(shot, 100, 100), picture(100, 100));
    EXPECT_EQ(Px(shot, 150, 130), picture(150, 130));
    EXPECT_EQ(Px(shot, 250, 170), picture(250, 170));
    // The dotted black outline of the front hotspot and the corner squares
    // of the selected one.
    int black = 0;
    for (int x = 112; x < 288; ++x)
        black += Px(shot, x, 120) == 0;
    EXPECT_GT(black, 20);
    EXPECT_LT(black, 170);
    int square = 0;
    for (int x = 336; x <= 344; ++x)
        square += Px(shot, x, 56) == 0;
    EXPECT_GT(square, 0);

    // The Branch Viewer shows the selected hotspot in its colours.
    QImage info = branch->grab().toImage();
    int red = 0, blue = 0, green = 0;
    for (int y = 20; y < 238; ++y)
        for (int x = 0; x < 248; ++x) {
            QRgb c = Px(info, x, y);
            red += c == (qRgb(240, 0, 0) & 0xFFFFFFu);
            blue += c == (qRgb(32, 32, 200) & 0xFFFFFFu);
            green += c == (qRgb(16, 140, 16) & 0xFFFFFFu);
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    EXPECT_GT(green, 0);

    if (const char* hold = std::getenv("MENUCREATOR_HOLD_MS")) Settle(std::atoi(hold));
}

TEST_F(MenuCreatorQt, PropertiesAndTimeoutThroughTheRealDialogs) {
    MESetVideo(nullptr);
    SetUpHotspot();
    QWidget* cdi = ClientWidget(cdidispwnd);
    ASSERT_NE(cdi, nullptr);

    bool seen = false;
    WhenDialogOpens("Hotspot properties", [&](QDialog* d) {
        seen = true;
        for (const char* label :
             {"Branch", "X Position", "Width", "Y Position", "Height", "Hotspot activated on:"})
            EXPECT_NE(Child<QLabel>(d, label), nullptr) << label;
        for (const char* box : {"Transparent", "Return", "Left Button up", "Right button up",
                                "Left button down", "Right button down"})
            EXPECT_NE(Child<QCheckBox>(d, box), nullptr) << box;
        ASSERT_NE(Child<QPushButton>(d, "Browse"), nullptr);
        QCheckBox* ldown = Child<QCheckBox>(d, "Left button down");
        QCheckBox* lup = Child<QCheckBox>(d, "Left Button up");
        ASSERT_TRUE(ldown && lup);
        EXPECT_TRUE(ldown->isChecked());
        EXPECT_FALSE(lup->isChecked());
        lup->click(); // excludes "Left button down"
        Settle();
        EXPECT_FALSE(ldown->isChecked());
        Child<QCheckBox>(d, "Transparent")->click();
        auto* combo = Control<QComboBox>(d, 113);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 32);
        EXPECT_EQ(combo->itemText(0), "/cd/SCRIPTS/");
        EXPECT_EQ(combo->itemText(9), "$MM_continue");
        auto* x = Control<QLineEdit>(d, 105);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->text(), "60");
        TypeInto(x, "800");
        QPushButton* ok = Child<QPushButton>(d, "OK");
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    QPointF inside(90, 95);
    QMouseEvent press(QEvent::MouseButtonPress, inside, cdi->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, cdi->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, inside, cdi->mapToGlobal(inside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cdi, &press);
    QApplication::sendEvent(cdi, &release);
    QApplication::sendEvent(cdi, &dbl); // runs the dialog to its end
    QApplication::sendEvent(cdi, &release);
    EXPECT_TRUE(seen);
    const MMENU* r = mmenulinept[0];
    EXPECT_EQ(r->transparent, 255);
    EXPECT_EQ(r->activator, ACT_LUP | ACT_RDOWN);
    EXPECT_EQ(r->xpos1, 766);
    EXPECT_EQ(r->xpos2, 767);

    seen = false;
    WhenDialogOpens("Timeout", [&](QDialog* d) {
        seen = true;
        EXPECT_NE(Child<QLabel>(d, "File"), nullptr);
        auto* file = Control<QLineEdit>(d, 104);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->text(), "/cd/SCRIPTS/");
        TypeInto(file, "/cd/SCRIPTS/idle");
        Child<QCheckBox>(d, "Return after Timeout")->click();
        Child<QPushButton>(d, "OK")->click();
    });
    MESetTimeout(hwndmain);
    EXPECT_TRUE(seen);
    EXPECT_STREQ(timeoutname, "/cd/SCRIPTS/idle");
    EXPECT_EQ(timeoutreturn, -1);

    // The close box discards what was typed.
    WhenDialogOpens("Timeout", [&](QDialog* d) {
        TypeInto(Control<QLineEdit>(d, 104), "/cd/SCRIPTS/other");
        d->close();
    });
    MESetTimeout(hwndmain);
    EXPECT_STREQ(timeoutname, "/cd/SCRIPTS/idle");
}

// The keys a person presses over the real display: the arrows move the
// selected hotspot and a run of them is one step to undo; Ctrl+D copies it;
// Delete cuts it.
TEST_F(MenuCreatorQt, KeysMoveDuplicateAndCutTheSelectedHotspot) {
    QWidget* cdi = ClientWidget(cdidispwnd);
    ASSERT_NE(cdi, nullptr);
    Drag(cdi, 30, 50, 150, 140);
    ASSERT_EQ(numhotspots, 1);
    auto rect = [](int i) {
        const MMENU* r = mmenulinept[i];
        return std::vector<int>{r->xpos1, r->ypos1, r->xpos2, r->ypos2};
    };
    ASSERT_EQ(rect(0), (std::vector<int>{60, 60, 300, 240}));
    auto press = [cdi](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : cdi->window();
        QKeyEvent ev(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &ev);
        Settle();
    };
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(rect(0), (std::vector<int>{64, 80, 304, 260}));
    press(Qt::Key_D, Qt::ControlModifier); // ends the run of arrows first
    ASSERT_EQ(numhotspots, 2);
    EXPECT_EQ(rect(0), (std::vector<int>{80, 96, 320, 276}));
    EXPECT_EQ(activehotspot, 0);
    press(Qt::Key_Backspace, Qt::AltModifier); // Undo: the copy goes
    EXPECT_EQ(numhotspots, 1);
    press(Qt::Key_Backspace, Qt::AltModifier); // Undo: the three presses at once
    EXPECT_EQ(rect(0), (std::vector<int>{60, 60, 300, 240}));
    activehotspot = 0;
    press(Qt::Key_Delete);
    EXPECT_EQ(numhotspots, 0);
}

} // namespace
