// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend: real widgets mirroring the core's records. A window of a
// registered class is a widget painting its persistent backing image (a top
// level one sits in a frame with the menu bar); controls are the matching Qt
// widgets; a dialog is a QDialog run in a nested event loop, as message boxes
// and file dialogs are, so timers keep firing while one is open. Input goes
// back through the core: clicks, typing, focus moves, list and scroll actions,
// mouse events with the position packed in lParam, and accelerators, which an
// application-wide event filter translates before any widget sees the key.
#include "platform/qt/qtbackend.h"
#include "platform/qt/viewers.h"

#include "platform/core.h"
#include "platform/module.h"
#include "platform/qt/filedialog.h"
#include "platform/qt/firstpaint.h"
#include "platform/qt/printmodule.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

const char* const kRecProp = "quorvane_rec";
const char* const kPlacingProp = "quorvane_placing"; // a dialog on its way to the screen

QString FromBytes(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
std::string ToBytes(const QString& s) {
    return s.toLatin1().toStdString();
}

// A label shows "&" as the mnemonic mark; a doubled one is a plain "&".
QString LabelText(const std::string& s) {
    QString out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += QLatin1Char(s[i]);
    }
    return out;
}

PlatWindow* RecOf(const QObject* o) {
    for (; o; o = o->parent()) {
        QVariant v = o->property(kRecProp);
        if (v.isValid()) {
            auto* w = reinterpret_cast<PlatWindow*>(v.value<quintptr>());
            return CoreLive(w) ? w : nullptr;
        }
    }
    return nullptr;
}

void Tag(QObject* o, PlatWindow* w) {
    o->setProperty(kRecProp, QVariant::fromValue(reinterpret_cast<quintptr>(w)));
}

int suppressinput = 0; // while the backend itself moves widgets around
int inscroll = 0;      // while the core places a scroll bar after a user's step

struct Guard {
    Guard() { ++suppressinput; }
    ~Guard() { --suppressinput; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

// QUORVANE_FRAME_LOG, when set, names a file that gets a line for every paint
// of a window: the steady clock in microseconds, the window's class and a
// hash of the image it shows, so a tool can tell when each new picture of
// a playback reached the screen (tools/frame-pacing). Off when unset.
FILE* FrameLogFile() {
    static FILE* log = [] {
        const char* path = std::getenv("QUORVANE_FRAME_LOG");
        return path && *path ? std::fopen(path, "w") : nullptr;
    }();
    return log;
}

void LogFrame(const PlatWindow* rec) {
    FILE* log = FrameLogFile();
    if (!log) return;
    const QImage& img = rec->image;
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        const qsizetype n = img.bytesPerLine();
        for (qsizetype i = 0; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, line + i, sizeof v);
            hash = (hash ^ v) * 1099511628211ull;
        }
    }
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::fprintf(log, "%lld %s %016llx\n", static_cast<long long>(us), rec->classname.c_str(),
                 static_cast<unsigned long long>(hash));
    std::fflush(log);
}

// The client area of a window: shows the backing image and turns mouse events
// into messages. WM_PAINT is sent from here when the record is invalid.
class Canvas : public QWidget {
  public:
    Canvas(PlatWindow* w, QWidget* parent) : QWidget(parent), rec(w) {
        Tag(this, w);
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        // Drawing goes to the screen's pixels from the first: a window that
        // draws between paints has nothing to catch up on.
        CoreSetScale(w, devicePixelRatioF());
    }
    PlatWindow* rec;
    bool inpaint = false;

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!CoreLive(rec)) return;
        // A window moved to a screen of another scale paints itself anew.
        CoreSetScale(rec, devicePixelRatioF());
        if (rec->invalid && !inpaint) {
            inpaint = true;
            CorePaintNow(rec);
            inpaint = false;
        }
        if (!CoreLive(rec)) return;
        CoreEnsureImage(rec);
        QPainter p(this);
        // The sharp image has the screen's pixels and their ratio: it lands
        // on them one to one.
        p.drawImage(QPointF(0, 0), rec->sharp.isNull() ? rec->image : rec->sharp);
        LogFrame(rec);
    }
    static WParam Keys(QMouseEvent* e) {
        WParam k = 0;
        if (e->buttons() & Qt::LeftButton) k |= MK_LBUTTON;
        if (e->buttons() & Qt::RightButton) k |= MK_RBUTTON;
        if (e->modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
        return k;
    }
    void Send(QMouseEvent* e, unsigned msg) {
        if (suppressinput || !CoreLive(rec)) return;
        QPoint p = e->position().toPoint();
        CoreUserMouse(rec, msg, p.x(), p.y(), Keys(e));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            Send(e, WM_LBUTTONDOWN);
        else if (e->button() == Qt::RightButton)
            Send(e, WM_RBUTTONDOWN);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            Send(e, WM_LBUTTONUP);
        else if (e->button() == Qt::RightButton)
            Send(e, WM_RBUTTONUP);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            Send(e, WM_LBUTTONDBLCLK);
        else if (e->button() == Qt::RightButton)
            Send(e, WM_RBUTTONDOWN);
    }
    void mouseMoveEvent(QMouseEvent* e) override { Send(e, WM_MOUSEMOVE); }
    void wheelEvent(QWheelEvent* e) override {
        if (suppressinput || !CoreLive(rec)) return;
        // Some systems turn Shift+wheel into a sideways turn.
        const QPoint turn = e->angleDelta();
        const int delta = turn.y() != 0 ? turn.y() : turn.x();
        WParam k = 0;
        if (e->buttons() & Qt::LeftButton) k |= MK_LBUTTON;
        if (e->buttons() & Qt::RightButton) k |= MK_RBUTTON;
        if (e->modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
        const QPoint p = e->position().toPoint();
        CoreUserWheel(rec, p.x(), p.y(), delta, k);
        e->accept();
    }
};

// A top-level window: the menu bar above the client area. Its close box asks
// the window procedure.
class Frame : public QWidget {
  public:
    explicit Frame(PlatWindow* w) : QWidget(nullptr, Qt::Window), rec(w) { Tag(this, w); }
    PlatWindow* rec;
    Canvas* canvas = nullptr;
    QMenuBar* menubar = nullptr;
    int MenuHeight() const {
        return menubar && !menubar->isHidden() ? menubar->sizeHint().height() : 0;
    }
    void Layout() {
        int mh = MenuHeight();
        if (menubar) menubar->setGeometry(0, 0, width(), mh);
        if (canvas) canvas->setGeometry(0, mh, width(), std::max(0, height() - mh));
    }

    // Local files of a drag, as the file system names them.
    static std::vector<std::string> LocalFiles(const QMimeData* data) {
        std::vector<std::string> out;
        if (!data || !data->hasUrls()) return out;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                out.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        return out;
    }

  protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (CoreLive(rec)) CoreUserClose(rec);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (CoreLive(rec) && rec->acceptfiles && !LocalFiles(e->mimeData()).empty())
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        const std::vector<std::string> files = LocalFiles(e->mimeData());
        if (files.empty()) return;
        e->acceptProposedAction();
        // The drop's handling may ask questions in a modal loop: the drag
        // source is answered first.
        QPointer<Frame> self(this);
        QTimer::singleShot(0, this, [self, files] {
            if (self && CoreLive(self->rec)) CoreUserDropFiles(self->rec, files);
        });
    }
    // The user moved the frame: the record's place follows, its size kept.
    void moveEvent(QMoveEvent*) override {
        if (suppressinput || !CoreLive(rec) || isFullScreen()) return;
        const int w = rec->rect.right - rec->rect.left, h = rec->rect.bottom - rec->rect.top;
        rec->rect.left = x();
        rec->rect.top = y();
        rec->rect.right = rec->rect.left + w;
        rec->rect.bottom = rec->rect.top + h;
    }
    void resizeEvent(QResizeEvent*) override {
        Layout();
        if (suppressinput || !CoreLive(rec) || !canvas) return;
        // The user resized the frame: the client area follows.
        int cw = canvas->width(), ch = canvas->height();
        if (cw == rec->rect.right - rec->rect.left && ch == rec->rect.bottom - rec->rect.top)
            return;
        rec->rect.right = rec->rect.left + cw;
        rec->rect.bottom = rec->rect.top + ch;
        CoreEnsureImage(rec);
        PlatInvalidateRect(rec, nullptr, true);
    }
};

