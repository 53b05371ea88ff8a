// SPDX-License-Identifier: GPL-3.0-or-later
// The command dialog templates through the real Qt widgets: each builds with
// its caption and every control, id and label, 207 units wide, with nothing
// outside the dialog, overlapping another control or cut off, labels left of
// their boxes, Browse beside its file box and OK at the right edge. A real
// dialog opened by GetCommand limits its boxes to what the line holds. And
// every other dialog template too: no text cut off.
#include "gui/accesscheck.h"
#include "platform/platform.h"
#include "platform/qt/qtbackend.h"
#include "resources/cmddlg_res.h"
#include "resources/editor_res.h"
#include "resources/menued_res.h"
#include "resources/pref_res.h"
#include "scriptcreator/cmddlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Handle of the dialog now open, shared by KeepHandleProc, which sets it on WM_INITDIALOG, and the
// timers of WhileOpen, which read it. PlatDialogBox returns once its dialog has ended, so the
// checks have to run from a timer inside the dialog's own event loop and need the handle from
// here. The tests that go through GetCommand run the program's own dialog procedure instead and
// find their dialog from the focus.
WindowHandle opened = nullptr;

// Nonzero tells the dialog code that a message was handled, zero leaves it to the default
// handling. WM_CLOSE has to end the dialog here, since a modal dialog stays open until
// PlatEndDialog is called.
LResult KeepHandleProc(WindowHandle hwnd, unsigned msg, WParam, LParam) {
    if (msg == WM_INITDIALOG) opened = hwnd;
    if (msg == WM_CLOSE) PlatEndDialog(hwnd, IDCANCEL);
    return msg == WM_INITDIALOG || msg == WM_CLOSE;
}

// Runs inspect inside the open dialog, then closes it.
void WhileOpen(const std::function<void(WindowHandle)>& inspect,
               const std::function<void()>& open) {
    // Cleared first, so that a handle left by an earlier dialog can't pass for this one.
    opened = nullptr;
    bool ran = false;
    // Queued before open() because open() blocks: the zero timer fires when the dialog's event
    // loop starts to turn. A failed ASSERT in here leaves just the lambda, so ran stays false and
    // the check at the end reports it.
    QTimer::singleShot(0, [&] {
        WindowHandle dlg = opened;
        ASSERT_NE(dlg, nullptr);
        // An ASSERT that fails inside inspect returns from inspect alone, so the dialog is still
        // closed below and the next template gets its turn.
        inspect(dlg);
        ran = true;
        PlatEndDialog(dlg, IDCANCEL);
    });
    // Fallback that ends a dialog still open after ten seconds, so the run can't hang on it. It
    // captures nothing because it may fire long after this function has returned; PlatIsWindow
    // then sorts out a handle whose dialog is gone.
    QTimer::singleShot(10000, [] {
        if (opened && PlatIsWindow(opened)) PlatEndDialog(opened, -2);
    });
    open();
    EXPECT_TRUE(ran);
}

// Opens the dialog of command commid of commtype for line as the Command
// dialog opens it, runs inspect inside it, then closes it from its title bar.
// The dialog's own procedure keeps no handle for us; the control with the
// focus leads to it.
void WhileCommandOpen(SCRIPTLINE* line, int commtype, int commid,
                      const std::function<void(WindowHandle, QWidget*)>& inspect) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        WindowHandle focus = PlatGetFocus();
        ASSERT_NE(focus, nullptr);
        WindowHandle dlg = PlatGetParent(focus);
        QWidget* frame = PlatQtFrame(dlg);
        ASSERT_NE(frame, nullptr);
        inspect(dlg, frame);
        ran = true;
        PlatSendMessage(dlg, WM_CLOSE, 0, 0);
    });
    GetCommand(nullptr, nullptr, line, commid, commtype);
    EXPECT_TRUE(ran);
}

// Gives an empty string for line edits and combo boxes; the layout test then names such a control
// by its class.
QString Shown(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return QString();
}

