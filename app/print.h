// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the script or the menu being edited: through the print preview
// and print dialog in the desktop program, to PDF in quorvane-cli print.
#pragma once

#include "platform/platform.h"
#include "script/script.h"

#include <string>

class QPagedPaintDevice;

// The name a file is shown by on paper: its target path where the path table
// maps it, else the PC path itself.
void PrintShownName(const char* pcpath, char* out, size_t outsize);

// The PDF file the print dialog proposes: the file's own name with .pdf
// ("CLOSE.pdf" for /h0/SCRIPTS/CLOSE.SCR), "script.pdf" or "menu.pdf" for an
// untitled one (mode MODE_SCRIPT or MODE_MENU).
void PrintPdfName(const char* pcpath, int mode, char* out, size_t outsize);

// What a print of the script or menu at pcpath (mode MODE_SCRIPT or
// MODE_MENU) is called: the preview's window title ("Print
// /h0/SCRIPTS/CLOSE.SCR"), the document's title, which is the PDF's Title and
// the print job's name (the shown name, "/h0/SCRIPTS/CLOSE.SCR"), and the PDF
// file the print dialog proposes, beside the file in the title's folder
// (".../h0/SCRIPTS/CLOSE.pdf"; "script.pdf" for an untitled script).
struct PrintNames {
    std::string window, document, pdffile;
};
PrintNames PrintJobNames(const char* pcpath, int mode);

// Pages of count script lines on device; the number of pages, or -1.
int PrintScriptOn(QPagedPaintDevice* device, const SCRIPTLINE* lines, int count, const char* pcpath,
                  int compressed);
// Pages of the Menu Creator's menu on device, its background picture read
// through the path table; the number of pages, or -1.
int PrintMenuOn(QPagedPaintDevice* device, const char* pcpath);

// Command 107 in the Script Creator (MODE_SCRIPT) or the Menu Creator
// (MODE_MENU); ShellCommand's mode check keeps it out of the other modes
// (QV_MODE_COMMANDS, app/modes.h), as the menu's greying does.
void PrintCommand(WindowHandle hwnd, int mode);
