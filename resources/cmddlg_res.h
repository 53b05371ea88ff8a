// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates of the command dialogs (one for each dialog row of the
// command table in script/commands.h) and their control ids.
#pragma once

#include "platform/platform.h"

// The file box and its Browse button, wherever a dialog has one.
constexpr int IDC_CMDFILE = 104;
constexpr int IDC_CMDBROWSE = 105;

// "DLGV_01" Animate and "DLGV_08" DYUV Movie: the speed buttons.
constexpr int IDC_SPEED5 = 101;
constexpr int IDC_SPEED10 = 102;
constexpr int IDC_SPEED15 = 103;
constexpr int IDC_ANIMINSET = 106;
constexpr int IDC_ANIMDURATION = 107;
constexpr int IDC_DYUVX = 106;
constexpr int IDC_DYUVY = 107;
constexpr int IDC_DYUVMASK = 108;

// "DLGV_03" Clut cycle
constexpr int IDC_CLUTENTRY1 = 101;
constexpr int IDC_CLUTENTRY2 = 102;
constexpr int IDC_CLUTDURATION = 103;
constexpr int IDC_CLUTRATE = 104;

// The effect duration of Curtain, Dissolve, Fade Up and Wipe.
constexpr int IDC_EFFECTDURATION = 106;
// "Digital Video" of Curtain, Cut and Wipe.
constexpr int IDC_DIGITALVIDEO = 110;
// "DLGV_04" Curtain
constexpr int IDC_CURTOPEN = 108;
constexpr int IDC_CURTCLOSE = 109;
// "DLGV_26" Wipe
constexpr int IDC_WIPELR = 107;
constexpr int IDC_WIPEBT = 108;
constexpr int IDC_WIPERL = 109;
constexpr int IDC_WIPETB = 111;

// "DLGV_07" DV Transparency
constexpr int IDC_DVFGMATTE = 101;
constexpr int IDC_DVBGMATTE = 102;
constexpr int IDC_DVFGKEY = 103;
constexpr int IDC_DVBGKEY = 104;
constexpr int IDC_DVXPOS = 105;
constexpr int IDC_DVYPOS = 106;
constexpr int IDC_DVWIDTH = 107;
constexpr int IDC_DVHEIGHT = 108;
constexpr int IDC_DVSHOWT = 109;
constexpr int IDC_DVSHOWNT = 110;
constexpr int IDC_DVHIDE = 111;
constexpr int IDC_DVNONE = 112;

// The single duration box of Fade down, Pause Video, Pause audio; the
// duration of Play and Volume.
constexpr int IDC_DURATION = 104;

// "On" and "Off" of Interlace, Transparency, Click, Cursor and Skip.
constexpr int IDC_ON = 101;
constexpr int IDC_OFF = 102;

// X and Y of Partial, Text and Textfile; "Background" of the same three.
constexpr int IDC_XCOORD = 106;
constexpr int IDC_YCOORD = 107;
constexpr int IDC_BACKGROUND = 108;

// "DLGV_20" Rectangle
constexpr int IDC_RECTX = 101;
constexpr int IDC_RECTY = 102;
constexpr int IDC_RECTWIDTH = 103;
constexpr int IDC_RECTHEIGHT = 104;
constexpr int IDC_RECTBACKGROUND = 105;
// "DLGV_21" and "DLGV_23": the colour list; "Background" is 105.
constexpr int IDC_COLOUR = 106;
constexpr int IDC_COLOURBACKGROUND = 105;
// "DLGV_22" Text: the text box is 104.
constexpr int IDC_TEXT = 104;

// "DLGA_01" Loop and "DLGA_04" Play
constexpr int IDC_LOOPINSET = 106;
constexpr int IDC_LOOPDURATION = 107;
constexpr int IDC_PLAYINSET = 105;
constexpr int IDC_PLAYCHANNEL0 = 106; // channel k is 106 + 2k, its Browse 107 + 2k
constexpr int PLAYCHANNELS = 8;
// "DLGA_02" Master volume
constexpr int IDC_MASTERVOL = 104;
// "DLGA_06" Volume; its duration is 104.
constexpr int IDC_VOLUME = 190;

// "DLGC_01" Branch
constexpr int IDC_BRALWAYS = 106;
constexpr int IDC_BRIFVAR = 107;
constexpr int IDC_BRVARIABLE = 108;
constexpr int IDC_BRVALUE = 109;
constexpr int IDC_BRRETURN = 110;
// "DLGC_02" Call subroutine
constexpr int IDC_CALLPARAM1 = 106;
constexpr int IDC_CALLPARAM2 = 107;
constexpr int IDC_CALLBACKGROUND = 108;
constexpr int IDC_CALLNOTREADY = 109;
// "DLGC_06" Cursor position
constexpr int IDC_CURSORX = 104;
constexpr int IDC_CURSORY = 105;
// "DLGC_07" Free and "DLGC_09" Restore
constexpr int IDC_FREERESTORE = 101;
// "DLGC_08" Menu
constexpr int IDC_MENUON = 106;
constexpr int IDC_MENUOFF = 107;
constexpr int IDC_MENUONWAIT = 108;
constexpr int IDC_MENUWAIT = 109;
constexpr int IDC_MENUTIMEOUT = 110;
// "DLGC_11" Touchscreen
constexpr int IDC_TOUCHPOINT = 101;
constexpr int IDC_TOUCHSTREAM = 102;
constexpr int IDC_TOUCHPOINTCAL = 103;
constexpr int IDC_TOUCHSTREAMCAL = 104;
constexpr int IDC_TOUCHOFF = 105;
constexpr int IDC_TOUCHDEVICE = 106;
// "DLGC_12" Variable
constexpr int IDC_VARSAVE = 101;
constexpr int IDC_VARSAVEBOX = 102;
constexpr int IDC_VARLOAD = 103;
constexpr int IDC_VARLOADBOX = 104;
constexpr int IDC_VARSET = 105;
constexpr int IDC_VARSETBOX = 106;
constexpr int IDC_VARSETVALUE = 107;
constexpr int IDC_VARADD = 108;
constexpr int IDC_VARADDVALUE = 109;
constexpr int IDC_VARADDTO = 110;
constexpr int IDC_VARSAVEALL = 111;
constexpr int IDC_VARLOADALL = 112;

// Every command dialog template, and the one named name (null when none is).
extern const PlatDialogTemplate* const cmddlgtemplates[];
extern const int cmddlgtemplatecount;
const PlatDialogTemplate* CmdDialogTemplate(const char* name);
