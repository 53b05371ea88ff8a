// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu, accelerators and icon as data.
#include "resources/app_res.h"

namespace {

using M = PlatMenuKind;

// Holds the menu as one flat list in which Popup and EndPopup bracket each submenu, the table of
// shortcut keys, and an icon computed at start-up. The exported structures at the end pair each
// list with a length taken from the array itself, so entries can be added without touching a
// count. Menu and keys meet only in the command ids: the text after a tab merely shows a key,
// while the binding is in quoraccels, so a changed shortcut must be changed in both.
const PlatMenuItem kzmenuitems[] = {
    {M::Popup, 0, "&File"},
    {M::Item, IDM_NEW, "&New\tCtrl+N"},
    {M::Item, IDM_NEWTITLE, "New &Title..."},
    {M::Item, IDM_OPEN, "&Open\tCtrl+O"},
    {M::Item, IDM_SAVE, "&Save\tCtrl+S"},
    {M::Item, IDM_SAVEAS, "Save &As...\tCtrl+A"},
    {M::Separator, 0, ""},
    {M::Item, IDM_PRINT, "&Print\tCtrl+P"},
    {M::Separator, 0, ""},
    // Hidden until the program names a recent file in them.
    {M::Item, IDM_RECENT1 + 0, ""},
    {M::Item, IDM_RECENT1 + 1, ""},
    {M::Item, IDM_RECENT1 + 2, ""},
    {M::Item, IDM_RECENT1 + 3, ""},
    {M::Item, IDM_RECENT1 + 4, ""},
    {M::Item, IDM_RECENT1 + 5, ""},
    {M::Item, IDM_RECENT1 + 6, ""},
    {M::Item, IDM_RECENT1 + 7, ""},
    {M::Separator, 0, ""},
    {M::Item, IDM_EXIT, "E&xit"},
    {M::EndPopup, 0, ""},
    {M::Popup, 0, "&Edit"},
    {M::Item, IDM_UNDO, "&Undo\tAlt+Backspace"},
    {M::Item, IDM_REDO, "&Redo\tCtrl+Y"},
    {M::Separator, 0, ""},
    {M::Item, IDM_CUT, "C&ut\tCtrl+X"},
    {M::Item, IDM_COPY, "&Copy\tCtrl+C"},
    {M::Item, IDM_PASTE, "&Paste\tCtrl+V"},
    {M::Item, IDM_DUPLICATE, "&Duplicate Hotspot\tCtrl+D"},
    {M::Separator, 0, ""},
    {M::Item, IDM_INSERTBLANK, "&Insert Blank\tCtrl+B"},
    {M::EndPopup, 0, ""},
    {M::Popup, 0, "&Settings"},
    {M::Item, IDM_PREFERENCES, "&Preferences"},
    {M::Separator, 0, ""},
    {M::Item, IDM_DYUVNORMAL, "&Normal DYUV"},
    {M::Item, IDM_DYUVLIGHT, "&Light DYUV"},
    {M::Item, IDM_DYUVDARK, "&Dark DYUV"},
    {M::Item, IDM_DYUVGREY, "&Greyscale DYUV"},
    {M::Item, IDM_DYUVACCURATE, "&Accurate DYUV"},
    {M::Separator, 0, ""},
    {M::Item, IDM_PREVIEWWINDOW, "Pre&view Window"},
    {M::Item, IDM_RECORDPREVIEW, "&Record Preview..."},
    {M::Item, IDM_STOPRECORDING, "Stop Re&cording"},
    {M::Item, IDM_TIMELINE, "&Timeline"},
    {M::Item, IDM_RELOADONCHANGE, "&Reload on Change"},
    {M::Item, IDM_SOUND, "&Sound"},
    {M::Item, IDM_PLAYER, "Play as a Pla&yer"},
    {M::EndPopup, 0, ""},
    {M::Popup, 0, "&Mode"},
    {M::Item, IDM_PLAYBACK, "&Playback"},
    {M::Item, IDM_SCRIPTCREATOR, "&ScriptCreator"},
    {M::Item, IDM_MENUCREATOR, "&MenuCreator"},
    {M::Separator, 0, ""},
    {M::Item, IDM_COMPRESSED, "&Compressed\tCtrl+Z"},
    {M::Separator, 0, ""},
    {M::Item, IDM_PLAY, "Pla&y\tF5"},
    {M::Item, IDM_STOP, "S&top\tShift+F5"},
    {M::Item, IDM_VIEWLOG, "View &Log"},
    {M::Item, IDM_VIEWANALYSIS, "View &Analysis"},
    {M::Item, IDM_PLAYFROMLINE, "Play From &Line\tCtrl+F5"},
    {M::EndPopup, 0, ""},
    {M::Popup, 0, "&Analysis"},
    {M::Item, IDM_ANALYSEALL, "&Entire Application"},
    {M::Item, IDM_ANALYSEONE, "&This Script Only"},
    {M::Separator, 0, ""},
    {M::Item, IDM_AUTHORCHECKS, "Author &Checks..."},
    {M::EndPopup, 0, ""},
    {M::Popup, 0, "&Help"},
    {M::Item, IDM_HELP, "&Index\tF1"},
    {M::Separator, 0, ""},
    {M::Item, IDM_ABOUT, "&About"},
    {M::EndPopup, 0, ""},
};

// Gives the ASCII control code of a capital letter: 'A' (65) becomes 1 and 'Z' (90) becomes 26. A
// small letter would give a printable character's code instead, 'a' (97) becoming 33.
constexpr int Ctrl(char letter) {
    return letter - 64;
}

// Letters carry Ctrl inside their code, while other keys take ACCEL_ flags; that is how F5 stands
// for three commands, plain, with Shift and with Ctrl.
const PlatAccel quoraccels[] = {
    {Ctrl('X'), IDM_CUT},
    {Ctrl('Z'), IDM_COMPRESSED},
    {VK_RETURN, IDM_ENTER},
    {Ctrl('C'), IDM_COPY},
    {Ctrl('V'), IDM_PASTE},
    {Ctrl('B'), IDM_INSERTBLANK},
    {Ctrl('N'), IDM_NEW},
    {Ctrl('O'), IDM_OPEN},
    {Ctrl('S'), IDM_SAVE},
    {Ctrl('A'), IDM_SAVEAS},
    {Ctrl('P'), IDM_PRINT},
    {VK_F1, IDM_HELP},
    {ACCEL_ALT | VK_BACK, IDM_UNDO},
    {Ctrl('Y'), IDM_REDO},
    {Ctrl('D'), IDM_DUPLICATE},
    {VK_F5, IDM_PLAY},
    {ACCEL_SHIFT | VK_F5, IDM_STOP},
    {ACCEL_CTRL | VK_F5, IDM_PLAYFROMLINE},
};

// The icon: a disc in the caption blue with a white hole and a red play mark,
// drawn once from a few shapes rather than kept as 1024 literal pixels.
uint32_t iconpixels[ICON1SIZE * ICON1SIZE];

const uint32_t* MakeIcon() {
    for (int y = 0; y < ICON1SIZE; ++y)
        for (int x = 0; x < ICON1SIZE; ++x) {
            // Doubled coordinates put the centre between pixels 15 and 16 without fractions: x = 0
            // gives -31, 15 gives -1, 16 gives 1 and 31 gives 31.
            const int dx = 2 * x - (ICON1SIZE - 1), dy = 2 * y - (ICON1SIZE - 1);
            const int r2 = dx * dx + dy * dy; // in half pixels squared
            uint32_t c = 0x00FFFFFFu;
            // The discs are painted from the largest to the smallest, each test overriding the one
            // before, so their order matters. The limits are doubled radii: 30 means 15 pixels. In
            // row 15, x = 0 gives 962 and stays white, while x = 1 gives 842 and is blue.
            if (r2 <= 30 * 30) c = 0x00204880u;
            if (r2 <= 26 * 26) c = 0x00A8C0E0u;
            if (r2 <= 8 * 8) c = 0x00FFFFFFu;
            if (r2 <= 4 * 4) c = 0x00204880u;
            // The play mark on the right half: a triangle pointing right.
            const int tx = x - 18, ty = y - 16;
            // The mark covers columns 18 to 27 and narrows from ten rows (ty -5 to 4) at tx = 0 to
            // two rows (ty -1 to 0) at tx = 9. Without the upper limit on tx, rounding toward zero
            // would let two more pixels through at tx = 10.
            if (tx >= 0 && tx <= 9 && ty >= -(9 - tx) / 2 - 1 && ty <= (9 - tx) / 2)
                c = 0x00C83020u;
            iconpixels[y * ICON1SIZE + x] = c;
        }
    return iconpixels;
}

} // namespace

const PlatMenuResource KZMENU = {"KZMENU", kzmenuitems,
                                 static_cast<int>(sizeof kzmenuitems / sizeof kzmenuitems[0])};
const PlatAccelResource QUORACCEL = {"QUORACCEL", quoraccels,
                                     static_cast<int>(sizeof quoraccels / sizeof quoraccels[0])};
// MakeIcon runs while the program's globals are being set up. C++ does not fix that order between
// source files, so the initialiser of a global elsewhere must not read ICON_1: it could still be
// null.
const uint32_t* ICON_1 = MakeIcon();
