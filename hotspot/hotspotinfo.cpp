// SPDX-License-Identifier: GPL-3.0-or-later
// The hotspot information panel (see hotspotinfo.h).
#include "hotspot/hotspotinfo.h"

#include "platform/textutil.h"

#include <cstring>

static void InfoText(DrawContext* dc, int x, int y, const char* text) {
    PlatTextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

// The longest int, -2147483648, takes 11 characters and a terminator, so 16 bytes hold every
// value.
static void InfoNumber(DrawContext* dc, int x, int y, int value) {
    char buf[16];
    FormatField(buf, sizeof buf, "%d", value);
    InfoText(dc, x, y, buf);
}

void MenuDrawHotspotInfo(DrawContext* dc, const char* menuline, const MMENU* hotspot,
                         const char* timeout) {
    if (!dc) return;
    const Colour black = PlatRGB(0, 0, 0);
    PlatSetBkColor(dc, PlatRGB(255, 255, 255));

    PlatSetTextColor(dc, PlatRGB(32, 32, 200));
    InfoText(dc, 6, 20, "Menu name:");
    if (hotspot) {
        InfoText(dc, 6, 58, "Hotspot branches to:");
        InfoText(dc, 6, 96, "Properties:");
        InfoText(dc, 6, 192, "Timeout script for menu:");
        PlatSetTextColor(dc, PlatRGB(16, 140, 16));
        InfoText(dc, 8, 112, "X coord = ");
        InfoText(dc, 120, 112, "Y coord = ");
        InfoText(dc, 8, 128, "Width = ");
        InfoText(dc, 120, 128, "Height = ");
        InfoText(dc, 6, 144, "Transparency = ");
        InfoText(dc, 6, 160, "Return after branch = ");
    }

    // The labels leave the text colour green with a hotspot and blue without one, so black is set
    // for both cases.
    PlatSetTextColor(dc, black);
    InfoText(dc, 8, 36, menuline ? menuline : "");
    // With no hotspot selected the timeout is not drawn either, even when the caller passes one.
    if (!hotspot) return;

    // The record's slot may lack its terminator.
    char branch[sizeof hotspot->menubranchto];
    // InfoText measures with strlen, which without this copy could run past the slot into the
    // flags behind it.
    CopyFieldN(branch, sizeof branch, hotspot->menubranchto, sizeof hotspot->menubranchto);
    PlatSetTextColor(dc, PlatRGB(240, 0, 0));
    InfoText(dc, 8, 74, branch);

    PlatSetTextColor(dc, black);
    InfoNumber(dc, 80, 112, hotspot->xpos1);
    InfoNumber(dc, 190, 112, hotspot->ypos1);
    // The 16-bit edges are subtracted as int, so reversed edges show a negative size: 100 and 40
    // give -60.
    InfoNumber(dc, 80, 128, hotspot->xpos2 - hotspot->xpos1);
    InfoNumber(dc, 190, 128, hotspot->ypos2 - hotspot->ypos1);
    // Any nonzero flag counts: MenuRead stores 1, MEMainProc 255.
    InfoText(dc, 160, 144, hotspot->transparent ? "YES" : "NO");
    InfoText(dc, 160, 160, hotspot->returner ? "YES" : "NO");
    InfoText(dc, 8, 208, timeout && timeout[0] ? timeout : "<no timeout set>");
}