TEST(CommandDialogsQt, EveryTemplateBuildsWithItsControlsLaidOutCleanly) {
    // PlatDialogUnitsToPixels converts in place, so these start as dialog units and end as pixels.
    // Expected sizes thus follow the dialog font instead of being fixed pixel counts.
    int dluwidth = 207, unused = 0;
    PlatDialogUnitsToPixels(&dluwidth, &unused);
    int margin = 6;
    PlatDialogUnitsToPixels(&margin, &unused);
    int okw = 50, okh = 14;
    PlatDialogUnitsToPixels(&okw, &okh);

    for (int t = 0; t < cmddlgtemplatecount; ++t) {
        const PlatDialogTemplate* tmpl = cmddlgtemplates[t];
        SCOPED_TRACE(tmpl->name);
        WhileOpen(
            [&](WindowHandle dlg) {
                QWidget* frame = PlatQtFrame(dlg);
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(frame->windowTitle(), tmpl->caption);
                EXPECT_EQ(frame->width(), dluwidth);
                EXPECT_TRUE(frame->isModal());
                EXPECT_EQ(tmpl->cx, 207);

                std::vector<QWidget*> widgets;
                std::vector<std::string> labels, wantlabels;
                for (int i = 0; i < tmpl->count; ++i) {
                    const PlatDialogItem& it = tmpl->items[i];
                    // Taken before the id test below, so that labels with id -1 are still checked
                    // by their text.
                    if (it.kind == PlatControlKind::Static) wantlabels.push_back(it.text);
                    // An id of -1 is shared by controls nobody looks up, so PlatGetDlgItem can't
                    // tell them apart.
                    if (it.id == -1) continue;
                    QWidget* w = PlatQtWidget(PlatGetDlgItem(dlg, it.id));
                    ASSERT_NE(w, nullptr) << "control " << it.id;
                    // Edits and combo boxes may have a null or empty text in the template; there
                    // is nothing to compare then.
                    if (it.text && it.text[0]) {
                        EXPECT_EQ(Shown(w), it.text) << it.id;
                    }
                }
                for (QLabel* l : frame->findChildren<QLabel*>())
                    labels.push_back(l->text().toStdString());
                // Equal counts plus a search for each wanted text, because the order in which Qt
                // lists the children need not be that of the template.
                EXPECT_EQ(labels.size(), wantlabels.size());
                for (const std::string& want : wantlabels)
                    EXPECT_NE(std::find(labels.begin(), labels.end(), want), labels.end()) << want;

                // Direct children alone, so that widgets Qt nests inside a control, such as the
                // parts of a combo box, don't count as controls. The count below then has to match
                // the template item for item.
                for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (w->isVisible() &&
                        (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                         qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                        widgets.push_back(w);
                ASSERT_EQ(static_cast<int>(widgets.size()), tmpl->count);
                // The geometry of a child is relative to its parent, so it is compared with
                // rect(), which starts at 0,0, and not with the frame's place on the screen.
                const QRect inside = frame->rect();
                for (size_t i = 0; i < widgets.size(); ++i) {
                    QWidget* w = widgets[i];
                    QString what = Shown(w).isEmpty() ? w->metaObject()->className() : Shown(w);
                    EXPECT_TRUE(inside.contains(w->geometry())) << what.toStdString();
                    // Starting at i + 1 tests each pair once and keeps a control from being
                    // compared with itself.
                    for (size_t j = i + 1; j < widgets.size(); ++j)
                        EXPECT_FALSE(w->geometry().intersects(widgets[j]->geometry()))
                            << what.toStdString() << " / " << Shown(widgets[j]).toStdString();
                    // Text that needs more room than its control has is cut off.
                    // (A push button's hint has a floor of its own; its text must fit.)
                    if (qobject_cast<QPushButton*>(w)) {
                        // A text 42 pixels wide needs a button of at least 50. This branch has to
                        // come first, since a QPushButton is a QAbstractButton too and would
                        // otherwise be held to its size hint.
                        EXPECT_LE(w->fontMetrics().horizontalAdvance(Shown(w)) + 8, w->width())
                            << what.toStdString();
                    } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
                        EXPECT_LE(w->sizeHint().width(), w->width()) << what.toStdString();
                    }
                }

                // A label stands left of the control that follows it on its row.
                for (int i = 0; i + 1 < tmpl->count; ++i) {
                    const PlatDialogItem& it = tmpl->items[i];
                    // Relies on the template order: a label is listed directly before the box it
                    // names. A label followed by another kind of control is skipped.
                    const PlatDialogItem& next = tmpl->items[i + 1];
                    if (it.kind != PlatControlKind::Static) continue;
                    if (next.kind != PlatControlKind::Edit &&
                        next.kind != PlatControlKind::ComboDropList)
                        continue;
                    QWidget* box = PlatQtWidget(PlatGetDlgItem(dlg, next.id));
                    QLabel* label = nullptr;
                    // Found by its text, since a label may have no id of its own.
                    for (QLabel* l : frame->findChildren<QLabel*>())
                        if (l->text() == it.text) label = l;
                    ASSERT_NE(label, nullptr);
                    EXPECT_LE(label->geometry().right(), box->geometry().left()) << it.text;
                    // The middle of the label must lie between the top and bottom of the box, so
                    // the two may differ in height and still count as one row.
                    EXPECT_TRUE(label->geometry().center().y() > box->geometry().top() &&
                                label->geometry().center().y() < box->geometry().bottom())
                        << it.text;
                }
                // Browse sits right beside the box it serves (its id less one).
                for (int i = 0; i < tmpl->count; ++i) {
                    const PlatDialogItem& it = tmpl->items[i];
                    // OK has to be of another kind in the template, or the text check below would
                    // stop on it.
                    if (it.kind != PlatControlKind::PushButton) continue;
                    ASSERT_STREQ(it.text, "Browse");
                    QWidget* b = PlatQtWidget(PlatGetDlgItem(dlg, it.id));
                    auto* box =
                        qobject_cast<QLineEdit*>(PlatQtWidget(PlatGetDlgItem(dlg, it.id - 1)));
                    ASSERT_NE(box, nullptr) << it.id;
                    EXPECT_GT(b->geometry().left(), box->geometry().right());
                    // The gap must stay under 12 dialog units, twice the margin of 6, and the
                    // centres may differ by up to 3 pixels in height.
                    EXPECT_LT(b->geometry().left() - box->geometry().right(), 2 * margin);
                    EXPECT_LT(std::abs(b->geometry().center().y() - box->geometry().center().y()),
                              4);
                }
                auto* ok = qobject_cast<QPushButton*>(PlatQtWidget(PlatGetDlgItem(dlg, IDOK)));
                ASSERT_NE(ok, nullptr);
                EXPECT_TRUE(ok->isDefault());
                EXPECT_EQ(ok->text(), "OK");
                EXPECT_EQ(ok->width(), okw);
                EXPECT_EQ(ok->height(), okh);
                // QRect::right() is the last pixel inside, one less than left plus width, hence
                // the + 1. In a frame 400 wide with a margin of 10, a button at 340 that is 50
                // wide has right() 389, and 400 - 10 - 390 gives 0. One pixel is allowed for
                // rounding.
                EXPECT_LE(std::abs(frame->width() - margin - (ok->geometry().right() + 1)), 1);
            },
            [&] { PlatDialogBox(nullptr, tmpl, nullptr, KeepHandleProc, 0); });
    }
}

TEST(CommandDialogsQt, BoxesHoldWhatTheLineHolds) {
    SCRIPTLINE line{};
    struct Case {
        int commtype, commid, id, maxlen;
    } cases[] = {
        {CT_VIDEO, 22, IDC_TEXT, 37},         {CT_VIDEO, 22, IDC_XCOORD, 127},
        {CT_VIDEO, 26, IDC_CMDFILE, 127},     {CT_COMMAND, 11, IDC_TOUCHDEVICE, 39},
        {CT_AUDIO, 4, IDC_PLAYCHANNEL0, 127}, {CT_VIDEO, 3, IDC_CLUTENTRY2, 19},
    };
    for (const Case& c : cases) {
        int got = -1;
        WhileCommandOpen(&line, c.commtype, c.commid, [&](WindowHandle dlg, QWidget*) {
            auto* box = qobject_cast<QLineEdit*>(PlatQtWidget(PlatGetDlgItem(dlg, c.id)));
            if (box) got = box->maxLength();
        });
        EXPECT_EQ(got, c.maxlen) << c.commid << " " << c.id;
    }
}

// Typing into a real file box stops where the stored line would have to cut
// the name.
TEST(CommandDialogsQt, TypingStopsWhereTheLineCouldNotKeepTheName) {
    SCRIPTLINE line{};
    // 10 characters of path and 45 of name make 55, so the last 6 must be refused by a box that
    // holds 49.
    std::string typed = "/h0/VIDEO/" + std::string(45, 'x');
    QString shown;
    QTimer::singleShot(0, [&] {
        WindowHandle dlg = PlatGetParent(PlatGetFocus());
        auto* box = qobject_cast<QLineEdit*>(PlatQtWidget(PlatGetDlgItem(dlg, IDC_CMDFILE)));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // Drops whatever the dialog put in the box, so that shown holds typed characters and
        // nothing else.
        box->clear();
        for (char ch : typed) {
            // The key code is 0 and the character travels as the event's text, which is what
            // QLineEdit inserts. sendEvent delivers at once, so no event loop has to turn between
            // characters.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(QChar(ch)));
            QApplication::sendEvent(box, &release);
        }
        // Read before the click on OK, which ends the dialog and its widgets.
        shown = box->text();
        qobject_cast<QPushButton*>(PlatQtWidget(PlatGetDlgItem(dlg, IDOK)))->click();
    });
    GetCommand(nullptr, nullptr, &line, 5, CT_VIDEO); // Cut
    // The box and the stored line must be cut at the same place. The command name is checked as
    // well, as the line started out empty and GetCommand has to fill it in.
    EXPECT_EQ(shown.toStdString(), typed.substr(0, 49));
    EXPECT_EQ(std::string(line.filepath), typed.substr(0, 49));
    EXPECT_STREQ(line.command, "Cut");
}

// Five dialogs opened by GetCommand on lines of their own show those lines.
// With QUORVANE_SHOT_DIR set (tests/gui/dialogs_xvfb.sh under a virtual X
// screen) each open dialog is also shot from the screen into that directory.
TEST(CommandDialogsQt, RealDialogsShowTheirLines) {
    struct Case {
        const char* shot;
        int commtype, commid;
        const char *command, *filepath, *param1, *param2;
        int box;
        const char* shows;
        int checked;
    } cases[] = {
        {"wipe", CT_VIDEO, 26, "DV_Wipe_LR", "/h0/VIDEO/title.dyv", "1:15", "", IDC_EFFECTDURATION,
         "01:15", IDC_WIPELR},
        {"menu", CT_COMMAND, 8, "Wait", "/h0/MENUS/main.mnu", "10:00", "", IDC_CMDFILE,
         "/h0/MENUS/main.mnu", IDC_MENUONWAIT},
        {"variable", CT_COMMAND, 12, "Add_var", "", "b", "5", IDC_VARADDTO, "B", IDC_VARADD},
        {"dvtransparency", CT_VIDEO, 7, "DV_Transp", "mf1/ck3/SHOW_NT", "10 20", "300 200",
         IDC_DVWIDTH, "300", IDC_DVSHOWNT},
        {"playaudio", CT_AUDIO, 4, "Play", "/h0/AUDIO/music.aud,/h0/AUDIO/voice.aud", "00:10",
         "1:00:00", IDC_PLAYCHANNEL0 + 2, "/h0/AUDIO/voice.aud", 0},
    };
    const char* shotdir = std::getenv("QUORVANE_SHOT_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        SCRIPTLINE line{};
        std::snprintf(line.command, sizeof line.command, "%s", c.command);
        std::snprintf(line.filepath, sizeof line.filepath, "%s", c.filepath);
        std::snprintf(line.param1, sizeof line.param1, "%s", c.param1);
        std::snprintf(line.param2, sizeof line.param2, "%s", c.param2);
        WhileCommandOpen(&line, c.commtype, c.commid, [&](WindowHandle dlg, QWidget* frame) {
            EXPECT_TRUE(frame->isVisible());
            auto* box = qobject_cast<QLineEdit*>(PlatQtWidget(PlatGetDlgItem(dlg, c.box)));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), c.shows);
            if (c.checked) {
                auto* b =
                    qobject_cast<QAbstractButton*>(PlatQtWidget(PlatGetDlgItem(dlg, c.checked)));
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(b->isChecked());
            }
            if (shotdir) {
                frame->move(20, 20);
                frame->raise();
                frame->activateWindow();
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < 300)
                    QApplication::processEvents(QEventLoop::AllEvents, 50);
                std::string cmd =
                    std::string("import -window root '") + shotdir + "/" + c.shot + ".png'";
                EXPECT_EQ(std::system(cmd.c_str()), 0);
            }
        });
        EXPECT_STREQ(line.command, c.command); // closed from its title bar
    }
}

