// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/filedialog.h"
#include "platform/files.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QTreeWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

// For display only: bytes that are not valid UTF-8 come out as replacement characters, so a name
// can't be turned back from its shown text. That is why raw bytes are kept beside the texts
// wherever a path is needed later.
QString Shown(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Cuts at the last slash: "/a/b" gives "/a", while "/a", "/" and a name without a slash all give
// "/". Expects no trailing slash, since "/a/b/" would give "/a/b".
std::string Parent(const std::string& dir) {
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return dir.substr(0, slash);
}

// "/data//" becomes "/data". The size test keeps the root as "/" instead of emptying it.
std::string NoTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// stat follows symbolic links, so a link to a directory counts as one. Any failure of stat counts
// as no directory.
bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "~" and "~/..." name the home directory, as in a shell.
std::string ExpandHome(const std::string& typed) {
    // Another user's home, "~name" or "~name/x", is not expanded and comes back as typed.
    if (typed.empty() || typed[0] != '~' || (typed.size() > 1 && typed[1] != '/')) return typed;
    const char* home = getenv("HOME");
    if (!home || !*home) return typed;
    // The slash after "~" stays in the rest, so with HOME "/home/u/" the text "~/a" becomes
    // "/home/u" plus "/a".
    return NoTrailingSlash(home) + typed.substr(1);
}

// True for a file of any kind, directories included; a link whose target is gone counts as absent.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A row of the listing: directories first, then by the column sorted on
// (the name without case, the size in bytes, the time).
class EntryItem : public QTreeWidgetItem {
  public:
    // Compares the raw values that Refill stores under the user roles, not the formatted texts,
    // which would put "10 kB" before "9 bytes".
    bool operator<(const QTreeWidgetItem& other) const override {
        const bool dir = data(0, Qt::UserRole + 1).toBool();
        const bool otherdir = other.data(0, Qt::UserRole + 1).toBool();
        const QTreeWidget* tree = treeWidget();
        const bool ascending = !tree || tree->header()->sortIndicatorOrder() == Qt::AscendingOrder;
        // For a descending sort Qt calls this with the two rows swapped. Answering with the other
        // row's flag then undoes the swap, so directories stay on top in both directions.
        if (dir != otherdir) return ascending ? dir : otherdir;
        const int col = tree ? tree->sortColumn() : 0;
        if (col == 1 || col == 2) {
            const qint64 a = data(col, Qt::UserRole).toLongLong();
            const qint64 b = other.data(col, Qt::UserRole).toLongLong();
            // Equal values fall through to the name. Directories all carry the size -1, so sorting
            // by size leaves them ordered by name.
            if (a != b) return a < b;
        }
        return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

// Builds the widgets, fills the filter box, connects the signals and only then enters the first
// directory. The order matters: Refill reads the list, the filter, the hidden box and the
// completions, so all of them must exist before anything can trigger it.
PlatFileDialogWidget::PlatFileDialogWidget(const PlatFileDialogRequest& req, QWidget* parent)
    : QDialog(parent), request(req) {
    setWindowTitle(!req.title.empty() ? QString::fromUtf8(req.title.c_str())
                   : req.save         ? QStringLiteral("Save As")
                                      : QStringLiteral("Open"));
    auto* grid = new QGridLayout(this);
    auto* up = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogToParent), QString());
    up->setObjectName("upButton");
    up->setToolTip(QStringLiteral("Parent directory"));
    // Push buttons in a dialog are auto-default unless told otherwise and could then take Enter
    // away from the Open or Save button.
    up->setAutoDefault(false);
    where = new QLabel;
    where->setObjectName("directoryLabel");
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* newfolder = new QPushButton(QStringLiteral("New &Folder"));
    newfolder->setObjectName("newFolderButton");
    newfolder->setAutoDefault(false);
    newfolder->setVisible(req.save);
    auto* lookin = new QLabel(QStringLiteral("Look in:"));
    grid->addWidget(lookin, 0, 0);
    grid->addWidget(where, 0, 1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(newfolder);
    tools->addWidget(up);
    grid->addLayout(tools, 0, 2);
    // Places: home, the project's directories, the demo title.
    places = new QListWidget;
    places->setObjectName("places");
    places->setAccessibleName(QStringLiteral("Places"));
    places->setMaximumWidth(150);
    for (const auto& [label, path] : req.places) {
        // Checked once, when the dialog is built: a place that is no directory at that moment is
        // left out.
        if (!IsDir(path)) continue;
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon),
                                         QString::fromUtf8(label.c_str()));
        // The item carries the directory's exact bytes, which activation hands to
        // setDirectoryBytes; the tool tip shows only the decoded form.
        item->setData(Qt::UserRole, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
        item->setToolTip(Shown(path));
        places->addItem(item);
    }
    places->setVisible(places->count() > 0);
    grid->addWidget(places, 1, 0);
    list = new QTreeWidget;
    list->setObjectName("listing");
    list->setAccessibleName(QStringLiteral("Files"));
    list->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Modified")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    // The name column takes the spare width. With the last section stretching as well, the date
    // column would grow beyond its contents.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    grid->addWidget(list, 1, 1, 1, 2);
    name = new QLineEdit;
    name->setObjectName("fileNameEdit");
    grid->addWidget(new QLabel(QStringLiteral("File name:")), 2, 0);
    grid->addWidget(name, 2, 1, 1, 2);
    filter = new QComboBox;
    filter->setObjectName("fileTypeCombo");
    grid->addWidget(new QLabel(QStringLiteral("Files of type:")), 3, 0);
    grid->addWidget(filter, 3, 1, 1, 2);
    hidden = new QCheckBox(QStringLiteral("Show &hidden files"));
    hidden->setObjectName("hiddenCheck");
    grid->addWidget(hidden, 4, 1, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    auto* ok = buttons->addButton(req.save ? QStringLiteral("&Save") : QStringLiteral("&Open"),
                                  QDialogButtonBox::AcceptRole);
    grid->addWidget(buttons, 5, 0, 1, 3);
    // Only a button already inside the dialog becomes its default: made
    // default any earlier, the dialog never learns of it and, when shown,
    // takes the first button it finds (Cancel) for Enter instead.
    ok->setDefault(true);
    resize(680, 440);
    // The names of the directory shown complete what is typed.
    completions = new QStringListModel(this);
    auto* completer = new QCompleter(completions, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    name->setCompleter(completer);
    // The popup gets the key presses while it is open, so Enter has to be caught there, in
    // eventFilter.
    completer->popup()->installEventFilter(this);

    for (const auto& [fname, pattern] : req.filters) {
        QString n = QString::fromLatin1(fname.c_str()).trimmed();
        int open = static_cast<int>(n.lastIndexOf(QLatin1Char('(')));
        // Drops a pattern already written at the end of the name, so it does not show twice:
        // "Pictures (*.bmp)" with the pattern "*.bmp;*.gif" is listed as "Pictures (*.bmp *.gif)".
        if (n.endsWith(QLatin1Char(')')) && open >= 0) n = n.left(open).trimmed();
        QString p =
            QString::fromLatin1(pattern.c_str()).replace(QLatin1Char(';'), QLatin1Char(' '));
        // The item's data keeps the pattern as it was given, semicolons included, because Refill
        // passes that to PlatNameMatches.
        filter->addItem(QStringLiteral("%1 (%2)").arg(n, p), QByteArray(pattern.c_str()));
    }
    // The index counts from 1; one out of range leaves the first filter chosen. The signal is not
    // connected yet, so this does not list a directory before one is set.
    if (req.filterindex >= 1 && req.filterindex <= filter->count())
        filter->setCurrentIndex(req.filterindex - 1);

    connect(up, &QPushButton::clicked, this, [this] { setDirectoryBytes(Parent(dir)); });
    connect(newfolder, &QPushButton::clicked, this, [this] { NewFolder(); });
    connect(hidden, &QCheckBox::toggled, this, [this] { Refill(); });
    connect(places, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) {
        if (i) setDirectoryBytes(i->data(Qt::UserRole).toByteArray().toStdString());
    });
    connect(filter, &QComboBox::currentIndexChanged, this, [this] { Refill(); });
    // Both signals are needed: moving with the keys changes the current item without a click, and
    // clicking the item that is already current changes nothing but should still put its name back
    // in the field.
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { Picked(i); });
    connect(list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* i) { Picked(i); });
    // Enter in the list comes to accept() through the default button, so
    // only a double click opens an entry here.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) { Opened(i); });
    // textEdited comes only from the user's editing, not from setText, so Picked can fill the
    // field without losing the bytes it has just stored.
    connect(name, &QLineEdit::textEdited, this, [this] { picked.clear(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &PlatFileDialogWidget::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    std::string start = req.initialdir;
    // Falls back to the working directory, and to the root when even that can't be read.
    if (start.empty() || !IsDir(start)) {
        char cwd[4096];
        start = getcwd(cwd, sizeof cwd) ? cwd : "/";
    }
    setDirectoryBytes(start);
    // Comes after the start directory is set, because a proposed name with a relative directory
    // part is resolved against it.
    if (!req.proposed.empty()) selectFileBytes(req.proposed);
    // A name typed at once replaces the proposed one.
    name->setFocus();
    name->selectAll();
}

QStringList PlatFileDialogWidget::nameFilters() const {
    QStringList all;
    for (int i = 0; i < filter->count(); ++i)
        all << filter->itemText(i);
    return all;
}

QString PlatFileDialogWidget::selectedNameFilter() const {
    return filter->currentText();
}

// An absolute leaf replaces the directory altogether. The root is a case of its own, so that "/"
// and "a" give "/a" and not "//a".
std::string PlatFileDialogWidget::Join(const std::string& leaf) const {
    if (!leaf.empty() && leaf[0] == '/') return leaf;
    return dir == "/" ? "/" + leaf : dir + "/" + leaf;
}

// Every change of directory in the dialog goes through here, which keeps dir absolute and without
// a trailing slash, as Join and Parent expect. A relative path is taken from the directory shown
// before. Nothing checks that the directory exists; one that can't be read shows an empty list.
void PlatFileDialogWidget::setDirectoryBytes(const std::string& path) {
    std::string d = NoTrailingSlash(path.empty() ? "/" : path);
    if (!d.empty() && d[0] != '/') d = Join(d);
    dir = d;
    where->setText(Shown(dir));
    // The stored bytes named an entry of the directory being left.
    picked.clear();
    Refill();
}

// Splits "/data/a.bmp" into the directory "/data" and the name "a.bmp"; a bare name stays in the
// current directory.
void PlatFileDialogWidget::selectFileBytes(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string leaf = path;
    if (slash != std::string::npos) {
        setDirectoryBytes(slash == 0 ? "/" : path.substr(0, slash));
        leaf = path.substr(slash + 1);
    }
    // Set after the change of directory, which clears it, and whether or not a row matches, since
    // a name proposed for saving may not exist yet.
    picked = leaf;
    name->setText(Shown(leaf));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // Compares bytes, because two different names can look the same once decoded.
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toByteArray().toStdString() == leaf) {
            list->setCurrentItem(list->topLevelItem(i));
            break;
        }
    }
}

// Reads the directory again from disk whenever the directory, the filter or the hidden box
// changes. The name field is left alone, so a typed name survives a change of filter.
void PlatFileDialogWidget::Refill() {
    list->clear();
    const std::string patterns =
        filter->count() ? filter->currentData().toByteArray().toStdString() : std::string("*");
    if (PlatListDirectory(dir.c_str(), &entries) != 0) entries.clear();
    QIcon diricon = style()->standardIcon(QStyle::SP_DirIcon);
    QIcon fileicon = style()->standardIcon(QStyle::SP_FileIcon);
    QStringList names;
    for (const PlatDirEntry& e : entries) {
        // The filter applies to files only; directories always pass it, or there would be no way
        // down to the files inside them.
        if (!e.isdir && !PlatNameMatches(e.name, patterns)) continue;
        if (!e.name.empty() && e.name[0] == '.' && !hidden->isChecked()) continue;
        names << QString::fromUtf8(e.display.c_str());
        struct stat st;
        // stat can fail for a listed entry, such as a link without a target. The row then still
        // appears, with its size and date blank.
        const bool known = stat(Join(e.name).c_str(), &st) == 0;
        auto* item = new EntryItem;
        item->setIcon(0, e.isdir ? diricon : fileicon);
        item->setText(0, QString::fromUtf8(e.display.c_str()));
        item->setData(0, Qt::UserRole,
                      QByteArray(e.name.data(), static_cast<qsizetype>(e.name.size())));
        item->setData(0, Qt::UserRole + 1, e.isdir);
        // -1 marks a directory or an unknown size. It shows no text and sorts below an empty file,
        // whose size is 0.
        const qint64 size = known && !e.isdir ? static_cast<qint64>(st.st_size) : -1;
        const qint64 when = known ? static_cast<qint64>(st.st_mtime) : 0;
        item->setData(1, Qt::UserRole, size);
        item->setData(2, Qt::UserRole, when);
        if (size >= 0) item->setText(1, QLocale().formattedDataSize(size));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (known)
            item->setText(2, QDateTime::fromSecsSinceEpoch(when).toString(
                                 QStringLiteral("yyyy-MM-dd hh:mm")));
        list->addTopLevelItem(item);
    }
    completions->setStringList(names);
}

// Enter while the completions show, none of them chosen, takes the name as
// typed: the list of completions costs no second Enter.
bool PlatFileDialogWidget::eventFilter(QObject* obj, QEvent* ev) {
    // Without a completer popup is null and matches no object, so each event goes on to the base
    // class.
    QAbstractItemView* popup = name->completer() ? name->completer()->popup() : nullptr;
    if (obj == popup && ev->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(ev)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !popup->currentIndex().isValid()) {
            popup->hide();
            accept();
            // Taking the event keeps the completer from handling the same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void PlatFileDialogWidget::NewFolder() {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("New Folder"),
                                               QStringLiteral("Name of the new folder:"),
                                               QLineEdit::Normal, QStringLiteral("New Folder"), &ok)
                             .trimmed();
    if (!ok || text.isEmpty()) return;
    // The name may also be an absolute path or start with "~/". mkdir makes one level only, so a
    // missing parent ends in the warning below.
    const std::string path = Join(ExpandHome(text.toLocal8Bit().toStdString()));
    if (mkdir(path.c_str(), 0777) != 0) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1\ncannot be made: %2")
                                 .arg(Shown(path), QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    setDirectoryBytes(path);
}

// Directories and a null item, which comes when the list loses its current row, leave the name as
// it is. Browsing past folders therefore does not wipe out a name meant for saving.
void PlatFileDialogWidget::Picked(QTreeWidgetItem* item) {
    if (!item || item->data(0, Qt::UserRole + 1).toBool()) return;
    picked = item->data(0, Qt::UserRole).toByteArray().toStdString();
    name->setText(item->text(0));
}

void PlatFileDialogWidget::Opened(QTreeWidgetItem* item) {
    if (!item) return;
    if (item->data(0, Qt::UserRole + 1).toBool()) {
        // The path is copied out first: changing directory clears the list and deletes this item,
        // so it must not be used afterwards.
        setDirectoryBytes(Join(item->data(0, Qt::UserRole).toByteArray().toStdString()));
        name->clear();
        return;
    }
    Picked(item);
    accept();
}

// Reached from the default button, Enter in the completions and a double click on a file. The
// dialog closes only at the end; each earlier return leaves it open for another try.
void PlatFileDialogWidget::accept() {
    // Enter on a directory in the list goes into it.
    if (list->hasFocus()) {
        QTreeWidgetItem* item = list->currentItem();
        if (item && item->data(0, Qt::UserRole + 1).toBool()) {
            Opened(item);
            return;
        }
    }
    const QString text = name->text();
    if (text.isEmpty()) return;
    // What the list gave, by its bytes, unless the user typed another name.
    std::string leaf =
        !picked.empty() && Shown(picked) == text ? picked : text.toLocal8Bit().toStdString();
    // The leaf may be a bare name, a relative path, an absolute one or one starting with "~/"; all
    // end up as one absolute path.
    const std::string path = Join(ExpandHome(leaf));
    // A directory is never the result, in saving either: naming one goes into it and empties the
    // field for a file name.
    if (IsDir(path)) {
        setDirectoryBytes(path);
        name->clear();
        return;
    }
    const QString shown = Shown(path);
    // Checks the directory part alone, so a new file in an existing directory passes.
    if ((request.flags & OFN_PATHMUSTEXIST) && !IsDir(Parent(path))) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1\nPath does not exist.\nCheck the path and try "
                                            "again.")
                                 .arg(Shown(Parent(path))));
        return;
    }
    if (request.save) {
        // Any answer but Yes, closing the box included, returns to the dialog with the name still
        // in place.
        if ((request.flags & OFN_OVERWRITEPROMPT) && Exists(path) &&
            QMessageBox::question(
                this, windowTitle(),
                QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(shown)) !=
                QMessageBox::Yes)
            return;
    } else if ((request.flags & OFN_FILEMUSTEXIST) && !Exists(path)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("%1\nFile not found.\nPlease verify the correct file "
                                            "name was given.")
                                 .arg(shown));
        return;
    }
    // Stored only once every check has passed, so a cancelled dialog leaves no path here.
    result = path;
    QDialog::accept();
}
