// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator (module MENUED): the menu held in memory, the menu file
// reader and writer, mouse editing of hotspots over the CD-i display, the
// properties and timeout dialogs, and the Branch Viewer's information panel.
#pragma once

#include "hotspot/mmenu.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

// The menu in memory. Record 0 is the front-most hotspot.
extern MMENU* mmenulinept[MAXHOTSPOTS];
extern int numhotspots;       // 0..256
extern int activehotspot;     // selected record, -1 for none
extern char menuvideo[128];   // target path of the background picture, "" for none
extern char timeoutname[256]; // target path of the timeout script, "" for none
extern int timeoutreturn;
extern char menuname[128]; // PC path of the menu file, "" while unnamed
extern int menualtered;

// Mouse editing: the box being dragged, in window pixels. left/top is the
// anchor, right/bottom follows the mouse; they are not kept in order.
struct MEDRAGRECT {
    int32_t left, top, right, bottom;
};
extern int draggingbox;
extern MEDRAGRECT dragboxrect;
extern MMENU clipmmenu;

// The special branch targets offered in "Hotspot properties", ended by "".
constexpr int MENUMBRANCHTOS = 31;
extern const char* const branchtos[MENUMBRANCHTOS + 1];

// Largest menu file File Open accepts.
constexpr long MENUFILEMAX = 140700;

int StartMMenu();
int EndMMenu();
int NewMMenu(WindowHandle hwnd);
// A file read only in part (more than 256 hotspots, LF or CR LF line ends,
// no TIMEOUT line) is loaded as far as it was read, with a "Warning" box
// saying what was not; menureadpartial is then nonzero until the next load
// or New, and the first save over that file asks "Only N of the lines of
// NAME were read. Overwrite it with them?" (Cancel saves nothing, -1).
int LoadMMenu(const char* namept, long menusize);
extern int menureadpartial;
int SaveMMenu(const char* namept);

// Line n of the menu's file, with its carriage return: 0 is the picture,
// 1..numhotspots the hotspots, then the timeout. Returns its length, or -1
// past the last line. A line needs at most MENULINEMAX bytes.
constexpr int MENULINEMAX = 320;
int MEFormatLine(int n, char* dest, size_t destsize);

// Mouse handlers for the CD-i display window, lParam in window pixels.
LResult MenuEdLButtonDown(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult MenuEdMouseMove(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult MenuEdLButtonUp(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult MenuEdDoubleClick(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
// Gives up a drag under way (Undo or Redo came first): nothing changes, the
// selection is the one before the press, and the button's release does
// nothing.
void MenuEdCancelDrag();
// Draws the hotspots over the picture on the CD-i display window's own
// context; its paint handler calls this after copying ActualPlane.
void DrawMenuEditorHotspots();
void MEHotspotFront();
void MEHotspotBack();
void MECutHotspot();

// Dialogs and the information panel.
LResult MEMainProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
LResult METimeoutProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
int MESetTimeout(WindowHandle hwnd);
int MESetVideo(const char* videoname);
// The background picture the menu names is watched: a change on disk shows
// at once in the Menu Creator (the menu itself is no different). Called
// whenever the name may have changed.
void MEWatchPicture();
void MERenderHotspotInfo(DrawContext* dc);