// Every box of every command dialog, opened as the Command dialog opens it,
// shows a tip in the real widgets.
TEST(CommandDialogsQt, EveryBoxShowsATip) {
    const int counts[] = {26, 6, 12};
    const std::pair<int, int> nodialog[] = {{CT_VIDEO, 15}, {CT_VIDEO, 16}, {CT_AUDIO, 5}};
    int dialogs = 0;
    for (int type : {CT_VIDEO, CT_AUDIO, CT_COMMAND})
        for (int id = 1; id <= counts[type]; ++id) {
            if (std::find(std::begin(nodialog), std::end(nodialog), std::pair{type, id}) !=
                std::end(nodialog))
                continue;
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(id));
            SCRIPTLINE line{};
            WhileCommandOpen(&line, type, id, [&](WindowHandle, QWidget* frame) {
                for (QWidget* w : frame->findChildren<QWidget*>()) {
                    // A combo box's own edit line is part of the box.
                    const bool box = (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) &&
                                     !qobject_cast<QComboBox*>(w->parentWidget());
                    if (box) {
                        EXPECT_FALSE(w->toolTip().isEmpty()) << frame->windowTitle().toStdString();
                    }
                }
                ++dialogs;
            });
        }
    EXPECT_EQ(dialogs, 41);
}

