// SPDX-License-Identifier: GPL-3.0-or-later
// The print preview and print dialog live in the module quorvane-print
// (platform/qt/print/), loaded on the first File > Print, so that Qt Print
// Support and the printing system's libraries never load at start-up.
#pragma once

#include "platform/platform.h"

class QWidget;

// Shows the preview of what render draws and prints it as the user asks:
// 0 printed, 1 cancelled, -1 failed. title is the preview's window title,
// document the printed document's (the PDF's Title, the print job's name),
// pdfname the file proposed for printing to a PDF file.
using PrintEntry = int (*)(QWidget* parent, const char* title, const char* document,
                           const char* pdfname, PlatPrintRender render, void* context);
#define QUORVANE_PRINT_ENTRY "QuorvanePrint"
