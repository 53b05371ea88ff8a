// SPDX-License-Identifier: GPL-3.0-or-later
// The real application through the Qt widgets: start-up, the window's
// layout, the menus of each mode, a script opened through the real file
// dialog and played with the real buttons, a start box typed into, and a
// double click in the real "Command" dialog.
//
// QUORVANE_HOLD_MS=N keeps the window on screen for N milliseconds at the end
// of each test, for a look (or a screenshot) under a real display server.
#include "app/preview.h"
#include "app/shell.h"
#include "app/timelinewnd.h"
#include "gui/accesscheck.h"
#include "gui/settle.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "platform/platform.h"
#include "platform/qt/filedialog.h"
#include "platform/qt/qtbackend.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/testutil.h"
#include "support/titlemap.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Maps a platform handle back to its Qt widget by scanning all widgets for a "quorvane_rec"
// property equal to the handle. A tagged widget of another class than T does not end the search.
// Returns null when nothing fits.
template <class T = QWidget> T* WidgetOf(WindowHandle hwnd) {
    PlatRect r;
    PlatGetClientRect(hwnd, &r);
    for (QWidget* wd : QApplication::allWidgets()) {
        // A widget without the property gives an invalid QVariant, whose value reads as 0; without
        // the isValid test, a null handle would match such a widget.
        QVariant tag = wd->property("quorvane_rec");
        if (tag.isValid() && tag.value<quintptr>() == reinterpret_cast<quintptr>(hwnd))
            if (auto* t = qobject_cast<T*>(wd)) return t;
    }
    return nullptr;
}

// The top-level window around the widget of hwndmain, or null while that handle has no widget.
QWidget* MainFrame() {
    QWidget* w = WidgetOf(hwndmain);
    return w ? w->window() : nullptr;
}

// A click as the window system delivers it: a widget that takes the focus on
// a click gets it first (Qt does so only for events from the window system,
// not for sent ones).
void Click(QWidget* w, QPoint at = QPoint(-1, -1)) {
    // A negative x, as in the default argument, means the centre of the widget.
    if (at.x() < 0) at = w->rect().center();
    if (w->focusPolicy() & Qt::ClickFocus) w->setFocus(Qt::MouseFocusReason);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so results can be checked straight after
    // Click. If a handler opens a modal dialog, Click does not return until that dialog is closed,
    // so whatever answers it must be set up beforehand.
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Matches the whole caption and skips hidden buttons, so a button of a mode that is not showing is
// not returned. Null when there is none.
QPushButton* Button(const QString& text) {
    for (QPushButton* b : MainFrame()->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Runs act on the first top-level widget of type T for which pick is true,
// once it is on screen.
template <class T> void WhenShown(std::function<bool(T*)> pick, std::function<void(T*)> act) {
    // On the heap because the wait goes on after WhenShown has returned.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, pick, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<T*>(w);
            if (d && d->isVisible() && pick(d)) {
                // Stopped before act runs, since act may pump events itself and a further tick
                // would start it a second time. deleteLater is used because the timer is still
                // inside its own timeout signal here.
                poll->stop();
                poll->deleteLater();
                act(d);
                return;
            }
        }
    });
    poll->start(20);
}

// Has to be called before the action that opens the dialog, as that action may block in the
// dialog's own loop. The caption must match exactly.
void WhenDialog(const QString& caption, std::function<void(QDialog*)> act) {
    WhenShown<QDialog>([caption](QDialog* d) { return d->windowTitle() == caption; }, act);
}

// Finds the first menu entry whose raw text begins with prefix. The raw text includes the & of the
// mnemonic and, after a tab, any shortcut, so "&Save\t" fits only an entry where the tab follows
// directly.
QAction* MenuAction(const QString& prefix) {
    for (QMenu* m : MainFrame()->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->text().startsWith(prefix)) return a;
    return nullptr;
}

