// SPDX-License-Identifier: GPL-3.0-or-later
// The command dialogs' templates as data, in dialog units. Every dialog is
// 207 units wide and laid out on rows 16 units apart: a label at the left of
// its box, Browse beside its file box, and OK at the right edge of the last
// row.
#include "resources/cmddlg_res.h"

#include "script/commands.h"

#include <cstring>

namespace {

using K = PlatControlKind;
// Builds the command dialogs at compile time from small helpers that turn a row number into a
// placed control. Each dialog has an array of controls, or a reference to an array it shares with
// others, named after its template with "items" appended. QV_COMMAND_DIALOGS then stamps out one
// template per table entry, joining the entry's caption to that array and a height worked out by
// Height, and CmdDialogTemplate finds a template by name. A new entry in the command table
// therefore needs a matching items name here, or the file does not compile.
constexpr unsigned kTab = WS_TABSTOP;
constexpr int kWidth = 207;
// 201, the edge that FileBox, Browse, RightBox and Ok measure back from, so a change of kWidth
// moves or stretches them together.
constexpr int kRight = kWidth - 6; // right edge of the controls

// Top of the 12 unit high box in row r: 6, 22, 38 and so on, which leaves 4 units between boxes.
// The other helpers shift by a unit or two from here to centre their own height on the box.
constexpr int Row(int r) {
    return 6 + r * 16;
}
// The id is -1 because no code needs to address a label. At the default place it spans 6 to 56 and
// so ends just before the boxes at 58; a longer text needs its own w.
constexpr PlatDialogItem Label(const char* text, int r, int x = 6, int w = 50) {
    return {K::Static, -1, text, x, Row(r) + 2, w, 9, 0};
}
// ES_AUTOHSCROLL lets the text grow longer than the box is wide, which the narrow boxes rely on.
constexpr PlatDialogItem Box(int id, int r, int x = 58, int w = 60) {
    return {K::Edit, id, "", x, Row(r), w, 12, kTab | WS_BORDER | ES_AUTOHSCROLL};
}
// A file box and its Browse button, after a label.
constexpr PlatDialogItem FileBox(int id, int r, int x = 58) {
    // Ends at 156 wherever it starts, 4 units before Browse at 160. With the default x the box is
    // 98 units wide.
    return Box(id, r, x, kRight - 45 - x);
}
// Every Browse shows the same text, so only its id tells which file box it serves. At 14 units it
// stands out one unit above and below the box beside it.
constexpr PlatDialogItem Browse(int id, int r) {
    return {K::PushButton, id, "Browse", kRight - 41, Row(r) - 1, 41, 14, kTab};
}
// With auto_ the button moves the mark within its group by itself, as the Win32 button of that
// name does; without it the dialog's code has to set and clear the marks.
constexpr PlatDialogItem Radio(int id, const char* text, int r, int x, int w, bool auto_ = true) {
    return {auto_ ? K::AutoRadioButton : K::RadioButton, id, text, x, Row(r) + 1, w, 10, kTab};
}
// For choices whose marks the dialog's code sets itself: here the speeds of DLGV_01 and DLGV_08
// and the four show and hide choices of DLGV_07.
constexpr PlatDialogItem HandRadio(int id, const char* text, int r, int x, int w) {
    return Radio(id, text, r, x, w, false);
}
constexpr PlatDialogItem Check(int id, const char* text, int r, int x = 6, int w = 100) {
    return {K::AutoCheckBox, id, text, x, Row(r) + 1, w, 10, kTab};
}
// The 100 units are the height with the list dropped down; closed, it takes 12 like a box, and
// Height counts it so.
constexpr PlatDialogItem DropList(int id, int r, int x = 58, int w = 90) {
    return {K::ComboDropList, id, "", x, Row(r), w, 100, kTab | WS_BORDER};
}
// Being the default button, it also answers the Enter key. It may share a row with other controls
// as long as they end before 151, where it starts.
constexpr PlatDialogItem Ok(int r) {
    return {K::DefPushButton, IDOK, "OK", kRight - 50, Row(r) - 1, 50, 14, kTab};
}
// Two number boxes side by side, each after its label.
// The left pair lines up with the boxes of the other rows.
constexpr PlatDialogItem LeftLabel(const char* text, int r) {
    return Label(text, r);
}
// A pair fills its row without overlap: left label 6 to 56, left box 58 to 102, right label 106 to
// 150, right box 152 to 201.
constexpr PlatDialogItem LeftBox(int id, int r) {
    return Box(id, r, 58, 44);
}
constexpr PlatDialogItem RightLabel(const char* text, int r) {
    return Label(text, r, 106, 44);
}
constexpr PlatDialogItem RightBox(int id, int r) {
    return Box(id, r, 152, kRight - 152);
}

// The dialog's height: its lowest control and a margin. Drop-down lists
// count with their closed height.
template <size_t N> constexpr int Height(const PlatDialogItem (&items)[N]) {
    // Works on the array itself, not a pointer, so the number of controls is known while compiling
    // and none can be left out of the count.
    int bottom = 0;
    for (const PlatDialogItem& it : items) {
        // Counting the open list would stretch the dialog: dlgcolour's list in row 0 would reach
        // down to 106, although OK in row 2 ends at 51 and the right height is 57.
        int cy = it.kind == K::ComboDropList || it.kind == K::ComboDropDown ? 12 : it.cy;
        if (it.y + cy > bottom) bottom = it.y + cy;
    }
    // The bottom margin equals the 6 units above row 0. For dlgfile, OK in row 1 ends at 35, so
    // the dialog is 41 units high.
    return bottom + 6;
}

// --- Picture and transition commands

const PlatDialogItem DLGV_01items[] = {
    Label("Speed", 0),
    HandRadio(IDC_SPEED5, "5 FPS", 0, 58, 44),
    HandRadio(IDC_SPEED10, "10 FPS", 0, 104, 44),
    HandRadio(IDC_SPEED15, "15 FPS", 0, 150, 44),
    Label("File", 1),
    FileBox(IDC_CMDFILE, 1),
    Browse(IDC_CMDBROWSE, 1),
    Label("Inset", 2),
    Box(IDC_ANIMINSET, 2),
    Label("Duration", 3),
    Box(IDC_ANIMDURATION, 3),
    Ok(4),
};

// Five dialogs use this array through the references further down: DLGV_02, DLGV_09, DLGV_12,
// DLGV_14 and DLGV_19. An edit here changes all of them; a dialog that needs to differ must get an
// array of its own.
const PlatDialogItem dlgfile[] = {
    Label("File", 0),
    FileBox(IDC_CMDFILE, 0),
    Browse(IDC_CMDBROWSE, 0),
    Ok(1),
};

const PlatDialogItem DLGV_04items[] = {
    Radio(IDC_CURTOPEN, "Open", 0, 6, 44),
    Radio(IDC_CURTCLOSE, "Close", 0, 52, 44),
    Check(IDC_DIGITALVIDEO, "Digital Video", 0, 104, 80),
    Label("File", 1),
    FileBox(IDC_CMDFILE, 1),
    Browse(IDC_CMDBROWSE, 1),
    Label("Duration", 2),
    Box(IDC_EFFECTDURATION, 2),
    Ok(3),
};

const PlatDialogItem DLGV_05items[] = {
    Label("File", 0),
    FileBox(IDC_CMDFILE, 0),
    Browse(IDC_CMDBROWSE, 0),
    Check(IDC_DIGITALVIDEO, "Digital Video", 1, 6, 80),
    Ok(2),
};

// Dissolve and Fade Up
const PlatDialogItem dlgfileduration[] = {
    Label("File", 0),     FileBox(IDC_CMDFILE, 0),    Browse(IDC_CMDBROWSE, 0),
    Label("Duration", 1), Box(IDC_EFFECTDURATION, 1), Ok(2),
};

// The three speed buttons step by 46 units from 58 and end at 194, inside the right edge. The mask
// box, unlike the number boxes, runs the full width to 201.
const PlatDialogItem DLGV_08items[] = {
    Label("Speed", 0),
    HandRadio(IDC_SPEED5, "5 FPS", 0, 58, 44),
    HandRadio(IDC_SPEED10, "10 FPS", 0, 104, 44),
    HandRadio(IDC_SPEED15, "15 FPS", 0, 150, 44),
    Label("File", 1),
    FileBox(IDC_CMDFILE, 1),
    Browse(IDC_CMDBROWSE, 1),
    LeftLabel("X coord", 2),
    LeftBox(IDC_DYUVX, 2),
    RightLabel("Y coord", 2),
    RightBox(IDC_DYUVY, 2),
    Label("Mask", 3),
    Box(IDC_DYUVMASK, 3, 58, kRight - 58),
    Ok(4),
};

// Fade down, Pause Video, Pause audio
const PlatDialogItem dlgduration[] = {
    Label("Duration", 0),
    Box(IDC_DURATION, 0),
    Ok(1),
};

// Partial and Textfile
const PlatDialogItem dlgfilexy[] = {
    Label("File", 0),
    FileBox(IDC_CMDFILE, 0),
    Browse(IDC_CMDBROWSE, 0),
    LeftLabel("X coord", 1),
    LeftBox(IDC_XCOORD, 1),
    RightLabel("Y coord", 1),
    RightBox(IDC_YCOORD, 1),
    Check(IDC_BACKGROUND, "Background", 2),
    Ok(3),
};

// Four buttons of 34 units at steps of 36 take 6 to 148 of the first row.
const PlatDialogItem DLGV_26items[] = {
    Radio(IDC_WIPELR, "LR", 0, 6, 34),
    Radio(IDC_WIPERL, "RL", 0, 42, 34),
    Radio(IDC_WIPETB, "TB", 0, 78, 34),
    Radio(IDC_WIPEBT, "BT", 0, 114, 34),
    Check(IDC_DIGITALVIDEO, "Digital Video", 1, 6, 80),
    Label("File", 2),
    FileBox(IDC_CMDFILE, 2),
    Browse(IDC_CMDBROWSE, 2),
    Label("Duration", 3),
    Box(IDC_EFFECTDURATION, 3),
    Ok(4),
};

// --- Display and overlay commands

const PlatDialogItem DLGV_03items[] = {
    LeftLabel("Entry 1", 0),     LeftBox(IDC_CLUTENTRY1, 0), RightLabel("Entry 2", 0),
    RightBox(IDC_CLUTENTRY2, 0), Label("Rate", 1),           Box(IDC_CLUTRATE, 1),
    Label("Duration", 2),        Box(IDC_CLUTDURATION, 2),   Ok(3),
};

// Two columns, at 6 and at 104. All four show and hide buttons are HandRadio, so exactly one mark
// among them is kept by the dialog's code, not by the buttons.
const PlatDialogItem DLGV_07items[] = {
    Check(IDC_DVFGMATTE, "Foreground Matte", 0, 6, 96),
    Check(IDC_DVBGMATTE, "Background Matte", 0, 104, kRight - 104),
    Check(IDC_DVFGKEY, "Foreground Colour Key", 1, 6, 96),
    Check(IDC_DVBGKEY, "Background Colour Key", 1, 104, kRight - 104),
    LeftLabel("X Position", 2),
    LeftBox(IDC_DVXPOS, 2),
    RightLabel("Y Position", 2),
    RightBox(IDC_DVYPOS, 2),
    LeftLabel("Width", 3),
    LeftBox(IDC_DVWIDTH, 3),
    RightLabel("Height", 3),
    RightBox(IDC_DVHEIGHT, 3),
    HandRadio(IDC_DVSHOWT, "Show with Toggle", 4, 6, 96),
    HandRadio(IDC_DVSHOWNT, "Show without Toggle", 4, 104, kRight - 104),
    HandRadio(IDC_DVHIDE, "Hide", 5, 6, 96),
    HandRadio(IDC_DVNONE, "None", 5, 104, 44),
    Ok(6),
};

// Interlace, Transparency, Click, Cursor, Skip
const PlatDialogItem dlgonoff[] = {
    Radio(IDC_ON, "On", 0, 6, 40),
    Radio(IDC_OFF, "Off", 0, 50, 40),
    Ok(0),
};

// The position and Background ids are the rectangle's own here, whereas DLGV_22 and dlgfilexy
// share IDC_XCOORD, IDC_YCOORD and IDC_BACKGROUND.
const PlatDialogItem DLGV_20items[] = {
    LeftLabel("X coord", 0),
    LeftBox(IDC_RECTX, 0),
    RightLabel("Y coord", 0),
    RightBox(IDC_RECTY, 0),
    LeftLabel("Width", 1),
    LeftBox(IDC_RECTWIDTH, 1),
    RightLabel("Height", 1),
    RightBox(IDC_RECTHEIGHT, 1),
    Check(IDC_RECTBACKGROUND, "Background", 2),
    Ok(3),
};

// Rectangle colour and Text colour
const PlatDialogItem dlgcolour[] = {
    Label("Colour", 0),
    DropList(IDC_COLOUR, 0),
    Check(IDC_COLOURBACKGROUND, "Background", 1),
    Ok(2),
};

const PlatDialogItem DLGV_22items[] = {
    Label("Text", 0),
    Box(IDC_TEXT, 0, 58, kRight - 58),
    LeftLabel("X coord", 1),
    LeftBox(IDC_XCOORD, 1),
    RightLabel("Y coord", 1),
    RightBox(IDC_YCOORD, 1),
    Check(IDC_BACKGROUND, "Background", 2),
    Ok(3),
};

// --- Audio commands

const PlatDialogItem DLGA_01items[] = {
    Label("File", 0),      FileBox(IDC_CMDFILE, 0), Browse(IDC_CMDBROWSE, 0), Label("Inset", 1),
    Box(IDC_LOOPINSET, 1), Label("Duration", 2),    Box(IDC_LOOPDURATION, 2), Ok(3),
};

const PlatDialogItem DLGA_02items[] = {
    Label("Volume", 0),
    Box(IDC_MASTERVOL, 0),
    Ok(1),
};

// k is row, caption and id offset in one, and must be a plain digit because #k prints it as
// written. Ids go in pairs, the box even and its Browse odd: channel 3 has IDC_PLAYCHANNEL0 + 6
// and + 7. Eight channels take offsets 0 to 15, which must stay free of other ids in this dialog.
#define QV_CHANNEL(k)                                                                              \
    Label("Channel " #k, k), FileBox(IDC_PLAYCHANNEL0 + 2 * (k), k),                               \
        Browse(IDC_PLAYCHANNEL0 + 2 * (k) + 1, k)
// The tallest dialog: OK in row 10 ends at 179, giving a height of 185. Another channel would push
// Inset, Duration and OK down by one row each.
const PlatDialogItem DLGA_04items[] = {
    QV_CHANNEL(0),
    QV_CHANNEL(1),
    QV_CHANNEL(2),
    QV_CHANNEL(3),
    QV_CHANNEL(4),
    QV_CHANNEL(5),
    QV_CHANNEL(6),
    QV_CHANNEL(7),
    Label("Inset", 8),
    Box(IDC_PLAYINSET, 8),
    Label("Duration", 9),
    Box(IDC_DURATION, 9),
    Ok(10),
};
#undef QV_CHANNEL

const PlatDialogItem DLGA_06items[] = {
    Label("Volume", 0), Box(IDC_VOLUME, 0), Label("Duration", 1), Box(IDC_DURATION, 1), Ok(2),
};

// --- Control commands

const PlatDialogItem DLGC_01items[] = {
    Label("To script", 0),
    FileBox(IDC_CMDFILE, 0),
    Browse(IDC_CMDBROWSE, 0),
    Radio(IDC_BRALWAYS, "Always", 1, 6, 50),
    Radio(IDC_BRIFVAR, "If variable", 2, 6, 50),
    Box(IDC_BRVARIABLE, 2, 58, 24),
    Label("is equal to", 2, 88, 44),
    Box(IDC_BRVALUE, 2, 136, kRight - 136),
    Check(IDC_BRRETURN, "Return after branch", 3),
    Ok(4),
};

const PlatDialogItem DLGC_02items[] = {
    Label("Subroutine", 0),
    FileBox(IDC_CMDFILE, 0),
    Browse(IDC_CMDBROWSE, 0),
    Label("Paramater 1", 1),
    Box(IDC_CALLPARAM1, 1, 58, kRight - 58),
    Label("Paramater 2", 2),
    Box(IDC_CALLPARAM2, 2, 58, kRight - 58),
    Check(IDC_CALLBACKGROUND, "Background", 3, 6, 80),
    Check(IDC_CALLNOTREADY, "Not ready", 3, 104, 80),
    Ok(4),
};

const PlatDialogItem DLGC_03items[] = {
    Label("Cursor", 0),
    FileBox(IDC_CMDFILE, 0),
    Browse(IDC_CMDBROWSE, 0),
    Ok(1),
};

const PlatDialogItem DLGC_06items[] = {
    LeftLabel("X coord", 0),
    LeftBox(IDC_CURSORX, 0),
    RightLabel("Y coord", 0),
    RightBox(IDC_CURSORY, 0),
    Ok(1),
};

// The template brings an empty list, so its choices have to be filled in by code. DLGC_09 uses the
// same id and layout and differs only in its label.
const PlatDialogItem DLGC_07items[] = {
    Label("Free", 0),
    DropList(IDC_FREERESTORE, 0, 58, 60),
    Ok(1),
};

// The four buttons differ in width to suit their texts, and the last takes what is left, 158 to
// 201.
const PlatDialogItem DLGC_08items[] = {
    Label("Menu", 0),
    FileBox(IDC_CMDFILE, 0),
    Browse(IDC_CMDBROWSE, 0),
    Radio(IDC_MENUON, "On", 1, 6, 40),
    Radio(IDC_MENUOFF, "Off", 1, 48, 40),
    Radio(IDC_MENUONWAIT, "On, with wait", 1, 90, 66),
    Radio(IDC_MENUWAIT, "Wait", 1, 158, kRight - 158),
    Label("Timeout", 2),
    Box(IDC_MENUTIMEOUT, 2),
    Ok(3),
};

const PlatDialogItem DLGC_09items[] = {
    Label("Restore", 0),
    DropList(IDC_FREERESTORE, 0, 58, 60),
    Ok(1),
};

// Off and OK share row 3: Off ends at 96 and OK starts at 151, which saves a row.
const PlatDialogItem DLGC_11items[] = {
    Label("Device, Baud", 0),
    Box(IDC_TOUCHDEVICE, 0, 58, kRight - 58),
    Radio(IDC_TOUCHPOINT, "On point", 1, 6, 90),
    Radio(IDC_TOUCHSTREAM, "On stream", 1, 104, 90),
    Radio(IDC_TOUCHPOINTCAL, "On point (cal)", 2, 6, 90),
    Radio(IDC_TOUCHSTREAMCAL, "On stream (cal)", 2, 104, 90),
    Radio(IDC_TOUCHOFF, "Off", 3, 6, 90),
    Ok(3),
};

// Six buttons form one choice, and the boxes in a row belong to the button at its left. Each box
// has its own id, so what is typed for one action is not mixed up with another. The columns run 6
// to 68, 70 to 100, 104 to 168 and 170 to 201.
const PlatDialogItem DLGC_12items[] = {
    Radio(IDC_VARSET, "Set variable", 0, 6, 62),
    Box(IDC_VARSETBOX, 0, 70, 30),
    Label("to value/variable", 0, 104, 64),
    Box(IDC_VARSETVALUE, 0, 170, kRight - 170),
    Radio(IDC_VARADD, "Add", 1, 6, 62),
    Box(IDC_VARADDVALUE, 1, 70, 30),
    Label("to variable", 1, 104, 64),
    Box(IDC_VARADDTO, 1, 170, kRight - 170),
    Radio(IDC_VARSAVE, "Save variable", 2, 6, 62),
    Box(IDC_VARSAVEBOX, 2, 70, 30),
    Radio(IDC_VARLOAD, "Load variable", 3, 6, 62),
    Box(IDC_VARLOADBOX, 3, 70, 30),
    Radio(IDC_VARSAVEALL, "Save all", 4, 6, 62),
    Radio(IDC_VARLOADALL, "Load all", 4, 70, 62),
    Ok(5),
};

// The templates that share a layout.
constexpr const auto& DLGV_02items = dlgfile;
// These are references to arrays, not pointers: QV_TEMPLATE applies sizeof and Height to the name,
// and both need the array type to get the number of controls right.
constexpr const auto& DLGV_06items = dlgfileduration;
constexpr const auto& DLGV_09items = dlgfile;
constexpr const auto& DLGV_10items = dlgduration;
constexpr const auto& DLGV_11items = dlgfileduration;
constexpr const auto& DLGV_12items = dlgfile;
// DLGV_13, DLGV_25, DLGC_04, DLGC_05 and DLGC_10 share dlgonoff, including its ids, so code that
// handles IDC_ON and IDC_OFF can serve all five.
constexpr const auto& DLGV_13items = dlgonoff;
constexpr const auto& DLGV_14items = dlgfile;
constexpr const auto& DLGV_17items = dlgfilexy;
constexpr const auto& DLGV_18items = dlgduration;
constexpr const auto& DLGV_19items = dlgfile;
constexpr const auto& DLGV_21items = dlgcolour;
constexpr const auto& DLGV_23items = dlgcolour;
constexpr const auto& DLGV_24items = dlgfilexy;
constexpr const auto& DLGV_25items = dlgonoff;
constexpr const auto& DLGA_03items = dlgduration;
constexpr const auto& DLGC_04items = dlgonoff;
constexpr const auto& DLGC_05items = dlgonoff;
constexpr const auto& DLGC_10items = dlgonoff;

} // namespace

// Every dialog of the command table, its caption from there and its controls
// from TEMPLATEitems above: DLGV_01template, ... DLGV_05template, ..., the
// template's name and "template" (every one: docs/generated-names.txt).
#define QV_TEMPLATE(type, listname, name, caption, kw)                                             \
    static const PlatDialogTemplate name##template = {                                             \
        #name,                                                                                     \
        caption,                                                                                   \
        20,                                                                                        \
        20,                                                                                        \
        kWidth,                                                                                    \
        Height(name##items),                                                                       \
        "MS Sans Serif",                                                                           \
        8,                                                                                         \
        name##items,                                                                               \
        static_cast<int>(sizeof name##items / sizeof name##items[0])};
// An entry named DLGV_01 becomes DLGV_01template, with the string "DLGV_01" as its name and
// DLGV_01items as its controls. The controls are placed in dialog units, which scale with the
// font, so changing the font or its size resizes every dialog.
QV_COMMAND_DIALOGS(QV_TEMPLATE)
#undef QV_TEMPLATE

// The address of each TEMPLATEtemplate above, in the table's order.
const PlatDialogTemplate* const cmddlgtemplates[] = {
#define QV_TEMPLATE_ADDRESS(type, listname, name, ...) &name##template,
    QV_COMMAND_DIALOGS(QV_TEMPLATE_ADDRESS)
#undef QV_TEMPLATE_ADDRESS
};
// Taken from the array, so it follows the command table when entries are added or removed.
const int cmddlgtemplatecount =
    static_cast<int>(sizeof cmddlgtemplates / sizeof cmddlgtemplates[0]);

// The name must match exactly, case included, and without the "template" ending: "DLGV_01". A null
// or unknown name gives null, which callers have to expect. The template found is static, so it
// stays valid and must not be freed.
const PlatDialogTemplate* CmdDialogTemplate(const char* name) {
    if (!name) return nullptr;
    for (const PlatDialogTemplate* t : cmddlgtemplates)
        if (std::strcmp(t->name, name) == 0) return t;
    return nullptr;
}
