// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend with real widgets on the offscreen platform: input on the
// widgets reaches the procedures as the core's messages, templates build every
// control, drawing shows in the grabbed widget, timers run in nested loops.
#include "gui/settle.h"
#include "platform/platform.h"
#include "platform/qt/filedialog.h"
#include "platform/qt/print/proposal.h"
#include "platform/qt/qtbackend.h"
#include "support/msglog.h"
#include "support/testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Msg = LoggedMsg;
// References, not copies: the vector and hook the tests use are the very ones behind LogProc, so
// clearing got or assigning onmsg in a test takes effect for the next message that a window
// receives.
std::vector<Msg>& got = loggedmsgs;
auto& onmsg = onloggedmsg;
constexpr auto Proc = LogProc;
constexpr auto Commands = LoggedCommands;

// Sends a left press and release straight to the widget. sendEvent returns only after the handlers
// have run, so a test can read got on the next line without turning the event loop. The point is
// in w's own coordinates, and the release carries NoButton as its held buttons because by then the
// button is up.
void Click(QWidget* w, QPoint at) {
    QPointF p(at);
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The text travels apart from the key code because a line edit inserts the text, not the key. For
// a control chord the caller passes the control character a keyboard would give: Ctrl+X is
// QChar(24), since 'X' is 88 and 88 - 64 = 24.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Gives each test a freshly created, shown and activated main window and an empty hook. Tests
// clear got again once their own set-up is done, because creating and showing windows may log
// messages too.
class QtBackend : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both are process-wide and outlive a single test, so they are reset before the window is
        // created; otherwise the messages of its creation would be mixed with an earlier test's
        // log.
        got.clear();
        onmsg = nullptr;
        PlatWindowClass wc{"QtTestWnd", Proc, true, true, PlatRGB(0, 0, 0)};
        ASSERT_EQ(PlatRegisterClass(&wc), 0);
        // The size is that of the client area, not of the outer frame: PaintingEraseAndMenus
        // expects the client widget to measure 420 x 320 even with a menu bar above it.
        main = PlatCreateWindow("QtTestWnd", "Main", WS_OVERLAPPEDWINDOW, 10, 10, 420, 320, nullptr,
                                0);
        ASSERT_NE(main, nullptr);
        PlatShowWindow(main, true);
        // Focus notices depend on which window is active, so the activation is asked for here and
        // given time to arrive before the test body starts counting messages.
        PlatQtFrame(main)->activateWindow();
        Settle();
    }
    void TearDown() override {
        // Hooks capture locals of the test body by reference, and those are gone once TearDown
        // runs. The hook has to be dropped before PlatDestroyWindow, whose messages would
        // otherwise call into dead variables.
        onmsg = nullptr;
        PlatDestroyWindow(main);
        Settle();
    }
    WindowHandle main = nullptr;
};

// A file dialog's request as the program's commands make one, with room for
// the chosen path and its name.
struct FileRequest {
    // The filter is kept as a bare pointer because it holds several strings divided by zero bytes.
    // "Scripts\0*.scr\0" is a label and a pattern, and the literal's own terminator adds the
    // second zero that ends the list. The filter and dir strings must outlive the request.
    FileRequest(WindowHandle owner, const char* filter, const char* dir, unsigned flags,
                const char* proposed = "") {
        // Copies the proposed name with its terminator, cutting it at 511 characters. The dialog
        // writes its answer into this same buffer, so it holds the proposal before the call and
        // the chosen path after a success.
        std::snprintf(file, sizeof file, "%s", proposed);
        req.owner = owner;
        req.filter = filter;
        req.file = file;
        req.filesize = sizeof file;
        req.filetitle = title;
        req.filetitlesize = sizeof title;
        req.initialdir = dir;
        req.flags = flags;
    }
    // req points at this object's own file and title buffers. A copied request would go on writing
    // into the buffers of the object it was copied from, so copying is ruled out.
    FileRequest(const FileRequest&) = delete;
    FileRequest& operator=(const FileRequest&) = delete;
    char file[512];
    char title[64] = "";
    PlatFileDialog req{};
};

} // namespace

TEST_F(QtBackend, ClickOnARealButtonAndOnTheClientArea) {
    WindowHandle btn =
        PlatCreateControl(main, PlatControlKind::PushButton, 42, "&Go", 300, 10, 80, 24, 0);
    QWidget* qb = PlatQtWidget(btn);
    ASSERT_TRUE(qobject_cast<QPushButton*>(qb));
    EXPECT_TRUE(qb->isVisible());
    // Creating the button may have logged messages of its own; from here on the log holds just
    // what the click causes.
    got.clear();
    Click(qb, QPoint(10, 10));
    // Each pair is the command's id and its notification code. The message itself goes to the
    // parent window, with the button's handle in lp, as the next two checks require.
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{42, BN_CLICKED}}));
    EXPECT_EQ(got.back().w, main);
    EXPECT_EQ(got.back().lp, reinterpret_cast<LParam>(btn));

    got.clear();
    Click(PlatQtWidget(main), QPoint(300, 5)); // x above 255 keeps its high bit in the low word
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_LBUTTONDOWN);
    // The low word holds x and the high word y. 300 is 0x12C, so a position cut down to eight bits
    // would arrive as 44 and fail here.
    EXPECT_EQ(got[0].lp, MakeLParam(300, 5));
    EXPECT_EQ(got[0].wp & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(got[1].msg, WM_LBUTTONUP);
}

TEST_F(QtBackend, TypingFocusAndAccelerators) {
    // A control chord is given as its control character ('X' - 64 = 24) and a function key as its
    // virtual key code. Both tables are static so that they still exist when TearDown destroys the
    // window they were given to, after the body's locals are gone.
    static const PlatAccel keys[] = {{'X' - 64, 501}, {VK_F1, 502}};
    static const PlatAccelResource accel{"ACC", keys, 2};
    PlatSetAccelerators(main, &accel);
    // The two edits differ in style so that each style bit can be seen on its widget: ES_NOBORDER
    // takes the line edit's frame away, ES_RIGHT aligns its text to the right.
    WindowHandle e1 =
        PlatCreateControl(main, PlatControlKind::Edit, 11, "", 10, 10, 100, 20, ES_NOBORDER);
    WindowHandle e2 =
        PlatCreateControl(main, PlatControlKind::Edit, 12, "", 10, 40, 100, 20, ES_RIGHT);
    auto* q1 = qobject_cast<QLineEdit*>(PlatQtWidget(e1));
    auto* q2 = qobject_cast<QLineEdit*>(PlatQtWidget(e2));
    ASSERT_TRUE(q1 && q2);
    EXPECT_FALSE(q1->hasFrame());
    EXPECT_TRUE(q2->alignment() & Qt::AlignRight);

    got.clear();
    q1->setFocus(Qt::MouseFocusReason);
    Settle();
    // One keystroke has to give one EN_CHANGE, so these two account for the two {11, EN_CHANGE}
    // entries expected below.
    Key(q1, Qt::Key_A, Qt::NoModifier, "a");
    Key(q1, Qt::Key_B, Qt::NoModifier, "b");
    char buf[16];
    PlatGetWindowText(e1, buf, sizeof buf);
    EXPECT_STREQ(buf, "ab");
    q2->setFocus(Qt::TabFocusReason);
    Settle();
    EXPECT_EQ(PlatGetFocus(), e2);
    // The order matters as much as the count: the edit losing the focus reports EN_KILLFOCUS
    // before the one gaining it reports EN_SETFOCUS. A procedure that checks a field on leaving it
    // relies on that.
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{11, EN_SETFOCUS},
                                                                      {11, EN_CHANGE},
                                                                      {11, EN_CHANGE},
                                                                      {11, EN_KILLFOCUS},
                                                                      {12, EN_SETFOCUS}}));

    // The program moving the focus notifies once, in the same order.
    got.clear();
    PlatSetFocus(e1);
    Settle();
    EXPECT_EQ(Commands(),
              (std::vector<std::pair<unsigned, unsigned>>{{12, EN_KILLFOCUS}, {11, EN_SETFOCUS}}));
    EXPECT_TRUE(q1->hasFocus());

    // Ctrl+X in the edit is the window's command, not a cut.
    q1->selectAll();
    got.clear();
    // The whole text is selected at this point, so a cut by the line edit would empty it. The text
    // still being "ab" afterwards shows that the accelerator took the key before the widget did.
    Key(q1, Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    Key(q1, Qt::Key_F1, Qt::NoModifier, QString());
    // The second number is 1 for a command that came from an accelerator. A menu item gives 0
    // instead, as PaintingEraseAndMenus expects, and a control gives its notification code.
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{501, 1}, {502, 1}}));
    EXPECT_EQ(got.front().w, main);
    EXPECT_EQ(q1->text(), "ab");
    PlatGetWindowText(e1, buf, sizeof buf);
    EXPECT_STREQ(buf, "ab");

    // The record drives the widget the other way round.
    PlatSetWindowText(e2, "set");
    EXPECT_EQ(q2->text(), "set");
}

