// SPDX-License-Identifier: GPL-3.0-or-later
// What the print dialog proposes: the printer chosen when it opens and the
// PDF file "Print to File" shows. Kept apart from the dialog so that it can
// be checked without a printing system.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct PrintProposal {
    QString file;    // the PDF proposed for printing to a file, always set
    QString printer; // the printer chosen at first, empty when there is none
};

// pdfname is the PDF beside the printed script or menu (the title's folder),
// or a bare name. The file is proposed there when that folder can be
// written, else in the current directory, else in the documents directory.
// A real printer, the default one or else the first, stays the first
// choice; the file is what "Print to File" offers whether or not there is a
// printer.
inline PrintProposal ProposePrint(const QString& pdfname, const QString& defaultprinter,
                                  const QStringList& printers) {
    const QFileInfo proposed(pdfname);
    QString dir = proposed.isAbsolute() ? proposed.absolutePath() : QDir::currentPath();
    if (!QFileInfo(dir).isWritable()) dir = QDir::currentPath();
    if (!QFileInfo(dir).isWritable())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    PrintProposal p;
    p.file = QDir(dir).filePath(proposed.fileName());
    p.printer = !defaultprinter.isEmpty() || printers.isEmpty() ? defaultprinter : printers.front();
    return p;
}