class Dialog : public QDialog {
  public:
    Dialog(PlatWindow* w, QWidget* parent) : QDialog(parent), rec(w) {
        Tag(this, w);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    }
    PlatWindow* rec;
    QEventLoop* loop = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (CoreLive(rec) && !rec->dialogended) CoreUserClose(rec);
    }
    // Escape means Cancel, as a command to the procedure.
    void reject() override {
        if (CoreLive(rec) && !rec->dialogended)
            PlatSendMessage(rec, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
    }
    void accept() override {}
};

struct Entry {
    QWidget* widget = nullptr; // outermost: frame, dialog or control
    QWidget* client = nullptr; // where children go
    const PlatMenuResource* builtmenu = nullptr;
    std::map<int, QAction*> actions;
    std::map<QMenu*, std::vector<QAction*>> menuorder; // every item, shown or not
};

// ---------------------------------------------------------------------------
// One maker a control kind: the widget, and its input turned into core calls.

QWidget* MakeButton(PlatWindow* c, QWidget* parent) {
    auto* b = new QPushButton(parent);
    if (c->kind == PlatControlKind::DefPushButton) b->setDefault(true);
    QObject::connect(b, &QPushButton::clicked, [c] {
        if (!suppressinput && CoreLive(c)) CoreClick(c);
    });
    return b;
}

// A list's items carry the tips the record keeps by their texts.
void TipItems(QListWidget* lw, const PlatWindow* w) {
    for (int i = 0; i < lw->count() && static_cast<size_t>(i) < w->items.size(); ++i) {
        auto it = w->itemtips.find(w->items[static_cast<size_t>(i)]);
        lw->item(i)->setToolTip(it == w->itemtips.end() ? QString() : FromBytes(it->second));
    }
}

QWidget* MakeEdit(PlatWindow* c, QWidget* parent) {
    auto* le = new QLineEdit(parent);
    le->setFrame((c->style & ES_NOBORDER) == 0);
    if (c->style & ES_RIGHT) le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    le->setReadOnly((c->style & ES_READONLY) != 0);
    // A read-only box of a plain window acts on a click (the script
    // editor's open the Command dialog): a right click is that click and
    // nothing more, no edit menu left open behind the dialog.
    if ((c->style & ES_READONLY) && c->parent && !c->parent->isdialog)
        le->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(le, &QLineEdit::textEdited, [c](const QString& t) {
        if (!suppressinput && CoreLive(c)) CoreUserText(c, ToBytes(t).c_str());
    });
    return le;
}

// The scroll code of a slider action, or -1 for one the core does not know
// (SB_LINEUP is 0).
int ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return -1;
    }
}

QWidget* MakeScrollBar(PlatWindow* c, QWidget* parent) {
    auto* sb = new QScrollBar(Qt::Vertical, parent);
    sb->setTracking(false);
    QObject::connect(sb, &QScrollBar::actionTriggered, [c, sb](int action) {
        if (suppressinput || !CoreLive(c)) return;
        const int known = ScrollCode(action);
        if (known < 0) return;
        const unsigned code = static_cast<unsigned>(known);
        int pos = sb->sliderPosition();
        {
            // The owner decides where the bar goes; the action's own
            // step is undone once it has.
            ++inscroll;
            CoreUserScroll(c, code, pos);
            --inscroll;
        }
        if (CoreLive(c) && code != SB_THUMBTRACK) sb->setSliderPosition(c->scrollpos);
    });
    QObject::connect(sb, &QScrollBar::sliderReleased, [c, sb] {
        if (suppressinput || !CoreLive(c)) return;
        ++inscroll;
        CoreUserScroll(c, SB_THUMBPOSITION, sb->sliderPosition());
        --inscroll;
        if (CoreLive(c)) {
            Guard g;
            sb->setSliderPosition(c->scrollpos);
            sb->setValue(c->scrollpos);
        }
    });
    return sb;
}

QWidget* MakeStatic(PlatWindow*, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QWidget* MakeBlackFrame(PlatWindow*, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::black);
    f->setPalette(pal);
    return f;
}

QWidget* MakeGroupBox(PlatWindow*, QWidget* parent) {
    auto* gb = new QGroupBox(parent);
    gb->setAttribute(Qt::WA_TransparentForMouseEvents);
    return gb;
}

QWidget* MakeCheckBox(PlatWindow* c, QWidget* parent) {
    auto* cb = new QCheckBox(parent);
    QObject::connect(cb, &QCheckBox::clicked, [c] {
        if (!suppressinput && CoreLive(c)) CoreClick(c);
    });
    return cb;
}

QWidget* MakeRadioButton(PlatWindow* c, QWidget* parent) {
    auto* rb = new QRadioButton(parent);
    rb->setAutoExclusive(false); // the core keeps the group
    QObject::connect(rb, &QRadioButton::clicked, [c] {
        if (!suppressinput && CoreLive(c)) CoreClick(c);
    });
    return rb;
}

QWidget* MakeListBox(PlatWindow* c, QWidget* parent) {
    auto* lw = new QListWidget(parent);
    lw->setSelectionMode(QAbstractItemView::SingleSelection);
    if (c->style & LBS_MULTICOLUMN) {
        // Columns fill from the top down and wrap to the right; the core's
        // column width sets the grid (PlatChange::Columns).
        lw->setFlow(QListView::TopToBottom);
        lw->setWrapping(true);
        lw->setResizeMode(QListView::Adjust);
        lw->setUniformItemSizes(true);
    }
    QObject::connect(lw, &QListWidget::currentRowChanged, [c](int row) {
        if (!suppressinput && CoreLive(c) && row != c->cursel) CoreUserSelect(c, row);
    });
    QObject::connect(lw, &QListWidget::itemDoubleClicked, [c, lw](QListWidgetItem* item) {
        if (!suppressinput && CoreLive(c)) CoreUserDoubleClick(c, lw->row(item));
    });
    return lw;
}