// A message box over the main window takes its own keys: Enter answers it,
// and the main window's accelerators wait until it is gone.
TEST_F(QtBackend, AcceleratorsStayOutOfAMessageBox) {
    // VK_RETURN is an accelerator here on purpose of the check: the very key that answers the box
    // is also a command of the main window, so a key leaking through would show up as {523, 1} in
    // the log.
    static const PlatAccel keys[] = {{'X' - 64, 521}, {VK_RETURN, 523}};
    static const PlatAccelResource accel{"ACC2", keys, 2};
    PlatSetAccelerators(main, &accel);
    got.clear();
    // PlatMessageBox does not return until the box is closed, so the keys have to come from a
    // timer that fires inside the box's own event loop.
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Keys go to the widget holding the box's focus, as from a keyboard, or to the box itself
        // when none of its widgets has it.
        QWidget* to = box->focusWidget() ? box->focusWidget() : box;
        // Ctrl+X comes first, while the box is certainly still open. It must neither close the box
        // nor reach the main window as command 521.
        Key(to, Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
        Key(to, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
    QTimer stuck; // a box the keys did not close fails the test instead of hanging it
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Cancel);
    });
    press.start(50);
    // Should the box still be open after five seconds it is closed with Cancel, which makes the
    // IDOK comparison fail instead of leaving the test waiting.
    stuck.start(5000);
    EXPECT_EQ(PlatMessageBox(main, "Replace it?", "Quorvane", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    EXPECT_TRUE(Commands().empty());
    // Back on the main window the keys are its commands again.
    Key(PlatQtFrame(main), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{523, 1}}));
    PlatSetAccelerators(main, nullptr);
}

namespace {

// Each entry gives kind, id, text, position, size and style, with positions and sizes in dialog
// units rather than pixels. The checks in TemplateWithEveryControlKindBuilds find the controls by
// these ids, so an id or text changed here has to change there as well.
const PlatDialogItem allitems[] = {
    {PlatControlKind::PushButton, 201, "&Push", 4, 4, 40, 14, WS_TABSTOP},
    {PlatControlKind::DefPushButton, IDOK, "OK", 50, 4, 40, 14, WS_TABSTOP},
    {PlatControlKind::Edit, 203, "edit text", 4, 22, 60, 12, ES_AUTOHSCROLL | WS_TABSTOP},
    {PlatControlKind::ScrollBarV, 204, "", 150, 4, 10, 60, 0},
    {PlatControlKind::Static, 205, "&Label && more", 4, 38, 60, 8, 0},
    {PlatControlKind::BlackFrame, 206, "", 4, 50, 100, 1, 0},
    {PlatControlKind::GroupBox, 207, "Group", 70, 20, 70, 50, 0},
    {PlatControlKind::CheckBox, 208, "Hand", 74, 30, 50, 10, WS_TABSTOP},
    {PlatControlKind::AutoCheckBox, 209, "Auto", 74, 42, 50, 10, WS_TABSTOP},
    {PlatControlKind::RadioButton, 210, "Radio", 74, 54, 50, 10, 0},
    {PlatControlKind::AutoRadioButton, 211, "Auto radio", 4, 56, 50, 10, 0},
    {PlatControlKind::ListBox, 212, "", 4, 70, 60, 40, LBS_SORT | LBS_NOTIFY},
    {PlatControlKind::ComboDropDown, 213, "", 70, 74, 60, 50, 0},
    {PlatControlKind::ComboDropList, 214, "", 70, 92, 60, 50, 0},
};
// The last field is the number of items, worked out from the array so that an entry added to
// allitems is counted without a change here.
const PlatDialogTemplate alltmpl{"ALLKINDS",
                                 "Every control",
                                 10,
                                 10,
                                 170,
                                 120,
                                 "MS Sans Serif",
                                 8,
                                 allitems,
                                 static_cast<int>(sizeof allitems / sizeof allitems[0])};

} // namespace

TEST_F(QtBackend, AWindowComingUpKeepsTheFocusToItself) {
    WindowHandle top =
        PlatCreateWindow("QtTestWnd", "Second", WS_OVERLAPPEDWINDOW, 50, 50, 200, 100, nullptr, 0);
    // The edit is there as a candidate for the focus: without a control that can take it, the
    // empty command log below would prove nothing.
    PlatCreateControl(top, PlatControlKind::Edit, 21, "", 10, 10, 100, 20, 0);
    got.clear();
    PlatShowWindow(top, true);
    PlatQtFrame(top)->activateWindow();
    Settle();
    // An EN_SETFOCUS from the edit would appear here. The window is active, yet none of its
    // controls has the focus until the program or the user gives it to one.
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(PlatGetFocus(), nullptr);
    PlatDestroyWindow(top);
}

// A window's status line is a line along its foot, a part of the window:
// it goes with a window that goes, and "" takes it away.
TEST_F(QtBackend, StatusLineShowsAlongTheFootOfItsWindow) {
    // The second window is destroyed while its status text is still set. The main window then gets
    // a text of its own, which shows that the state left by the first does not get in the way.
    WindowHandle top =
        PlatCreateWindow("QtTestWnd", "Second", WS_OVERLAPPEDWINDOW, 50, 50, 200, 100, nullptr, 0);
    PlatShowWindow(top, true);
    PlatSetStatusText(top, "on the second");
    PlatDestroyWindow(top);
    Settle();
    PlatSetStatusText(main, "No sound: no audio output device; trying again");
    Settle();
    QWidget* wd = PlatQtWidget(main);
    // The line is looked up by object name below the client widget, so it lies inside the client
    // area and not in the frame around it.
    auto* line = wd->findChild<QLabel*>("statusline");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "No sound: no audio output device; trying again");
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. A line flush with
    // the foot of a 320 pixel high client area therefore has its bottom at 319.
    EXPECT_EQ(line->geometry().bottom(), wd->height() - 1);
    EXPECT_EQ(line->width(), wd->width());
    char text[64];
    PlatGetStatusText(main, text, sizeof text);
    EXPECT_STREQ(text, "No sound: no audio output device; trying again");
    PlatSetStatusText(main, "");
    // The label is only hidden when the text is taken away. It has to go on existing, since the
    // pointer found earlier is still used here.
    EXPECT_FALSE(line->isVisible());
}

TEST_F(QtBackend, TemplateWithEveryControlKindBuilds) {
    // Set by the checks as they finish. A failed ASSERT inside the lambda returns from the lambda
    // alone, so the test body needs this flag to know that the checks ran through.
    bool checked = false;
    onmsg = [&](WindowHandle dlg, unsigned msg, WParam wp, LParam) {
        if (msg == WM_INITDIALOG) {
            // Added in the order "b", "A", so that finding "A" in row 0 later shows LBS_SORT at
            // work and not just the order of insertion.
            PlatListAddString(PlatGetDlgItem(dlg, 212), "b");
            PlatListAddString(PlatGetDlgItem(dlg, 212), "A");
            // A zero timer queued during WM_INITDIALOG fires once the dialog's own loop turns,
            // when the dialog is on the screen. dlg is captured by value because the hook's
            // parameter is gone by then; checked can be a reference, as the test body is still
            // waiting in PlatDialogBox.
            QTimer::singleShot(0, [&checked, dlg] {
                QWidget* d = PlatQtFrame(dlg);
                ASSERT_TRUE(d);
                EXPECT_TRUE(d->isVisible());
                EXPECT_TRUE(d->isModal());
                EXPECT_EQ(d->windowTitle(), "Every control");
                auto at = [dlg](int id) { return PlatQtWidget(PlatGetDlgItem(dlg, id)); };
                EXPECT_EQ(qobject_cast<QPushButton*>(at(201))->text(), "&Push");
                EXPECT_TRUE(qobject_cast<QPushButton*>(at(IDOK))->isDefault());
                EXPECT_EQ(qobject_cast<QLineEdit*>(at(203))->text(), "edit text");
                EXPECT_EQ(qobject_cast<QScrollBar*>(at(204))->orientation(), Qt::Vertical);
                // A single "&" in a label marks a mnemonic and is dropped, while "&&" stands for
                // one shown "&": "&Label && more" becomes "Label & more". The push button above
                // keeps its "&", which Qt reads itself.
                EXPECT_EQ(qobject_cast<QLabel*>(at(205))->text(), "Label & more");
                EXPECT_TRUE(qobject_cast<QFrame*>(at(206)));
                EXPECT_EQ(qobject_cast<QGroupBox*>(at(207))->title(), "Group");
                EXPECT_EQ(qobject_cast<QCheckBox*>(at(208))->text(), "Hand");
                EXPECT_EQ(qobject_cast<QCheckBox*>(at(209))->text(), "Auto");
                EXPECT_EQ(qobject_cast<QRadioButton*>(at(210))->text(), "Radio");
                EXPECT_EQ(qobject_cast<QRadioButton*>(at(211))->text(), "Auto radio");
                auto* lw = qobject_cast<QListWidget*>(at(212));
                ASSERT_TRUE(lw);
                ASSERT_EQ(lw->count(), 2);
                EXPECT_EQ(lw->item(0)->text(), "A");
                EXPECT_TRUE(qobject_cast<QComboBox*>(at(213))->isEditable());
                EXPECT_FALSE(qobject_cast<QComboBox*>(at(214))->isEditable());
                // Positions are the template's dialog units in pixels.
                int x = 4, y = 22;
                // Converts both numbers in place. Dialog units depend on the font, so the expected
                // pixel position is computed instead of written down.
                PlatDialogUnitsToPixels(&x, &y);
                EXPECT_EQ(at(203)->pos(), QPoint(x, y));

                // The automatic check box toggles on a real click; the other waits.
                Click(at(209), QPoint(5, 5));
                // A plain CheckBox leaves its state to the dialog procedure. Nobody sets it here,
                // so both the record and the widget must still say unchecked after the click, even
                // though a QCheckBox by itself would have toggled.
                Click(at(208), QPoint(5, 5));
                EXPECT_EQ(PlatIsDlgButtonChecked(dlg, 209), 1);
                EXPECT_TRUE(qobject_cast<QCheckBox*>(at(209))->isChecked());
                EXPECT_EQ(PlatIsDlgButtonChecked(dlg, 208), 0);
                EXPECT_FALSE(qobject_cast<QCheckBox*>(at(208))->isChecked());
                // Set before the last click because that click ends the dialog, and with it the
                // wait in the test body.
                checked = true;
                Click(at(IDOK), QPoint(5, 5));
            });
            return;
        }
        // The click on OK arrives here as a command, and 77 becomes the result of PlatDialogBox.
        // An unusual value shows that the dialog ended through this line and not in some other
        // way.
        if (msg == WM_COMMAND && LoWord(wp) == IDOK) PlatEndDialog(dlg, 77);
    };
    // Captures nothing, so that it can serve as a plain procedure. Handing each message to Proc is
    // what puts it in the log and runs the onmsg hook set above.
    auto dlgproc = [](WindowHandle w, unsigned msg, WParam wp, LParam lp) -> LResult {
        Proc(w, msg, wp, lp);
        return msg == WM_INITDIALOG ? 0 : 1;
    };
    got.clear();
    EXPECT_EQ(PlatDialogBox(nullptr, &alltmpl, main, dlgproc, 0), 77);
    EXPECT_TRUE(checked);
    EXPECT_EQ(got.front().msg, WM_INITDIALOG);
    EXPECT_EQ(Commands().back(), (std::pair<unsigned, unsigned>{IDOK, BN_CLICKED}));
}

