// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview and print dialog on Qt Print Support (printmodule.h).
#include "platform/qt/printmodule.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QString>

extern "C" __attribute__((visibility("default"))) int
QuorvanePrint(QWidget* parent, const char* title, const char* document, const char* pdfname,
              PlatPrintRender render, void* context) {
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog makes its proposed PDF file of the document's
    // name, in the current directory (within the home directory) or the
    // home directory. Where there is no printer, printing to a file is
    // all there is: the file is proposed in the current directory when
    // it can be written there, else in the documents directory.
    // A name with a directory proposes the file there (the title's
    // folder) when it can be written.
    const QFileInfo proposed(QString::fromUtf8(pdfname));
    const QString name = proposed.fileName();
    printer.setDocName(name);
    printer.setCreator(QStringLiteral("Quorvane"));
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        QString dir = proposed.isAbsolute() ? proposed.absolutePath() : QDir::currentPath();
        if (!QFileInfo(dir).isWritable()) dir = QDir::currentPath();
        if (!QFileInfo(dir).isWritable())
            dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        printer.setOutputFileName(QDir(dir).filePath(name));
    }
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QString::fromUtf8(title));
    int pages = 0;
    // The printer's document name is both the PDF's Title (and the print
    // queue's job name) and what the print dialog proposes its PDF file
    // from: the document's title holds only while the pages are drawn, so
    // the dialog, shown before, and any shown again, still propose the file.
    const QString doctitle = QString::fromUtf8(document);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) {
        p->setDocName(doctitle);
        pages = render(p, context);
        p->setDocName(name);
    });
    if (preview.exec() != QDialog::Accepted) return 1;
    return pages < 0 || printer.printerState() == QPrinter::Error ? -1 : 0;
}
