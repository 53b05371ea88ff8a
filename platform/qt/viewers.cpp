// SPDX-License-Identifier: GPL-3.0-or-later
// The text viewer and the help window of the Qt backend.
#include "platform/qt/viewers.h"

#include "platform/helptext.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window over its owner's (on top of it, minimised with it), closed by its
// Close button or Escape, as QDialog does.
QDialog* NewWindow(QWidget* owner, const QString& title) {
    auto* d = new QDialog(owner, Qt::Window);
    d->setWindowTitle(title);
    d->setModal(false);
    d->resize(640, 480);
    return d;
}

QDialogButtonBox* CloseButton(QDialog* d) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

class HelpWindow : public QDialog {
  public:
    HelpWindow(QWidget* owner, const QString& title) : QDialog(owner, Qt::Window) {
        setWindowTitle(title);
        resize(720, 560);
        browser = new QTextBrowser;
        browser->setOpenLinks(true);
        browser->setOpenExternalLinks(false);
        auto* back = new QToolButton;
        back->setText(QStringLiteral("Back"));
        back->setEnabled(false);
        auto* forward = new QToolButton;
        forward->setText(QStringLiteral("Forward"));
        forward->setEnabled(false);
        auto* index = new QToolButton;
        index->setText(QStringLiteral("Index"));
        QObject::connect(back, &QToolButton::clicked, browser, &QTextBrowser::backward);
        QObject::connect(forward, &QToolButton::clicked, this, [this] { Forward(); });
        QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
        QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
        QObject::connect(index, &QToolButton::clicked, this,
                         [this] { browser->setSource(QUrl(QStringLiteral("#index"))); });

        // Find: Ctrl+F shows the bar, Enter or F3 the next match (from the
        // top again after the last), Shift the one before, Escape hides it.
        findbar = new QWidget;
        auto* findlayout = new QHBoxLayout(findbar);
        findlayout->setContentsMargins(0, 0, 0, 0);
        findlayout->addWidget(new QLabel(QStringLiteral("Find:")));
        findedit = new QLineEdit;
        findlayout->addWidget(findedit);
        findbar->hide();
        QObject::connect(findedit, &QLineEdit::returnPressed, this, [this] { Find(false); });
        QObject::connect(findedit, &QLineEdit::textEdited, this, [this] {
            QTextCursor c = browser->textCursor();
            c.setPosition(c.selectionStart());
            browser->setTextCursor(c);
            Find(false);
        });

        auto* tools = new QHBoxLayout;
        tools->addWidget(back);
        tools->addWidget(forward);
        tools->addWidget(index);
        tools->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(tools);
        layout->addWidget(browser);
        layout->addWidget(findbar);
        // Enter in the find line finds the next match: it must not press
        // Close as the dialog's default button.
        QDialogButtonBox* close = CloseButton(this);
        for (QAbstractButton* b : close->buttons())
            if (auto* p = qobject_cast<QPushButton*>(b)) p->setAutoDefault(false);
        layout->addWidget(close);
        // The keys (scrolling, Find) work at once.
        browser->setFocus();
    }

    void SetHelp(const std::string& text, const std::vector<std::string>& picturedirs) {
        browser->setHtml(QString::fromUtf8(PlatHelpToHtml(text, picturedirs)));
        browser->clearHistory();
        // The index is the first page of the history, so Back returns to it.
        browser->setSource(QUrl(QStringLiteral("#index")));
    }

  protected:
    // The window's keys, from whichever of its widgets had the focus and
    // left them (the browser and the find line take none of these).
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Find)) {
            findbar->show();
            findedit->setFocus();
            findedit->selectAll();
        } else if (e->matches(QKeySequence::FindNext)) {
            Find(false);
        } else if (e->matches(QKeySequence::FindPrevious)) {
            Find(true);
        } else if (e->matches(QKeySequence::Back)) {
            browser->backward();
        } else if (e->matches(QKeySequence::Forward)) {
            Forward();
        } else {
            QDialog::keyPressEvent(e);
            return;
        }
        e->accept();
    }
    void reject() override {
        // Escape in the find bar hides the bar; the next closes the window.
        if (findbar->isVisible() && findedit->hasFocus()) {
            findbar->hide();
            browser->setFocus();
            return;
        }
        QDialog::reject();
    }

  private:
    // The browser's own Forward brings back the page but, for a topic a
    // link showed, the scroll position the index had: the topic is shown
    // again as the link showed it.
    void Forward() {
        if (!browser->isForwardAvailable()) return;
        browser->forward();
        const QString topic = browser->source().fragment();
        if (!topic.isEmpty()) browser->scrollToAnchor(topic);
    }

    void Find(bool backwards) {
        const QString what = findedit->text();
        if (what.isEmpty()) return;
        const QTextDocument::FindFlags flags =
            backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
        bool found = browser->find(what, flags);
        if (!found) {
            QTextCursor c = browser->textCursor();
            c.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
            browser->setTextCursor(c);
            found = browser->find(what, flags);
        }
        findedit->setStyleSheet(found ? QString()
                                      : QStringLiteral("QLineEdit { background: #f4c7c3; }"));
    }

    QTextBrowser* browser;
    QWidget* findbar;
    QLineEdit* findedit;
};

} // namespace

QtViewers::~QtViewers() {
    for (auto& [title, w] : texts)
        delete w.data();
    delete help.data();
}

QWidget* QtViewers::Place(QWidget* w, QWidget* owner, bool fresh) {
    if (fresh && owner) w->move(owner->pos() + QPoint(40, 40));
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void QtViewers::ShowText(QWidget* owner, const QString& title, const QString& text) {
    QPointer<QWidget>& slot = texts[title];
    const bool fresh = !slot;
    if (fresh) {
        QDialog* d = NewWindow(owner, title);
        auto* edit = new QPlainTextEdit;
        edit->setObjectName(QStringLiteral("text"));
        edit->setAccessibleName(title);
        edit->setReadOnly(true);
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        auto* layout = new QVBoxLayout(d);
        layout->addWidget(edit);
        layout->addWidget(CloseButton(d));
        slot = d;
    }
    if (auto* edit = slot->findChild<QPlainTextEdit*>(QStringLiteral("text")))
        edit->setPlainText(text);
    Place(slot, owner, fresh);
}

void QtViewers::ShowHelp(QWidget* owner, const QString& title, const std::string& text,
                         const std::vector<std::string>& picturedirs) {
    const bool fresh = !help;
    if (fresh) help = new HelpWindow(owner, title);
    help->setWindowTitle(title);
    static_cast<HelpWindow*>(help.data())->SetHelp(text, picturedirs);
    Place(help, owner, fresh);
}
