// SPDX-License-Identifier: GPL-3.0-or-later
// Printed pages of a script and of a menu, drawn on any paged device: a
// printer from the print dialog, the print preview, or a PDF file.
#pragma once

#include "hotspot/mmenu.h"
#include "script/script.h"

class QPagedPaintDevice;

struct PRINTSCRIPT {
    const char* target;      // the script's name as the title knows it
    int compressed;          // shown as "(compressed)" in the heading
    const SCRIPTLINE* lines; // count records
    int count;
};

struct PRINTMENU {
    const char* name;             // the menu's name as the title knows it
    const char* video;            // target path of the background picture, "" for none
    const unsigned char* plane;   // the background decoded (384 x 280, blue, green,
                                  // red), or nullptr when it could not be read
    const MMENU* const* hotspots; // count records, front-most first
    int count;
    const char* timeout; // target path of the timeout script, "" for none
    int timeoutreturn;
};

// Each returns the number of pages drawn, or -1 when the device could not be
// painted on (a printer that failed to start, an unwritable PDF).
int PrintScriptPages(QPagedPaintDevice* device, const PRINTSCRIPT& script);
int PrintMenuPages(QPagedPaintDevice* device, const PRINTMENU& menu);
