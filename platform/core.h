// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the windowing layer: the records the core keeps for every window and
// control, and the interface a backend (Qt or headless) implements. Only
// platform/ includes this; the modules see platform.h.
#pragma once

#include "platform/drawop.h"
#include "platform/platform.h"

#include <QImage>
#include <map>
#include <string>
#include <vector>

struct PlatMenuState {
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    bool hastext = false; // text replaces the resource's item text
    std::string text;
};

struct PlatWindow {
    bool alive = true;
    bool isdialog = false;
    bool iscontrol = false;
    PlatControlKind kind = PlatControlKind::Static;
    std::string classname;
    WindowProc proc = nullptr;
    bool dblclks = false;
    bool hasbackground = false;
    Colour background = 0;
    PlatWindow* parent = nullptr;
    std::vector<PlatWindow*> children;
    int id = 0;
    unsigned style = 0;
    PlatRect rect{0, 0, 0, 0}; // in the parent's client coordinates (screen for top level)
    std::string text;
    std::string tooltip;
    bool modified = false;  // a top level's mark of unsaved work
    std::string status;     // a window's status line: a passing message, "" for none
    std::string accname;    // for screen readers; "" when a label names it
    bool highlight = false; // an edit box marked as the one that matters now
    int check = 0;
    std::vector<std::string> items;
    std::map<std::string, std::string> itemtips; // a list's tips, by item text
    int cursel = -1;
    int scrollmin = 0, scrollmax = 100, scrollpos = 0;
    int limit = 0;       // edit: 0 = no limit
    int columnwidth = 0; // multi-column list, in pixels: 0 = the backend's own
    bool enabled = true;
    bool visible = false;
    bool invalid = false;
    bool eraseasked = false;
    bool painting = false;
    QImage image; // the persistent backing image, client size, RGB32
    // Where the backend shows the window on a scaled screen, the same drawing
    // again at the screen's own pixels (its device pixel ratio is scale):
    // text is drawn there at full resolution, everything else pixel for
    // pixel as in image, widened to the device pixels each covers. Null at
    // scale 1, and image stays what every reader and test sees.
    QImage sharp;
    double scale = 1.0;
    // A bitmap drawn on a backend that defers the conversion: its source rows
    // (blue, green, red), kept until something reads or draws over the image.
    std::vector<unsigned char> pendingbits;
    PlatRect pendingrect{0, 0, 0, 0}; // where in the image, already cut to it
    bool pending = false;
    std::vector<DrawOp> ops; // recorded only where the backend asks for it
    const PlatMenuResource* menu = nullptr;
    std::map<int, PlatMenuState> menustate;
    const PlatAccelResource* accel = nullptr;
    bool dialogended = false;
    intptr_t dialogresult = 0;
    const PlatDialogTemplate* tmpl = nullptr;
    PlatWindow* owner = nullptr; // a dialog's owner (not its parent: a dialog is a top level)
    void* backenddata = nullptr; // the backend's widget
    bool fullscreen = false;
    bool acceptfiles = false; // takes files dropped on it (PlatDragAcceptFiles)
    // The pointer over the window: a picture of its own (width 0 for the
    // arrow), and where a program last put it.
    int pointerw = 0, pointerh = 0;
    std::vector<unsigned char> pointerbgra;
    int pointerx = -1, pointery = -1;
};

// What a record change means to a backend.
enum class PlatChange {
    Text,
    Check,
    Enabled,
    Visible,
    Geometry,
    Items,
    Selection,
    Scroll,
    Limit,
    Columns, // a multi-column list's column width
    ToolTip,
    ItemTips, // a list's tips of its items
    AccessibleName,
    Highlight,
    Status, // a window's status line
};