QWidget* MakeCombo(PlatWindow* c, QWidget* parent) {
    auto* cb = new QComboBox(parent);
    cb->setEditable(c->kind == PlatControlKind::ComboDropDown);
    cb->setInsertPolicy(QComboBox::NoInsert);
    // A drop-down's height in a template includes its open list.
    QObject::connect(cb, &QComboBox::activated, [c](int index) {
        if (!suppressinput && CoreLive(c)) CoreUserSelect(c, index);
    });
    if (cb->lineEdit())
        QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, [c](const QString& t) {
            if (!suppressinput && CoreLive(c)) CoreUserText(c, ToBytes(t).c_str());
        });
    return cb;
}

using ControlMaker = QWidget* (*)(PlatWindow* c, QWidget* parent);

ControlMaker MakerOf(PlatControlKind kind) {
    static const struct {
        PlatControlKind kind;
        ControlMaker make;
    } makers[] = {
        {PlatControlKind::PushButton, MakeButton},
        {PlatControlKind::DefPushButton, MakeButton},
        {PlatControlKind::Edit, MakeEdit},
        {PlatControlKind::ScrollBarV, MakeScrollBar},
        {PlatControlKind::Static, MakeStatic},
        {PlatControlKind::BlackFrame, MakeBlackFrame},
        {PlatControlKind::GroupBox, MakeGroupBox},
        {PlatControlKind::CheckBox, MakeCheckBox},
        {PlatControlKind::AutoCheckBox, MakeCheckBox},
        {PlatControlKind::RadioButton, MakeRadioButton},
        {PlatControlKind::AutoRadioButton, MakeRadioButton},
        {PlatControlKind::ListBox, MakeListBox},
        {PlatControlKind::ComboDropDown, MakeCombo},
        {PlatControlKind::ComboDropList, MakeCombo},
    };
    for (const auto& m : makers)
        if (m.kind == kind) return m.make;
    return MakeStatic;
}