TEST_F(QtBackend, PlaneCopiedToAWindowShowsItsPixels) {
    // A child window of exactly the plane's size, so that a pixel of the plane and a pixel of the
    // grabbed widget have the same coordinates.
    WindowHandle view =
        PlatCreateWindow("QtTestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 384, 280, main, 1);
    Settle();
    // A 384 x 280 plane, 1152 bytes a row of blue, green, red.
    std::vector<unsigned char> plane(384 * 280 * 3);
    // Each pixel encodes its own position, so a swapped channel, a shifted row or a flipped
    // picture gives a wrong colour. For (200, 117) the offset is 117 * 1152 + 200 * 3 = 135384,
    // and the bytes there are 200, 117 and 200 ^ 117 = 189.
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 384; ++x) {
            unsigned char* p = &plane[static_cast<size_t>(y) * 1152 + static_cast<size_t>(x) * 3];
            p[0] = static_cast<unsigned char>(x);     // blue
            p[1] = static_cast<unsigned char>(y);     // green
            p[2] = static_cast<unsigned char>(x ^ y); // red
        }
    DrawContext* dc = PlatGetDC(view);
    PlatDrawBitmap(dc, 0, 0, 384, 280, 0, 0, plane.data(), 384, 280);
    PlatReleaseDC(view, dc);
    QImage shot = PlatQtWidget(view)->grab().toImage();
    // Has to hold before pixels are compared: a grab at another scale would have other
    // coordinates, and the corner points could lie outside it.
    ASSERT_EQ(shot.size(), QSize(384, 280));
    for (QPoint p :
         {QPoint(0, 0), QPoint(383, 0), QPoint(0, 279), QPoint(383, 279), QPoint(200, 117)}) {
        QRgb c = shot.pixel(p);
        // The bytes wrapped at 256 when the plane was filled, so the expectation wraps as well: x
        // = 383 is stored as 127 and y = 279 as 23.
        EXPECT_EQ(qBlue(c), p.x() & 0xFF) << p.x() << "," << p.y();
        EXPECT_EQ(qGreen(c), p.y() & 0xFF);
        EXPECT_EQ(qRed(c), (p.x() ^ p.y()) & 0xFF);
    }

    // The rubber band drawn twice leaves the picture as it was.
    dc = PlatGetDC(view);
    // RasterOp::Not inverts what is already there, whatever the pen's colour. Inverting the same
    // pixels a second time gives back the first picture, so a band can be removed without saving
    // what lay beneath it.
    PlatSetROP2(dc, RasterOp::Not);
    PlatSelectPen(dc, PenStyle::Dot, 1, PlatRGB(255, 255, 255));
    // With no brush the rectangle has no inside, only its outline. That is why the pixel at (100,
    // 100) must be unchanged after the first drawing while the corner at (20, 30) differs.
    PlatSelectNullBrush(dc);
    PlatRectangle(dc, 20, 30, 200, 150);
    PlatReleaseDC(view, dc);
    QImage once = PlatQtWidget(view)->grab().toImage();
    EXPECT_NE(once.pixel(20, 30), shot.pixel(20, 30));
    EXPECT_EQ(once.pixel(100, 100), shot.pixel(100, 100));
    dc = PlatGetDC(view);
    // The operation, pen, brush and corners are given again exactly as before. A dotted line
    // beginning elsewhere would invert other pixels and leave specks that the comparison of the
    // whole images would find.
    PlatSetROP2(dc, RasterOp::Not);
    PlatSelectPen(dc, PenStyle::Dot, 1, PlatRGB(255, 255, 255));
    PlatSelectNullBrush(dc);
    PlatRectangle(dc, 20, 30, 200, 150);
    PlatReleaseDC(view, dc);
    EXPECT_EQ(PlatQtWidget(view)->grab().toImage(), shot);
}

// What a timer tick draws is painted before the tick returns, not at a later
// turn of the event loop, where it could land beside the next tick's frame:
// a message the tick posts finds it painted already.
TEST_F(QtBackend, ATimerTickShowsWhatItDrewBeforeItReturns) {
    // Counts the paint events on their way to the widget. Returning false lets each event go on to
    // the widget, so counting does not stop the painting.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } count;
    PlatQtWidget(main)->installEventFilter(&count);
    // Both begin at -1, which no count can be, so a tick that never came is told apart from one
    // that came before any paint.
    int drawn = -1, seen = -1;
    QEventLoop loop;
    onmsg = [&](WindowHandle w, unsigned msg, WParam wp, LParam) {
        if (msg == WM_TIMER && wp == 8) {
            // Stopped at the first tick, so that a second one cannot draw again and blur which
            // paint belongs to which drawing.
            PlatKillTimer(w, 8);
            DrawContext* dc = PlatGetDC(w);
            PlatRectangle(dc, 5, 5, 50, 50);
            PlatReleaseDC(w, dc);
            // Taken while the tick is still running, then compared with the count when the posted
            // message arrives. If the painting were left for a later turn of the loop, the message
            // could come first and find the count unchanged.
            drawn = count.paints;
            PlatPostMessage(w, WM_USER + 8, 0, 0);
        } else if (msg == WM_USER + 8) {
            seen = count.paints;
            loop.quit();
        }
    };
    QTimer stuck; // a lost message fails the test instead of hanging it
    stuck.setSingleShot(true);
    // Quitting the loop is enough to fail the test: seen then still holds -1, or drawn does, and
    // the checks after the loop catch it.
    QObject::connect(&stuck, &QTimer::timeout, [&] { loop.quit(); });
    stuck.start(10000);
    ASSERT_NE(PlatSetTimer(main, 8, 10), 0);
    loop.exec();
    ASSERT_GE(drawn, 0);
    EXPECT_GT(seen, drawn);
    // The filter is taken off while count still exists, as count is a local and the widget lives
    // on into TearDown.
    PlatQtWidget(main)->removeEventFilter(&count);
}

