// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview and print dialog on Qt Print Support (printmodule.h).
#include "platform/qt/print/proposal.h"
#include "platform/qt/printmodule.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>

extern "C" __attribute__((visibility("default"))) int
QuorvanePrint(QWidget* parent, const char* title, const char* document, const char* pdfname,
              PlatPrintRender render, void* context) {
    QPrinter printer(QPrinter::HighResolution);
    const QString name = QFileInfo(QString::fromUtf8(pdfname)).fileName();
    printer.setDocName(name);
    printer.setCreator(QStringLiteral("Quorvane"));
    // Qt's print dialog fills "Print to File" from the printer's output
    // file and, when there is none, makes one up of the document's name in
    // the current or home directory. Setting the file makes the output a
    // PDF; naming the printer again afterwards turns it back into a print
    // job that keeps the file, so the dialog still opens on the printer
    // while printing to a file proposes the title's folder. The dialog
    // clears the file when a printer is the choice.
    QStringList printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        printers << info.printerName();
    const PrintProposal proposal =
        ProposePrint(QString::fromUtf8(pdfname), QPrinterInfo::defaultPrinterName(), printers);
    printer.setOutputFileName(proposal.file);
    if (!proposal.printer.isEmpty()) printer.setPrinterName(proposal.printer);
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