class QtBackend : public PlatBackendImpl, public QObject {
  public:
    QtBackend() {
        qApp->installEventFilter(this);
        // The program ends on its quit message, not when a last window hides
        // (which would also end every nested loop still to come).
        qApp->setQuitOnLastWindowClosed(false);
        focusconn = QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
            if (suppressinput || !now) return;
            PlatWindow* w = RecOf(now);
            if (w && w->iscontrol) CoreUserFocus(w);
        });
    }
    ~QtBackend() override {
        delete fswatcher;
        delete lookdelay;
        QObject::disconnect(focusconn);
        qApp->removeEventFilter(this);
        for (auto& [key, t] : timers)
            delete t;
        timers.clear();
        for (auto& [w, e] : entries)
            if (!w->parent && e.widget) delete e.widget;
        entries.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget* WidgetOf(PlatWindow* w) {
        auto it = entries.find(w);
        return it == entries.end() ? nullptr
                                   : (it->second.client ? it->second.client : it->second.widget);
    }
    QWidget* FrameOf(PlatWindow* w) {
        auto it = entries.find(w);
        return it == entries.end() ? nullptr : it->second.widget;
    }

    void Created(PlatWindow* w) override {
        Guard g;
        Entry e;
        if (w->isdialog) {
            QWidget* owner = CoreLive(w->owner) ? FrameOf(w->owner) : nullptr;
            if (QWidget* modal = QApplication::activeModalWidget()) owner = modal;
            auto* d = new Dialog(w, owner);
            d->setWindowTitle(FromBytes(w->text));
            const PlatDialogTemplate* t = w->tmpl;
            QFont f(QStringLiteral("DejaVu Sans"));
            int pt = t && t->fontsize > 0 ? t->fontsize : 8;
            f.setPixelSize(std::clamp(pt * 4 / 3, 8, 48));
            d->setFont(f);
            d->setFixedSize(std::max(1, w->rect.right - w->rect.left),
                            std::max(1, w->rect.bottom - w->rect.top));
            d->move(w->rect.left, w->rect.top);
            e.widget = d;
            e.client = d;
        } else if (!w->iscontrol) {
            QWidget* parent = w->parent ? WidgetOf(w->parent) : nullptr;
            if (!w->parent) {
                auto* fr = new Frame(w);
                if (!mainframe) mainframe = fr;
                fr->setWindowTitle(FromBytes(w->text));
                fr->canvas = new Canvas(w, fr);
                fr->canvas->setAccessibleName(FromBytes(w->text));
                // First in the focus chain without taking clicks: a window that
                // comes up focuses itself, as on the original platform, not its
                // first edit box.
                fr->canvas->setFocusPolicy(Qt::TabFocus);
                fr->move(w->rect.left, w->rect.top);
                fr->resize(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
                fr->Layout();
                e.widget = fr;
                e.client = fr->canvas;
            } else {
                auto* c = new Canvas(w, parent);
                c->setGeometry(w->rect.left, w->rect.top, w->rect.right - w->rect.left,
                               w->rect.bottom - w->rect.top);
                e.widget = c;
                e.client = c;
            }
        } else {
            e.widget = MakeControl(w);
        }
        entries[w] = e;
        if (!w->isdialog) {
            SyncAll(w);
            e.widget->setVisible(w->visible);
        }
    }

    QWidget* MakeControl(PlatWindow* c) {
        QWidget* wd = MakerOf(c->kind)(c, WidgetOf(c->parent));
        Tag(wd, c);
        // In a plain window Tab moves the focus only between controls that ask
        // for it (WS_TABSTOP); the others take it from a click alone, so that
        // Tab never wakes what is meant to act on a click. Dialogs keep the
        // tab order of their templates.
        if (c->parent && !c->parent->isdialog && !(c->style & WS_TABSTOP) &&
            wd->focusPolicy() != Qt::NoFocus)
            wd->setFocusPolicy(Qt::ClickFocus);
        int wdt = c->rect.right - c->rect.left, ht = c->rect.bottom - c->rect.top;
        if (c->kind == PlatControlKind::ComboDropDown || c->kind == PlatControlKind::ComboDropList)
            ht = std::min(ht, std::max(wd->sizeHint().height(), 1));
        wd->setGeometry(c->rect.left, c->rect.top, wdt, ht);
        if (c->kind == PlatControlKind::GroupBox) wd->lower();
        if (c->parent && c->parent->isdialog) NameByLabel(c, wd);
        return wd;
    }

    // Over the foot of the window, gone after a while. A child of the
    // window's widget: it goes when the window goes.
    static void ShowStatus(QWidget* window, const QString& text) {
        auto* line =
            window->findChild<QLabel*>(QStringLiteral("statusline"), Qt::FindDirectChildrenOnly);
        if (text.isEmpty()) {
            if (line) line->hide();
            return;
        }
        if (!line) {
            line = new QLabel(window);
            line->setObjectName(QStringLiteral("statusline"));
            line->setAutoFillBackground(true);
            auto* hide = new QTimer(line);
            hide->setObjectName(QStringLiteral("statushide"));
            hide->setSingleShot(true);
            QObject::connect(hide, &QTimer::timeout, line, &QWidget::hide);
        }
        line->setText(text);
        line->adjustSize();
        line->setGeometry(0, window->height() - line->height(), window->width(), line->height());
        line->show();
        line->raise();
        line->findChild<QTimer*>(QStringLiteral("statushide"))->start(8000);
    }

    // A name of its own for a control; a combo box's edit line reads as the
    // box.
    static void Name(QWidget* wd, const QString& name) {
        wd->setAccessibleName(name);
        if (auto* combo = qobject_cast<QComboBox*>(wd); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }

    // In a dialog the label just before a box in the template names it: the
    // label's mnemonic moves to the box, and a screen reader reads the label
    // as the box's name. So does the radio button or check box a box follows
    // ("If variable [ ]"). A text of punctuation alone ("=") names nothing.
    void NameByLabel(PlatWindow* c, QWidget* wd) {
        switch (c->kind) {
        case PlatControlKind::Edit:
        case PlatControlKind::ListBox:
        case PlatControlKind::ComboDropDown:
        case PlatControlKind::ComboDropList:
            break;
        default:
            return;
        }
        const std::vector<PlatWindow*>& kin = c->parent->children;
        auto at = std::find(kin.begin(), kin.end(), c);
        if (at == kin.begin() || at == kin.end()) return;
        PlatWindow* prev = *(at - 1);
        switch (prev->kind) {
        case PlatControlKind::Static:
        case PlatControlKind::RadioButton:
        case PlatControlKind::AutoRadioButton:
        case PlatControlKind::CheckBox:
        case PlatControlKind::AutoCheckBox:
            break;
        default:
            return;
        }
        const QString text = FromBytes(prev->text).remove(QLatin1Char('&')).simplified();
        if (!std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetterOrNumber(); }))
            return;
        auto* label = qobject_cast<QLabel*>(FrameOf(prev));
        if (label) label->setBuddy(wd);
        // Qt reads a line edit by its buddy label; a list and a combo box
        // (which reads as its value) only by a name set on them.
        if (!label || !qobject_cast<QLineEdit*>(wd)) Name(wd, text);
    }

    void SyncAll(PlatWindow* w) {
        for (PlatChange ch :
             {PlatChange::Text, PlatChange::Check, PlatChange::Enabled, PlatChange::Items,
              PlatChange::Selection, PlatChange::Scroll, PlatChange::Limit, PlatChange::Columns,
              PlatChange::ToolTip, PlatChange::ItemTips, PlatChange::AccessibleName,
              PlatChange::Highlight})
            Changed(w, ch);
    }

    void Destroyed(PlatWindow* w) override {
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->first.first == w) {
                it->second->stop();
                it->second->deleteLater();
                it = timers.erase(it);
            } else {
                ++it;
            }
        }
        auto it = entries.find(w);
        if (it == entries.end()) return;
        QWidget* wd = it->second.widget;
        entries.erase(it);
        if (!wd) return;
        Guard g;
        wd->hide();
        wd->setProperty(kRecProp, QVariant());
        wd->deleteLater();
    }

    void Changed(PlatWindow* w, PlatChange what) override {
        auto it = entries.find(w);
        if (it == entries.end()) return;
        QWidget* wd = it->second.widget;
        Guard g;
        QSignalBlocker block(wd);
        switch (what) {
        case PlatChange::Text:
            if (!w->iscontrol) {
                if (!w->parent || w->isdialog) {
                    // The desktop's own mark of unsaved work ("[*]" shows as
                    // '*' while the window is marked modified).
                    wd->setWindowTitle(FromBytes(w->text) +
                                       (w->modified ? QStringLiteral(" [*]") : QString()));
                    wd->setWindowModified(w->modified);
                    // The drawn client area reads as the window it fills.
                    if (auto* fr = dynamic_cast<Frame*>(wd); fr && fr->canvas)
                        fr->canvas->setAccessibleName(FromBytes(w->text));
                }
                // A window inside another (the CD-i display) is read by its
                // title, which it never shows as a frame would.
                else if (w->accname.empty())
                    wd->setAccessibleName(FromBytes(w->text));
            } else if (auto* le = qobject_cast<QLineEdit*>(wd)) {
                if (le->text() != FromBytes(w->text)) {
                    le->setText(FromBytes(w->text));
                    // A text the program puts into a box shows from its start,
                    // not scrolled to its end, unless someone is typing there.
                    if (!le->hasFocus()) le->setCursorPosition(0);
                }
            } else if (auto* b = qobject_cast<QAbstractButton*>(wd)) {
                b->setText(FromBytes(w->text));
            } else if (auto* l = qobject_cast<QLabel*>(wd)) {
                l->setText(LabelText(w->text));
            } else if (auto* gb = qobject_cast<QGroupBox*>(wd)) {
                gb->setTitle(FromBytes(w->text));
            } else if (auto* cb = qobject_cast<QComboBox*>(wd)) {
                if (cb->isEditable()) {
                    QSignalBlocker b2(cb->lineEdit());
                    if (cb->currentText() != FromBytes(w->text))
                        cb->setEditText(FromBytes(w->text));
                }
            }
            break;
        case PlatChange::Check:
            if (auto* b = qobject_cast<QAbstractButton*>(wd)) {
                if (b->isCheckable()) b->setChecked(w->check != 0);
            }
            break;
        case PlatChange::Enabled:
            wd->setEnabled(w->enabled);
            break;
        case PlatChange::Visible:
            if (!w->isdialog) wd->setVisible(w->visible);
            break;
        case PlatChange::Geometry: {
            int wdt = w->rect.right - w->rect.left, ht = w->rect.bottom - w->rect.top;
            if (auto* fr = dynamic_cast<Frame*>(wd)) {
                fr->move(w->rect.left, w->rect.top);
                fr->resize(wdt, ht + fr->MenuHeight());
                fr->Layout();
            } else if (w->isdialog) {
                wd->setFixedSize(std::max(1, wdt), std::max(1, ht));
            } else {
                if (qobject_cast<QComboBox*>(wd))
                    ht = std::min(ht, std::max(wd->sizeHint().height(), 1));
                wd->setGeometry(w->rect.left, w->rect.top, wdt, ht);
            }
            break;
        }
        case PlatChange::Items:
            if (auto* lw = qobject_cast<QListWidget*>(wd)) {
                // One item added (the usual change) goes in at its place;
                // anything else rebuilds the list.
                int n = lw->count();
                if (static_cast<size_t>(n) + 1 == w->items.size()) {
                    int at = 0;
                    while (at < n &&
                           lw->item(at)->text() == FromBytes(w->items[static_cast<size_t>(at)]))
                        ++at;
                    lw->insertItem(at, FromBytes(w->items[static_cast<size_t>(at)]));
                } else {
                    lw->clear();
                    for (const auto& s : w->items)
                        lw->addItem(FromBytes(s));
                }
                lw->setCurrentRow(w->cursel);
                TipItems(lw, w);
            } else if (auto* cb = qobject_cast<QComboBox*>(wd)) {
                cb->clear();
                for (const auto& s : w->items)
                    cb->addItem(FromBytes(s));
                cb->setCurrentIndex(w->cursel);
                if (cb->isEditable()) cb->setEditText(FromBytes(w->text));
            }
            break;
        case PlatChange::Selection:
            if (auto* lw = qobject_cast<QListWidget*>(wd)) {
                lw->setCurrentRow(w->cursel);
                if (w->cursel < 0) lw->clearSelection();
            } else if (auto* cb = qobject_cast<QComboBox*>(wd)) {
                cb->setCurrentIndex(w->cursel);
                if (cb->isEditable()) cb->setEditText(FromBytes(w->text));
            }
            break;
        case PlatChange::Scroll:
            if (auto* sb = qobject_cast<QScrollBar*>(wd)) {
                sb->setRange(w->scrollmin, w->scrollmax);
                if (!inscroll) sb->setSliderPosition(w->scrollpos);
                if (!inscroll) sb->setValue(w->scrollpos);
            }
            break;
        case PlatChange::AccessibleName:
            // None of its own: the label's, or the window's title, stays.
            if (!w->accname.empty()) Name(wd, FromBytes(w->accname));
            break;
        case PlatChange::ToolTip:
            wd->setToolTip(FromBytes(w->tooltip));
            break;
        case PlatChange::Status:
            ShowStatus(it->second.client ? it->second.client : wd, FromBytes(w->status));
            break;
        case PlatChange::ItemTips:
            if (auto* lw = qobject_cast<QListWidget*>(wd)) TipItems(lw, w);
            break;
        case PlatChange::Highlight: {
            // The selection's colours of the widget's own palette, so the
            // mark follows the desktop's theme.
            QPalette pal = wd->palette();
            const QPalette plain = QApplication::palette(wd);
            pal.setColor(QPalette::Base, w->highlight ? plain.color(QPalette::Highlight)
                                                      : plain.color(QPalette::Base));
            pal.setColor(QPalette::Text, w->highlight ? plain.color(QPalette::HighlightedText)
                                                      : plain.color(QPalette::Text));
            wd->setPalette(pal);
            break;
        }
        case PlatChange::Columns:
            if (auto* lw = qobject_cast<QListWidget*>(wd); lw && (w->style & LBS_MULTICOLUMN)) {
                // A column as wide as the core says, a row as high as the font.
                if (w->columnwidth > 0)
                    lw->setGridSize(QSize(w->columnwidth, lw->fontMetrics().height() + 4));
                else
                    lw->setGridSize(QSize());
            }
            break;
        case PlatChange::Limit:
            if (auto* le = qobject_cast<QLineEdit*>(wd))
                le->setMaxLength(w->limit > 0 ? w->limit : 32767);
            else if (auto* cb = qobject_cast<QComboBox*>(wd); cb && cb->lineEdit())
                cb->lineEdit()->setMaxLength(w->limit > 0 ? w->limit : 32767);
            break;
        }
    }

    void MenuChanged(PlatWindow* w) override {
        auto it = entries.find(w);
        if (it == entries.end()) return;
        auto* fr = dynamic_cast<Frame*>(it->second.widget);
        if (!fr) return;
        Entry& e = it->second;
        if (e.builtmenu != w->menu) {
            Guard g;
            delete fr->menubar;
            fr->menubar = nullptr;
            e.actions.clear();
            e.menuorder.clear();
            e.builtmenu = w->menu;
            if (w->menu && w->menu->items) {
                fr->menubar = new QMenuBar(fr);
                std::vector<QMenu*> stack;
                for (int i = 0; i < w->menu->count; ++i) {
                    const PlatMenuItem& m = w->menu->items[i];
                    QString text = m.text ? QString::fromLatin1(m.text) : QString();
                    switch (m.kind) {
                    case PlatMenuKind::Popup: {
                        QMenu* sub = stack.empty() ? fr->menubar->addMenu(text)
                                                   : stack.back()->addMenu(text);
                        stack.push_back(sub);
                        break;
                    }
                    case PlatMenuKind::EndPopup:
                        if (!stack.empty()) stack.pop_back();
                        break;
                    case PlatMenuKind::Separator:
                        if (!stack.empty())
                            e.menuorder[stack.back()].push_back(stack.back()->addSeparator());
                        else
                            fr->menubar->addSeparator();
                        break;
                    case PlatMenuKind::Item: {
                        QAction* a = stack.empty() ? fr->menubar->addAction(QString())
                                                   : stack.back()->addAction(QString());
                        if (!stack.empty()) e.menuorder[stack.back()].push_back(a);
                        int id = m.id;
                        QPointer<QAction> self(a);
                        QObject::connect(a, &QAction::triggered, [w, id, self] {
                            if (CoreLive(w)) CoreUserMenu(w, id);
                            // Qt toggles a checkable item on its own; the mark
                            // is the program's, so show the record again.
                            if (self && CoreLive(w)) SyncAction(w, id, self);
                        });
                        a->setProperty("qvtext", text);
                        SetItemText(a, text);
                        e.actions[id] = a;
                        break;
                    }
                    }
                }
                fr->menubar->show();
            }
            int client = w->rect.bottom - w->rect.top;
            fr->resize(w->rect.right - w->rect.left, client + fr->MenuHeight());
            fr->Layout();
        }
        for (auto& [id, a] : e.actions)
            SyncAction(w, id, a);
        ListShownItems(e);
    }

    // One item's state: the other actions already show theirs, so only this
    // one is brought up to date (the start-up alone makes some hundred such
    // calls, each of which would otherwise touch every action of the menu).
    void MenuItemChanged(PlatWindow* w, int id) override {
        auto it = entries.find(w);
        if (it == entries.end()) return;
        Entry& e = it->second;
        if (e.builtmenu != w->menu || !dynamic_cast<Frame*>(e.widget)) {
            MenuChanged(w);
            return;
        }
        auto a = e.actions.find(id);
        if (a == e.actions.end()) return;
        const bool shown = a->second->isVisible();
        SyncAction(w, id, a->second);
        if (a->second->isVisible() != shown) ListShownItems(e);
    }

    // A hidden action is still a child a screen reader lists (an empty
    // recent file), so a menu holds only the items it shows, in their order.
    static void ListShownItems(Entry& e) {
        for (auto& [menu, order] : e.menuorder) {
            QList<QAction*> shown;
            for (QAction* a : order)
                if (a->isVisible()) shown << a;
            if (menu->actions() == shown) continue;
            for (QAction* a : menu->actions())
                menu->removeAction(a);
            menu->addActions(shown);
        }
    }

    // An item's text is its name and, after a tab, its key. The key shows as
    // the action's shortcut, in the widget context: only the accelerator
    // table, never Qt's shortcut map, acts on it in the window.
    static void SetItemText(QAction* a, const QString& text) {
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        const QString name = tab < 0 ? text : text.left(tab);
        const QKeySequence key =
            tab < 0 ? QKeySequence()
                    : QKeySequence::fromString(text.mid(tab + 1), QKeySequence::PortableText);
        if (a->text() != name) a->setText(name);
        if (a->shortcut() != key) {
            a->setShortcutContext(Qt::WidgetShortcut);
            a->setShortcut(key);
        }
    }

    // Only a checked item is checkable, so an unchecked one shows no empty box.
    static void SyncAction(PlatWindow* w, int id, QAction* a) {
        auto st = w->menustate.find(id);
        if (st == w->menustate.end()) return;
        QSignalBlocker b(a);
        a->setCheckable(st->second.checked);
        a->setChecked(st->second.checked);
        a->setEnabled(st->second.enabled);
        a->setVisible(st->second.visible);
        const QString text = st->second.hastext ? QString::fromLatin1(st->second.text)
                                                : a->property("qvtext").toString();
        SetItemText(a, text);
    }

    void FocusChanged(PlatWindow* w) override {
        Guard g;
        QWidget* wd = w ? FrameOf(w) : nullptr;
        if (!wd || !w->iscontrol) {
            // The focus went to a window of ours or nowhere: no widget keeps
            // taking keys the core no longer sends to it.
            if (QWidget* fw = QApplication::focusWidget(); fw && RecOf(fw)) fw->clearFocus();
            return;
        }
        if (QWidget* top = wd->window()) top->activateWindow();
        wd->setFocus(Qt::OtherFocusReason);
    }

    void Invalidated(PlatWindow* w) override {
        if (QWidget* wd = WidgetOf(w)) {
            wd->update();
            ShowBeforeTheTickEnds(wd);
        }
    }
    void ImageChanged(PlatWindow* w) override {
        auto* c = dynamic_cast<Canvas*>(WidgetOf(w));
        if (c && !c->inpaint) {
            c->update();
            ShowBeforeTheTickEnds(c);
        }
    }

    // What a timer tick draws (a playback frame, the preview of it) is
    // painted and put on the screen before the tick returns, rather than
    // whenever the event loop next gets to the update: a frame shown late
    // by one turn of the loop can land in the next tick, beside the next
    // frame, and the one between is never seen.
    void ShowBeforeTheTickEnds(QWidget* wd) {
        if (ticking == 0) return;
        for (const QPointer<QWidget>& p : toshow)
            if (p == wd) return;
        toshow.emplace_back(wd);
    }
    void ShowWhatTheTickDrew() {
        // A window painted here may invalidate another (the display, the
        // preview that mirrors it): a few rounds, and the rest is left to
        // the event loop.
        for (int round = 0; round < 4 && !toshow.empty(); ++round) {
            std::vector<QPointer<QWidget>> now;
            now.swap(toshow);
            for (const QPointer<QWidget>& p : now)
                if (p && p->isVisible()) p->repaint();
        }
        toshow.clear();
    }
    void Tick(PlatWindow* w, int id) {
        if (!CoreLive(w)) return;
        ++ticking;
        PlatSendMessage(w, WM_TIMER, static_cast<WParam>(id), 0);
        if (ticking == 1) ShowWhatTheTickDrew();
        --ticking;
    }

    void MessagePosted() override {
        if (drainpending) return;
        drainpending = true;
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                drainpending = false;
                CoreDeliverPosted();
                if (CorePostedPending()) MessagePosted();
            },
            Qt::QueuedConnection);
    }

    int RunMessageLoop() override {
        int code = 0;
        if (CoreQuit(&code)) return code;
        QEventLoop loop;
        loops.push_back(&loop);
        int rc = loop.exec();
        loops.pop_back();
        return rc;
    }
    void QuitPosted(int code) override {
        if (!loops.empty()) loops.back()->exit(code);
    }

    int MessageBox(PlatWindow* owner, const char* text, const char* title,
                   unsigned flags) override {
        QWidget* parent = owner ? FrameOf(CoreTopLevel(owner)) : nullptr;
        if (QWidget* modal = QApplication::activeModalWidget()) parent = modal;
        QMessageBox box(parent);
        box.setWindowTitle(QString::fromLatin1(title));
        box.setTextFormat(Qt::PlainText); // a "<" in a path is no markup
        box.setText(QString::fromLatin1(text));
        switch (flags & MB_ICONMASK) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        switch (flags & MB_BUTTONMASK) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        }
        int r = box.exec();
        switch (r) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDCANCEL;
        }
    }

    bool FileDialog(const PlatFileDialogRequest& req, std::string* chosen) override {
        QWidget* parent = req.owner ? FrameOf(CoreTopLevel(req.owner)) : nullptr;
        PlatFileDialogWidget fd(req, parent);
        if (fd.exec() != QDialog::Accepted || fd.chosen().empty()) return false;
        *chosen = fd.chosen();
        return true;
    }

    void RunDialog(PlatWindow* dlg) override {
        auto* d = dynamic_cast<Dialog*>(FrameOf(dlg));
        if (!d) {
            PlatEndDialog(dlg, -1);
            return;
        }
        QEventLoop loop;
        d->loop = &loop;
        d->setWindowModality(Qt::ApplicationModal);
        d->show();
        d->raise();
        d->activateWindow();
        if (PlatWindow* f = PlatGetFocus(); f && CoreTopLevel(f) == dlg) FocusChanged(f);
        if (CoreLive(dlg) && !dlg->dialogended) loop.exec();
        if (auto* still = dynamic_cast<Dialog*>(FrameOf(dlg))) still->loop = nullptr;
    }
    void DialogEnded(PlatWindow* dlg) override {
        if (auto* d = dynamic_cast<Dialog*>(FrameOf(dlg))) {
            if (d->loop) d->loop->quit();
        }
    }

    bool StartTimer(PlatWindow* w, int id, unsigned ms) override {
        if (ms > static_cast<unsigned>(INT_MAX)) return false;
        QTimer*& t = timers[{w, id}];
        if (!t) {
            t = new QTimer;
            // A coarse timer may fire a millisecond or two early; the frame
            // clock counts whole 33 ms frames, so an early tick would count
            // none and the next two.
            t->setTimerType(Qt::PreciseTimer);
            t->setSingleShot(true);
            QTimer* self = t;
            QObject::connect(t, &QTimer::timeout, [this, self, w, id] {
                Rearm(self);
                Tick(w, id);
            });
        }
        const int interval = std::max(1, static_cast<int>(ms));
        t->setProperty(kGridStart, QVariant::fromValue(Now()));
        t->setProperty(kGridStep, interval);
        t->start(interval + 1);
        return t->isActive();
    }
    // The ticks keep to the grid of whole intervals from the start, a
    // millisecond after each point, however late one of them ran: a
    // repeating timer that ran late starts a new grid from then, which may
    // fall just before the frame clock's points, where every small delay
    // makes a tick count no frame and the next one two.
    static constexpr const char* kGridStart = "quorvane_gridstart";
    static constexpr const char* kGridStep = "quorvane_gridstep";
    static qint64 Now() {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static void Rearm(QTimer* t) {
        const qint64 start = t->property(kGridStart).value<qint64>();
        const qint64 step = t->property(kGridStep).toInt() * qint64{1000};
        const qint64 now = Now();
        const qint64 next = start + ((now - start) / step + 1) * step + 1000;
        t->start(static_cast<int>((next - now + 999) / 1000));
    }
    void StopTimer(PlatWindow* w, int id) override {
        auto it = timers.find({w, id});
        if (it == timers.end()) return;
        // It may be this timer's own message being handled.
        it->second->stop();
        it->second->deleteLater();
        timers.erase(it);
    }
    uint32_t TickCount() override {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
    }

    void ShowTextFile(PlatWindow* owner, const char* path, const char* title,
                      const std::string& text) override {
        (void)path;
        viewers.ShowText(owner ? FrameOf(CoreTopLevel(owner)) : nullptr, QString::fromLatin1(title),
                         FromBytes(text));
    }
    void ShowHelp(PlatWindow* owner, const char* title, const char* text,
                  const std::vector<std::string>& picturedirs) override {
        viewers.ShowHelp(owner ? FrameOf(CoreTopLevel(owner)) : nullptr, QString::fromLatin1(title),
                         text, picturedirs);
    }
    bool RecordsOps() const override { return false; }

    void AcceptFilesChanged(PlatWindow* w) override {
        if (QWidget* fr = FrameOf(w)) fr->setAcceptDrops(w->acceptfiles);
    }
    void PointerChanged(PlatWindow* w, bool moved) override {
        QWidget* wd = WidgetOf(w);
        if (!wd) return;
        if (moved) {
            QCursor::setPos(wd->mapToGlobal(QPoint(w->pointerx, w->pointery)));
            return;
        }
        if (w->pointerw <= 0) {
            wd->unsetCursor();
            return;
        }
        QImage img(w->pointerbgra.data(), w->pointerw, w->pointerh, w->pointerw * 4,
                   QImage::Format_ARGB32);
        wd->setCursor(QCursor(QPixmap::fromImage(img.copy()), 0, 0));
    }
    void FullScreenChanged(PlatWindow* w) override {
        QWidget* fr = FrameOf(w);
        if (!fr) return;
        // Without a window manager the full-screen state alone changes
        // nothing, so the frame is also given the screen's geometry.
        if (w->fullscreen) {
            fr->setProperty("quorvaneNormalGeometry", fr->geometry());
            if (QScreen* s = fr->screen()) fr->setGeometry(s->geometry());
            fr->showFullScreen();
        } else {
            fr->showNormal();
            QVariant g = fr->property("quorvaneNormalGeometry");
            if (g.isValid()) fr->setGeometry(g.toRect());
        }
    }
    int PopupMenu(PlatWindow* owner, const std::vector<PlatPopupItem>& items, int x,
                  int y) override {
        QWidget* wd = WidgetOf(owner);
        if (!wd) return 0;
        QMenu menu(wd);
        std::map<QAction*, int> ids;
        for (const PlatPopupItem& it : items) {
            if (it.id == 0) {
                menu.addSeparator();
                continue;
            }
            QAction* a = menu.addAction(FromBytes(it.text ? it.text : ""));
            a->setEnabled(it.enabled);
            if (it.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            ids[a] = it.id;
        }
        QAction* chosen = menu.exec(wd->mapToGlobal(QPoint(x, y)));
        auto found = ids.find(chosen);
        return found == ids.end() ? 0 : found->second;
    }
    int Print(PlatWindow* owner, const char* title, const char* document, const char* pdfname,
              PlatPrintRender render, void* context) override {
        static const PlatModule module = {
            QUORVANE_PRINT_MODULE_NAME, QUORVANE_PRINT_MODULE_FROM_BIN, QUORVANE_PRINT_MODULE_BUILT,
            QUORVANE_PRINT_BUILD_DIR,   QUORVANE_PRINT_ENTRY,           "printing"};
        static std::string failure;
        static const auto print = reinterpret_cast<PrintEntry>(PlatLoadModule(module, &failure));
        if (!print) {
            std::fprintf(stderr, "quorvane: printing is not available (%s)\n", failure.c_str());
            return -1;
        }
        return print(owner ? FrameOf(CoreTopLevel(owner)) : nullptr, title, document, pdfname,
                     render, context);
    }
    int GetSetting(const std::string& key, int fallback) override {
        QSettings s(QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
        bool ok = false;
        int v = s.value(QString::fromStdString(key), fallback).toInt(&ok);
        return ok ? v : fallback;
    }
    bool GetSettingText(const std::string& key, std::string* value) override {
        QSettings s(QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
        const QVariant v = s.value(QString::fromStdString(key));
        if (!v.isValid()) return false;
        // Kept as bytes: a file name need not be UTF-8.
        *value = v.toByteArray().toStdString();
        return true;
    }
    void SetSettingText(const std::string& key, const std::string& value) override {
        QSettings s(QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
        s.setValue(QString::fromStdString(key), QByteArray::fromStdString(value));
    }
    void SetSetting(const std::string& key, int value) override {
        QSettings s(QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
        s.setValue(QString::fromStdString(key), value);
    }

    void ScreenSize(int* width, int* height) override {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            *width = s->geometry().width();
            *height = s->geometry().height();
        }
    }

    // Accelerators: before any widget sees the key, for the top-level window
    // that holds the focus. A message box or file dialog over that window is
    // a window of its own: its keys stay its own, as in any modal loop.
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Show || ev->type() == QEvent::Resize) {
            auto* d = qobject_cast<QDialog*>(obj);
            // A message box takes its size while it is being shown: it is
            // placed again for that size, before it is on the screen.
            if (d && (ev->type() == QEvent::Show || d->property(kPlacingProp).toBool()))
                PlaceDialog(d);
            if (d && ev->type() == QEvent::Show) {
                d->setProperty(kPlacingProp, true);
                QPointer<QDialog> shown(d);
                QTimer::singleShot(0, d, [shown] {
                    if (shown) shown->setProperty(kPlacingProp, false);
                });
            }
            return false;
        }
        // The Menu key comes as a context menu event for the focus (on X
        // ahead of the key's own press, which then goes unused): it is
        // VK_APPS for the procedures, and the widget's own menu only when
        // none takes it.
        const bool menukey =
            ev->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(ev)->reason() == QContextMenuEvent::Keyboard;
        if ((ev->type() != QEvent::KeyPress && !menukey) || suppressinput) return false;
        auto* wd = qobject_cast<QWidget*>(obj);
        if (!wd) return false;
        QWidget* win = wd->window();
        if (!win || !win->property(kRecProp).isValid()) return false;
        PlatWindow* top = CoreTopLevel(RecOf(win));
        // A window without accelerators (the Timeline) still gets its keys;
        // a dialog's stay its controls' as ever.
        if (!top || (!top->accel && top->isdialog)) return false;
        if (menukey) {
            QWidget* first = QApplication::focusWidget();
            if (first ? wd != first : wd != win) return false;
            const Qt::KeyboardModifiers m = static_cast<QContextMenuEvent*>(ev)->modifiers();
            unsigned mods = 0;
            if (m & Qt::ShiftModifier) mods |= MK_SHIFT;
            if (m & Qt::ControlModifier) mods |= MK_CONTROL;
            return CoreUserKeyDown(top, VK_APPS, mods);
        }
        auto* ke = static_cast<QKeyEvent*>(ev);
        int key = -1;
        int k = ke->key();
        if ((ke->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
            key = k - Qt::Key_A + 1;
        else if (k == Qt::Key_Return || k == Qt::Key_Enter)
            key = VK_RETURN;
        else if (k == Qt::Key_F1)
            key = VK_F1;
        else if (k == Qt::Key_Backspace && (ke->modifiers() & Qt::AltModifier))
            key = ACCEL_ALT | VK_BACK;
        else if (k == Qt::Key_F11)
            key = VK_F11;
        else if (k == Qt::Key_F5 && (ke->modifiers() & Qt::ControlModifier))
            key = ACCEL_CTRL | VK_F5;
        else if (k == Qt::Key_F5)
            key = (ke->modifiers() & Qt::ShiftModifier) ? ACCEL_SHIFT | VK_F5 : VK_F5;
        else if (k == Qt::Key_Escape)
            key = VK_ESCAPE;
        if (key >= 0 && CoreUserKey(top, key)) return true;
        // The keys a procedure may take, once a press: the filter sees a key
        // again for each parent the focus widget passes it on to.
        QWidget* first = QApplication::focusWidget();
        if (first ? wd != first : wd != win) return false;
        int vk = -1;
        switch (k) {
        case Qt::Key_Up:
            vk = VK_UP;
            break;
        case Qt::Key_Down:
            vk = VK_DOWN;
            break;
        case Qt::Key_Left:
            vk = VK_LEFT;
            break;
        case Qt::Key_Right:
            vk = VK_RIGHT;
            break;
        case Qt::Key_Delete:
            vk = VK_DELETE;
            break;
        case Qt::Key_Escape:
            vk = VK_ESCAPE;
            break;
        case Qt::Key_F10:
            vk = VK_F10;
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            if (!(ke->modifiers() & Qt::ControlModifier)) return false;
            vk = VK_ADD;
            break;
        case Qt::Key_Minus:
            if (!(ke->modifiers() & Qt::ControlModifier)) return false;
            vk = VK_SUBTRACT;
            break;
        default:
            return false;
        }
        unsigned mods = 0;
        if (ke->modifiers() & Qt::ShiftModifier) mods |= MK_SHIFT;
        if (ke->modifiers() & Qt::ControlModifier) mods |= MK_CONTROL;
        return CoreUserKeyDown(top, vk, mods);
    }

    // Watched files: the system's watcher hears of the files and of their
    // directories (an editor that saves by renaming replaces the file the
    // watcher knew, and a deleted file comes back in its directory). A burst
    // of notices (a save is several) makes one look, a moment later, and
    // never while a modal dialog or box holds the user: the document under
    // it must not change behind its back.
    void WatchPath(const std::string& path, bool on) override {
        if (!fswatcher) {
            fswatcher = new QFileSystemWatcher(this);
            QObject::connect(fswatcher, &QFileSystemWatcher::fileChanged, [this] { LookSoon(); });
            QObject::connect(fswatcher, &QFileSystemWatcher::directoryChanged,
                             [this] { LookSoon(); });
            lookdelay = new QTimer(this);
            lookdelay->setSingleShot(true);
            QObject::connect(lookdelay, &QTimer::timeout, [this] { LookNow(); });
        }
        const QFileInfo info(
            QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
        const QString file = info.absoluteFilePath(), dir = info.absolutePath();
        if (on) {
            watchedfiles.insert(file);
            if (++watcheddirs[dir] == 1 && QFileInfo(dir).isDir()) fswatcher->addPath(dir);
            if (info.isFile()) fswatcher->addPath(file);
            return;
        }
        watchedfiles.remove(file);
        fswatcher->removePath(file);
        if (--watcheddirs[dir] <= 0) {
            watcheddirs.remove(dir);
            fswatcher->removePath(dir);
        }
    }
    static constexpr int LOOKDELAYMS = 40;
    void LookSoon() {
        if (!lookdelay->isActive()) lookdelay->start(LOOKDELAYMS);
    }
    void LookNow() {
        if (QApplication::activeModalWidget()) {
            lookdelay->start(250);
            return;
        }
        PlatLookAtWatchedFiles();
        Rearm();
    }
    // A file replaced by a rename is a new file to the system's watcher, and
    // one made again was not there to watch: both are taken up again. Only
    // what the watcher lost is looked at.
    void Rearm() {
        const QStringList files = fswatcher->files(), dirs = fswatcher->directories();
        const QSet<QString> have(files.begin(), files.end()), havedirs(dirs.begin(), dirs.end());
        QStringList add;
        for (const QString& f : watchedfiles)
            if (!have.contains(f) && QFileInfo(f).isFile()) add << f;
        for (auto it = watcheddirs.cbegin(); it != watcheddirs.cend(); ++it)
            if (!havedirs.contains(it.key()) && QFileInfo(it.key()).isDir()) add << it.key();
        if (!add.isEmpty()) fswatcher->addPaths(add);
    }

    // Every dialog comes up centred over the window it belongs to (the main
    // window when it names none), wherever that window is now, and inside
    // that window's screen. The show event comes before the window is
    // mapped, so it appears there at once. The viewers are windows of their
    // own (Qt::Window) and keep their places.
    void PlaceDialog(QDialog* d) {
        if (!d->isWindow() || d->windowType() != Qt::Dialog) return;
        QWidget* over = d->parentWidget() ? d->parentWidget()->window() : nullptr;
        if (!over || !over->isVisible()) over = mainframe;
        if (!over || !over->isVisible()) over = QApplication::activeWindow();
        if (!over || over == d || !over->isVisible()) return;
        const QRect on = over->frameGeometry();
        const QSize size = d->frameGeometry().size();
        QPoint at(on.x() + (on.width() - size.width()) / 2,
                  on.y() + (on.height() - size.height()) / 2);
        if (QScreen* screen = over->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(std::clamp(at.x(), room.left(),
                               std::max(room.left(), room.right() + 1 - size.width())));
            at.setY(std::clamp(at.y(), room.top(),
                               std::max(room.top(), room.bottom() + 1 - size.height())));
        }
        d->move(at);
        // A dialog of ours: its record says where it is.
        if (auto* ours = dynamic_cast<Dialog*>(d); ours && CoreLive(ours->rec)) {
            PlatWindow* rec = ours->rec;
            const int wdt = rec->rect.right - rec->rect.left, ht = rec->rect.bottom - rec->rect.top;
            rec->rect.left = at.x();
            rec->rect.top = at.y();
            rec->rect.right = at.x() + wdt;
            rec->rect.bottom = at.y() + ht;
        }
    }

    QPointer<QWidget> mainframe; // the first top-level window: the program's main window
    std::unordered_map<PlatWindow*, Entry> entries;
    std::map<std::pair<PlatWindow*, int>, QTimer*> timers;
    QFileSystemWatcher* fswatcher = nullptr;
    QTimer* lookdelay = nullptr;
    QSet<QString> watchedfiles;      // absolute paths
    QHash<QString, int> watcheddirs; // their directories, with how many files each
    QtViewers viewers;
    std::vector<QEventLoop*> loops;
    QMetaObject::Connection focusconn;
    bool drainpending = false;
    int ticking = 0; // timer messages being handled, nested ones counted
    std::vector<QPointer<QWidget>> toshow;
};

QtBackend* qtbackend = nullptr;
QApplication* ownqapp = nullptr;

PlatBackendImpl* MakeQtBackend(int* argc, char** argv) {
    if (!QCoreApplication::instance()) {
        static int fallbackargc = 1;
        static char name[] = "quorvane";
        static char* fallbackargv[] = {name, nullptr};
        if (argc && argv)
            ownqapp = new QApplication(*argc, argv);
        else
            ownqapp = new QApplication(fallbackargc, fallbackargv);
        firstpaint::InstallIfAsked();
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return nullptr; // widgets need a widget application
    }
    qtbackend = new QtBackend;
    return qtbackend;
}

void FreeQtBackend() {
    qtbackend = nullptr;
    delete ownqapp;
    ownqapp = nullptr;
}

// Linking platform_qt is what makes PlatBackend::Qt available (the library is
// linked whole, so this object is never dropped).
const bool registered = [] {
    PlatRegisterBackend(PlatBackend::Qt, MakeQtBackend, FreeQtBackend);
    return true;
}();

} // namespace

QWidget* PlatQtWidget(WindowHandle w) {
    return qtbackend && CoreLive(w) ? qtbackend->WidgetOf(w) : nullptr;
}
QWidget* PlatQtFrame(WindowHandle w) {
    return qtbackend && CoreLive(w) ? qtbackend->FrameOf(w) : nullptr;
}