TEST_F(QtBackend, TimerKeepsFiringWhileAMessageBoxIsOpen) {
    int ticks = 0, duringbox = 0;
    bool boxopen = false;
    QEventLoop loop;
    // One hook serves two phases. With boxopen false the third tick ends the plain loop; with it
    // true the ticks are counted in duringbox and the third presses OK. The comparisons are with
    // exactly 3, so a further tick neither quits nor clicks again.
    onmsg = [&](WindowHandle, unsigned msg, WParam wp, LParam) {
        if (msg != WM_TIMER || wp != 7) return;
        ++ticks;
        if (!boxopen && ticks == 3) loop.quit();
        if (boxopen && ++duringbox == 3) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box) box->button(QMessageBox::Ok)->click();
        }
    };
    ASSERT_NE(PlatSetTimer(main, 7, 33), 0);
    // A stuck timer fails the test instead of hanging it.
    static WindowHandle opendlg;
    // Static because the dialog procedure further down captures nothing and still has to store the
    // handle. Being static it keeps its value if the test is run again in the same process, so it
    // is reset here.
    opendlg = nullptr;
    QTimer stuck; // ends with the test, so it never fires into a later one
    stuck.setSingleShot(true);
    // One watchdog covers all three waits: it leaves the plain loop, closes an open message box
    // and ends the dialog with -1. Each of these gives a result that the expectations reject.
    QObject::connect(&stuck, &QTimer::timeout, [&] {
        loop.quit();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(0);
        PlatEndDialog(opendlg, -1);
    });
    stuck.start(10000);
    loop.exec();
    EXPECT_EQ(ticks, 3);
    // Has to be set before PlatMessageBox, which does not return until a tick counted under this
    // flag has pressed OK.
    boxopen = true;
    EXPECT_EQ(PlatMessageBox(main, "Playing", "Quorvane", MB_OK | MB_ICONINFORMATION), IDOK);
    boxopen = false;
    EXPECT_EQ(duringbox, 3);

    // And while a modal dialog runs.
    static int dialogticks;
    dialogticks = 0;
    onmsg = [](WindowHandle, unsigned msg, WParam wp, LParam) {
        // opendlg is null until WM_INITDIALOG stores the handle, and the && stops there, so only
        // ticks that arrive with the dialog present are counted. The third ends it with 4, the
        // result expected below.
        if (msg == WM_TIMER && wp == 7 && opendlg && ++dialogticks == 3) PlatEndDialog(opendlg, 4);
    };
    static const PlatDialogItem one[] = {
        {PlatControlKind::PushButton, IDOK, "OK", 4, 4, 40, 14, 0}};
    static const PlatDialogTemplate small{"SMALL", "Small",         0, 0,   60,
                                          30,      "MS Sans Serif", 8, one, 1};
    // Stores its own window so that the timer hook, which is called for the main window, knows
    // which dialog to end.
    auto dlgproc = [](WindowHandle dlg, unsigned msg, WParam, LParam) -> LResult {
        if (msg == WM_INITDIALOG) opendlg = dlg;
        return 0;
    };
    EXPECT_EQ(PlatDialogBox(nullptr, &small, main, dlgproc, 0), 4);
    EXPECT_EQ(dialogticks, 3);
    // Replaces the hook that ends opendlg, whose dialog is gone by now. This one merely counts,
    // adding 1 for a timer message and 0 for any other.
    onmsg = [&](WindowHandle, unsigned msg, WParam, LParam) { ticks += msg == WM_TIMER; };
    PlatKillTimer(main, 7);
    // Read after the kill, so the comparison after Settle covers just the time in which no tick
    // may come any more.
    int before = ticks;
    Settle();
    EXPECT_EQ(ticks, before);
}

TEST_F(QtBackend, PaintingEraseAndMenus) {
    WindowHandle view =
        PlatCreateWindow("QtTestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, main, 2);
    int paints = 0;
    // The main window shares the same procedure, so its paints are filtered out by comparing the
    // handle.
    onmsg = [&](WindowHandle w, unsigned msg, WParam, LParam) {
        if (w == view && msg == WM_PAINT) ++paints;
    };
    // Grabbing renders the widget at once and so brings a WM_PAINT with it. Each of the three
    // grabs in this test accounts for one paint, which gives the 3 expected at the end.
    QImage first = PlatQtWidget(view)->grab().toImage();
    EXPECT_EQ(paints, 1); // the first paint came with the grab
    // Black is the background colour that SetUp gave the window class.
    EXPECT_EQ(first.pixel(10, 10), qRgb(0, 0, 0));
    DrawContext* dc = PlatGetDC(view);
    PlatRect r{0, 0, 50, 40};
    PlatFillRect(dc, &r, PlatRGB(9, 99, 199));
    PlatReleaseDC(view, dc);
    // Invalidated without erase the drawing stays; with erase the background returns.
    PlatInvalidateRect(view, nullptr, false);
    EXPECT_EQ(PlatQtWidget(view)->grab().toImage().pixel(10, 10), qRgb(9, 99, 199));
    PlatInvalidateRect(view, nullptr, true);
    EXPECT_EQ(PlatQtWidget(view)->grab().toImage().pixel(10, 10), qRgb(0, 0, 0));
    // One paint for each grab: neither the direct drawing nor the two invalidations add a WM_PAINT
    // of their own before the next grab.
    EXPECT_EQ(paints, 3);

    // The menu is a flat list: Popup opens a submenu, EndPopup closes it, and the items between
    // belong to it. The last number of the resource counts all four entries, the closing one
    // included. The tab in an item's text parts its name from its key.
    static const PlatMenuItem items[] = {
        {PlatMenuKind::Popup, 0, "&Play"},
        {PlatMenuKind::Item, 301, "&Start\tF5"},
        {PlatMenuKind::Item, 302, "&Loop"},
        {PlatMenuKind::EndPopup, 0, nullptr},
    };
    static const PlatMenuResource menu{"M", items, 4};
    PlatSetMenu(main, &menu);
    PlatCheckMenuItem(main, 302, true);
    PlatEnableMenuItem(main, 301, false);
    auto* bar = PlatQtFrame(main)->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QList<QAction*> acts = bar->actions().first()->menu()->actions();
    ASSERT_EQ(acts.size(), 2);
    // The key shows as the item's shortcut, apart from its name.
    EXPECT_EQ(acts[0]->text(), "&Start");
    EXPECT_EQ(acts[0]->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_FALSE(acts[0]->isEnabled());
    EXPECT_TRUE(acts[1]->isChecked());
    // The client area keeps its size below the menu bar.
    EXPECT_EQ(PlatQtWidget(main)->size(), QSize(420, 320));
    got.clear();
    acts[1]->trigger();
    // A command from a menu has 0 where one from an accelerator has 1.
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{{302, 0}}));
    // Only the program checks an item: a click the procedure leaves alone
    // leaves the mark as the record has it, and an unchecked item shows none.
    EXPECT_TRUE(acts[1]->isChecked());
    // Enabled first because triggering a disabled QAction does nothing, and the check that a click
    // leaves no mark would then pass without any click.
    PlatEnableMenuItem(main, 301, true);
    acts[0]->trigger();
    EXPECT_FALSE(acts[0]->isChecked());
    // An item that is merely unchecked must not be checkable at all: Qt flips a checkable action
    // when it is triggered, which would set a mark the program never asked for.
    EXPECT_FALSE(acts[0]->isCheckable());
    PlatCheckMenuItem(main, 302, false);
    EXPECT_FALSE(acts[1]->isCheckable());
    PlatCheckMenuItem(main, 301, true);
    EXPECT_TRUE(acts[0]->isChecked());
}

// Every name the directory holds is listed, one that is not UTF-8 with a
// replacement character, and the file chosen comes back as its bytes.
TEST_F(QtBackend, FileDialogListsAndReturnsNamesByTheirBytes) {
    // The process id in the name keeps runs going on at the same time out of each other's files.
    const std::string dir = QDir::tempPath().toStdString() + "/quorvane_qtname_" +
                            std::to_string(QCoreApplication::applicationPid());
    // 0xE9 is an accented letter in Latin-1 but not valid UTF-8 when a "." follows it. The escape
    // ends before the "." because that is not a hexadecimal digit.
    const std::string latin1 = "caf\xe9.scr";
    QDir().mkpath(QString::fromStdString(dir + "/sub"));
    // The files are made with open() on the raw bytes, so the name on disk holds exactly the byte
    // 0xE9. Going through a QString would already have replaced it.
    for (const std::string& n : {latin1, std::string("plain.scr"), std::string("other.txt")})
        close(::open((dir + "/" + n).c_str(), O_WRONLY | O_CREAT, 0644));
    QStringList shown;
    // PlatGetOpenFileName blocks, so this runs inside the dialog's event loop. The locals it
    // captures by reference are still alive there.
    QTimer::singleShot(0, [&] {
        auto* fd = dynamic_cast<PlatFileDialogWidget*>(QApplication::activeModalWidget());
        ASSERT_TRUE(fd);
        QTreeWidget* list = fd->listing();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown << list->topLevelItem(i)->text(0);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QString::fromUtf8("caf\uFFFD.scr"))
                list->setCurrentItem(list->topLevelItem(i));
        fd->accept();
    });
    FileRequest r(main, "Scripts\0*.scr\0", dir.c_str(), OFN_FILEMUSTEXIST);
    ASSERT_TRUE(PlatGetOpenFileName(&r.req));
    // The directory comes first and other.txt is missing because it does not match "*.scr".
    EXPECT_EQ(shown, (QStringList{"sub", QString::fromUtf8("caf\uFFFD.scr"), "plain.scr"}));
    // What is shown holds the replacement character, what comes back holds the original byte. A
    // path rebuilt from the shown text would name a file that does not exist.
    EXPECT_EQ(std::string(r.file), dir + "/" + latin1);
    EXPECT_EQ(std::string(r.title), latin1);
    QDir(QString::fromStdString(dir)).removeRecursively();
}