// Drops the alpha byte. qRgb sets alpha to 255, so expected colours need the same mask: qRgb(30,
// 60, 90) is 0xFF1E3C5A and becomes 0x1E3C5A.
QRgb Px(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFFu;
}

class AppQt : public ::testing::Test {
  protected:
    void SetUp() override {
        WritePicFile(dir.file("QUOR.CL8"), PicSolid(384, 280, 30, 60, 90));
        WritePicFile(dir.file("RED.CL8"), PicSolid(384, 280, 220, 10, 10));
        // The tests' program directory holds no project: start-up's message
        // box about it is answered while start-up waits for it.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
        });
        answer.start(20);
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        char why[256] = "";
        const int r = ShellStart(why, sizeof why);
        std::filesystem::current_path(here);
        answer.stop();
        ASSERT_EQ(r, 0) << why;
        CopyField(defpname, sizeof defpname, dir.path().c_str());
        MapTitle({{"/h0/", dir.path()}}, OtherEntries::Unreachable);
        CopyField(theprefs.scrptpath, PREFTEXTSIZE, "/h0/");
        Settle(150);
        MainFrame()->activateWindow();
        Settle(50);
    }
    void TearDown() override {
        if (const char* hold = std::getenv("QUORVANE_HOLD_MS")) Settle(std::atoi(hold));
        PlaybkStop();
        scriptaltered = menualtered = 0;
        ShellShutdown(0);
        Settle(20);
    }
    TempDir dir;
};

TEST_F(AppQt, StartsInScriptCreatorModeWithTheLayoutOfTheWindow) {
    // The mode numbers as these tests see them: 0 is Playback, 1 Script Creator, 2 Menu Creator.
    EXPECT_EQ(mulMode, 1);
    QWidget* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "QUORVANE: Script Creator");
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    QWidget* cdi = WidgetOf(cdidispwnd);
    QWidget* branch = WidgetOf(cdibranchwnd);
    ASSERT_TRUE(cdi && branch);
    // 384 wide like the picture, and 300 high: the 280 picture rows plus 20 for the title bar.
    EXPECT_EQ(cdi->geometry(), QRect(0, 0, 384, 300));
    // Joins the display's right edge at x 384, reaches the client width (384 + 248 = 632) and ends
    // level with the display (62 + 238 = 300).
    EXPECT_EQ(branch->geometry(), QRect(384, 62, 248, 238));
    QWidget* client = nullptr;
    // Searching below the frame also proves that the widget of hwndmain is a child of the frame
    // and not the frame itself.
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (w->property("quorvane_rec").value<quintptr>() == reinterpret_cast<quintptr>(hwndmain))
            client = w;
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->size(), QSize(632, 434));
    const std::map<QString, QRect> buttons = {
        {"Playback", {386, 21, 80, 20}},       {"Script Cr.", {468, 21, 80, 20}},
        {"Menu Cr.", {550, 21, 80, 20}},       {"Compressed", {386, 41, 100, 20}},
        {"View Analysis", {488, 41, 142, 20}},
    };
    for (const auto& [text, rect] : buttons) {
        QPushButton* b = Button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        EXPECT_EQ(b->geometry(), rect) << text.toStdString();
    }
    // In the grid's control numbers, SEFIRSTID plus the row is a start box, plus 10 more a
    // duration box and plus 20 more a command box. This is the start box of row 3.
    auto* start = WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 3));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->geometry(), QRect(4, 368, 80, 16));
    EXPECT_FALSE(start->hasFrame());
    EXPECT_TRUE(WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 20))->isReadOnly());
    auto* bar = WidgetOf<QScrollBar>(PlatGetDlgItem(hwndmain, SESCROLLID));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(612, 320, 20, 114));

    // The start-up picture below the display's title bar.
    const QImage shot = cdi->grab().toImage();
    EXPECT_EQ(Px(shot, 200, 150), qRgb(30, 60, 90) & 0xFFFFFFu);
    EXPECT_EQ(WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 20))->text(), "*Add Line*");
}

