// SPDX-License-Identifier: GPL-3.0-or-later
// Screen output of playback: the composed plane goes straight onto the CD-i
// display window's context below its 20-pixel title bar, within the timer
// step that composed it, without waiting for a repaint.
#include "playback/playbk.h"

#include "picture/display.h"
#include "playback/player.h"
#include "playback/seek.h"
#include "shellstate/appstate.h"

FontHandle courfont = nullptr;

void PlaybkRenderScreen() {
    if (!cdidispwnd || !ActualPlane || pbunpainted) return;
    DrawContext* dc = PlatGetDC(cdidispwnd);
    if (!dc) return;
    PlatDrawBitmap(dc, 0, 20, PLANEWIDTH, PLANEHEIGHT, 0, 0, PlaybkScreenPlane(), PLANEWIDTH,
                   PLANEHEIGHT);
    PlatReleaseDC(cdidispwnd, dc);
}

// Text lines choose a plane, make the font and work out a position, but the
// preview has never put their text into the planes: titles are checked for
// timing and layout of pictures, and the text itself is the player's job.
// Player mode does that job, in the text colour, (x, y) the top-left.
void PlaybkRenderTextString(unsigned char* destpt, const char* tstring, int x, int y) {
    if (!pbplayer || !destpt || !tstring) return;
    PlayerPlaneLoaded(destpt, nullptr);
    PlayerDrawText(destpt, tstring, x, y, pbtextcolor[0], pbtextcolor[1], pbtextcolor[2]);
}
