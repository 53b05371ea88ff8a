// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog template of the program, built with the real Qt widgets at the
// dialogs' font: no label, check box or radio button is narrower than its
// text, so none reads cut off.
#include "platform/platform.h"
#include "platform/qt/qtbackend.h"
#include "resources/cmddlg_res.h"
#include "resources/editor_res.h"
#include "resources/menued_res.h"
#include "resources/pref_res.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

WindowHandle opened = nullptr;

LResult KeepHandleProc(WindowHandle hwnd, unsigned msg, WParam, LParam) {
    if (msg == WM_INITDIALOG) opened = hwnd;
    if (msg == WM_CLOSE) PlatEndDialog(hwnd, IDCANCEL);
    return msg == WM_INITDIALOG || msg == WM_CLOSE;
}

// The width the text of w needs: the text itself, and the indicator with its
// spacing for a check box or radio button.
int NeededWidth(QWidget* w, const QString& text) {
    const QStyle* st = w->style();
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
    if (!frame) return {"no dialog"};
    for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w);
            b && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)))
            text = b->text();
        if (text.isEmpty()) continue;
        const int need = NeededWidth(w, text);
        if (need > w->width())
            out.push_back(text.toStdString() + " (" + std::to_string(need) + " > " +
                          std::to_string(w->width()) + ")");
    }
    return out;
}

TEST(DialogTemplatesQt, NoLabelOrCheckBoxIsCutOff) {
    std::vector<const PlatDialogTemplate*> all = {&DIALOG_1template, &MEMAINtemplate,
                                                  &METIMEtemplate, &DLG_PREFtemplate};
    for (int t = 0; t < cmddlgtemplatecount; ++t)
        all.push_back(cmddlgtemplates[t]);
    for (const PlatDialogTemplate* tmpl : all) {
        SCOPED_TRACE(tmpl->name);
        opened = nullptr;
        std::vector<std::string> clipped = {"not opened"};
        QTimer::singleShot(0, [&] {
            if (!opened) return;
            clipped = Clipped(opened);
            PlatEndDialog(opened, IDCANCEL);
        });
        QTimer::singleShot(10000, [] {
            if (opened && PlatIsWindow(opened)) PlatEndDialog(opened, -2);
        });
        PlatDialogBox(nullptr, tmpl, nullptr, KeepHandleProc, 0);
        EXPECT_EQ(clipped, std::vector<std::string>{});
    }
}

} // namespace