// The layout keeps its size in a larger window; the rest of the window is
// painted too, in the grey around the grid, with no bare white left.
TEST_F(AppQt, AResizedMainWindowPaintsItsWholeArea) {
    QWidget* frame = MainFrame();
    ASSERT_NE(frame, nullptr);
    QWidget* client = nullptr; // the client area below the menu bar, not the frame
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (w->property("quorvane_rec").value<quintptr>() == reinterpret_cast<quintptr>(hwndmain))
            client = w;
    ASSERT_NE(client, nullptr);
    frame->resize(frame->width() + 160, frame->height() + 120);
    Settle(50);
    ASSERT_EQ(client->size(), QSize(632 + 160, 434 + 120));
    const QImage shot = client->grab().toImage();
    int bare = 0;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            if ((x >= 632 || y >= 434) && Px(shot, x, y) != (qRgb(200, 200, 200) & 0xFFFFFFu))
                ++bare;
    EXPECT_EQ(bare, 0);
    // The designed part is as it was.
    EXPECT_EQ(WidgetOf(cdidispwnd)->geometry(), QRect(0, 0, 384, 300));
}

TEST_F(AppQt, MenusAreGreyedPerMode) {
    const struct {
        const char* button;
        std::vector<QString> enabled, greyed;
    } modes[] = {
        {"Playback",
         {"E&xit", "&Normal DYUV", "&Index", "&About"},
         {"&New", "&Open", "&Save", "C&ut", "&Copy", "&Paste", "&Insert Blank", "&Preferences",
          "&Compressed", "&Entire Application", "&This Script Only"}},
        {"Menu Cr.",
         {"&New", "&Open", "&Save", "Save &As", "&Print", "E&xit", "C&ut"},
         {"&Copy", "&Paste", "&Insert Blank", "&Preferences", "&Compressed"}},
        {"Script Cr.", {"&Copy", "&Paste", "&Insert Blank", "&Preferences", "&Compressed"}, {}},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.button);
        Click(Button(m.button));
        Settle(30);
        for (const QString& t : m.enabled) {
            ASSERT_NE(MenuAction(t), nullptr) << t.toStdString();
            EXPECT_TRUE(MenuAction(t)->isEnabled()) << t.toStdString();
        }
        for (const QString& t : m.greyed)
            EXPECT_FALSE(MenuAction(t)->isEnabled()) << t.toStdString();
    }
}

TEST_F(AppQt, ScriptOpenedThroughTheFileDialogPlaysWithTheRealButtons) {
    // Tabs part the fields and a carriage return ends a line. Off stands well after the Cut, so
    // playback is still running when STOP is clicked.
    WriteFileBytes(dir.file("SHOW.SCR"), "00:00\tCut\t/h0/RED.CL8\r10:00\tOff\r");
    const QString want = QString::fromStdString(dir.file("SHOW.SCR"));
    // The path typed into the dialog's file name box, then Open, queued so
    // that it lands in the dialog's own loop.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer, want] {
        auto* fd = dynamic_cast<PlatFileDialogWidget*>(QApplication::activeModalWidget());
        auto* name = fd ? fd->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        // No file dialog is up yet, or its name box was not found: the next tick tries again.
        if (!name) return;
        answer.stop();
        name->setText(want);
        QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    });
    answer.start(30);
    // Blocks until the file dialog is closed, so the timer that answers it has to be running
    // already.
    MenuAction("&Open")->trigger();
    answer.stop();
    Settle(30);
    ASSERT_EQ(std::string(scriptname), dir.file("SHOW.SCR"));
    EXPECT_EQ(WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 20))->text(), "Cut");

    Click(Button("Playback"));
    Settle(30);
    EXPECT_EQ(mulMode, 0);
    QPushButton* play = Button("II>");
    ASSERT_NE(play, nullptr);
    Click(play);
    // The timer shows the first line's picture within a step or two; a busy
    // machine gets a few seconds.
    const QRgb red = qRgb(220, 10, 10) & 0xFFFFFFu;
    QElapsedTimer waited;
    waited.start();
    QRgb shown = 0;
    while (waited.elapsed() < 5000) {
        Settle(50);
        shown = Px(WidgetOf(cdidispwnd)->grab().toImage(), 200, 150);
        if (shown == red) break;
    }
    EXPECT_EQ(shown, red);
    EXPECT_EQ(playingback, 1);
    // No Settle follows: STOP is expected to end playback within the click itself.
    Click(Button("STOP"));
    EXPECT_EQ(playingback, 0);
}