// A backend shows the records and runs what waits for a person. The core calls
// it after it changed a record; the backend turns input back into core calls.
class PlatBackendImpl {
  public:
    virtual ~PlatBackendImpl() = default;
    virtual void Created(PlatWindow* w) = 0;
    virtual void Destroyed(PlatWindow* w) = 0; // record stays until shutdown
    virtual void Changed(PlatWindow* w, PlatChange what) = 0;
    virtual void MenuChanged(PlatWindow* w) = 0;
    // Only the state of item id changed (its mark, greying, visibility or text).
    virtual void MenuItemChanged(PlatWindow* w, int id) {
        (void)id;
        MenuChanged(w);
    }
    virtual void FocusChanged(PlatWindow* w) = 0; // the core's focus moved to w (or null)
    virtual void Invalidated(PlatWindow* w) = 0;  // a WM_PAINT is due
    virtual void ImageChanged(PlatWindow* w) = 0; // drawing outside painting: show it now
    virtual void MessagePosted() = 0;
    virtual int RunMessageLoop() = 0;
    virtual void QuitPosted(int code) = 0;
    virtual int MessageBox(PlatWindow* owner, const char* text, const char* title,
                           unsigned flags) = 0;
    // The chosen path; false when cancelled.
    virtual bool FileDialog(const PlatFileDialogRequest& req, std::string* chosen) = 0;
    // Runs the dialog until PlatEndDialog ended it.
    virtual void RunDialog(PlatWindow* dlg) = 0;
    virtual void DialogEnded(PlatWindow* dlg) = 0;
    virtual bool StartTimer(PlatWindow* w, int id, unsigned ms) = 0;
    virtual void StopTimer(PlatWindow* w, int id) = 0;
    virtual uint32_t TickCount() = 0;
    virtual void ShowTextFile(PlatWindow* owner, const char* path, const char* title,
                              const std::string& text) = 0;
    virtual void ShowHelp(PlatWindow* owner, const char* title, const char* text,
                          const std::vector<std::string>& picturedirs) = 0;
    virtual bool RecordsOps() const = 0;
    // True when a bitmap copy may stay unconverted until the image is looked
    // at (CoreSettleImage); a backend that shows every copy at once says no.
    virtual bool DefersBitmaps() const { return false; }
    // False when nobody will ever read the windows' images: drawing then
    // leaves them alone and is only recorded.
    virtual bool KeepsImages() const { return true; }
    virtual void ScreenSize(int* width, int* height) = 0;
    virtual void FullScreenChanged(PlatWindow*) {}
    virtual void AcceptFilesChanged(PlatWindow*) {}
    virtual void PointerChanged(PlatWindow*, bool /*moved*/) {}
    // The chosen id, 0 when dismissed.
    virtual int PopupMenu(PlatWindow* owner, const std::vector<PlatPopupItem>& items, int x,
                          int y) = 0;
    virtual int Print(PlatWindow* owner, const char* title, const char* document,
                      const char* pdfname, PlatPrintRender render, void* context) = 0;
    // A file is watched now (PlatWatchFile), or no longer: told once a path,
    // however many watches it has. A backend that hears of changes calls
    // PlatLookAtWatchedFiles when one may have happened.
    virtual void WatchPath(const std::string& /*path*/, bool /*on*/) {}
    // Settings: kept in memory unless the backend keeps them somewhere.
    virtual int GetSetting(const std::string& key, int fallback);
    virtual void SetSetting(const std::string& key, int value);
    virtual bool GetSettingText(const std::string& key, std::string* value);
    virtual void SetSettingText(const std::string& key, const std::string& value);
};

PlatBackendImpl* MakeHeadlessBackend();

// A backend outside the core (platform_qt) registers its maker before main
// runs; PlatInit calls it, PlatShutdown calls release after deleting it. The
// maker returns null when the backend cannot start.
using PlatBackendMaker = PlatBackendImpl* (*)(int* argc, char** argv);
using PlatBackendRelease = void (*)();
void PlatRegisterBackend(PlatBackend kind, PlatBackendMaker make, PlatBackendRelease release);

// Core services the backends use.
PlatBackendImpl* CoreBackend();
bool CoreLive(WindowHandle w); // a record that is not destroyed
WindowHandle CoreTopLevel(WindowHandle w);
bool CoreShown(WindowHandle w); // visible with every ancestor
// Delivers posted messages; returns how many.
int CoreDeliverPosted();
bool CorePostedPending();
// Delivers WM_PAINT to invalid shown windows; returns how many.
int CoreDeliverPaints();
void CorePaintNow(WindowHandle w); // WM_PAINT if invalid
bool CoreQuit(int* code);
void CoreNotifyParent(WindowHandle control, unsigned code);
// Input from a backend, with the core's rules (auto check boxes, focus
// notifications in order, the owner's scroll position).
void CoreClick(WindowHandle control);
void CoreUserText(WindowHandle control, const char* text);
void CoreUserFocus(WindowHandle control); // null: focus left our controls
void CoreUserSelect(WindowHandle control, int index);
void CoreUserDoubleClick(WindowHandle control, int index);
void CoreUserScroll(WindowHandle bar, unsigned code, int pos);
void CoreUserMouse(WindowHandle w, unsigned msg, int x, int y, WParam keys);
// The wheel over w: WM_MOUSEWHEEL to it.
void CoreUserWheel(WindowHandle w, int x, int y, int delta, WParam keys);
bool CoreUserKey(WindowHandle top, int key); // true when an accelerator took it
// A key no accelerator took, pressed in top: WM_KEYDOWN as platform.h says.
// True when the procedure took it.
bool CoreUserKeyDown(WindowHandle top, int vk, unsigned mods);
void CoreUserClose(WindowHandle w);
// Files dropped on a top-level window: WM_DROPFILES when it takes them.
// False when it does not.
bool CoreUserDropFiles(WindowHandle w, const std::vector<std::string>& paths);
void CoreUserMenu(WindowHandle top, int id);
void CoreEnsureImage(WindowHandle w);
// At shutdown: no file is watched any more (watch.cpp).
void CoreForgetWatches();
// The device pixels a logical pixel of w takes on the backend's screen. A
// change remakes the sharp image from the plain one and asks for a paint.
void CoreSetScale(WindowHandle w, double scale);
// The device pixel where logical coordinate v of a window at scale s
// begins; a logical pixel v covers [CoreDevicePixel(v), CoreDevicePixel(v + 1)).
int CoreDevicePixel(int v, double scale);

// Drawing contexts (draw.cpp).
DrawContext* CoreMakeDC(WindowHandle w, bool paint);
void CoreFreeDC(DrawContext* dc);
void CoreFillImage(WindowHandle w, Colour c);
// Turns a deferred bitmap into the image's pixels. Everything that reads the
// image or draws on it outside PlatDrawBitmap calls this first.
void CoreSettleImage(WindowHandle w);
Colour CoreImagePixel(WindowHandle w, int x, int y);
// The sharp image made anew from the plain one, each pixel widened.
void CoreSharpFromImage(WindowHandle w);