// A keyboard user types at once over the proposed name and presses Enter:
// a name, a relative or absolute path, "~", or a directory to go into first.
// Escape cancels.
TEST_F(QtBackend, FileDialogTakesWhatIsTypedAndEnter) {
    const std::string dir = QDir::tempPath().toStdString() + "/quorvane_qtenter_" +
                            std::to_string(QCoreApplication::applicationPid());
    QDir().mkpath(QString::fromStdString(dir + "/sub"));
    // The one file that exists beforehand. The Open case needs it, since OFN_FILEMUSTEXIST accepts
    // only an existing file; the Save cases name files that are not there, so no question about
    // replacing comes up.
    close(::open((dir + "/sub/THERE.SCR").c_str(), O_WRONLY | O_CREAT, 0644));
    const QByteArray oldhome = qgetenv("HOME");
    // "~" has to lead into the test's own directory and not into that of the person running it.
    // The old value is put back at the end because the environment belongs to the whole process.
    qputenv("HOME", QByteArray::fromStdString(dir + "/sub"));
    // A case may need several entries: with {"~", "INHOME.SCR"} the first Return goes into the sub
    // directory and leaves the dialog open, and the second chooses INHOME.SCR there, giving dir +
    // "/sub/INHOME.SCR".
    const struct {
        bool save;
        std::vector<std::string> typed; // each followed by Return; "\x1b" is Escape
        std::string chosen;             // empty: the dialog was cancelled
    } cases[] = {
        {true, {"NEW.SCR"}, dir + "/NEW.SCR"},
        {true, {"sub/NEW.SCR"}, dir + "/sub/NEW.SCR"},
        {true, {dir + "/sub/ABS.SCR"}, dir + "/sub/ABS.SCR"},
        {true, {"~/HOME.SCR"}, dir + "/sub/HOME.SCR"},
        {true, {"~", "INHOME.SCR"}, dir + "/sub/INHOME.SCR"},
        {true, {"sub", "INSUB.SCR"}, dir + "/sub/INSUB.SCR"},
        {false, {"sub/THERE.SCR"}, dir + "/sub/THERE.SCR"},
        {true, {"\x1b"}, ""},
        {false, {"\x1b"}, ""},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message by its last entry, as all cases share the same
        // expectations.
        SCOPED_TRACE(c.typed.back());
        QTimer::singleShot(0, [&] {
            auto* fd = dynamic_cast<PlatFileDialogWidget*>(QApplication::activeModalWidget());
            ASSERT_TRUE(fd);
            QLineEdit* name = fd->nameEdit();
            EXPECT_EQ(fd->focusWidget(), name);
            // The proposed name comes up selected in the focused field, so the first character
            // typed replaces it. Were it not selected, "NEW.SCR" would be added to "UNTITLED.SCR".
            EXPECT_EQ(name->selectedText(), "UNTITLED.SCR");
            for (const std::string& t : c.typed) {
                if (t == "\x1b") {
                    QTest::keyClick(name, Qt::Key_Escape);
                    break;
                }
                QTest::keyClicks(name, QString::fromStdString(t));
                QTest::keyClick(name, Qt::Key_Return);
            }
            // An entry the dialog did not accept leaves it open, and the call below would never
            // return. The failure is recorded and the dialog dismissed so that the next case can
            // run.
            if (fd->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                fd->reject();
            }
        });
        FileRequest r(main, "Scripts\0*.scr\0", dir.c_str(),
                      c.save ? OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST,
                      "UNTITLED.SCR");
        const bool ok = c.save ? PlatGetSaveFileName(&r.req) : PlatGetOpenFileName(&r.req);
        EXPECT_EQ(ok, !c.chosen.empty());
        // After a cancel the buffer is not looked at, since the proposed name was written into it
        // beforehand; an empty string stands in and matches the empty chosen.
        EXPECT_EQ(std::string(ok ? r.file : ""), c.chosen);
    }
    qputenv("HOME", oldhome);
    QDir(QString::fromStdString(dir)).removeRecursively();
}

// What users of other dialogs expect: places at the side, hidden files on
// request, columns to sort by, a new folder in Save As, completion of a
// typed name.
TEST_F(QtBackend, FileDialogPlacesHiddenFilesNewFolderAndCompletion) {
    // Static because the places provider below captures nothing and yet has to name both
    // directories. They are assigned separately, so each run of the test computes them anew.
    static std::string dir, other;
    dir = QDir::tempPath().toStdString() + "/quorvane_qtplaces_" +
          std::to_string(QCoreApplication::applicationPid());
    other = dir + "/other";
    QDir().mkpath(QString::fromStdString(other));
    for (const char* n : {"/.hidden.scr", "/other/THERE.SCR"})
        close(::open((dir + n).c_str(), O_WRONLY | O_CREAT, 0644));
    // The sizes 0, 10 and 100 bytes are all different, so sorting by the size column gives one
    // definite order.
    WriteFileBytes(dir + "/SHOWN.SCR", std::string(10, 'x'));
    WriteFileBytes(dir + "/BIG.SCR", std::string(100, 'x'));
    // Each place is a label and a directory. The second directory is never made, so the list
    // should leave it out.
    PlatSetPlacesProvider([] {
        return std::vector<std::pair<std::string, std::string>>{{"/h0/", other},
                                                                {"Gone", dir + "/nonexistent"}};
    });
    QTimer::singleShot(0, [&] {
        auto* fd = dynamic_cast<PlatFileDialogWidget*>(QApplication::activeModalWidget());
        ASSERT_TRUE(fd);
        auto shown = [fd] {
            QStringList out;
            for (int i = 0; i < fd->listing()->topLevelItemCount(); ++i)
                out << fd->listing()->topLevelItem(i)->text(0);
            return out;
        };
        // Directories first, then files by name, and the dot file is held back until the check box
        // asks for it.
        EXPECT_EQ(shown(), (QStringList{"other", "BIG.SCR", "SHOWN.SCR"}));
        fd->findChild<QCheckBox*>("hiddenCheck")->setChecked(true);
        EXPECT_EQ(shown(), (QStringList{"other", ".hidden.scr", "BIG.SCR", "SHOWN.SCR"}));
        // Sorted by a column, directories first either way.
        fd->listing()->sortByColumn(1, Qt::DescendingOrder);
        // Largest first: 100, 10 and 0 bytes. The directory stays on top in both directions, so
        // reversing the sort does not simply reverse the list.
        EXPECT_EQ(shown(), (QStringList{"other", "BIG.SCR", "SHOWN.SCR", ".hidden.scr"}));
        fd->listing()->sortByColumn(1, Qt::AscendingOrder);
        EXPECT_EQ(shown(), (QStringList{"other", ".hidden.scr", "SHOWN.SCR", "BIG.SCR"}));
        EXPECT_EQ(fd->listing()->topLevelItem(3)->text(1), QLocale().formattedDataSize(100));
        // Completion offers the names shown.
        QCompleter* completer = fd->nameEdit()->completer();
        ASSERT_TRUE(completer);
        completer->setCompletionPrefix("sh");
        // The lower-case prefix "sh" finds "SHOWN.SCR", so completion does not mind the case of
        // what was typed.
        EXPECT_EQ(completer->currentCompletion(), "SHOWN.SCR");
        // A place that no longer exists is left out; one that does shows its
        // directory.
        auto* places = fd->findChild<QListWidget*>("places");
        ASSERT_EQ(places->count(), 1);
        EXPECT_EQ(places->item(0)->text(), "/h0/");
        emit places->itemActivated(places->item(0));
        EXPECT_EQ(fd->directoryBytes(), other);
        EXPECT_EQ(shown(), (QStringList{"THERE.SCR"}));
        // New Folder asks for its name and goes into it.
        QTimer::singleShot(0, [] {
            // This timer is queued before the button is clicked, because the click opens a second
            // modal dialog and does not return until that one is closed. By then the active modal
            // widget is the question for the name, not the file dialog.
            auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(ask);
            ask->setTextValue("made");
            ask->accept();
        });
        fd->findChild<QPushButton*>("newFolderButton")->click();
        EXPECT_EQ(fd->directoryBytes(), other + "/made");
        fd->reject();
    });
    FileRequest r(main, "Scripts\0*.scr\0", dir.c_str(), OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(PlatGetSaveFileName(&r.req));
    // The provider refers to this test's directories, which are about to be removed, so it is
    // taken away before any later dialog could ask it for places.
    PlatSetPlacesProvider(nullptr);
    // The folder was made at once when it was named; cancelling the file dialog afterwards does
    // not undo it.
    EXPECT_TRUE(QDir(QString::fromStdString(other + "/made")).exists());
    QDir(QString::fromStdString(dir)).removeRecursively();
}

TEST_F(QtBackend, FileDialogAndTextViewer) {
    QString dir =
        QDir::tempPath() + "/quorvane_qt_" + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    QFile f(dir + "/ANALYSIS.TXT");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("line one\nline two\n");
    f.close();

    QTimer::singleShot(0, [dir] {
        auto* fd = dynamic_cast<PlatFileDialogWidget*>(QApplication::activeModalWidget());
        ASSERT_TRUE(fd);
        // A label that already shows its pattern, "Text (*.txt)", is left alone, while "All files"
        // gets its pattern added and becomes "All files (*.*)".
        EXPECT_EQ(fd->nameFilters(), (QStringList{"Text (*.txt)", "All files (*.*)"}));
        EXPECT_EQ(fd->selectedNameFilter(), "All files (*.*)");
        EXPECT_EQ(QString::fromStdString(fd->directoryBytes()), dir);
        fd->selectFileBytes((dir + "/ANALYSIS.TXT").toStdString());
        fd->accept(); // as the Open button does
    });
    // Kept in a named variable because the request stores only the pointer; a temporary's bytes
    // would be gone before the dialog opened.
    const QByteArray d8 = dir.toLocal8Bit();
    FileRequest r(main, "Text (*.txt)\0*.txt\0All files\0*.*\0", d8.constData(), OFN_FILEMUSTEXIST);
    // Counts from 1, so 2 selects the second pair of the filter, "All files", which the lambda
    // above finds selected.
    r.req.filterindex = 2;
    ASSERT_TRUE(PlatGetOpenFileName(&r.req));
    EXPECT_EQ(QString::fromLocal8Bit(r.file), dir + "/ANALYSIS.TXT");
    EXPECT_STREQ(r.title, "ANALYSIS.TXT");

    // The file on disk is ANALYSIS.TXT. Asking for it in lower case checks that the viewer finds a
    // name whatever its case, also on a file system that tells cases apart.
    QByteArray lower = (dir + "/analysis.txt").toLocal8Bit();
    // One window per kind, reused and refreshed; over the main window; its
    // Close button and Escape close it.
    auto windows = [] {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Analysis" && w->isVisible()) out.push_back(w);
        return out;
    };
    ASSERT_EQ(PlatShowTextFile(main, lower.constData(), "Analysis"), 0);
    ASSERT_EQ(windows().size(), 1u);
    QWidget* window = windows()[0];
    auto* viewer = window->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isReadOnly());
    EXPECT_EQ(viewer->toPlainText(), "line one\nline two\n");
    ASSERT_NE(window->parentWidget(), nullptr);
    QWidget* owner = window->parentWidget()->window();
    QFile newer(dir + "/ANALYSIS.TXT");
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("newer\n");
    newer.close();
    // A second call for the same title must refresh the window that is there: the same pointer,
    // the same owner though none is given now, and the new text from the file.
    ASSERT_EQ(PlatShowTextFile(nullptr, lower.constData(), "Analysis"), 0);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0], window);
    EXPECT_EQ(window->parentWidget()->window(), owner); // no owner given: the main window
    EXPECT_EQ(viewer->toPlainText(), "newer\n");
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_TRUE(windows().empty());
    // Shown again after Escape. The pointers taken earlier are still used below, so closing the
    // window must not have deleted it.
    ASSERT_EQ(PlatShowTextFile(main, lower.constData(), "Analysis"), 0);
    auto* buttons = window->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    buttons->button(QDialogButtonBox::Close)->click();
    EXPECT_TRUE(windows().empty());
    QDir(dir).removeRecursively();
}