TEST_F(AppQt, TypingIntoAStartBoxAndLeavingItChangesTheScript) {
    // Three adjoining lines of 30 units each, starting at 0, 30 and 60. Times count 30 units to
    // the number before the colon, so these starts read 00:00, 01:00 and 02:00.
    for (int i = 0; i < 3; ++i) {
        RenderTime(scriptbuffer[i].start, i * 30L);
        RenderTime(scriptbuffer[i].duration, 30);
        CopyField(scriptbuffer[i].command, sizeof scriptbuffer[i].command, "Cut");
    }
    CopyField(scriptbuffer[0].command, sizeof scriptbuffer[0].command, "Curtain Open");
    scriptlinemax = 3;
    UpdateScriptWindow();
    Settle(20);
    // A name wider than its box shows from its start.
    auto* command = WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 20));
    EXPECT_EQ(command->text(), "Curtain Open");
    EXPECT_EQ(command->cursorPosition(), 0);
    auto* box = WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 2));
    ASSERT_NE(box, nullptr);
    Click(box);
    Settle(20);
    ASSERT_TRUE(box->hasFocus());
    // With everything selected, the first typed character replaces the old time.
    box->selectAll();
    for (QChar ch : QString("1:75")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
    }
    // Away to the duration box of the first line.
    Click(WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 10)));
    Settle(20);
    // 1:75 is 1 x 30 + 75 = 105 units, which is rewritten as 03:15. The line before starts at 30,
    // so its duration becomes 105 - 30 = 75 units, or 02:15.
    EXPECT_STREQ(scriptbuffer[2].start, "03:15");
    EXPECT_STREQ(scriptbuffer[1].duration, "02:15");
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_EQ(box->text(), "03:15");
}

TEST_F(AppQt, DoubleClickInTheCommandDialogOpensThatCommandsDialog) {
    RenderTime(scriptbuffer[0].start, 0);
    scriptlinemax = 1;
    UpdateScriptWindow();
    Settle(20);
    bool sawcursor = false;
    QStringList listed;
    WhenDialog("Command", [&](QDialog* d) {
        for (QRadioButton* r : d->findChildren<QRadioButton*>())
            if (r->text() == "Command") Click(r);
        Settle(20);
        auto* list = d->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        QListWidgetItem* item = list->findItems("Change Cursor", Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        const QPoint at = list->visualItemRect(item).center();
        // Set up before the double click, because the inner dialog may hold sendEvent until it is
        // closed.
        WhenDialog("Change cursor", [&](QDialog* c) {
            sawcursor = true;
            c->close();
        });
        // Item views take mouse events on their viewport, and visualItemRect gives viewport
        // coordinates too.
        QWidget* vp = list->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, vp->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        // The sequence Qt delivers for a real double click: the second press arrives as a
        // MouseButtonDblClick, followed by its own release.
        QApplication::sendEvent(vp, &press);
        QApplication::sendEvent(vp, &release);
        QApplication::sendEvent(vp, &dbl);
        QApplication::sendEvent(vp, &release);
        Settle(20);
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Cancel") Click(b);
    });
    Click(WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 20)));
    Settle(50);
    EXPECT_TRUE(sawcursor);
    // value() yields an empty string for a list that is too short, so the check fails instead of
    // reading out of range.
    EXPECT_EQ(listed.value(3), "Change Cursor");
    EXPECT_EQ(listed.value(4), "Click");
    EXPECT_EQ(scriptaltered, 1);
}

