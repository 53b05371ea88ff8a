// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog through the real Qt widgets: the template builds
// with every control, label and id, the boxes show the record, and typing
// into a real edit box and pressing the real OK button stores the value.
#include "platform/platform.h"
#include "platform/qt/qtbackend.h"
#include "platform/textutil.h"
#include "project/prefdialog.h"
#include "project/prefs.h"
#include "resources/pref_res.h"
#include "support/titlemap.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the Preferences dialog modally twice on the same record: one pass ends with OK and must
// store the typing, the other ends with Escape and must discard it. PlatDialogBox blocks until the
// dialog ends, so the checks and input are queued as zero-delay timers beforehand and run from
// inside the dialog's own event loop. KeepHandleProc hands them the dialog through prefdlg, and
// the results are compared once the call returns.
WindowHandle prefdlg = nullptr;

// The real procedure, with the dialog's handle kept for the test.
LResult KeepHandleProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam) {
    // Stored before forwarding, so the handle is already known while the real procedure handles
    // WM_INITDIALOG.
    if (msg == WM_INITDIALOG) prefdlg = hwnd;
    return DLG_PREFProc(hwnd, msg, wparam, lparam);
}

// w must be a QLineEdit, as the cast result is used unchecked. The selection makes the first
// character replace the old content; an empty text sends no key and leaves the box as it was.
void TypeInto(QWidget* w, const QString& text) {
    w->setFocus();
    qobject_cast<QLineEdit*>(w)->selectAll();
    for (QChar ch : text) {
        // Key code 0 is enough here: QLineEdit inserts the text the event carries.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

TEST(PrefDialogQt, BuildsWithEveryControlAndStoresWhatIsTyped) {
    ASSERT_EQ(InitPrefs(), 0);
    MapTitle({{"/h0/", "/title/h0/"}, {"", ""}, {"/dd/", ""}}, OtherEntries::Empty);
    CopyField(theprefs.videopath, PREFTEXTSIZE, "/cd/VIDEO/");
    CopyField(theprefs.cursspath, PREFTEXTSIZE, "/cd/CURSORS/");
    theprefs.mpegplay = 1;
    scriptdefdur = 90;
    qvioprefpt = &theprefs;
    // Cleared so that the null check in the timer can't pass on a handle left from another dialog.
    prefdlg = nullptr;

    bool inspected = false;
    // A failed ASSERT in here leaves only the lambda, with inspected still false and the dialog
    // open; the ten-second timer below then ends it.
    QTimer::singleShot(0, [&inspected] {
        ASSERT_NE(prefdlg, nullptr);
        WindowHandle dlg = prefdlg;
        QWidget* frame = PlatQtFrame(dlg);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_TRUE(frame->isModal());
        EXPECT_EQ(frame->windowTitle(), "Preferences");
        auto at = [dlg](int id) { return PlatQtWidget(PlatGetDlgItem(dlg, id)); };

        // Rows 2 and 3 have an edit box on the left of the equals sign as well, while rows 0 and 1
        // have fixed names there. The duration 90 set above must read 03:00.
        const struct {
            int id;
            const char* shows;
        } edits[] = {
            {IDC_PREFPC0, "/title/h0/"},
            {IDC_PREFPC1, ""},
            {IDC_PREFQUO2, "/dd/"},
            {IDC_PREFPC2, ""},
            {IDC_PREFQUO3, ""},
            {IDC_PREFPC3, ""},
            {IDC_PREFVIDEO, "/cd/VIDEO/"},
            {IDC_PREFANIMS, ""},
            {IDC_PREFAUDIO, ""},
            {IDC_PREFTEXTS, ""},
            {IDC_PREFSCRPT, ""},
            {IDC_PREFFONTS, ""},
            {IDC_PREFMENUS, ""},
            {IDC_PREFDMOVS, ""},
            {IDC_PREFSUBRT, ""},
            {IDC_PREFPARTS, ""},
            {IDC_PREFCURSS, "/cd/CURSORS/"},
            {IDC_PREFDURATION, "03:00"},
        };
        for (const auto& e : edits) {
            auto* le = qobject_cast<QLineEdit*>(at(e.id));
            ASSERT_NE(le, nullptr) << e.id;
            EXPECT_EQ(le->text(), e.shows) << e.id;
            EXPECT_EQ(le->maxLength(), 127) << e.id;
        }
        // The table has 18 entries, so an edit box it doesn't list fails here.
        EXPECT_EQ(frame->findChildren<QLineEdit*>().size(), 18);

        std::vector<std::string> labels;
        for (QLabel* l : frame->findChildren<QLabel*>())
            labels.push_back(l->text().toStdString());
        // Sorting both lists makes the comparison independent of creation order, yet duplicates
        // still count: exactly two bare "=" labels must exist.
        std::sort(labels.begin(), labels.end());
        std::vector<std::string> expected = {
            "/h0/  =", "/cd/  =", "=",     "=",   "Video",  "Anim",    "Audio", "Text",
            "Scripts", "Fonts",   "Menus", "DMs", "Subrts", "Prtials", "Crsrs", "Default duration"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(labels, expected);

        auto* mpeg = qobject_cast<QCheckBox*>(at(IDC_PREFMPEG));
        ASSERT_NE(mpeg, nullptr);
        EXPECT_EQ(mpeg->text(), "Play MPEG where .MPG exists");
        EXPECT_TRUE(mpeg->isChecked());
        // The box shows the setting but can't be changed, so mpegplay must still be 1 after OK.
        EXPECT_FALSE(mpeg->isEnabled());

        const struct {
            int id;
            const char* text;
        } buttons[] = {{IDOK, "OK"},
                       {IDC_PREFSAVEDEF, "Save default"},
                       {IDC_PREFSAVEAS, "Save as"},
                       {IDC_PREFLOAD, "Load"}};
        for (const auto& b : buttons) {
            auto* pb = qobject_cast<QPushButton*>(at(b.id));
            ASSERT_NE(pb, nullptr) << b.id;
            EXPECT_EQ(pb->text(), b.text);
        }
        EXPECT_TRUE(qobject_cast<QPushButton*>(at(IDOK))->isDefault());
        EXPECT_EQ(frame->findChildren<QPushButton*>().size(), 4);

        TypeInto(at(IDC_PREFPC1), "/qt/cd");
        EXPECT_EQ(qobject_cast<QLineEdit*>(at(IDC_PREFPC1))->text(), "/qt/cd");
        // Set before the click, which ends the dialog.
        inspected = true;
        qobject_cast<QPushButton*>(at(IDOK))->click();
    });
    // Never leave the test hanging in the dialog's loop.
    QTimer::singleShot(10000, [] {
        // The timer isn't cancelled when the dialog ends normally, hence the window check. The
        // result -2 is neither IDOK nor IDCANCEL, so a forced end fails the comparison of the
        // return value.
        if (prefdlg && PlatIsWindow(prefdlg)) PlatEndDialog(prefdlg, -2);
    });

    EXPECT_EQ(PlatDialogBox(nullptr, &DLG_PREFtemplate, nullptr, KeepHandleProc, 0), IDOK);
    EXPECT_TRUE(inspected);
    // Typed as /qt/cd, stored with a closing slash. This entry was empty before, so the value can
    // only come from the typing.
    EXPECT_STREQ(theprefs.pcpaths[1], "/qt/cd/");
    EXPECT_STREQ(theprefs.pcpaths[0], "/title/h0/");
    EXPECT_EQ(scriptdefdur, 90);
    EXPECT_EQ(theprefs.mpegplay, 1);

    // Escape in a real edit box ends the dialog without storing the typing.
    prefdlg = nullptr;
    QTimer::singleShot(0, [] {
        ASSERT_NE(prefdlg, nullptr);
        QWidget* box = PlatQtWidget(PlatGetDlgItem(prefdlg, IDC_PREFPC0));
        TypeInto(box, "/escaped");
        // Sent to the edit box rather than the dialog, so the key has to take effect from the
        // focused control.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    });
    QTimer::singleShot(10000, [] {
        if (prefdlg && PlatIsWindow(prefdlg)) PlatEndDialog(prefdlg, -2);
    });
    EXPECT_EQ(PlatDialogBox(nullptr, &DLG_PREFtemplate, nullptr, KeepHandleProc, 0), IDCANCEL);
    // Still the value from before the second dialog, not /escaped.
    EXPECT_STREQ(theprefs.pcpaths[0], "/title/h0/");
    FreePrefs();
}

} // namespace
