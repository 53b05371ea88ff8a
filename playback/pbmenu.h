// SPDX-License-Identifier: GPL-3.0-or-later
// Playback menus and hotspots: playback's own reader of menu files, the
// hotspot hit test and the mouse handlers the CD-i display window calls in
// Playback mode, and the Branch Viewer panel drawn during playback. The Menu,
// Menu_off and Wait commands (declared in playbk.h) live here too.
#pragma once

#include "hotspot/menuread.h"
#include "hotspot/mmenu.h"
#include "platform/platform.h"
#include "playback/playbk.h"

#include <cstddef>

extern int pbnumhotspots;
extern int pbactivehotspot;            // -1 for none
extern char pbtimeoutname[PBNAMESIZE]; // shown in the Branch Viewer only
// Tests: nonzero makes PBLoadMMenu find no memory for the file's data.
extern int pbmenufailalloc;

// pbmenuname during a wait without menu.
inline constexpr const char PBWAITTEXT[] = "Waiting... (no menu)";

// What the read of the active menu found (its cut branch targets); a restored
// checkpoint puts it back.
const MENUREAD& PBMenuRead();
void PBSetMenuRead(const MENUREAD& read);

// Reads the menu file at PC path mnuname into pbmenu, pbnumhotspots and
// pbtimeoutname; resets pbactivehotspot. 0, or -1 (also when no playback
// menu buffer exists).
int PBLoadMMenu(const char* mnuname);
// What the last read of a menu file found (its picture, its timeout).
const MENUREAD* PBLastMenuRead();

// The parse of PBLoadMMenu over a file's bytes already in memory: at most
// MAXHOTSPOTS records into menu, the count into *numhotspots and the timeout
// script into timeout. data is not changed. 0, or -1 when it is not a menu.
int PBParseMMenu(const unsigned char* data, long size, MMENU* menu, int* numhotspots, char* timeout,
                 size_t timeoutsize);

// Index of the first hotspot of pbmenu under the window point in lParam
// (x low, y high 16 bits of the CD-i display's client area), -1 for none.
int PlaybkHitTest(LParam lParam);

// WM_MOUSEMOVE and the four button messages of the CD-i display window in
// Playback mode.
void PlaybkMouseMove(WindowHandle hwnd, unsigned message, WParam wParam, LParam lParam);
void PlaybkButton(WindowHandle hwnd, unsigned message, WParam wParam, LParam lParam);

// The Branch Viewer's playback panel, after its heading.
void PlaybkRenderHotspotInfo(DrawContext* hdc);