// Tab walks the start and duration boxes; it never lands on a read-only box,
// which acts on a click (a Command dialog, *Add Line*).
TEST_F(AppQt, TabInTheGridWalksOnlyTheStartAndDurationBoxes) {
    WriteFileBytes(dir.file("TWO.SCR"), "00:00\tCut\t/h0/RED.CL8\r02:00\tOff\r");
    ASSERT_EQ(ScriptDocOpenFile(hwndmain, dir.file("TWO.SCR").c_str()), 0);
    Settle(30);
    int dialogs = 0;
    QTimer shut;
    // Counts and closes any modal dialog that Tab brings up, so a mistake fails the count below
    // instead of hanging the test.
    QObject::connect(&shut, &QTimer::timeout, [&dialogs] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->reject();
        }
    });
    shut.start(20);
    auto box = [](int id) { return WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, id)); };
    auto tab = [] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        Settle(40);
    };
    box(SEFIRSTID + 10)->setFocus(Qt::MouseFocusReason); // duration of line 0
    Settle(40);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), box(SEFIRSTID + 1)); // start of line 1
    EXPECT_EQ(scriptlinecur, 1);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), box(SEFIRSTID + 11));
    tab(); // the end row's start box, then past *Add Line*
    EXPECT_EQ(QApplication::focusWidget(), box(SEFIRSTID + 2));
    tab();
    tab();
    shut.stop();
    EXPECT_EQ(dialogs, 0);
    // Still the two lines of the file: passing *Add Line* has added none.
    EXPECT_EQ(scriptlinemax, 2);
    // Exactly ClickFocus: a click can focus the box, but Tab passes over it.
    EXPECT_TRUE(box(SEFIRSTID + 20)->focusPolicy() == Qt::ClickFocus);
}

// What a screen reader meets in every window: the main window in each mode,
// the Preview Window, the help and a text viewer. Each control has a name
// (the grid's cells by line and column, the displays by their titles), the
// menus list only the items they show, named without their shortcuts.
TEST_F(AppQt, EveryWindowNamesEveryControlForScreenReaders) {
    WriteFileBytes(dir.file("TWO.SCR"), "00:00\tCut\t/h0/RED.CL8\r02:00\tOff\r");
    ASSERT_EQ(ScriptDocOpenFile(hwndmain, dir.file("TWO.SCR").c_str()), 0);
    Settle(30);
    auto* cell = WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 10 + 1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->accessibleName(), "Line 2, Duration");
    EXPECT_EQ(WidgetOf(cdidispwnd)->accessibleName().toStdString(), "CD-i Display");
    PlatShowMenuItem(hwndmain, IDM_RECENT1 + RECENTFILES - 1, false); // an unused place
    for (int mode : {IDM_SCRIPTCREATOR, IDM_PLAYBACK, IDM_MENUCREATOR}) {
        PlatSendMessage(hwndmain, WM_COMMAND, static_cast<WParam>(mode), 0);
        Settle(20);
        EXPECT_EQ(accesscheck::Faults(MainFrame()).join('\n').toStdString(), "") << mode;
    }
    ASSERT_EQ(PreviewOpen(), 0);
    Settle(20);
    EXPECT_EQ(accesscheck::Faults(PlatQtFrame(previewwnd)).join('\n').toStdString(), "");
    PreviewClose();

    WriteFileBytes(dir.file("qvhelp.hlp"), "Quorvane help\n");
    WriteFileBytes(dir.file("PLAYBK.TXT"), "log\n");
    PlatSendMessage(hwndmain, WM_COMMAND, static_cast<WParam>(IDM_PLAYBACK), 0);
    PlatSendMessage(hwndmain, WM_COMMAND, static_cast<WParam>(IDM_HELP), 0);
    PlatSendMessage(hwndmain, WM_COMMAND, static_cast<WParam>(IDM_VIEWLOG), 0);
    Settle(20);
    int viewers = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == MainFrame()) continue;
        ++viewers;
        EXPECT_EQ(accesscheck::Faults(w).join('\n').toStdString(), "")
            << w->windowTitle().toStdString();
        w->close();
    }
    EXPECT_EQ(viewers, 2);
}

