// SPDX-License-Identifier: GPL-3.0-or-later
// The Branch Viewer's hotspot information panel, drawn alike for the Menu
// Creator and for playback.
#pragma once

#include "hotspot/mmenu.h"
#include "platform/platform.h"

// Below the panel's heading: "Menu name:" over menuline (the menu's name or
// what stands for it), and for a selected hotspot (null for none) its branch
// target, rectangle in menu units, flags, and the menu's timeout script
// ("<no timeout set>" when timeout is empty).
void MenuDrawHotspotInfo(DrawContext* dc, const char* menuline, const MMENU* hotspot,
                         const char* timeout);