// The width the text of w needs: the text itself, and the indicator with its
// spacing for a check box or radio button.
int NeededWidth(QWidget* w, const QString& text) {
    const QStyle* st = w->style();
    // A label needs its text alone. For a check box with a text of 80, an indicator of 14 and a
    // spacing of 6, the result is 100. QCheckBox and QRadioButton are separate classes, so at most
    // one of the two additions applies.
    int need = w->fontMetrics().horizontalAdvance(text);
    if (qobject_cast<QCheckBox*>(w))
        need += st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    if (qobject_cast<QRadioButton*>(w))
        need += st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
    return need;
}

// The controls of the open dialog whose text does not fit, as "text (need > have)".
std::vector<std::string> Clipped(WindowHandle dlg) {
    std::vector<std::string> out;
    QWidget* frame = PlatQtFrame(dlg);
    // A made-up entry, so that a missing frame fails the caller's comparison with an empty list
    // instead of looking like a dialog where all fits.
    if (!frame) return {"no dialog"};
    for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w);
            b && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)))
            text = b->text();
        // Also passes over push buttons, edits and combo boxes, whose text was not taken above.
        if (text.isEmpty()) continue;
        const int need = NeededWidth(w, text);
        // A text exactly as wide as its control still fits.
        if (need > w->width())
            out.push_back(text.toStdString() + " (" + std::to_string(need) + " > " +
                          std::to_string(w->width()) + ")");
    }
    return out;
}