// Back from a topic a link showed returns to the index, and Forward returns
// to the topic again, scrolled where the link put it.
TEST_F(QtBackend, HelpWindowForwardReturnsToTheFollowedTopic) {
    // A line underlined with "=" is the title and one underlined with "-" begins a topic. Sixty
    // paragraphs for each topic make the page far taller than the window, so that jumping to THIRD
    // really has to scroll.
    std::string text = "HELP\n====\n\nIntro.\n\n";
    for (const char* topic : {"FIRST", "SECOND", "THIRD"}) {
        text += std::string(topic) + "\n-----\n\n";
        for (int i = 0; i < 60; ++i)
            text += "Line " + std::to_string(i) + " of " + topic + ".\n\n";
    }
    PlatShowHelp(main, "Quorvane Help", text.c_str());
    QTextBrowser* browser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Quorvane Help" && w->isVisible())
            browser = w->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    QTest::qWait(20);
    QScrollBar* bar = browser->verticalScrollBar();
    // A click on the index's link, as a person follows it.
    const QTextCursor link = browser->document()->find("THIRD");
    // find() gives the first match, and the index stands before the topics, so this is the entry
    // in the index and not the heading of the topic.
    ASSERT_FALSE(link.isNull());
    QTextCursor mid(link);
    // Two characters into the word, so that the click lands well inside the link and not on its
    // edge. cursorRect is in viewport coordinates, which is why the click goes to the viewport.
    mid.setPosition(link.selectionStart() + 2);
    const QPoint at = browser->cursorRect(mid).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(20);
    const int there = bar->value();
    // A position above 0 shows that the link scrolled the page; without it, the comparisons after
    // Back and Forward would mean nothing.
    ASSERT_GT(there, 0);
    auto button = [browser](const QString& label) {
        for (QToolButton* b : browser->window()->findChildren<QToolButton*>())
            if (b->text() == label) return b;
        return static_cast<QToolButton*>(nullptr);
    };
    ASSERT_TRUE(button("Back") && button("Forward"));
    button("Back")->click();
    QTest::qWait(20);
    EXPECT_LT(bar->value(), there);
    ASSERT_TRUE(button("Forward")->isEnabled());
    button("Forward")->click();
    QTest::qWait(20);
    // Forward has to restore the very position the link led to, not just the same page.
    EXPECT_EQ(bar->value(), there);
    EXPECT_EQ(browser->source().fragment(), "third");
    browser->window()->close();
}

// The help window: an index linking to every topic, Find (Ctrl+F) finding
// a word, Back returning from a link.
TEST_F(QtBackend, HelpWindowFindsAndFollowsLinks) {
    PlatShowHelp(main, "Quorvane Help",
                 "HELP\n====\n\nIntro to Playback.\n\nPLAYBACK\n--------\n\nA Dissolve "
                 "blends.\n\nMORE\n----\n\nEnd.\n");
    QTextBrowser* browser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Quorvane Help" && w->isVisible())
            browser = w->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    // The word "Topics" is not in the text handed over, so finding it shows that the window added
    // its index.
    EXPECT_TRUE(browser->toPlainText().contains("Topics"));
    QWidget* window = browser->window();
    // The fixture's own window may still be on its way to the front.
    QTest::qWait(50);
    window->activateWindow();
    // Ctrl+F works as a shortcut only in the active window, so the key is held back until the
    // activation has really come through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
    auto* find = window->findChild<QLineEdit*>();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    QTest::keyClicks(find, "dissolve");
    QTest::keyClick(find, Qt::Key_Return);
    // Typed in lower case, found as "Dissolve": the search does not mind case, and the match is
    // left selected in the text.
    EXPECT_EQ(browser->textCursor().selectedText(), "Dissolve");
    EXPECT_TRUE(window->isVisible()); // Enter found; it closed nothing
    // Going to a fragment adds a step to the browser's history, as following a link does, and so
    // makes Back available.
    browser->setSource(QUrl("#more"));
    EXPECT_TRUE(browser->isBackwardAvailable());
    // Shown again: the same window.
    PlatShowHelp(main, "Quorvane Help", "HELP\n====\n\nOther.\n");
    int shown = 0;
    // Counts the visible windows with this title. A second call that opened another window instead
    // of refilling the first would give 2.
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += w->windowTitle() == "Quorvane Help" && w->isVisible();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(browser->toPlainText().contains("Other."));
    window->close();
}

// The help window shows a topic's picture, and the words of one it cannot
// find, with the rest of the topic around them.
TEST_F(QtBackend, HelpWindowShowsPictures) {
    TempDir dir;
    // A plain colour saved as PNG, which loses nothing, so each pixel can later be compared with
    // exactly the same value.
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(QColor(220, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(dir.file("red.png"))));
    // The first folder given does not exist and the second holds red.png, so the search has to go
    // on past a folder without the file. gone.png is in neither, and its description takes its
    // place in the text.
    PlatShowHelp(main, "Quorvane Help",
                 "HELP\n====\n\nSTEPS\n-----\n\nBefore.\n\n[Picture red.png: A red box]\n\n"
                 "[Picture gone.png: The lost window]\n\nAfter.\n",
                 {dir.file("none/"), dir.path()});
    QTextBrowser* browser = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Quorvane Help" && w->isVisible())
            browser = w->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    browser->setSource(QUrl("#steps"));
    QTest::qWait(20);
    const QString shown = browser->toPlainText();
    for (const char* want : {"Before.", "A red box", "[Picture: The lost window]", "After."})
        EXPECT_TRUE(shown.contains(want)) << want;
    const QImage shot = browser->viewport()->grab().toImage();
    int reds = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            reds += shot.pixelColor(x, y) == QColor(220, 0, 0);
    // The count is exact: 60 * 40 = 2400 red pixels mean that the picture is shown once, whole and
    // at its own size. Scaling it or cutting it off at the window's edge would change the number.
    EXPECT_EQ(reds, 60 * 40);
    browser->window()->close();
}

