// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's resources: the menu "KZMENU", the accelerator table
// "QUORACCEL", the program icon "ICON_1" and the command ids they carry.
#pragma once

#include "platform/platform.h"

// Command ids of the menu, the accelerators and the Control Panel buttons.
constexpr int IDM_NEW = 101;
constexpr int IDM_INSERTBLANK = 102;
constexpr int IDM_CUT = 103;
constexpr int IDM_OPEN = 104;
constexpr int IDM_SAVE = 105;
constexpr int IDM_SAVEAS = 106;
constexpr int IDM_PRINT = 107;
constexpr int IDM_EXIT = 108;
constexpr int IDM_COPY = 109;
constexpr int IDM_PASTE = 110;
constexpr int IDM_COMPRESSED = 111;
constexpr int IDM_PREFERENCES = 114;
constexpr int IDM_PLAYBACK = 115;
constexpr int IDM_SCRIPTCREATOR = 116;
constexpr int IDM_MENUCREATOR = 117;
constexpr int IDM_ANALYSEALL = 118;
constexpr int IDM_ANALYSEONE = 119;
constexpr int IDM_HELP = 121;
constexpr int IDM_ABOUT = 122;
constexpr int IDM_ENTER = 123; // an accelerator only
// The File menu's recent scripts and menus, most recent first.
constexpr int RECENTFILES = 8;
constexpr int IDM_RECENT1 = 130; // to IDM_RECENT1 + RECENTFILES - 1
constexpr int IDM_DYUVNORMAL = 213;
constexpr int IDM_DYUVGREY = 220;
constexpr int IDM_DYUVLIGHT = 223;
constexpr int IDM_DYUVDARK = 224;
constexpr int IDM_DYUVACCURATE = 225;
constexpr int IDM_PREVIEWWINDOW = 226;
constexpr int IDM_SOUND = 227;
constexpr int IDM_UNDO = 228; // Alt+Backspace: Ctrl+Z is "Compressed"
constexpr int IDM_REDO = 229;
// The Control Panel's buttons as Mode menu items with keys of their own.
constexpr int IDM_PLAY = 300; // F5, as II>
constexpr int IDM_STOP = 301; // Shift+F5, as STOP
constexpr int IDM_VIEWLOG = 302;
constexpr int IDM_VIEWANALYSIS = 303;
constexpr int IDM_PLAYER = 320;       // Settings, Play as a Player
constexpr int IDM_AUTHORCHECKS = 321; // Analysis, Author Checks
// The Preview Window's recording, also from the Settings menu.
constexpr int IDM_RECORDPREVIEW = 304;
constexpr int IDM_STOPRECORDING = 305;
constexpr int IDM_PLAYFROMLINE = 310;   // the Script Creator's content from its current line
constexpr int IDM_TIMELINE = 311;       // the Timeline window
constexpr int IDM_RELOADONCHANGE = 312; // a title's changed files replay it
constexpr int IDM_NEWTITLE = 330;
constexpr int IDM_DUPLICATE = 331; // the Menu Creator's Ctrl+D
// The bar of a document whose file changed on disk: its text and its two
// buttons.
constexpr int IDC_DISKBARTEXT = 370;
constexpr int IDB_DISKRELOAD = 371;
constexpr int IDB_DISKKEEP = 372;
constexpr int IDB_PLAYPAUSE = 500;
constexpr int IDB_FRONT = 510;
constexpr int IDB_BACK = 511;
constexpr int IDB_VIDEO = 512;
constexpr int IDB_TIMEOUT = 513;
constexpr int IDB_VIEWLOG = 514;
constexpr int IDB_STOP = 516;
constexpr int IDB_VIEWANALYSIS = 517;

extern const PlatMenuResource KZMENU;
extern const PlatAccelResource QUORACCEL;

// "ICON_1": a square picture of ICON1SIZE pixels, rows from the top, each
// pixel 0x00RRGGBB.
constexpr int ICON1SIZE = 32;
extern const uint32_t* ICON_1;