// Up and Down in the real boxes store the box and go to the same box of the
// line below or above; Escape puts back what the box showed. A right click
// on a read-only box opens nothing but what a click opens.
TEST_F(AppQt, GridUpDownAndEscapeInTheRealBoxes) {
    WriteFileBytes(dir.file("THREE.SCR"), "00:00\tCut\t/h0/RED.CL8\r01:00\tOff\r02:00\tOff\r");
    ASSERT_EQ(ScriptDocOpenFile(hwndmain, dir.file("THREE.SCR").c_str()), 0);
    Settle(30);
    auto box = [](int id) { return WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, id)); };
    auto press = [](int key) {
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &ev);
        Settle(30);
    };
    Click(box(SEFIRSTID + 10)); // the duration of line 0
    Settle(30);
    box(SEFIRSTID + 10)->selectAll();
    QTest::keyClicks(box(SEFIRSTID + 10), "2:00");
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), box(SEFIRSTID + 11));
    EXPECT_STREQ(scriptbuffer[0].duration, "02:00");
    EXPECT_STREQ(scriptbuffer[1].start, "02:00");
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), box(SEFIRSTID + 10));
    QTest::keyClicks(box(SEFIRSTID + 10), "99");
    press(Qt::Key_Escape);
    EXPECT_EQ(box(SEFIRSTID + 10)->text(), "02:00");
    EXPECT_EQ(QApplication::focusWidget(), box(SEFIRSTID + 10));
    EXPECT_EQ(box(SEFIRSTID + 20)->contextMenuPolicy(), Qt::NoContextMenu);
}

// The new keys and the wheel through the real widgets: the Menu key in a
// grid box opens the grid's menu; the Timeline zooms on Ctrl+wheel and
// Ctrl+plus / Ctrl+minus (Ctrl+= too) and scrolls on the wheel.
TEST_F(AppQt, MenuKeyOnTheGridAndWheelAndZoomKeysOnTheTimeline) {
    WriteFileBytes(dir.file("THREE.SCR"), "00:00\tCut\t/h0/RED.CL8\r01:00\tOff\r09:00\tOff\r");
    ASSERT_EQ(ScriptDocOpenFile(hwndmain, dir.file("THREE.SCR").c_str()), 0);
    Settle(30);
    QLineEdit* start = WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID + 1));
    ASSERT_TRUE(start);
    Click(start);
    Settle(30);
    QStringList items;
    WhenShown<QMenu>([](QMenu* m) { return m->parentWidget() != nullptr; },
                     [&items](QMenu* m) {
                         for (QAction* a : m->actions())
                             items << a->text();
                         m->close();
                     });
    // The Menu key as X brings it: a context menu event for the focus.
    QContextMenuEvent menukey(QContextMenuEvent::Keyboard, start->rect().center(),
                              start->mapToGlobal(start->rect().center()), Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &menukey);
    ASSERT_FALSE(items.isEmpty()) << "no menu came up";
    EXPECT_EQ(items.front(), "Play From &Line\tCtrl+F5");
    EXPECT_EQ(mulMode, MODE_SCRIPT);

    PlatSendMessage(hwndmain, WM_COMMAND, IDM_TIMELINE, 0);
    Settle(50);
    ASSERT_TRUE(timelinewnd);
    QWidget* frame = WidgetOf(timelinewnd)->window();
    frame->activateWindow();
    PlatSetFocus(timelinewnd);
    Settle(30);
    QWidget* canvas = frame->childAt(600, 60);
    ASSERT_TRUE(canvas);
    const double zoom = TimelineZoom();
    auto wheel = [canvas](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent ev(QPointF(600, 60), QPointF(canvas->mapToGlobal(QPoint(600, 60))), QPoint(),
                       QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &ev);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom * 1.5);
    const int scrolled = TimelineScroll();
    ASSERT_GT(scrolled, 0);
    wheel(240, Qt::NoModifier); // away from the user: earlier times
    EXPECT_LT(TimelineScroll(), scrolled);
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom * 1.5);
    auto key = [frame](int k) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        QKeyEvent ev(QEvent::KeyPress, k, Qt::ControlModifier);
        QApplication::sendEvent(to, &ev);
    };
    key(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom);
    key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom * 1.5);
    key(Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(TimelineZoom(), zoom * 2.25);
    TimelineClose();
}

