// SPDX-License-Identifier: GPL-3.0-or-later
// Quorvane's windowing layer: windows with window procedures, child controls,
// messages, modal dialogs built from templates, message boxes, file dialogs,
// drawing, timers, menus, accelerators, a text viewer, a help viewer and file
// access. The modules see only this header. The core keeps every window and
// control as a record; a backend (Qt, or the headless twin used by tests)
// shows the records and turns input into messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Basic types

struct PlatWindow;
using WindowHandle = PlatWindow*;
struct DrawContext;
struct PlatFont;
using FontHandle = PlatFont*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// A window procedure. Dialog procedures have the same shape and return
// non-zero when they handled the message.
using WindowProc = LResult (*)(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
using DialogProc = WindowProc;

// 0x00BBGGRR, as the picture planes' colours are usually written.
using Colour = uint32_t;
constexpr Colour PlatRGB(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned PlatRed(Colour c) {
    return c & 0xFFu;
}
constexpr unsigned PlatGreen(Colour c) {
    return (c >> 8) & 0xFFu;
}
constexpr unsigned PlatBlue(Colour c) {
    return (c >> 16) & 0xFFu;
}

struct PlatRect {
    int left, top, right, bottom; // right and bottom exclusive
};

constexpr unsigned LoWord(uintptr_t v) {
    return static_cast<unsigned>(v & 0xFFFFu);
}
constexpr unsigned HiWord(uintptr_t v) {
    return static_cast<unsigned>((v >> 16) & 0xFFFFu);
}
// Mouse positions travel in lParam: x in the low 16 bits, y in the high 16 bits.
constexpr LParam MakeLParam(int lo, int hi) {
    return static_cast<LParam>((static_cast<uint32_t>(lo) & 0xFFFFu) |
                               ((static_cast<uint32_t>(hi) & 0xFFFFu) << 16));
}
constexpr WParam MakeWParam(unsigned lo, unsigned hi) {
    return static_cast<WParam>((lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16));
}
// The signed coordinates of a mouse message.
constexpr int GetXLParam(LParam lp) {
    return static_cast<int16_t>(lp & 0xFFFF);
}
constexpr int GetYLParam(LParam lp) {
    return static_cast<int16_t>((lp >> 16) & 0xFFFF);
}

// ---------------------------------------------------------------------------
// Messages

constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_SETFOCUS = 0x0007;
// A key the accelerators did not take, to the window with the focus, or for
// a control with the focus to its parent: wParam the key (VK_UP...) low and
// the modifiers held (MK_SHIFT, MK_CONTROL) high; lParam the control, or
// null. Non-zero from the procedure takes the key; otherwise the control
// handles it as ever.
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010; // also a dialog's close box
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_INITDIALOG = 0x0110;
constexpr unsigned WM_COMMAND = 0x0111; // wParam: id low, notification high; lParam: control
constexpr unsigned WM_TIMER = 0x0113;   // wParam: timer id
constexpr unsigned WM_VSCROLL = 0x0115; // wParam: code low, position high; lParam: scroll bar
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
// The wheel turned over a window: wParam the keys held (MK_*) low and the
// turn high (GetWheelDelta), lParam the pointer in the window's client area.
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr unsigned WM_DROPFILES = 0x0233; // wParam: how many files (PlatDroppedFile)
constexpr unsigned WM_USER = 0x0400;

// Keys held during a mouse message (its wParam).
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;

// Notification codes (high word of WM_COMMAND's wParam).
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned EN_SETFOCUS = 0x0100;
constexpr unsigned EN_KILLFOCUS = 0x0200;
constexpr unsigned EN_CHANGE = 0x0300;
constexpr unsigned LBN_SELCHANGE = 1;
constexpr unsigned LBN_DBLCLK = 2;
constexpr unsigned CBN_SELCHANGE = 1;
constexpr unsigned CBN_EDITCHANGE = 5;

// Scroll codes (low word of WM_VSCROLL's wParam).
constexpr unsigned SB_LINEUP = 0;
constexpr unsigned SB_LINEDOWN = 1;
constexpr unsigned SB_PAGEUP = 2;
constexpr unsigned SB_PAGEDOWN = 3;
constexpr unsigned SB_THUMBPOSITION = 4; // thumb released at the position in the high word
constexpr unsigned SB_THUMBTRACK = 5;
constexpr unsigned SB_ENDSCROLL = 8;

// The turn of a WM_MOUSEWHEEL: WHEEL_DELTA a notch (finer wheels and touch
// pads bring parts of one), positive away from the user.
constexpr int WHEEL_DELTA = 120;
constexpr int GetWheelDelta(WParam wp) {
    return static_cast<int16_t>((wp >> 16) & 0xFFFF);
}

// Dialog and message box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ---------------------------------------------------------------------------
// Windows

// Window styles.
constexpr unsigned WS_OVERLAPPEDWINDOW = 0x00CF0000u; // frame, caption, menu, close box
constexpr unsigned WS_CHILD = 0x40000000u;
constexpr unsigned WS_VISIBLE = 0x10000000u;
constexpr unsigned WS_DISABLED = 0x08000000u;
constexpr unsigned WS_CLIPCHILDREN = 0x02000000u;
constexpr unsigned WS_BORDER = 0x00800000u;
constexpr unsigned WS_TABSTOP = 0x00010000u;

struct PlatWindowClass {
    const char* name;
    WindowProc proc;
    bool dblclks;       // deliver WM_LBUTTONDBLCLK (otherwise a second down)
    bool hasbackground; // erase to background on invalidation with erase
    Colour background;
};

int PlatRegisterClass(const PlatWindowClass* wc); // 0 or -1

// A top-level (parent null) or child window of a registered class. The class
// procedure gets WM_CREATE before this returns (returning -1 from it refuses
// the window). Width and height are the client area's; a top-level window's
// frame and menu bar come on top. A window is painted first once it shows.
WindowHandle PlatCreateWindow(const char* classname, const char* title, unsigned style, int x,
                              int y, int width, int height, WindowHandle parent, int id);
void PlatShowWindow(WindowHandle hwnd, bool show);
bool PlatIsWindowVisible(WindowHandle hwnd); // shown itself (its parent aside)
void PlatDestroyWindow(WindowHandle hwnd);   // WM_DESTROY to it and its children
bool PlatIsWindow(WindowHandle hwnd);
void PlatMoveWindow(WindowHandle hwnd, int x, int y, int width, int height);
void PlatGetClientRect(WindowHandle hwnd, PlatRect* rect);
// The window's place in its parent's client area (the screen for a top level).
void PlatGetWindowRect(WindowHandle hwnd, PlatRect* rect);
void PlatGetScreenSize(int* width, int* height);
WindowHandle PlatGetParent(WindowHandle hwnd);
int PlatGetDlgCtrlID(WindowHandle hwnd);
WindowHandle PlatGetDlgItem(WindowHandle parent, int id);

LResult PlatSendMessage(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
bool PlatPostMessage(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);
void PlatPostQuitMessage(int exitcode);
// Runs the message loop until the quit message; returns its exit code.
int PlatRunMessageLoop();
LResult PlatDefWindowProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam lparam);

// ---------------------------------------------------------------------------
// Controls

enum class PlatControlKind {
    PushButton,
    DefPushButton,
    Edit,
    ScrollBarV,
    Static,     // a label
    BlackFrame, // a black frame drawn as a line
    GroupBox,
    CheckBox,     // kept by hand: the owner checks it
    AutoCheckBox, // toggles itself when clicked
    RadioButton,
    AutoRadioButton,
    ListBox,
    ComboDropDown, // drop-down list with an edit field
    ComboDropList, // drop-down list only
};

// Control styles (combine with WS_ flags).
constexpr unsigned ES_RIGHT = 0x0002u;
constexpr unsigned ES_READONLY = 0x0800u;
constexpr unsigned ES_AUTOHSCROLL = 0x0080u;
constexpr unsigned ES_NOBORDER = 0x1000u;
constexpr unsigned LBS_SORT = 0x0002u;
constexpr unsigned LBS_NOTIFY = 0x0001u;
constexpr unsigned LBS_MULTICOLUMN = 0x0200u;

// Controls are visible from the start (PlatShowWindow hides one).
WindowHandle PlatCreateControl(WindowHandle parent, PlatControlKind kind, int id, const char* text,
                               int x, int y, int width, int height, unsigned style);

// Texts and states set by the program notify nobody; only input (the user,
// or the headless driver's calls) sends EN_CHANGE, BN_CLICKED and the rest.
void PlatSetWindowText(WindowHandle hwnd, const char* text);
// A top-level window's mark of unsaved work, which the desktop shows beside
// its title (the title's own text stays as it is).
void PlatSetWindowModified(WindowHandle hwnd, bool modified);
bool PlatIsWindowModified(WindowHandle hwnd);
// The text shown when the mouse rests over a window; "" for none.
void PlatSetToolTip(WindowHandle hwnd, const char* text);
int PlatGetToolTip(WindowHandle hwnd, char* buf, int bufsize); // length copied
// A window's status line: a passing message along its foot (the sound's
// state), shown for a few seconds by a backend with a screen; "" clears it.
// The record keeps the last text.
void PlatSetStatusText(WindowHandle hwnd, const char* text);
int PlatGetStatusText(WindowHandle hwnd, char* buf, int bufsize); // length copied
// The name a screen reader gives a control that no label beside it names
// (a cell of a grid); "" leaves the naming to the label.
void PlatSetAccessibleName(WindowHandle hwnd, const char* name);
int PlatGetAccessibleName(WindowHandle hwnd, char* buf, int bufsize); // length copied
// An edit box shown in the selection's colours, as the one that matters now
// (the line playback is at); its text and input stay as they are.
void PlatSetHighlight(WindowHandle hwnd, bool on);
bool PlatIsHighlighted(WindowHandle hwnd);
int PlatGetWindowText(WindowHandle hwnd, char* buf, int bufsize); // length copied
void PlatSetDlgItemText(WindowHandle dlg, int id, const char* text);
int PlatGetDlgItemText(WindowHandle dlg, int id, char* buf, int bufsize);
void PlatSetDlgItemInt(WindowHandle dlg, int id, int value, bool issigned);
int PlatGetDlgItemInt(WindowHandle dlg, int id, bool* ok, bool issigned);
void PlatCheckDlgButton(WindowHandle dlg, int id, int checked);
int PlatIsDlgButtonChecked(WindowHandle dlg, int id);
void PlatEnableWindow(WindowHandle hwnd, bool enable);
bool PlatIsWindowEnabled(WindowHandle hwnd);
WindowHandle PlatSetFocus(WindowHandle hwnd); // returns the window that had it
WindowHandle PlatGetFocus();
void PlatEditSetLimit(WindowHandle edit, int maxchars);

void PlatSetScrollRange(WindowHandle bar, int minpos, int maxpos, bool redraw);
void PlatSetScrollPos(WindowHandle bar, int pos, bool redraw);
int PlatGetScrollPos(WindowHandle bar);

// List boxes and combo boxes: indices from 0, -1 for none.
int PlatListAddString(WindowHandle list, const char* text); // index it landed at
int PlatListGetCount(WindowHandle list);
int PlatListGetCurSel(WindowHandle list);
void PlatListSetCurSel(WindowHandle list, int index);
int PlatListGetText(WindowHandle list, int index, char* buf, int bufsize); // -1 if no item
void PlatListReset(WindowHandle list);
void PlatListSetColumnWidth(WindowHandle list, int width);
void PlatListSetItemHeight(WindowHandle list, int height);
// The tip shown over the list's item whose text is item, wherever sorting
// puts it; "" for none. Kept until the list is reset.
void PlatListSetItemTip(WindowHandle list, const char* item, const char* tip);
int PlatListGetItemTip(WindowHandle list, int index, char* buf, int bufsize); // length copied

int PlatComboAddString(WindowHandle combo, const char* text);
int PlatComboGetCount(WindowHandle combo);
int PlatComboGetCurSel(WindowHandle combo);
void PlatComboSetCurSel(WindowHandle combo, int index); // also sets the edit text
int PlatComboGetText(WindowHandle combo, int index, char* buf, int bufsize);
void PlatComboReset(WindowHandle combo);
// A combo box's edit text is read and set with PlatGetWindowText/PlatSetWindowText.

// ---------------------------------------------------------------------------
// Menus and accelerators

enum class PlatMenuKind { Item, Separator, Popup, EndPopup };
struct PlatMenuItem {
    PlatMenuKind kind;
    int id;           // command id of an Item
    const char* text; // "&" marks the mnemonic; "\t" leads the accelerator text
};
struct PlatMenuResource {
    const char* name;
    const PlatMenuItem* items;
    int count;
};
void PlatSetMenu(WindowHandle hwnd, const PlatMenuResource* menu);
void PlatCheckMenuItem(WindowHandle hwnd, int id, bool checked);
void PlatEnableMenuItem(WindowHandle hwnd, int id, bool enabled); // disabled items are greyed
// Whether an item shows at all (the unused places of a list of recent files).
void PlatShowMenuItem(WindowHandle hwnd, int id, bool visible);
bool PlatIsMenuItemVisible(WindowHandle hwnd, int id);
bool PlatIsMenuItemChecked(WindowHandle hwnd, int id);
bool PlatIsMenuItemEnabled(WindowHandle hwnd, int id);
// Replaces an item's text (with its "\t" accelerator text); null gives back
// the resource's text.
void PlatSetMenuItemText(WindowHandle hwnd, int id, const char* text);
int PlatGetMenuItemText(WindowHandle hwnd, int id, char* buf, int bufsize); // length copied

// Keys of an accelerator: a control character ('X' - 64 for Ctrl+X) or one
// of these.
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_F1 = 0x70;
constexpr int VK_F5 = 0x74;
constexpr int VK_F11 = 0x7A;
// Keys that WM_KEYDOWN brings (besides VK_RETURN and VK_ESCAPE).
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_BACK = 0x108; // Backspace, apart from Ctrl+H
constexpr int VK_APPS = 0x5D;  // the Menu key
constexpr int VK_F10 = 0x79;
// Plus and minus, on the main keyboard (Ctrl+= is taken for Ctrl+plus, as on
// keyboards where plus is shifted) or the keypad; these come only with Ctrl
// held, so typing them stays the controls'.
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
// With Alt held: added to the key.
constexpr int ACCEL_ALT = 0x10000;
// With Shift held (for keys that have no shifted character: F5); Ctrl, for
// a key that is no letter.
constexpr int ACCEL_SHIFT = 0x20000;
constexpr int ACCEL_CTRL = 0x40000;
struct PlatAccel {
    int key;
    int cmd;
};
struct PlatAccelResource {
    const char* name;
    const PlatAccel* accels;
    int count;
};
// Keys are translated for this window before any control sees them.
void PlatSetAccelerators(WindowHandle hwnd, const PlatAccelResource* table);

// ---------------------------------------------------------------------------
// Modal dialogs

struct PlatDialogItem {
    PlatControlKind kind;
    int id;
    const char* text;
    int x, y, cx, cy; // dialog units
    unsigned style;
    // For a box that no label before it names: what a screen reader calls it.
    const char* name = nullptr;
};
struct PlatDialogTemplate {
    const char* name;
    const char* caption;
    int x, y, cx, cy; // dialog units
    const char* fontface;
    int fontsize;
    const PlatDialogItem* items;
    int count;
};
// Runs a modal dialog: builds the controls, sends WM_INITDIALOG (lParam is
// initparam), then runs a nested loop until PlatEndDialog. The close box sends
// WM_CLOSE to the procedure. Returns the result given to PlatEndDialog, or -1
// when the dialog could not be made.
intptr_t PlatDialogBox(void* hinst, const PlatDialogTemplate* tmpl, WindowHandle owner,
                       DialogProc proc, LParam initparam);
void PlatEndDialog(WindowHandle dlg, intptr_t result);
// The one conversion from dialog units to pixels for the whole program:
// x * 6 / 4 and y * 13 / 8 (an 8-point font's average character is 6 x 13).
void PlatDialogUnitsToPixels(int* x, int* y);

// ---------------------------------------------------------------------------
// Message boxes

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONHAND = 0x10; // stop / error
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_BUTTONMASK = 0x0F;
constexpr unsigned MB_ICONMASK = 0xF0;

// Returns IDOK, IDCANCEL, IDYES or IDNO. Closing the box answers IDCANCEL
// where there is a Cancel button, else the only button.
int PlatMessageBox(WindowHandle owner, const char* text, const char* title, unsigned flags);
// Where PlatMessageBox sends its boxes: the windowing core installs its own
// in PlatInit; a program without the core (the picture front of
// quorvane-cli) installs one that prints. With none, every box is answered
// as if closed (PlatClosedBoxAnswer).
using PlatMessageSink = int (*)(WindowHandle owner, const char* text, const char* title,
                                unsigned flags);
void PlatSetMessageSink(PlatMessageSink sink);
// The answer of a box closed without a button: Cancel where there is one,
// No for Yes/No, else OK.
inline int PlatClosedBoxAnswer(unsigned flags);

// The answer of a box nobody is there to answer (a scripted or command-line
// run): OK, else Cancel, else No.
inline int PlatDefaultAnswer(unsigned flags) {
    switch (flags & MB_BUTTONMASK) {
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

inline int PlatClosedBoxAnswer(unsigned flags) {
    return (flags & MB_BUTTONMASK) == MB_OKCANCEL ? IDCANCEL : PlatDefaultAnswer(flags);
}

// ---------------------------------------------------------------------------
// Common file dialogs

constexpr unsigned OFN_PATHMUSTEXIST = 0x0800u;
constexpr unsigned OFN_FILEMUSTEXIST = 0x1000u;
constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002u;
constexpr unsigned OFN_HIDEREADONLY = 0x0004u;

struct PlatFileDialog {
    WindowHandle owner;
    const char* filter; // pairs of NUL-terminated name and pattern, then an empty text
    int filterindex;    // 1 = first pair
    char* file;         // in: proposed name; out: the chosen path
    int filesize;
    char* filetitle; // out: the chosen name without its directory (may be null)
    int filetitlesize;
    const char* initialdir;
    unsigned flags;
    const char* title; // null: "Open" or "Save As"
};
bool PlatGetOpenFileName(PlatFileDialog* fd); // false when cancelled
bool PlatGetSaveFileName(PlatFileDialog* fd);

// What a backend is asked to show for PlatGetOpenFileName and
// PlatGetSaveFileName, with the filter string split into pairs.
// What the file dialogs offer as places (home, a title's directories),
// asked for each time one opens.
using PlatPlacesProvider = std::vector<std::pair<std::string, std::string>> (*)();
void PlatSetPlacesProvider(PlatPlacesProvider provider);
struct PlatFileDialogRequest {
    // The directories a file dialog offers at its side, as (label, bytes of
    // the directory), from the program's places provider.
    std::vector<std::pair<std::string, std::string>> places;
    bool save;
    WindowHandle owner;
    std::vector<std::pair<std::string, std::string>> filters; // name, pattern
    std::string initialdir;
    std::string proposed;
    unsigned flags;
    int filterindex = 1; // the filter shown first, from 1
    std::string title;   // empty: "Open" or "Save As"
};

// ---------------------------------------------------------------------------
// Timers and time

// One timer per window and id; setting it again restarts it. Returns 0 when
// the timer could not be started.
int PlatSetTimer(WindowHandle hwnd, int id, unsigned ms);
void PlatKillTimer(WindowHandle hwnd, int id);
uint32_t PlatGetTickCount(); // monotonic milliseconds, wrapping at 2^32

// ---------------------------------------------------------------------------
// Painting and drawing

void PlatInvalidateRect(WindowHandle hwnd, const PlatRect* rect, bool erase); // null: whole window
void PlatUpdateWindow(WindowHandle hwnd); // paint now if invalid
DrawContext* PlatBeginPaint(WindowHandle hwnd);
void PlatEndPaint(WindowHandle hwnd, DrawContext* dc);
// Drawing outside painting, on the window's own context, shown at once.
DrawContext* PlatGetDC(WindowHandle hwnd);
void PlatReleaseDC(WindowHandle hwnd, DrawContext* dc);

enum class PenStyle { Solid, Dot, Null };
enum class RasterOp { CopyPen, Not }; // Not inverts the pixels under the pen
enum class BkMode { Opaque, Transparent };

void PlatSelectPen(DrawContext* dc, PenStyle style, int width, Colour colour);
void PlatSelectNullBrush(DrawContext* dc);          // outlines are drawn with no fill
RasterOp PlatSetROP2(DrawContext* dc, RasterOp op); // returns the previous one
void PlatMoveTo(DrawContext* dc, int x, int y);
void PlatLineTo(DrawContext* dc, int x, int y); // the end point itself is not drawn
// The rectangle's outline with the pen, its inside with the brush.
void PlatRectangle(DrawContext* dc, int left, int top, int right, int bottom);
void PlatFillRect(DrawContext* dc, const PlatRect* rect, Colour colour);

Colour PlatSetTextColor(DrawContext* dc, Colour colour);
Colour PlatSetBkColor(DrawContext* dc, Colour colour);
BkMode PlatSetBkMode(DrawContext* dc, BkMode mode);
FontHandle PlatCreateFont(int height, const char* facename); // null on failure
void PlatDeleteFont(FontHandle font);
FontHandle PlatSelectFont(DrawContext* dc, FontHandle font); // null: the system font
// (x, y) is the top-left of the text; len -1 draws up to the terminator.
void PlatTextOut(DrawContext* dc, int x, int y, const char* text, int len);
// Text clipped to rect (and the rect filled with the background colour first
// when opaque is set).
void PlatExtTextOut(DrawContext* dc, int x, int y, const PlatRect* clip, bool opaque,
                    const char* text, int len);

constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
Colour PlatGetSysColor(int index);

// Copies part of a 24-bit top-down picture (rows of blue, green, red bytes,
// srcwidth pixels a row, no padding) to (destx, desty): the srcw x srch block
// whose top-left is (srcx, srcy).
void PlatDrawBitmap(DrawContext* dc, int destx, int desty, int srcw, int srch, int srcx, int srcy,
                    const unsigned char* bits, int srcwidth, int srcheight);

// The whole of a 24-bit top-down picture (rows of blue, green, red bytes, no
// padding) scaled into dest. Smooth filters; otherwise each pixel takes the
// nearest picture pixel, so whole-number scales give exact square blocks.
void PlatDrawBitmapScaled(DrawContext* dc, const PlatRect* dest, const unsigned char* bits,
                          int srcwidth, int srcheight, bool smooth);

// Where the window is shown on a scaled screen, the screen's pixels for each
// of its own (its device pixel ratio); 1 elsewhere and in the headless
// backend.
double PlatDeviceScale(DrawContext* dc);
// A picture drawn at the screen's own pixels, for a window that draws its
// own text and lines into a picture: the same 24-bit rows as
// PlatDrawBitmapScaled's, replacing only what the screen shows of the
// logical rectangle dest, pixel for pixel where the picture has the device
// pixels dest covers. The window's own picture (what PlatDrawBitmap drew
// there) stays as it is; without a scaled screen this does nothing and
// records nothing.
void PlatDrawDeviceBitmap(DrawContext* dc, const PlatRect* dest, const unsigned char* bits,
                          int devwidth, int devheight);

// The program's icon, for every window: size x size pixels 0x00RRGGBB, rows
// from the top.
void PlatSetAppIcon(const uint32_t* pixels, int size);

// ---------------------------------------------------------------------------
// Full screen, pop-up menus, settings and printing

// A top-level window filling the screen, or back to its place.
void PlatSetFullScreen(WindowHandle hwnd, bool fullscreen);
bool PlatIsFullScreen(WindowHandle hwnd);

// The pointer while it is over hwnd: a picture of width x height pixels
// (blue, green, red, alpha bytes, rows from the top, at most 256 x 256; its
// top-left the hot spot), or the arrow for null. PlatSetPointerPos moves the
// pointer to (x, y) of hwnd's client area.
void PlatSetPointerImage(WindowHandle hwnd, const unsigned char* bgra, int width, int height);
void PlatSetPointerPos(WindowHandle hwnd, int x, int y);

// A pop-up menu at (x, y) of hwnd's client area. Returns the chosen item's
// id, or 0 when the menu was dismissed. An item with id 0 is a separator.
struct PlatPopupItem {
    int id;
    const char* text;
    bool checked;
    bool enabled;
};
int PlatTrackPopupMenu(WindowHandle hwnd, const PlatPopupItem* items, int count, int x, int y);

// Small settings kept between runs: the Qt backend keeps them in the user's
// configuration, the headless one in memory for the run.
int PlatGetSetting(const char* key, int fallback);
void PlatSetSetting(const char* key, int value);
// A text setting (any bytes but NUL): its length, copied to buf (cut to
// size), or -1 when there is none.
int PlatGetSettingText(const char* key, char* buf, size_t size);
void PlatSetSettingText(const char* key, const char* value);

// Printing through the print preview, whose Print button leads to the print
// dialog. render draws the pages on the device it is given and returns the
// number of pages, or -1. PlatPrint returns 0 when the pages were printed, 1
// when the user closed the preview without printing, -1 when printing failed.
// pdfname is the file the print dialog proposes for printing to a PDF file:
// in its own directory when it has one that can be written, else in the
// current directory or the documents directory; null for "print.pdf".
// document is the printed document's own title, the PDF's Title and the
// print queue's job name (null: the file name of pdfname).
class QPagedPaintDevice;
using PlatPrintRender = int (*)(QPagedPaintDevice* device, void* context);
int PlatPrint(WindowHandle owner, const char* title, PlatPrintRender render, void* context,
              const char* pdfname = nullptr, const char* document = nullptr);

// ---------------------------------------------------------------------------
// Files dropped from the desktop

// A top-level window that accepts files gets WM_DROPFILES for a drop of
// local files, with their count in wParam.
void PlatDragAcceptFiles(WindowHandle hwnd, bool accept);
// During WM_DROPFILES: the index-th file's path, copied to buf (cut to size);
// returns its full length, or -1 past the last.
int PlatDroppedFile(int index, char* buf, size_t size);

// ---------------------------------------------------------------------------
// Watched files

// A file the program has read, watched for a change made by someone else:
// written over, replaced by another file under its name (editors save by
// renaming), deleted, or made again. Each watch has its owner's callback,
// told of every change the core sees, never inside the call that watches.
enum class PlatFileEvent { Changed, Deleted };
using PlatWatchProc = void (*)(int watch, const char* path, PlatFileEvent event, void* context);
// The path as the program names it (resolved with the case rule where only
// another spelling exists); the file need not exist yet. Returns the watch's
// id (above 0), or 0 without a path or callback. Several watches of one file
// are told alike.
int PlatWatchFile(const char* path, PlatWatchProc proc, void* context);
void PlatUnwatchFile(int watch); // 0 and unknown ids are ignored
// The file as it stands now is the one known to the watch's owner, so what
// the program wrote itself (its own save) is not told as a change.
void PlatWatchFileSeen(int watch);
// Looks at every watched file now and tells the changed ones' owners;
// returns how many watches were told. The Qt backend calls it soon after the
// system reports a change; anyone may call it as a poll (file systems whose
// changes the system does not report, the headless backend's tests).
int PlatLookAtWatchedFiles();

// ---------------------------------------------------------------------------
// Text viewer and help

// A read-only viewer window over a text file, one window per title: showing
// a title again refreshes and raises its window. Without an owner it belongs
// to the first top-level window (the main window). Returns 0, or -1 when the
// file cannot be read.
int PlatShowTextFile(WindowHandle owner, const char* path, const char* title);
// The program's own help text (the plain format of qvhelp.hlp, see
// platform/helptext.h) in the one help window: an index, links between its
// topics, Back and Forward, and Find (Ctrl+F). Its pictures are looked for
// in picturedirs (each ending in '/'), first first.
void PlatShowHelp(WindowHandle owner, const char* title, const char* text,
                  const std::vector<std::string>& picturedirs = {});

// ---------------------------------------------------------------------------
// Start-up

// HeadlessNoApp is the headless backend without an application object of its
// own, for a program that wants to start in milliseconds (quorvane-cli): text
// is recorded and its opaque box filled, but no glyphs are drawn.
enum class PlatBackend { Qt, Headless, HeadlessNoApp };
// Before any other call; -1 when the backend cannot start. The Qt backend
// lives in platform_qt, which registers itself: a program that does not link
// it gets -1 for PlatBackend::Qt. It creates the application object from
// argc/argv; the headless one needs none.
int PlatInit(PlatBackend backend, int* argc, char** argv);
void PlatShutdown();