// Printing to a PDF file through the print module: the print dialog
// proposes the file asked for, and the PDF is titled with the document's
// title (a target path), not with that file's name.
TEST_F(QtBackend, PrintToAFileTitlesThePdfWithTheDocument) {
    ASSERT_TRUE(ToolRuns("pdfinfo -v")) << "poppler-utils are missing (tools/install-deps)";
    // No printing system: printing to a file is all there is.
    qputenv("CUPS_SERVER", "/nonexistent");
    TempDir dir;
    const std::string pdf = dir.file("CLOSE.pdf");
    QString proposed, previewtitle;
    // Two modal dialogs follow each other, each with an event loop of its own. This step runs in
    // the preview's loop and queues the next one, which runs in the print dialog's loop.
    QTimer::singleShot(0, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_TRUE(preview);
        previewtitle = preview->windowTitle();
        QAction* print = nullptr;
        for (QAction* a : preview->findChildren<QAction*>())
            if (a->text() == "Print") print = a;
        ASSERT_TRUE(print);
        // Queued before trigger(), which opens the print dialog and does not return until it is
        // closed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The proposed file is recognised by its ending among the dialog's line edits, then
            // the dialog is accepted unchanged, so the PDF has to land exactly at the path
            // proposed.
            for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
                if (e->text().endsWith(".pdf")) proposed = e->text();
            dialog->accept();
        });
        print->trigger();
    });
    // Draws a single page and answers 1, or -1 when the painter could not finish. The page count
    // is checked later in the finished PDF.
    const PlatPrintRender render = [](QPagedPaintDevice* device, void*) {
        QPainter painter(device);
        painter.drawText(100, 100, "page");
        return painter.end() ? 1 : -1;
    };
    EXPECT_EQ(PlatPrint(main, "Print /h0/SCRIPTS/CLOSE.SCR", render, nullptr, pdf.c_str(),
                        "/h0/SCRIPTS/CLOSE.SCR"),
              0);
    EXPECT_EQ(previewtitle, "Print /h0/SCRIPTS/CLOSE.SCR");
    EXPECT_EQ(proposed.toStdString(), pdf);
    const std::string info = CaptureCommand("pdfinfo '" + pdf + "'");
    // pdfinfo pads its labels to a fixed column, so the spaces are part of what is compared. The
    // line break at the end makes sure that nothing follows the title.
    EXPECT_NE(info.find("Title:           /h0/SCRIPTS/CLOSE.SCR\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
}

// With or without a printer, printing to a file proposes the PDF beside the
// printed file; a printer, when there is one, stays the first choice.
TEST(PrintProposal, TheTitlesFolderForTheFileAndThePrinterFirst) {
    TempDir dir;
    const QString beside = QString::fromStdString(dir.file("CLOSE.pdf"));
    const QString here = QDir::current().filePath("CLOSE.pdf");
    // The first three fields go in, the last two are expected back. With no default and the
    // printers Lab and Office the first one, Lab, is chosen; with Office as the default it wins
    // although it stands second; with no printers the name stays empty.
    struct Case {
        QString pdfname, defaultprinter;
        QStringList printers;
        QString file, printer;
    } cases[] = {
        {beside, "", {}, beside, ""},
        {beside, "Office", {"Lab", "Office"}, beside, "Office"},
        {beside, "", {"Lab", "Office"}, beside, "Lab"},
        // A folder that is gone or cannot be written.
        {"/nonexistent/CLOSE.pdf", "Office", {"Office"}, here, "Office"},
        {"CLOSE.pdf", "", {}, here, ""},
    };
    for (const Case& c : cases) {
        // A usable folder keeps the file beside the printed one. For "/nonexistent/CLOSE.pdf" only
        // the name is kept and placed in the current directory, and the choice of printer does not
        // depend on it.
        const PrintProposal p = ProposePrint(c.pdfname, c.defaultprinter, c.printers);
        EXPECT_EQ(p.file, c.file) << c.pdfname.toStdString();
        EXPECT_EQ(p.printer, c.printer) << c.pdfname.toStdString();
    }
}

TEST_F(QtBackend, ScrollBarListAndComboInput) {
    WindowHandle bar =
        PlatCreateControl(main, PlatControlKind::ScrollBarV, 31, "", 400, 0, 16, 200, 0);
    WindowHandle list =
        PlatCreateControl(main, PlatControlKind::ListBox, 32, "", 10, 10, 100, 80, LBS_NOTIFY);
    WindowHandle combo =
        PlatCreateControl(main, PlatControlKind::ComboDropList, 33, "", 10, 100, 100, 80, 0);
    PlatSetScrollRange(bar, 0, 100, true);
    PlatSetScrollPos(bar, 10, true);
    for (const char* s : {"one", "two", "three"}) {
        PlatListAddString(list, s);
        PlatComboAddString(combo, s);
    }
    // The owner moves the bar by its own step, whatever the widget's is.
    onmsg = [](WindowHandle, unsigned msg, WParam wp, LParam lp) {
        // The bar's handle comes in lp, the scroll code in the low word of wp and the position in
        // the high word. Only a line down and the thumb are answered here, so a page step can show
        // what happens when the owner does nothing.
        if (msg != WM_VSCROLL) return;
        auto* b = reinterpret_cast<WindowHandle>(lp);
        if (LoWord(wp) == SB_LINEDOWN) PlatSetScrollPos(b, PlatGetScrollPos(b) + 5, true);
        if (LoWord(wp) == SB_THUMBPOSITION) PlatSetScrollPos(b, static_cast<int>(HiWord(wp)), true);
    };
    auto* sb = qobject_cast<QScrollBar*>(PlatQtWidget(bar));
    ASSERT_TRUE(sb);
    EXPECT_EQ(sb->value(), 10);
    got.clear();
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The owner adds 5 to the 10 the bar had. Qt's own step must not be added on top, so the
    // record and the widget both have to say 15.
    EXPECT_EQ(PlatGetScrollPos(bar), 15);
    EXPECT_EQ(sb->value(), 15);
    sb->triggerAction(QAbstractSlider::SliderPageStepSub); // not handled: the bar stays
    EXPECT_EQ(sb->value(), 15);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(LoWord(got[0].wp), SB_LINEDOWN);
    // The position sent along is the one from before the step, 10, because the bar moves only when
    // the owner moves it.
    EXPECT_EQ(HiWord(got[0].wp), 10u);
    EXPECT_EQ(LoWord(got[1].wp), SB_PAGEUP);
    // Pressing, moving and releasing the slider through these calls is a drag. On release the
    // owner gets SB_THUMBPOSITION with 60, and the hook above stores it.
    sb->setSliderDown(true);
    sb->setSliderPosition(60);
    sb->setSliderDown(false); // released
    EXPECT_EQ(PlatGetScrollPos(bar), 60);
    EXPECT_EQ(LoWord(got.back().wp), SB_THUMBPOSITION);
    onmsg = nullptr;

    got.clear();
    auto* lw = qobject_cast<QListWidget*>(PlatQtWidget(list));
    lw->setCurrentRow(2); // as the user's click does
    emit lw->itemDoubleClicked(lw->item(2));
    auto* cb = qobject_cast<QComboBox*>(PlatQtWidget(combo));
    cb->setCurrentIndex(1);
    // setCurrentIndex alone is a change by the program and does not emit activated, the signal for
    // a user's choice. It is emitted by hand, and a single CBN_SELCHANGE must come of the two
    // calls.
    emit cb->activated(1);
    EXPECT_EQ(Commands(), (std::vector<std::pair<unsigned, unsigned>>{
                              {32, LBN_SELCHANGE}, {32, LBN_DBLCLK}, {33, CBN_SELCHANGE}}));
    EXPECT_EQ(PlatListGetCurSel(list), 2);
    EXPECT_EQ(PlatComboGetCurSel(combo), 1);
    char buf[8];
    PlatGetWindowText(combo, buf, sizeof buf);
    EXPECT_STREQ(buf, "two");
}

// Each step of a real scroll bar reaches the owner as its own scroll code.
TEST_F(QtBackend, EveryScrollBarStepReachesTheOwner) {
    WindowHandle bar =
        PlatCreateControl(main, PlatControlKind::ScrollBarV, 36, "", 400, 0, 16, 200, 0);
    PlatSetScrollRange(bar, 0, 100, true);
    // Half-way along the range, so that no step in either direction is held back by an end of the
    // bar.
    PlatSetScrollPos(bar, 50, true);
    auto* sb = qobject_cast<QScrollBar*>(PlatQtWidget(bar));
    ASSERT_TRUE(sb);
    got.clear();
    for (auto action : {QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
                        QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderPageStepAdd})
        sb->triggerAction(action);
    std::vector<unsigned> codes;
    // Keeps the scroll messages only, so that any other message logged in between does not upset
    // the comparison.
    for (const Msg& m : got)
        if (m.msg == WM_VSCROLL) codes.push_back(LoWord(m.wp));
    EXPECT_EQ(codes, (std::vector<unsigned>{SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN}));
}

// A multi-column list shows its items in columns of the width it was given,
// filled from the top down; a one-column list keeps its own layout.
TEST_F(QtBackend, MultiColumnListHasColumnsOfTheGivenWidth) {
    WindowHandle list = PlatCreateControl(main, PlatControlKind::ListBox, 34, "", 10, 10, 390, 80,
                                          LBS_NOTIFY | LBS_MULTICOLUMN);
    WindowHandle single =
        PlatCreateControl(main, PlatControlKind::ListBox, 35, "", 10, 100, 200, 80, LBS_NOTIFY);
    // The width is set on both lists, although only the first has LBS_MULTICOLUMN; the second must
    // take no notice of it.
    PlatListSetColumnWidth(list, 128);
    PlatListSetColumnWidth(single, 128);
    // Twenty entries are more than one column of an 80 pixel high list can hold, so the first list
    // has to go on into further columns.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "Entry " + std::to_string(i);
        PlatListAddString(list, name.c_str());
        PlatListAddString(single, name.c_str());
    }
    PlatShowWindow(list, true);
    PlatShowWindow(single, true);
    Settle();
    auto* lw = qobject_cast<QListWidget*>(PlatQtWidget(list));
    ASSERT_TRUE(lw);
    EXPECT_EQ(lw->gridSize().width(), 128);
    // Items in the same column share their left edge, so a new value is noted just when a column
    // begins. Items filled across instead of down would change the edge at each item.
    std::vector<int> lefts;
    for (int i = 0; i < lw->count(); ++i) {
        const int x = lw->visualItemRect(lw->item(i)).left();
        if (lefts.empty() || x != lefts.back()) lefts.push_back(x);
    }
    ASSERT_GE(lefts.size(), 3u);
    for (size_t k = 1; k < lefts.size(); ++k)
        EXPECT_EQ(lefts[k] - lefts[k - 1], 128) << k;
    auto* sw = qobject_cast<QListWidget*>(PlatQtWidget(single));
    ASSERT_TRUE(sw);
    EXPECT_FALSE(sw->gridSize().isValid());
    EXPECT_EQ(sw->visualItemRect(sw->item(5)).left(), sw->visualItemRect(sw->item(0)).left());
}