// Every dialog template of the program: the Script Creator's, the Menu
// Creator's two, the Preferences and every command dialog.
std::vector<const PlatDialogTemplate*> AllTemplates() {
    std::vector<const PlatDialogTemplate*> all = {&DIALOG_1template, &MEMAINtemplate,
                                                  &METIMEtemplate, &DLG_PREFtemplate};
    for (int t = 0; t < cmddlgtemplatecount; ++t)
        all.push_back(cmddlgtemplates[t]);
    return all;
}

// Every dialog template of the program, at the dialogs' font: no label, check
// box or radio button is narrower than its text, so none reads cut off.
TEST(DialogTemplatesQt, NoLabelOrCheckBoxIsCutOff) {
    for (const PlatDialogTemplate* tmpl : AllTemplates()) {
        SCOPED_TRACE(tmpl->name);
        std::vector<std::string> clipped = {"not opened"};
        WhileOpen([&](WindowHandle dlg) { clipped = Clipped(dlg); },
                  [&] { PlatDialogBox(nullptr, tmpl, nullptr, KeepHandleProc, 0); });
        EXPECT_EQ(clipped, std::vector<std::string>{});
    }
}

// Every dialog template as a screen reader meets it: each box is named by the
// label beside it (or a name of its own), each button and check box by its
// text.
TEST(DialogTemplatesQt, EveryControlHasAnAccessibleName) {
    for (const PlatDialogTemplate* tmpl : AllTemplates()) {
        SCOPED_TRACE(tmpl->name);
        QStringList faults = {"not opened"};
        WhileOpen([&](WindowHandle dlg) { faults = accesscheck::Faults(PlatQtFrame(dlg)); },
                  [&] { PlatDialogBox(nullptr, tmpl, nullptr, KeepHandleProc, 0); });
        EXPECT_EQ(faults.join('\n').toStdString(), "");
    }
}

} // namespace
