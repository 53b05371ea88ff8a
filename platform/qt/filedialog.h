// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's Open and Save As dialog. It lists a directory by its bytes
// (PlatListDirectory), so a name that is not UTF-8 is shown, with replacement
// characters, and opened by the bytes it has; Qt's own dialog drops such
// names, since it names files by their decoded text.
#pragma once

#include "platform/files.h"
#include "platform/platform.h"

#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QStringListModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

class PlatFileDialogWidget : public QDialog {
  public:
    PlatFileDialogWidget(const PlatFileDialogRequest& req, QWidget* parent);

    // As the dialog shows them: "Name (patterns)".
    QStringList nameFilters() const;
    QString selectedNameFilter() const;
    const std::string& directoryBytes() const { return dir; }
    // Shows the directory's entries (the bytes of a directory path).
    void setDirectoryBytes(const std::string& path);
    // A name, or a path whose directory is shown first, in the name box.
    void selectFileBytes(const std::string& path);
    QTreeWidget* listing() const { return list; }
    QLineEdit* nameEdit() const { return name; }
    // The bytes of the file chosen, once accepted.
    const std::string& chosen() const { return result; }

    void accept() override;

  protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

  private:
    const PlatFileDialogRequest& request;
    std::string dir;    // with no trailing '/', but "/" for the root
    std::string picked; // the bytes of the entry last picked in the list
    std::string result;
    std::vector<PlatDirEntry> entries;
    QLabel* where;
    QTreeWidget* list;
    QListWidget* places;
    QCheckBox* hidden;
    QStringListModel* completions;
    QLineEdit* name;
    QComboBox* filter;
    void Refill();
    void NewFolder();
    void Picked(QTreeWidgetItem* item);
    void Opened(QTreeWidgetItem* item);
    std::string Join(const std::string& leaf) const;
};