TEST_F(QtBackend, PostedMessagesAndQuitInTheMessageLoop) {
    // Message 0 posts 1, 1 posts 2, 2 posts 3, and 3 asks the loop to end with 9. Messages posted
    // from inside a procedure thus have to be delivered by the loop that is already running.
    onmsg = [](WindowHandle w, unsigned msg, WParam wp, LParam) {
        if (msg == WM_USER && wp < 3) PlatPostMessage(w, WM_USER, wp + 1, 0);
        if (msg == WM_USER && wp == 3) PlatPostQuitMessage(9);
    };
    got.clear();
    PlatPostMessage(main, WM_USER, 0, 0);
    EXPECT_TRUE(got.empty()); // waits for the loop
    EXPECT_EQ(PlatRunMessageLoop(), 9);
    std::vector<WParam> seen;
    for (auto& m : got)
        if (m.msg == WM_USER) seen.push_back(m.wp);
    EXPECT_EQ(seen, (std::vector<WParam>{0, 1, 2, 3}));
}

namespace {

const PlatDialogItem smallitems[] = {
    {PlatControlKind::DefPushButton, IDOK, "OK", 4, 4, 40, 14, WS_TABSTOP},
};
// Placed by its template at the main window's top left corner.
const PlatDialogTemplate smalltmpl{"SMALL", "Small",         0, 0,          120,
                                   60,      "MS Sans Serif", 8, smallitems, 1};

// The frame of the modal window that open brings up, closed once seen.
QRect OpenedAt(const std::function<void()>& open) {
    // A default QRect is not valid, and it stays so if no dialog was ever seen; the caller checks
    // isValid() for that reason.
    QRect seen;
    QTimer poll;
    // Polls instead of firing once, because the dialog may need a few turns of the loop before it
    // is visible and has its final place. The timer starts before open(), which blocks until the
    // dialog is closed from here.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        // Read before reject(), and with the frame included, since it is the whole window that has
        // to be centred and kept on the screen.
        seen = d->frameGeometry();
        d->reject();
    });
    poll.start(10);
    open();
    return seen;
}

} // namespace

// Wherever the main window has been moved, every kind of dialog comes up
// centred over it (over its owner's window, or the main window when it has
// no owner), and inside the screen when centring would put it partly off.
TEST_F(QtBackend, DialogsComeUpCentredOverTheMainWindow) {
    // OpenedAt rejects each dialog, which reaches a template dialog as a command. Both ids end it,
    // so that the blocked PlatDialogBox returns.
    auto dlgproc = [](WindowHandle w, unsigned msg, WParam wp, LParam) -> LResult {
        if (msg == WM_COMMAND && (LoWord(wp) == IDCANCEL || LoWord(wp) == IDOK))
            PlatEndDialog(w, 0);
        return msg == WM_INITDIALOG ? 0 : 1;
    };
    char file[512] = "";
    // Filled in by hand and without an owner, which stays null from the empty braces, so that the
    // dialog has to fall back on the main window.
    PlatFileDialog req{};
    req.filter = "Scripts\0*.scr\0";
    req.file = file;
    req.filesize = sizeof file;
    req.initialdir = "/";
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"template dialog", [&] { PlatDialogBox(nullptr, &smalltmpl, main, dlgproc, 0); }},
        {"message box", [&] { PlatMessageBox(main, "Saved.", "Quorvane", MB_OK); }},
        {"message box without owner",
         [&] { PlatMessageBox(nullptr, "Saved.", "Quorvane", MB_OK); }},
        {"file dialog without owner", [&] { PlatGetOpenFileName(&req); }},
    };
    QWidget* frame = PlatQtFrame(main);
    const QRect room = frame->screen()->availableGeometry();
    // The first place is near the top left corner, the second near the bottom right, leaving 440 x
    // 380 for a client area of 420 x 320 and its frame. Larger dialogs cannot be centred there
    // without crossing an edge of the screen.
    for (const QPoint to : {QPoint(40, 30), QPoint(room.width() - 440, room.height() - 380)}) {
        frame->move(to);
        Settle();
        const QRect over = frame->frameGeometry();
        for (const auto& c : cases) {
            const QRect at = OpenedAt(c.open);
            ASSERT_TRUE(at.isValid()) << c.what;
            const QPoint centre = at.topLeft() + QPoint(at.width() / 2, at.height() / 2);
            const QPoint want = over.topLeft() + QPoint(over.width() / 2, over.height() / 2);
            // Centred where that keeps it on the screen.
            if (want.x() - at.width() / 2 >= room.left() &&
                want.x() + at.width() / 2 <= room.right()) {
                // Halving a width drops a remainder, so an odd width can put the two centres one
                // pixel apart. The axes are judged separately: a dialog pushed in from the right
                // edge must still be centred vertically.
                EXPECT_LE(std::abs(centre.x() - want.x()), 1) << c.what;
            }
            if (want.y() - at.height() / 2 >= room.top() &&
                want.y() + at.height() / 2 <= room.bottom()) {
                EXPECT_LE(std::abs(centre.y() - want.y()), 1) << c.what;
            }
            // Holds for each dialog at both places, also where the two conditions above were
            // skipped because centring would have crossed an edge.
            EXPECT_TRUE(room.contains(at)) << c.what << " at " << at.x() << "," << at.y();
        }
    }
    // The dialog's record says where it came up.
    bool agrees = false;
    auto recproc = [](WindowHandle w, unsigned msg, WParam, LParam lp) -> LResult {
        if (msg == WM_INITDIALOG)
            QTimer::singleShot(0, [w, lp] {
                // Read one turn after WM_INITDIALOG, when the dialog has been placed. The
                // rectangle the program sees has to begin where the real frame is.
                PlatRect r{};
                PlatGetWindowRect(w, &r);
                *reinterpret_cast<bool*>(lp) = QPoint(r.left, r.top) == PlatQtFrame(w)->pos();
                PlatEndDialog(w, 0);
            });
        return msg == WM_INITDIALOG ? 0 : 1;
    };
    // The address of agrees travels as the dialog's parameter and arrives as lp in WM_INITDIALOG.
    // It stays valid because this call does not return before the dialog has ended.
    PlatDialogBox(nullptr, &smalltmpl, main, recproc, reinterpret_cast<LParam>(&agrees));
    EXPECT_TRUE(agrees);
}

// The desktop's own notices: a file replaced as an editor saves (a rename
// over it), deleted, then made again in its directory, each told without
// anybody polling.
TEST_F(QtBackend, AWatchedFileIsToldOfEachChangeTheSystemReports) {
    TempDir dir;
    const std::string path = dir.file("W.SCR");
    WriteFileBytes(path, "one");
    // Static because the callback captures nothing, and cleared because a static would keep the
    // events of an earlier run in the same process.
    static std::vector<PlatFileEvent> told;
    told.clear();
    const int id = PlatWatchFile(
        path.c_str(), [](int, const char*, PlatFileEvent e, void*) { told.push_back(e); }, nullptr);
    ASSERT_GT(id, 0);
    // Waits until at least n events have come, for five seconds at most, turning the event loop
    // meanwhile so that the notices can be delivered. When it gives up it returns false, and the
    // ASSERT stops before told is indexed.
    const auto heard = [](size_t n) {
        return QTest::qWaitFor([n] { return told.size() >= n; }, 5000);
    };

    WriteFileBytes(path + ".new", "two, longer");
    // The rename puts a different file under the watched name. It must be told as Changed, not as
    // Deleted, although the file first watched is gone; and the watch must hold on to the name for
    // the steps that follow.
    std::rename((path + ".new").c_str(), path.c_str());
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(told[0], PlatFileEvent::Changed);
    std::remove(path.c_str());
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(told[1], PlatFileEvent::Deleted);
    WriteFileBytes(path, "three");
    ASSERT_TRUE(heard(3));
    // A file made again after its deletion is told as Changed, so the watch has to outlive the
    // time in which the path does not exist.
    EXPECT_EQ(told[2], PlatFileEvent::Changed);
    // The watch ends before dir goes out of scope, so nothing that happens to the directory
    // afterwards is reported.
    PlatUnwatchFile(id);
}