// Every button of the Control Panel, in every mode, shows its tip.
TEST_F(AppQt, ControlPanelButtonsShowTips) {
    for (int mode : {IDM_PLAYBACK, IDM_MENUCREATOR, IDM_SCRIPTCREATOR}) {
        ShellSetMode(hwndmain, mode);
        Settle(20);
        int buttons = 0;
        for (QPushButton* b : MainFrame()->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            ++buttons;
            EXPECT_FALSE(b->toolTip().isEmpty()) << b->text().toStdString();
        }
        EXPECT_GE(buttons, 5) << mode;
    }
}

// Tab leaves the grid for the Control Panel's buttons, the mode's own and
// the three mode buttons, and comes round to the grid again; Space presses
// the button that has the focus.
TEST_F(AppQt, TabReachesTheControlPanelsButtons) {
    Settle(30);
    auto tab = [] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        Settle(10);
    };
    auto* endstart = WidgetOf<QLineEdit>(PlatGetDlgItem(hwndmain, SEFIRSTID));
    endstart->setFocus(Qt::MouseFocusReason); // the end row's start box
    Settle(10);
    QStringList buttons;
    for (int i = 0; i < 40 && buttons.size() < 5; ++i) {
        tab();
        if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()))
            if (!buttons.contains(b->text())) buttons << b->text();
    }
    EXPECT_EQ(buttons,
              (QStringList{"Compressed", "View Analysis", "Playback", "Script Cr.", "Menu Cr."}));
    for (int i = 0; i < 40 && QApplication::focusWidget() != endstart; ++i)
        tab();
    EXPECT_EQ(QApplication::focusWidget(), endstart);

    auto* playback = WidgetOf<QPushButton>(PlatGetDlgItem(hwndmain, IDM_PLAYBACK));
    playback->setFocus(Qt::TabFocusReason);
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent space(t, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(playback, &space);
    }
    Settle(10);
    EXPECT_EQ(mulMode, MODE_PLAYBACK);
}

} // namespace

// A menu file dropped on the real window, as a file manager drops it, opens
// in the Menu Creator; a drag of no local file is refused.
TEST_F(AppQt, DroppedMenuOpensTheMenuCreator) {
    WriteFileBytes(dir.file("M.MNU"), "VIDEO /\rTIMEOUT / NO_RETURN\r");
    QWidget* frame = MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->acceptDrops());
    QMimeData none;
    none.setUrls({QUrl("https://example.org/M.MNU")});
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &none, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(frame, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("M.MNU")))});
    // The event keeps a pointer to the mime data, so data must live until the drop has been
    // delivered.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    Settle(50);
    EXPECT_EQ(mulMode, 2);
    EXPECT_EQ(std::string(menuname), dir.file("M.MNU"));
    EXPECT_EQ(frame->windowTitle(), "QUORVANE: Menu Creator");
}
