// SPDX-License-Identifier: GPL-3.0-or-later
// The core of the windowing layer: the records of every window and control,
// window classes, messages and the posted queue, controls, menus and
// accelerators, modal dialogs from templates, message boxes, file dialogs,
// timers, painting and the viewers. The backend only shows what the records
// say and feeds input back through the Core* calls, so window and dialog
// procedures behave alike under Qt and headless.
#include "platform/core.h"
#include "platform/decimal.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/textutil.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <strings.h>
#include <unordered_set>

namespace {

// What a registered class hands to each window made from it. PlatCreateWindow copies these fields
// into the window's record, so registering the same name again changes later windows and leaves
// existing ones as they are.
struct ClassRec {
    WindowProc proc;
    bool dblclks;
    bool hasbackground;
    Colour background;
};

// A message waiting in the queue. DestroyTree sets w to null when the target goes, and
// CoreDeliverPosted drops such entries, so a queued message cannot reach a dead window.
struct Posted {
    PlatWindow* w;
    unsigned msg;
    WParam wp;
    LParam lp;
};

// Null until PlatInit succeeds and again after PlatShutdown. Most calls test it, so the records
// can still be read and changed without one.
PlatBackendImpl* backend = nullptr;
PlatBackend backendkind = PlatBackend::Headless;
QGuiApplication* ownapp = nullptr; // the headless backend's own, for text
// Constant-initialised, so a registration from another library's static
// initialiser cannot be lost to initialisation order.
PlatBackendMaker qtmaker = nullptr;
// Called by PlatShutdown after the backend it belongs to has been deleted, and only when the
// program ran on the Qt backend.
PlatBackendRelease qtrelease = nullptr;
std::vector<PlatWindow*> windows; // every record ever made, freed at shutdown
// The records that are still windows. A destroyed record leaves this set at once but stays
// allocated in the list above until shutdown, so its address is not handed to a new window
// meanwhile and a stale handle cannot pass for another one.
std::unordered_set<PlatWindow*> live;
std::map<std::string, ClassRec> classes;
// Filled by PlatPostMessage and emptied from the front by CoreDeliverPosted, so messages arrive in
// the order they were posted.
std::deque<Posted> posted;
// Set by PlatPostQuitMessage and cleared when the message loop returns or the layer shuts down.
// The code beside it is kept after that.
bool quitposted = false;
int quitcode = 0;
// The one window or control that has the focus, or null. MoveFocus changes it with notifications;
// DestroyTree just clears it.
PlatWindow* focus = nullptr;

// QGuiApplication keeps references to its argument count and vector for its whole life, so these
// are static rather than locals of PlatInit.
int appargc = 1;
char appname[] = "quorvane";
char* appargv[] = {appname, nullptr};

// False for null, for a dead handle and for a plain window, so callers need no other check before
// they use the record as that kind of control.
bool IsKind(PlatWindow* w, PlatControlKind k) {
    return CoreLive(w) && w->iscontrol && w->kind == k;
}
bool IsList(PlatWindow* w) {
    return IsKind(w, PlatControlKind::ListBox);
}
bool IsCombo(PlatWindow* w) {
    return IsKind(w, PlatControlKind::ComboDropDown) || IsKind(w, PlatControlKind::ComboDropList);
}
// The kinds that carry a check mark. Push buttons are left out, so the check calls below ignore
// them.
bool IsButtonLike(PlatWindow* w) {
    if (!CoreLive(w) || !w->iscontrol) return false;
    switch (w->kind) {
    case PlatControlKind::CheckBox:
    case PlatControlKind::AutoCheckBox:
    case PlatControlKind::RadioButton:
    case PlatControlKind::AutoRadioButton:
        return true;
    default:
        return false;
    }
}

// Tells the backend that a record has changed. Call it after the field is written, since the
// backend shows what the record says. It does nothing for a window destroyed in the meantime, so
// it may follow a message that could have ended the window.
void Changed(PlatWindow* w, PlatChange what) {
    if (backend && CoreLive(w)) backend->Changed(w, what);
}

int Width(const PlatWindow* w) {
    return std::max(0, w->rect.right - w->rect.left);
}
int Height(const PlatWindow* w) {
    return std::max(0, w->rect.bottom - w->rect.top);
}

// Sizes are held to 0..16384 and positions to the signed 16-bit range before they are added, so
// right and bottom cannot overflow: the largest is 32767 + 16384 = 49151. A negative width becomes
// 0.
PlatRect MakeRect(int x, int y, int width, int height) {
    width = std::clamp(width, 0, 16384);
    height = std::clamp(height, 0, 16384);
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    return PlatRect{x, y, x + width, y + height};
}

// Makes a record, links it under its parent and enters it in both lists. The windows list owns it
// until PlatShutdown; callers must not delete it. A dead parent is treated as none, which makes
// the record top-level, so callers that want a refusal check first.
PlatWindow* NewRecord(PlatWindow* parent) {
    auto* w = new PlatWindow;
    w->parent = CoreLive(parent) ? parent : nullptr;
    if (w->parent) w->parent->children.push_back(w);
    windows.push_back(w);
    live.insert(w);
    return w;
}

// Moves the core's focus; kill-focus to the old one before set-focus to the
// new, as the procedures expect.
void MoveFocus(PlatWindow* to, bool tellbackend) {
    // Null is let through, since it means that nothing has the focus; a dead handle is refused.
    if (to && !CoreLive(to)) return;
    if (to == focus) return;
    PlatWindow* old = focus;
    focus = to;
    // The new focus is already recorded here, so a procedure that asks during kill-focus sees
    // where it is going. Edit controls report through their parent, and windows with a procedure
    // get the message themselves.
    if (CoreLive(old)) {
        if (IsKind(old, PlatControlKind::Edit))
            CoreNotifyParent(old, EN_KILLFOCUS);
        else if (!old->iscontrol && old->proc)
            PlatSendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    // The kill-focus handler may have called PlatSetFocus. That inner call has already done its
    // own notifying, and going on would announce a focus that no longer holds.
    if (focus != to) return; // a procedure moved it again
    if (CoreLive(to)) {
        if (IsKind(to, PlatControlKind::Edit))
            CoreNotifyParent(to, EN_SETFOCUS);
        else if (!to->iscontrol && to->proc)
            PlatSendMessage(to, WM_SETFOCUS, 0, 0);
    }
    // Skipped for focus changes that came from the backend through CoreUserFocus, which would
    // otherwise be echoed back to it. The focus is compared once more because the set-focus
    // handler may have moved it.
    if (tellbackend && backend && focus == to) backend->FocusChanged(to);
}

// Ends a window and everything inside it. The window hears WM_DESTROY while its children still
// exist, then the children go, then the window itself. The memory of the record stays until
// shutdown; only its bulky contents are released here.
void DestroyTree(PlatWindow* w) {
    if (!CoreLive(w)) return;
    if (w->proc) PlatSendMessage(w, WM_DESTROY, 0, 0);
    // Walks a copy, because each child removes itself from the parent's list as it is destroyed.
    std::vector<PlatWindow*> kids = w->children;
    for (PlatWindow* c : kids)
        DestroyTree(c);
    // A procedure run for this window or a child may already have destroyed it; the rest must be
    // done once.
    if (!CoreLive(w)) return;
    if (focus == w) focus = nullptr;
    // A dialog destroyed without PlatEndDialog still has to end, or the modal loop waiting for it
    // would have no signal. Its result is then -1.
    if (w->isdialog && !w->dialogended) {
        w->dialogended = true;
        w->dialogresult = -1;
        if (backend) backend->DialogEnded(w);
    }
    // The backend is told while the record is still live and filled, so it can still look things
    // up in it.
    if (backend) backend->Destroyed(w);
    w->alive = false;
    live.erase(w);
    // The record outlives the window, so its drawing data is given back now. Clearing a vector
    // keeps its storage, hence the shrink here and the assignment of an empty vector below.
    w->ops.clear();
    w->ops.shrink_to_fit();
    w->image = QImage();
    w->sharp = QImage();
    w->pending = false;
    w->pendingbits = std::vector<unsigned char>();
    if (w->parent) {
        auto& sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    // Entries are blanked rather than erased. CoreDeliverPosted may be in the middle of a batch
    // counted beforehand, and this leaves the number of entries as it was.
    for (auto& p : posted)
        if (p.w == w) p.w = nullptr;
}

// Finds where a new item goes. Without the sort style, or in a combo, that is the end. Otherwise
// it stands before the first item that compares greater, ignoring case: adding "banana" to
// "apple", "Cherry" gives 1. An equal item is passed over, so duplicates keep the order in which
// they were added.
int ListInsertIndex(PlatWindow* list, const char* text) {
    if (!(list->style & LBS_SORT) || !IsList(list)) return static_cast<int>(list->items.size());
    int i = 0;
    for (const auto& s : list->items) {
        if (strcasecmp(s.c_str(), text) > 0) break;
        ++i;
    }
    return i;
}

// A missing or empty buffer gives 0 and is not touched; otherwise the result is what CopyField
// returns.
int CopyOut(const std::string& s, char* buf, int bufsize) {
    if (!buf || bufsize <= 0) return 0;
    return static_cast<int>(CopyField(buf, static_cast<size_t>(bufsize), s.c_str()));
}

// Whether a box with these flags offers the given answer at all. A button set not listed here
// counts as a lone OK.
bool HasButton(unsigned flags, int answer) {
    switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL:
        return answer == IDOK || answer == IDCANCEL;
    case MB_YESNOCANCEL:
        return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO:
        return answer == IDYES || answer == IDNO;
    default:
        return answer == IDOK;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Core services

PlatBackendImpl* CoreBackend() {
    return backend;
}

// Only looks the pointer up and does not read through it, so it may be asked about a handle whose
// window is gone. Nearly every entry point starts with this test, and code that sends a message
// has to ask again afterwards, because a procedure can destroy any window.
bool CoreLive(WindowHandle w) {
    return w && live.count(w) != 0;
}

WindowHandle CoreTopLevel(WindowHandle w) {
    if (!CoreLive(w)) return nullptr;
    while (w->parent)
        w = w->parent;
    return w;
}

// A window is on show only if it and every ancestor are visible. A visible child of a hidden
// parent gives false, though PlatIsWindowVisible gives true for it.
bool CoreShown(WindowHandle w) {
    if (!CoreLive(w)) return false;
    for (PlatWindow* p = w; p; p = p->parent)
        if (!p->visible) return false;
    return true;
}

int CoreDeliverPosted() {
    int n = 0;
    // Only what was queued before this round: messages posted while these are
    // handled wait for the next round, after the sent ones.
    size_t batch = posted.size();
    while (batch-- > 0 && !posted.empty()) {
        // Copied and removed before it is sent, since the handler may post more messages or run a
        // nested loop that takes from the same queue. That is also why the loop tests for an empty
        // queue besides counting down.
        Posted p = posted.front();
        posted.pop_front();
        // The target was destroyed after the message was posted; such entries are not counted in
        // the result.
        if (!CoreLive(p.w)) continue;
        PlatSendMessage(p.w, p.msg, p.wp, p.lp);
        ++n;
    }
    return n;
}

bool CorePostedPending() {
    return !posted.empty();
}

// Sends WM_PAINT at once if the window is on show and has something to repaint. Controls are
// passed over, since they are not painted through messages. A hidden window keeps its invalid mark
// and paints once it can be seen.
void CorePaintNow(WindowHandle w) {
    if (!CoreShown(w) || !w->invalid || w->iscontrol) return;
    PlatSendMessage(w, WM_PAINT, 0, 0);
    // A procedure that neither painted nor passed the message on must not
    // make us paint it forever.
    if (CoreLive(w)) {
        w->invalid = false;
        w->eraseasked = false;
    }
}

int CoreDeliverPaints() {
    int n = 0;
    // The windows due are collected first, because a paint procedure may create windows, which
    // adds to the list being walked. Each one is checked again before its turn, as an earlier
    // paint may have destroyed or already painted it.
    std::vector<PlatWindow*> due;
    for (PlatWindow* w : windows)
        if (w->alive && w->invalid && !w->iscontrol && CoreShown(w)) due.push_back(w);
    for (PlatWindow* w : due) {
        if (!CoreLive(w) || !w->invalid) continue;
        CorePaintNow(w);
        ++n;
    }
    return n;
}

// The code is written even when no quit was posted, so it means something only when the result is
// true.
bool CoreQuit(int* code) {
    if (code) *code = quitcode;
    return quitposted;
}

// Sends WM_COMMAND with the control's id and the notification code packed together and the
// control's handle as the last parameter. The procedure runs before this returns and may destroy
// the control, so callers do this last or check again.
void CoreNotifyParent(WindowHandle control, unsigned code) {
    if (!CoreLive(control) || !control->parent) return;
    PlatSendMessage(control->parent, WM_COMMAND,
                    MakeWParam(static_cast<unsigned>(control->id), code),
                    reinterpret_cast<LParam>(control));
}

// What a press on a control does, whether it comes from the mouse or from elsewhere. The automatic
// kinds change their mark before the parent is told, so a handler that asks for the state sees the
// new one. Disabled controls ignore it.
void CoreClick(WindowHandle c) {
    if (!CoreLive(c) || !c->iscontrol || !c->enabled) return;
    switch (c->kind) {
    case PlatControlKind::AutoCheckBox:
        c->check = c->check ? 0 : 1;
        Changed(c, PlatChange::Check);
        break;
    case PlatControlKind::AutoRadioButton:
        // All automatic radio buttons under one parent form a single group. With A marked, a click
        // on B clears A, marks B and reports each change to the backend, while the parent gets one
        // BN_CLICKED, for B.
        if (c->parent)
            for (PlatWindow* s : c->parent->children)
                if (s != c && s->kind == PlatControlKind::AutoRadioButton && s->iscontrol &&
                    s->check) {
                    s->check = 0;
                    Changed(s, PlatChange::Check);
                }
        c->check = 1;
        Changed(c, PlatChange::Check);
        break;
    case PlatControlKind::PushButton:
    case PlatControlKind::DefPushButton:
    case PlatControlKind::CheckBox:
    case PlatControlKind::RadioButton:
        // Kept by hand: the widget shows the record, which only the owner changes.
        Changed(c, PlatChange::Check);
        break;
    default:
        return;
    }
    CoreNotifyParent(c, BN_CLICKED);
}

// Text typed by the user. Unlike PlatSetWindowText it respects the read-only style and the limit,
// and it tells the parent. With a limit of 5, "abcdefg" is stored as "abcde"; a limit of 0 means
// none.
void CoreUserText(WindowHandle c, const char* text) {
    if (!CoreLive(c) || !c->iscontrol || !c->enabled) return;
    if (!text) text = "";
    std::string t = text;
    if (c->kind == PlatControlKind::Edit) {
        if (c->style & ES_READONLY) return;
        if (c->limit > 0 && t.size() > static_cast<size_t>(c->limit))
            t.resize(static_cast<size_t>(c->limit));
        c->text = t;
        // Reported back even though the text came from the backend, because the record may hold a
        // shortened form of it and the widget has to show the same.
        Changed(c, PlatChange::Text);
        CoreNotifyParent(c, EN_CHANGE);
    } else if (c->kind == PlatControlKind::ComboDropDown) {
        if (c->limit > 0 && t.size() > static_cast<size_t>(c->limit))
            t.resize(static_cast<size_t>(c->limit));
        c->text = t;
        Changed(c, PlatChange::Text);
        CoreNotifyParent(c, CBN_EDITCHANGE);
    }
}

// The backend already knows about this move, so it is not told again. A dead or null handle means
// that the focus has left the program's windows.
void CoreUserFocus(WindowHandle c) {
    MoveFocus(CoreLive(c) ? c : nullptr, false);
}

// A choice made by the user, where -1 means none. An index outside the list is ignored, whereas
// the program's own SetSel turns it into -1. The record and a combo's text are updated before the
// parent hears of it.
void CoreUserSelect(WindowHandle c, int index) {
    if (!CoreLive(c) || !c->enabled) return;
    if (!IsList(c) && !IsCombo(c)) return;
    if (index < -1 || index >= static_cast<int>(c->items.size())) return;
    c->cursel = index;
    if (IsCombo(c)) c->text = index >= 0 ? c->items[static_cast<size_t>(index)] : std::string();
    Changed(c, PlatChange::Selection);
    // A list box tells its parent only when made with the notify style.
    if (IsCombo(c))
        CoreNotifyParent(c, CBN_SELCHANGE);
    else if (c->style & LBS_NOTIFY)
        CoreNotifyParent(c, LBN_SELCHANGE);
}

void CoreUserDoubleClick(WindowHandle c, int index) {
    if (!IsList(c) || !c->enabled) return;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return;
    // The first click of the pair may not have selected the item yet, and a handler of the double
    // click will ask for the selection. The selection notice can destroy the list, hence the check
    // that follows.
    if (c->cursel != index) CoreUserSelect(c, index);
    if (CoreLive(c) && (c->style & LBS_NOTIFY)) CoreNotifyParent(c, LBN_DBLCLK);
}

void CoreUserScroll(WindowHandle bar, unsigned code, int pos) {
    if (!IsKind(bar, PlatControlKind::ScrollBarV) || !bar->enabled || !bar->parent) return;
    // Only the thumb codes carry a position of their own. For line and page steps the current
    // position is sent, and the owner works out the new one.
    if (code != SB_THUMBPOSITION && code != SB_THUMBTRACK) pos = bar->scrollpos;
    pos = std::clamp(pos, bar->scrollmin, bar->scrollmax);
    PlatSendMessage(bar->parent, WM_VSCROLL, MakeWParam(code, static_cast<unsigned>(pos)),
                    reinterpret_cast<LParam>(bar));
    // The bar moves only when its owner sets the position.
    Changed(bar, PlatChange::Scroll);
}

// The coordinates are passed on as they come. Controls are left out because their input arrives
// through the calls for clicks, text and selection.
void CoreUserMouse(WindowHandle w, unsigned msg, int x, int y, WParam keys) {
    if (!CoreLive(w) || w->iscontrol || !w->enabled) return;
    // A class registered without double clicks sees the second press as an ordinary one, so quick
    // clicking does not lose every other press.
    if (msg == WM_LBUTTONDBLCLK && !w->dblclks) msg = WM_LBUTTONDOWN;
    PlatSendMessage(w, msg, keys, MakeLParam(x, y));
}

void CoreUserWheel(WindowHandle w, int x, int y, int delta, WParam keys) {
    if (!CoreLive(w) || w->iscontrol || !w->enabled || delta == 0) return;
    // Kept within signed 16 bits, because the delta shares one parameter with the key flags.
    delta = std::clamp(delta, -32768, 32767);
    PlatSendMessage(w, WM_MOUSEWHEEL,
                    MakeWParam(static_cast<unsigned>(keys), static_cast<unsigned>(delta)),
                    MakeLParam(x, y));
}

// Looks the key up in the accelerators of the top-level window, whichever window inside it was
// given. The first entry that matches decides. True means the key was used up and must not be
// handled further.
bool CoreUserKey(WindowHandle top, int key) {
    top = CoreTopLevel(top);
    if (!top || !top->accel || !top->accel->accels) return false;
    for (int i = 0; i < top->accel->count; ++i) {
        const PlatAccel& a = top->accel->accels[i];
        if (a.key != key) continue;
        // A greyed menu item's accelerator is swallowed, not sent.
        auto it = top->menustate.find(a.cmd);
        if (it != top->menustate.end() && !it->second.enabled) return true;
        // The 1 marks a command that came from an accelerator; CoreUserMenu sends 0 there.
        PlatSendMessage(top, WM_COMMAND, MakeWParam(static_cast<unsigned>(a.cmd), 1), 0);
        return true;
    }
    return false;
}

// Offers a key press to the window that should hear it and returns whether that one used it. With
// a control focused, its parent gets the message and the control's handle; with a plain window
// focused, that window gets it and 0.
bool CoreUserKeyDown(WindowHandle top, int vk, unsigned mods) {
    top = CoreTopLevel(top);
    if (!CoreLive(top)) return false;
    WindowHandle held = PlatGetFocus();
    // The recorded focus may lie in another top-level window. The key belongs to the window it
    // arrived in, so that window itself is used instead.
    if (!CoreLive(held) || CoreTopLevel(held) != top) held = top;
    WindowHandle to = held->iscontrol ? held->parent : held;
    if (!CoreLive(to) || !to->proc) return false;
    const WParam wp = MakeWParam(static_cast<unsigned>(vk), mods);
    return PlatSendMessage(to, WM_KEYDOWN, wp,
                           held->iscontrol ? reinterpret_cast<LParam>(held) : 0) != 0;
}

void CoreUserClose(WindowHandle w) {
    if (!CoreLive(w)) return;
    PlatSendMessage(w, WM_CLOSE, 0, 0);
}

// The files of the drop being delivered, for PlatDroppedFile.
static std::vector<std::string> droppedfiles;

// Delivers a drop synchronously. PlatDroppedFile can read the paths while WM_DROPFILES is being
// handled; when this returns, the list of any outer drop is back in place.
bool CoreUserDropFiles(WindowHandle w, const std::vector<std::string>& paths) {
    if (!CoreLive(w) || !w->acceptfiles || paths.empty()) return false;
    std::vector<std::string> outer;
    outer.swap(droppedfiles); // a drop inside a drop's handling (a nested loop) keeps its own
    droppedfiles = paths;
    PlatSendMessage(w, WM_DROPFILES, static_cast<WParam>(paths.size()), 0);
    droppedfiles.swap(outer);
    return true;
}

void PlatDragAcceptFiles(WindowHandle hwnd, bool accept) {
    // Only top-level windows that are not dialogs can take drops; repeating the current setting
    // does not bother the backend.
    if (!CoreLive(hwnd) || hwnd->parent || hwnd->isdialog || hwnd->acceptfiles == accept) return;
    hwnd->acceptfiles = accept;
    if (PlatBackendImpl* b = CoreBackend()) b->AcceptFilesChanged(hwnd);
}

// Returns the full length of the path, even if the buffer was too small or null, so a caller can
// ask for the length first. -1 means there is no such index, which is also the answer outside the
// handling of a drop.
int PlatDroppedFile(int index, char* buf, size_t size) {
    if (index < 0 || static_cast<size_t>(index) >= droppedfiles.size()) return -1;
    const std::string& path = droppedfiles[static_cast<size_t>(index)];
    if (buf && size) CopyField(buf, size, path.c_str());
    return static_cast<int>(std::min(path.size(), static_cast<size_t>(INT_MAX)));
}

void CoreUserMenu(WindowHandle top, int id) {
    if (!CoreLive(top)) return;
    auto it = top->menustate.find(id);
    // A disabled item does nothing. An id the menu does not know has no state and is sent on.
    if (it != top->menustate.end() && !it->second.enabled) return;
    PlatSendMessage(top, WM_COMMAND, MakeWParam(static_cast<unsigned>(id), 0), 0);
}

namespace {

// A copy of img at wd x ht, what it held kept at the top left, the rest bg.
QImage Regrown(const QImage& img, int wd, int ht, QRgb bg, double scale) {
    QImage out(wd, ht, QImage::Format_RGB32);
    out.fill(bg);
    if (!img.isNull()) {
        // Copies the part both sizes share, row by row because the two images have different row
        // lengths. Both hold four bytes a pixel. Going from 100 x 50 to 80 x 60 keeps 80 x 50, and
        // the last 10 rows stay in the background colour.
        int cw = std::min(wd, img.width()), ch = std::min(ht, img.height());
        for (int y = 0; y < ch; ++y)
            std::memcpy(out.scanLine(y), img.constScanLine(y), static_cast<size_t>(cw) * 4);
    }
    out.setDevicePixelRatio(scale);
    return out;
}

} // namespace

// Scales a coordinate to device pixels, rounding to the nearest with halves going up: 3 at 1.5 is
// 4.5 and gives 5, 101 at 1.25 is 126.25 and gives 126. Using floor rather than a plain cast keeps
// this the same below zero, so -3 at 1.5 gives -4.
int CoreDevicePixel(int v, double scale) {
    if (scale == 1.0) return v;
    return static_cast<int>(std::floor(static_cast<double>(v) * scale + 0.5));
}

// Makes the window's images fit its size and scale. The plain image has one pixel per unit; the
// sharp one exists only at a scale other than 1 and has device pixels. Calling it when both
// already fit costs little, so it is done before each drawing.
void CoreEnsureImage(WindowHandle w) {
    if (!CoreLive(w)) return;
    // Bounded, so a mistaken size cannot claim a gigabyte of image.
    int wd = std::clamp(Width(w), 1, 4096), ht = std::clamp(Height(w), 1, 4096);
    const bool scaled = w->scale != 1.0;
    const int sw = CoreDevicePixel(wd, w->scale), sh = CoreDevicePixel(ht, w->scale);
    const bool plainok = !w->image.isNull() && w->image.width() == wd && w->image.height() == ht;
    const bool sharpok =
        !scaled || (!w->sharp.isNull() && w->sharp.width() == sw && w->sharp.height() == sh);
    if (plainok && sharpok) return;
    // Has to come before either image is replaced, since the new ones are built from what the old
    // ones hold.
    CoreSettleImage(w);
    Colour bg = w->hasbackground ? w->background : PlatRGB(255, 255, 255);
    const QRgb fill = qRgb(static_cast<int>(PlatRed(bg)), static_cast<int>(PlatGreen(bg)),
                           static_cast<int>(PlatBlue(bg)));
    // Keep what was drawn; the new part shows the background.
    if (!plainok) w->image = Regrown(w->image, wd, ht, fill, 1.0);
    if (!scaled)
        w->sharp = QImage();
    else if (!sharpok)
        w->sharp = Regrown(w->sharp, sw, sh, fill, w->scale);
}

void CoreSetScale(WindowHandle w, double scale) {
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused too.
    if (!CoreLive(w) || !(scale > 0.0) || scale > 8.0) return;
    if (scale == w->scale) return;
    // The scale is stored first because CoreEnsureImage reads it to size the sharp image. The old
    // sharp image is dropped rather than kept, as its pixels belong to another scale.
    w->scale = scale;
    w->sharp = QImage();
    if (scale == 1.0) return;
    CoreEnsureImage(w);
    // Until the next paint the window shows its plain image widened.
    CoreSharpFromImage(w);
    PlatInvalidateRect(w, nullptr, false);
}

// ---------------------------------------------------------------------------
// Start-up

void PlatRegisterBackend(PlatBackend kind, PlatBackendMaker make, PlatBackendRelease release) {
    if (kind != PlatBackend::Qt) return; // the headless backend is the core's own
    qtmaker = make;
    qtrelease = release;
}

static int CoreMessageBox(WindowHandle owner, const char* text, const char* title, unsigned flags);

// Returns 0 on success and also when a backend is already running, in which case the arguments are
// ignored. -1 means that the Qt backend was asked for but is not registered or could not be made.
int PlatInit(PlatBackend kind, int* argc, char** argv) {
    if (backend) return 0;
    PlatSetMessageSink(CoreMessageBox);
    backendkind = kind;
    if (kind == PlatBackend::Qt) {
        if (!qtmaker) return -1;
        backend = qtmaker(argc, argv);
        return backend ? 0 : -1;
    }
    // Text is rasterised with QPainter, which needs a GUI application; the
    // headless backend makes its own on the offscreen platform when the
    // program has none (quorvane-cli has only a core application, and there
    // text is recorded but no glyphs are drawn).
    if (kind == PlatBackend::Headless && !QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ownapp = new QGuiApplication(appargc, appargv);
    }
    backend = MakeHeadlessBackend();
    return 0;
}

// Takes everything down in an order that matters: windows while the backend can still hear of
// them, then the backend, then the records, and last the application object the headless backend
// may have needed. Handles from before are invalid afterwards, and classes must be registered
// again.
void PlatShutdown() {
    if (!backend) return;
    // Collected first, because the WM_DESTROY handlers run below may create or destroy windows and
    // so change the list. Children go with their parents.
    std::vector<PlatWindow*> tops;
    for (PlatWindow* w : windows)
        if (w->alive && !w->parent) tops.push_back(w);
    for (PlatWindow* w : tops)
        DestroyTree(w);
    // Done after the windows are gone, since their WM_DESTROY handlers may have posted more.
    posted.clear();
    CoreForgetWatches();
    delete backend;
    backend = nullptr;
    if (backendkind == PlatBackend::Qt && qtrelease) qtrelease();
    for (PlatWindow* w : windows)
        delete w;
    windows.clear();
    live.clear();
    classes.clear();
    focus = nullptr;
    quitposted = false;
    delete ownapp;
    ownapp = nullptr;
}

// ---------------------------------------------------------------------------
// Windows

int PlatRegisterClass(const PlatWindowClass* wc) {
    if (!wc || !wc->name || !*wc->name || !wc->proc) return -1;
    classes[wc->name] = ClassRec{wc->proc, wc->dblclks, wc->hasbackground, wc->background};
    return 0;
}

// Makes a window from a registered class. It returns null if there is no backend, the class is
// unknown, the parent is dead, or the window did not survive WM_CREATE.
WindowHandle PlatCreateWindow(const char* classname, const char* title, unsigned style, int x,
                              int y, int width, int height, WindowHandle parent, int id) {
    if (!backend || !classname) return nullptr;
    auto it = classes.find(classname);
    if (it == classes.end()) return nullptr;
    // Refused here because NewRecord would quietly make the window top-level instead.
    if (parent && !CoreLive(parent)) return nullptr;
    PlatWindow* w = NewRecord(parent);
    w->classname = classname;
    w->proc = it->second.proc;
    w->dblclks = it->second.dblclks;
    w->hasbackground = it->second.hasbackground;
    w->background = it->second.background;
    w->id = id;
    w->style = style;
    w->text = title ? title : "";
    w->rect = MakeRect(x, y, width, height);
    w->visible = (style & WS_VISIBLE) != 0;
    w->enabled = (style & WS_DISABLED) == 0;
    w->invalid = true;
    w->eraseasked = true;
    // The image and the backend's side exist before WM_CREATE is sent, so the procedure may
    // already draw or create controls while handling it.
    CoreEnsureImage(w);
    backend->Created(w);
    // A result of -1 is the procedure's refusal. It may also have destroyed the window itself, so
    // the handle is checked again before it is returned.
    if (PlatSendMessage(w, WM_CREATE, 0, 0) == -1) {
        PlatDestroyWindow(w);
        return nullptr;
    }
    if (CoreLive(w) && w->visible) backend->Invalidated(w);
    return CoreLive(w) ? w : nullptr;
}

// A window that shows paints with every window inside it.
static void InvalidateTree(PlatWindow* w) {
    if (!CoreLive(w) || w->iscontrol) return;
    PlatInvalidateRect(w, nullptr, true);
    std::vector<PlatWindow*> kids = w->children;
    for (PlatWindow* c : kids)
        InvalidateTree(c);
}

void PlatShowWindow(WindowHandle w, bool show) {
    if (!CoreLive(w) || w->visible == show) return;
    w->visible = show;
    Changed(w, PlatChange::Visible);
    // Nothing was painted while the window was hidden, and its inner windows were hidden with it,
    // so all of them are due.
    if (show && !w->iscontrol) InvalidateTree(w);
}

bool PlatIsWindowVisible(WindowHandle w) {
    return CoreLive(w) && w->visible;
}

void PlatDestroyWindow(WindowHandle w) {
    DestroyTree(w);
}

bool PlatIsWindow(WindowHandle w) {
    return CoreLive(w);
}

void PlatMoveWindow(WindowHandle w, int x, int y, int width, int height) {
    if (!CoreLive(w)) return;
    w->rect = MakeRect(x, y, width, height);
    // The image is resized before the backend hears of the new size, so the two agree when it next
    // shows the window. Controls have no image here.
    if (!w->iscontrol) CoreEnsureImage(w);
    Changed(w, PlatChange::Geometry);
    if (!w->iscontrol) PlatInvalidateRect(w, nullptr, true);
}

void PlatGetClientRect(WindowHandle w, PlatRect* r) {
    if (!r) return;
    *r = PlatRect{0, 0, 0, 0};
    if (!CoreLive(w)) return;
    r->right = Width(w);
    r->bottom = Height(w);
}

void PlatGetWindowRect(WindowHandle w, PlatRect* r) {
    if (!r) return;
    *r = CoreLive(w) ? w->rect : PlatRect{0, 0, 0, 0};
}

void PlatGetScreenSize(int* width, int* height) {
    // The answer when there is no backend, or when the backend leaves the values as they are.
    int wd = 1024, ht = 768;
    if (backend) backend->ScreenSize(&wd, &ht);
    if (width) *width = wd;
    if (height) *height = ht;
}

WindowHandle PlatGetParent(WindowHandle w) {
    return CoreLive(w) ? w->parent : nullptr;
}

int PlatGetDlgCtrlID(WindowHandle w) {
    return CoreLive(w) ? w->id : 0;
}

// Looks at direct children only, and the first with the id wins. A result of null can be passed
// straight to the text calls, which do nothing for it.
WindowHandle PlatGetDlgItem(WindowHandle parent, int id) {
    if (!CoreLive(parent)) return nullptr;
    for (PlatWindow* c : parent->children)
        if (c->alive && c->id == id) return c;
    return nullptr;
}

// Calls the procedure directly and returns its result; the queue is not involved. A dead handle,
// or a record without a procedure such as a control, gives 0.
LResult PlatSendMessage(WindowHandle w, unsigned msg, WParam wp, LParam lp) {
    if (!CoreLive(w) || !w->proc) return 0;
    LResult r = w->proc(w, msg, wp, lp);
    // A dialog's close box that its procedure leaves alone means Cancel.
    if (w->isdialog && msg == WM_CLOSE && r == 0 && CoreLive(w) && !w->dialogended)
        r = PlatSendMessage(w, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
    return r;
}

// Queues the message and wakes the backend. The values are stored as they are, so anything they
// point to must still be valid when the message is delivered.
bool PlatPostMessage(WindowHandle w, unsigned msg, WParam wp, LParam lp) {
    if (!CoreLive(w)) return false;
    posted.push_back(Posted{w, msg, wp, lp});
    if (backend) backend->MessagePosted();
    return true;
}

void PlatPostQuitMessage(int code) {
    quitposted = true;
    quitcode = code;
    if (backend) backend->QuitPosted(code);
}

int PlatRunMessageLoop() {
    if (!backend) return -1;
    int rc = backend->RunMessageLoop();
    quitposted = false; // the loop took the quit message
    return rc;
}

LResult PlatDefWindowProc(WindowHandle w, unsigned msg, WParam, LParam) {
    if (!CoreLive(w)) return 0;
    switch (msg) {
    // Beginning and ending a paint without drawing clears the invalid mark and fills the
    // background if that was asked for, which is all a window without its own painting needs.
    case WM_PAINT: {
        DrawContext* dc = PlatBeginPaint(w);
        PlatEndPaint(w, dc);
        return 0;
    }
    case WM_CLOSE:
        PlatDestroyWindow(w);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Controls

WindowHandle PlatCreateControl(WindowHandle parent, PlatControlKind kind, int id, const char* text,
                               int x, int y, int width, int height, unsigned style) {
    if (!backend || !CoreLive(parent)) return nullptr;
    PlatWindow* c = NewRecord(parent);
    c->iscontrol = true;
    c->kind = kind;
    c->id = id;
    c->style = style;
    c->text = text ? text : "";
    c->rect = MakeRect(x, y, width, height);
    c->visible = true; // controls show with their parent
    c->enabled = (style & WS_DISABLED) == 0;
    if (kind == PlatControlKind::ScrollBarV) {
        c->scrollmin = 0;
        c->scrollmax = 100;
    }
    // A list has no text of its own; a drop-down list shows its selection.
    if (kind == PlatControlKind::ListBox || kind == PlatControlKind::ComboDropList) c->text.clear();
    backend->Created(c);
    return c;
}

// Sets the text from the program's side. The parent is not notified and an edit's limit is not
// applied, so a handler for EN_CHANGE can call this without setting itself off.
void PlatSetWindowText(WindowHandle w, const char* text) {
    if (!CoreLive(w)) return;
    w->text = text ? text : "";
    Changed(w, PlatChange::Text);
}

void PlatSetWindowModified(WindowHandle w, bool modified) {
    if (!CoreLive(w) || w->iscontrol || w->modified == modified) return;
    w->modified = modified;
    Changed(w, PlatChange::Text); // the title carries the mark
}

bool PlatIsWindowModified(WindowHandle w) {
    return CoreLive(w) && w->modified;
}

void PlatSetToolTip(WindowHandle w, const char* text) {
    if (!CoreLive(w)) return;
    const std::string t = text ? text : "";
    if (w->tooltip == t) return;
    w->tooltip = t;
    Changed(w, PlatChange::ToolTip);
}

void PlatSetStatusText(WindowHandle w, const char* text) {
    if (!CoreLive(w)) return;
    w->status = text ? text : "";
    // Told again when the text is the same: a message said twice shows twice.
    Changed(w, PlatChange::Status);
}

int PlatGetStatusText(WindowHandle w, char* buf, int bufsize) {
    if (!CoreLive(w)) {
        if (buf && bufsize > 0) buf[0] = '\0';
        return 0;
    }
    return CopyOut(w->status, buf, bufsize);
}

void PlatSetAccessibleName(WindowHandle w, const char* name) {
    if (!CoreLive(w)) return;
    const std::string n = name ? name : "";
    if (w->accname == n) return;
    w->accname = n;
    Changed(w, PlatChange::AccessibleName);
}

int PlatGetAccessibleName(WindowHandle w, char* buf, int bufsize) {
    if (!CoreLive(w)) {
        if (buf && bufsize > 0) buf[0] = '\0';
        return 0;
    }
    return CopyOut(w->accname, buf, bufsize);
}

void PlatSetHighlight(WindowHandle w, bool on) {
    if (!CoreLive(w) || w->highlight == on) return;
    w->highlight = on;
    Changed(w, PlatChange::Highlight);
}

bool PlatIsHighlighted(WindowHandle w) {
    return CoreLive(w) && w->highlight;
}

int PlatGetToolTip(WindowHandle w, char* buf, int bufsize) {
    if (!CoreLive(w)) {
        if (buf && bufsize > 0) buf[0] = '\0';
        return 0;
    }
    return CopyOut(w->tooltip, buf, bufsize);
}

int PlatGetWindowText(WindowHandle w, char* buf, int bufsize) {
    if (!CoreLive(w)) {
        if (buf && bufsize > 0) buf[0] = '\0';
        return 0;
    }
    return CopyOut(w->text, buf, bufsize);
}

void PlatSetDlgItemText(WindowHandle dlg, int id, const char* text) {
    PlatSetWindowText(PlatGetDlgItem(dlg, id), text);
}

int PlatGetDlgItemText(WindowHandle dlg, int id, char* buf, int bufsize) {
    return PlatGetWindowText(PlatGetDlgItem(dlg, id), buf, bufsize);
}

// 24 bytes are ample: the longest text is -2147483648, 11 characters and the terminator. Unsigned,
// a value of -1 is written as 4294967295.
void PlatSetDlgItemInt(WindowHandle dlg, int id, int value, bool issigned) {
    char buf[24];
    if (issigned)
        FormatField(buf, sizeof buf, "%d", value);
    else
        FormatField(buf, sizeof buf, "%u", static_cast<unsigned>(value));
    PlatSetDlgItemText(dlg, id, buf);
}

// Reads a whole number with blanks allowed around it. " 42 " gives 42; "+5", "12x" and an empty
// box give 0 with ok false. Since 0 is also a valid number, callers that care must look at ok.
int PlatGetDlgItemInt(WindowHandle dlg, int id, bool* ok, bool issigned) {
    if (ok) *ok = false;
    PlatWindow* c = PlatGetDlgItem(dlg, id);
    if (!c) return 0;
    const char* p = c->text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // A box takes digits, a minus only where it is signed, and no plus.
    if (!((*p >= '0' && *p <= '9') || (issigned && *p == '-'))) return 0;
    int64_t v = 0;
    size_t used = 0;
    if (ReadDecimal(p, std::strlen(p), issigned ? DEC_REFUSEINT32 : DEC_REFUSEUINT32, &v, &used) !=
        0)
        return 0;
    p += used;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Anything left after the number makes the whole text invalid.
    if (*p) return 0;
    if (ok) *ok = true;
    // An unsigned value above the int range comes back as the same 32 bits, so 4294967295 is
    // returned as -1 and the caller casts it back.
    return issigned ? static_cast<int>(v) : static_cast<int>(static_cast<uint32_t>(v));
}

// Sets just this mark. Unlike CoreClick it neither clears the other radio buttons of the group nor
// notifies the parent, so the caller handles a group itself.
void PlatCheckDlgButton(WindowHandle dlg, int id, int checked) {
    PlatWindow* c = PlatGetDlgItem(dlg, id);
    if (!IsButtonLike(c)) return;
    c->check = checked ? 1 : 0;
    Changed(c, PlatChange::Check);
}

int PlatIsDlgButtonChecked(WindowHandle dlg, int id) {
    PlatWindow* c = PlatGetDlgItem(dlg, id);
    return IsButtonLike(c) ? c->check : 0;
}

void PlatEnableWindow(WindowHandle w, bool enable) {
    if (!CoreLive(w) || w->enabled == enable) return;
    w->enabled = enable;
    Changed(w, PlatChange::Enabled);
}

bool PlatIsWindowEnabled(WindowHandle w) {
    return CoreLive(w) && w->enabled;
}

// Returns what had the focus before, which may be null. Null as argument takes the focus away; a
// dead handle changes nothing.
WindowHandle PlatSetFocus(WindowHandle w) {
    PlatWindow* old = focus;
    if (w && !CoreLive(w)) return old;
    MoveFocus(w, true);
    return old;
}

WindowHandle PlatGetFocus() {
    return CoreLive(focus) ? focus : nullptr;
}

void PlatEditSetLimit(WindowHandle edit, int maxchars) {
    if (!IsKind(edit, PlatControlKind::Edit) && !IsKind(edit, PlatControlKind::ComboDropDown))
        return;
    // 0 stands for no limit. Text already in the control is not shortened; the limit applies to
    // what the user types next.
    edit->limit = maxchars > 0 ? maxchars : 0;
    Changed(edit, PlatChange::Limit);
}

void PlatSetScrollRange(WindowHandle bar, int minpos, int maxpos, bool) {
    if (!IsKind(bar, PlatControlKind::ScrollBarV)) return;
    if (minpos > maxpos) std::swap(minpos, maxpos);
    bar->scrollmin = minpos;
    bar->scrollmax = maxpos;
    // Keeps the position inside the new range: at 80 in 0..100, a change to 0..50 moves it to 50.
    bar->scrollpos = std::clamp(bar->scrollpos, minpos, maxpos);
    Changed(bar, PlatChange::Scroll);
}

// Without redraw the record changes and the widget follows at once anyway:
// Qt has no cheaper way to defer it.
void PlatSetScrollPos(WindowHandle bar, int pos, bool) {
    if (!IsKind(bar, PlatControlKind::ScrollBarV)) return;
    bar->scrollpos = std::clamp(pos, bar->scrollmin, bar->scrollmax);
    Changed(bar, PlatChange::Scroll);
}

int PlatGetScrollPos(WindowHandle bar) {
    return IsKind(bar, PlatControlKind::ScrollBarV) ? bar->scrollpos : 0;
}

static int AddItem(PlatWindow* c, const char* text) {
    std::string t = text ? text : "";
    int at = ListInsertIndex(c, t.c_str());
    c->items.insert(c->items.begin() + at, t);
    // Keeps the same item selected when the new one goes in before it. With "a", "c" and "c"
    // selected at 1, adding "b" at 1 moves the selection to 2. No selection, -1, stays as it is
    // because the insert position is at least 0.
    if (c->cursel >= at) ++c->cursel;
    Changed(c, PlatChange::Items);
    return at;
}

static int GetItem(PlatWindow* c, int index, char* buf, int bufsize) {
    if (index < 0 || index >= static_cast<int>(c->items.size())) {
        if (buf && bufsize > 0) buf[0] = '\0';
        return -1;
    }
    return CopyOut(c->items[static_cast<size_t>(index)], buf, bufsize);
}

// Selects from the program's side, without telling the parent. An index out of range clears the
// selection, and a combo's text follows the selected item or becomes empty.
static void SetSel(PlatWindow* c, int index) {
    c->cursel = (index >= 0 && index < static_cast<int>(c->items.size())) ? index : -1;
    if (IsCombo(c))
        c->text = c->cursel >= 0 ? c->items[static_cast<size_t>(c->cursel)] : std::string();
    Changed(c, PlatChange::Selection);
}

static void ResetItems(PlatWindow* c) {
    c->items.clear();
    c->cursel = -1;
    if (IsCombo(c)) c->text.clear();
    Changed(c, PlatChange::Items);
}

int PlatListAddString(WindowHandle list, const char* text) {
    return IsList(list) ? AddItem(list, text) : -1;
}
int PlatListGetCount(WindowHandle list) {
    return IsList(list) ? static_cast<int>(list->items.size()) : 0;
}
int PlatListGetCurSel(WindowHandle list) {
    return IsList(list) ? list->cursel : -1;
}
void PlatListSetCurSel(WindowHandle list, int index) {
    if (IsList(list)) SetSel(list, index);
}
int PlatListGetText(WindowHandle list, int index, char* buf, int bufsize) {
    if (!IsList(list)) {
        if (buf && bufsize > 0) buf[0] = '\0';
        return -1;
    }
    return GetItem(list, index, buf, bufsize);
}
void PlatListReset(WindowHandle list) {
    if (!IsList(list)) return;
    // Tips are stored by item text and would otherwise turn up again on a later item with the same
    // text.
    list->itemtips.clear();
    ResetItems(list);
}
// The tip belongs to the text and not to a position, so it survives sorting and insertion, may be
// set before the item is added, and is shared by items with equal text. An empty or null tip
// removes it.
void PlatListSetItemTip(WindowHandle list, const char* item, const char* tip) {
    if (!IsList(list) || !item) return;
    if (tip && tip[0])
        list->itemtips[item] = tip;
    else
        list->itemtips.erase(item);
    Changed(list, PlatChange::ItemTips);
}
int PlatListGetItemTip(WindowHandle list, int index, char* buf, int bufsize) {
    if (!buf || bufsize <= 0) return 0;
    buf[0] = '\0';
    if (!IsList(list) || index < 0 || index >= static_cast<int>(list->items.size())) return 0;
    auto it = list->itemtips.find(list->items[static_cast<size_t>(index)]);
    if (it == list->itemtips.end()) return 0;
    return static_cast<int>(CopyField(buf, static_cast<size_t>(bufsize), it->second.c_str()));
}
void PlatListSetColumnWidth(WindowHandle list, int width) {
    if (!IsList(list)) return;
    list->columnwidth = width > 0 ? width : 0;
    Changed(list, PlatChange::Columns);
}
// The item height follows the widget's own layout.
void PlatListSetItemHeight(WindowHandle, int) {}

int PlatComboAddString(WindowHandle combo, const char* text) {
    return IsCombo(combo) ? AddItem(combo, text) : -1;
}
int PlatComboGetCount(WindowHandle combo) {
    return IsCombo(combo) ? static_cast<int>(combo->items.size()) : 0;
}
int PlatComboGetCurSel(WindowHandle combo) {
    return IsCombo(combo) ? combo->cursel : -1;
}
void PlatComboSetCurSel(WindowHandle combo, int index) {
    if (IsCombo(combo)) SetSel(combo, index);
}
int PlatComboGetText(WindowHandle combo, int index, char* buf, int bufsize) {
    if (!IsCombo(combo)) {
        if (buf && bufsize > 0) buf[0] = '\0';
        return -1;
    }
    return GetItem(combo, index, buf, bufsize);
}
void PlatComboReset(WindowHandle combo) {
    if (IsCombo(combo)) ResetItems(combo);
}

// ---------------------------------------------------------------------------
// Menus and accelerators

void PlatSetMenu(WindowHandle w, const PlatMenuResource* menu) {
    if (!CoreLive(w)) return;
    w->menu = menu;
    w->menustate.clear();
    // Only real items get a state. The calls below ignore an id without one, so other kinds of
    // entry cannot be checked, greyed or hidden by id.
    if (menu && menu->items)
        for (int i = 0; i < menu->count; ++i)
            if (menu->items[i].kind == PlatMenuKind::Item)
                w->menustate[menu->items[i].id] = PlatMenuState{};
    if (backend) backend->MenuChanged(w);
}

void PlatCheckMenuItem(WindowHandle w, int id, bool checked) {
    if (!CoreLive(w)) return;
    auto it = w->menustate.find(id);
    if (it == w->menustate.end() || it->second.checked == checked) return;
    it->second.checked = checked;
    if (backend) backend->MenuItemChanged(w, id);
}

void PlatEnableMenuItem(WindowHandle w, int id, bool enabled) {
    if (!CoreLive(w)) return;
    auto it = w->menustate.find(id);
    if (it == w->menustate.end() || it->second.enabled == enabled) return;
    it->second.enabled = enabled;
    if (backend) backend->MenuItemChanged(w, id);
}

void PlatShowMenuItem(WindowHandle w, int id, bool visible) {
    if (!CoreLive(w)) return;
    auto it = w->menustate.find(id);
    if (it == w->menustate.end() || it->second.visible == visible) return;
    it->second.visible = visible;
    if (backend) backend->MenuItemChanged(w, id);
}

bool PlatIsMenuItemVisible(WindowHandle w, int id) {
    if (!CoreLive(w)) return false;
    auto it = w->menustate.find(id);
    return it != w->menustate.end() && it->second.visible;
}

bool PlatIsMenuItemChecked(WindowHandle w, int id) {
    if (!CoreLive(w)) return false;
    auto it = w->menustate.find(id);
    return it != w->menustate.end() && it->second.checked;
}

bool PlatIsMenuItemEnabled(WindowHandle w, int id) {
    if (!CoreLive(w)) return false;
    auto it = w->menustate.find(id);
    return it != w->menustate.end() && it->second.enabled;
}

void PlatSetMenuItemText(WindowHandle w, int id, const char* text) {
    if (!CoreLive(w)) return;
    auto it = w->menustate.find(id);
    if (it == w->menustate.end()) return;
    // Kept apart from the text itself, so that an empty replacement differs from none. Null
    // returns the item to the text in its resource.
    const bool hastext = text != nullptr;
    const std::string t = text ? text : "";
    if (it->second.hastext == hastext && it->second.text == t) return;
    it->second.hastext = hastext;
    it->second.text = t;
    if (backend) backend->MenuItemChanged(w, id);
}

// Gives the replacement text if one was set, else the text from the resource, else an empty string
// for an unknown item or a dead window.
int PlatGetMenuItemText(WindowHandle w, int id, char* buf, int bufsize) {
    std::string t;
    if (CoreLive(w)) {
        auto it = w->menustate.find(id);
        if (it != w->menustate.end() && it->second.hastext) {
            t = it->second.text;
        } else if (it != w->menustate.end() && w->menu && w->menu->items) {
            for (int i = 0; i < w->menu->count; ++i)
                if (w->menu->items[i].kind == PlatMenuKind::Item && w->menu->items[i].id == id)
                    t = w->menu->items[i].text ? w->menu->items[i].text : "";
        }
    }
    return CopyOut(t, buf, bufsize);
}

void PlatSetAccelerators(WindowHandle w, const PlatAccelResource* table) {
    if (CoreLive(w)) w->accel = table;
}

// ---------------------------------------------------------------------------
// Modal dialogs

// One pair of factors for the whole program: an average character of the
// 8-point dialog font is 6 x 13 pixels, and a dialog unit is a quarter of its
// width and an eighth of its height.
void PlatDialogUnitsToPixels(int* x, int* y) {
    if (x)
        *x =
            static_cast<int>(std::clamp(static_cast<long long>(*x) * 6 / 4, -1000000LL, 1000000LL));
    if (y)
        *y = static_cast<int>(
            std::clamp(static_cast<long long>(*y) * 13 / 8, -1000000LL, 1000000LL));
}

// Converts position and size from dialog units. A size of 100 x 20 becomes 100 * 6 / 4 = 150 by 20
// * 13 / 8 = 32 pixels, with fractions cut off.
static void DluRect(int x, int y, int cx, int cy, int* px, int* py, int* pw, int* ph) {
    *px = x;
    *py = y;
    *pw = cx;
    *ph = cy;
    PlatDialogUnitsToPixels(px, py);
    PlatDialogUnitsToPixels(pw, ph);
}

// Builds a dialog from its template, runs it until it ends and returns its result. -1 means it
// could not be built, or was destroyed without PlatEndDialog. The backend's RunDialog does the
// waiting, so the caller is held here while other messages are still handled.
intptr_t PlatDialogBox(void*, const PlatDialogTemplate* tmpl, WindowHandle owner, DialogProc proc,
                       LParam initparam) {
    if (!backend || !tmpl || !proc || (tmpl->count > 0 && !tmpl->items) || tmpl->count < 0)
        return -1;
    PlatWindow* prevfocus = focus;
    // The dialog is linked to its owner through the owner field and has no parent. It is therefore
    // not among the owner's children and does not go with them.
    PlatWindow* dlg = NewRecord(nullptr);
    dlg->isdialog = true;
    dlg->tmpl = tmpl;
    dlg->proc = proc;
    dlg->text = tmpl->caption ? tmpl->caption : "";
    dlg->classname = tmpl->name ? tmpl->name : "";
    int x, y, w, h;
    DluRect(tmpl->x, tmpl->y, tmpl->cx, tmpl->cy, &x, &y, &w, &h);
    // The template's position counts from the corner of the owner's top-level window; without an
    // owner it is used as it stands.
    if (CoreLive(owner)) {
        PlatWindow* top = CoreTopLevel(owner);
        x += top->rect.left;
        y += top->rect.top;
    }
    dlg->rect = MakeRect(x, y, w, h);
    dlg->owner = CoreLive(owner) ? CoreTopLevel(owner) : nullptr;
    backend->Created(dlg);
    for (int i = 0; i < tmpl->count; ++i) {
        const PlatDialogItem& it = tmpl->items[i];
        int cx, cy, cw, ch;
        DluRect(it.x, it.y, it.cx, it.cy, &cx, &cy, &cw, &ch);
        WindowHandle c = PlatCreateControl(dlg, it.kind, it.id, it.text, cx, cy, cw, ch, it.style);
        if (c && it.name) PlatSetAccessibleName(c, it.name);
    }
    // The first enabled control that is an edit or a tab stop, in template order, is offered to
    // the procedure as the starting focus.
    PlatWindow* first = nullptr;
    for (PlatWindow* c : dlg->children)
        if (c->enabled && (c->kind == PlatControlKind::Edit || (c->style & WS_TABSTOP))) {
            first = c;
            break;
        }
    // A result other than 0 accepts that focus; 0 means the procedure has set its own or wants
    // none. The procedure may also end the dialog here, and then it is never shown.
    LResult r = PlatSendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WParam>(first), initparam);
    if (CoreLive(dlg) && !dlg->dialogended) {
        if (r && first) PlatSetFocus(first);
        dlg->visible = true;
        Changed(dlg, PlatChange::Visible);
        backend->RunDialog(dlg);
    }
    // Can be read even if the dialog has been destroyed by now, because records stay allocated
    // until shutdown.
    intptr_t result = dlg->dialogresult;
    if (CoreLive(dlg)) DestroyTree(dlg);
    // Destroying the dialog clears the focus if it was inside. If something else has taken the
    // focus in the meantime, it is left there.
    if (CoreLive(prevfocus) && !focus) PlatSetFocus(prevfocus);
    return result;
}

void PlatEndDialog(WindowHandle dlg, intptr_t result) {
    // The first result stands; ending the dialog a second time has no effect. The window itself is
    // destroyed later, by PlatDialogBox once its loop has returned.
    if (!CoreLive(dlg) || !dlg->isdialog || dlg->dialogended) return;
    dlg->dialogended = true;
    dlg->dialogresult = result;
    if (backend) backend->DialogEnded(dlg);
}

// ---------------------------------------------------------------------------
// Message boxes and file dialogs

static int CoreMessageBox(WindowHandle owner, const char* text, const char* title, unsigned flags) {
    // Used when there is no backend and when the answer is not one of the box's own buttons, so a
    // caller gets no answer it did not offer.
    int fallback = PlatClosedBoxAnswer(flags);
    if (!backend) return fallback;
    int answer = backend->MessageBox(CoreLive(owner) ? owner : nullptr, text ? text : "",
                                     title ? title : "", flags);
    return HasButton(flags, answer) ? answer : fallback;
}

static std::vector<std::pair<std::string, std::string>> ParseFilter(const char* f) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!f) return out;
    // Pairs end with an empty name; a lone name at the end has no pattern.
    for (int guard = 0; *f && guard < 256; ++guard) {
        std::string name = f;
        // Steps over the text and its terminator to the next string. "Text", "*.txt", "All", "*"
        // and an empty string give two pairs.
        f += name.size() + 1;
        if (!*f) break;
        std::string pattern = f;
        f += pattern.size() + 1;
        out.emplace_back(name, pattern);
    }
    return out;
}

static PlatPlacesProvider placesprovider = nullptr;

void PlatSetPlacesProvider(PlatPlacesProvider provider) {
    placesprovider = provider;
}

// Common part of the open and save dialogs. On false, whether cancelled, failed or too long, the
// caller's buffers are left untouched; the file buffer also carries the proposed name in.
static bool FileDialog(bool save, PlatFileDialog* fd) {
    if (!backend || !fd || !fd->file || fd->filesize <= 0) return false;
    PlatFileDialogRequest req;
    req.save = save;
    req.owner = CoreLive(fd->owner) ? fd->owner : nullptr;
    req.filters = ParseFilter(fd->filter);
    req.initialdir = fd->initialdir ? fd->initialdir : "";
    // The length is bounded by the buffer size, so a proposed name that fills the buffer without a
    // terminator is not read past its end.
    req.proposed = std::string(fd->file, strnlen(fd->file, static_cast<size_t>(fd->filesize)));
    req.flags = fd->flags;
    req.filterindex = fd->filterindex;
    if (fd->title) req.title = fd->title;
    if (placesprovider) req.places = placesprovider();
    std::string chosen;
    if (!backend->FileDialog(req, &chosen) || chosen.empty()) return false;
    // A path that does not fit is refused rather than cut to another name.
    if (chosen.size() + 1 > static_cast<size_t>(fd->filesize)) return false;
    CopyField(fd->file, static_cast<size_t>(fd->filesize), chosen.c_str());
    if (fd->filetitle && fd->filetitlesize > 0) {
        // The title is the part after the last slash: "/tmp/a.txt" gives "a.txt". It may be
        // shortened to its buffer, since it is for display and does not name the file to open.
        size_t slash = chosen.rfind('/');
        std::string t = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
        CopyField(fd->filetitle, static_cast<size_t>(fd->filetitlesize), t.c_str());
    }
    return true;
}

bool PlatGetOpenFileName(PlatFileDialog* fd) {
    return FileDialog(false, fd);
}
bool PlatGetSaveFileName(PlatFileDialog* fd) {
    return FileDialog(true, fd);
}

// ---------------------------------------------------------------------------
// Timers

int PlatSetTimer(WindowHandle w, int id, unsigned ms) {
    if (!backend || !CoreLive(w)) return 0;
    if (PlatFaultShouldFail(PlatFault::Timer) || !backend->StartTimer(w, id, ms)) return 0;
    // 0 is the failure result, so a timer started with id 0 reports 1 instead.
    return id != 0 ? id : 1;
}

void PlatKillTimer(WindowHandle w, int id) {
    if (backend && CoreLive(w)) backend->StopTimer(w, id);
}

uint32_t PlatGetTickCount() {
    return backend ? backend->TickCount() : 0;
}

// ---------------------------------------------------------------------------
// Painting

void PlatInvalidateRect(WindowHandle w, const PlatRect*, bool erase) {
    if (!CoreLive(w) || w->iscontrol) return;
    w->invalid = true;
    if (erase) w->eraseasked = true;
    if (backend) backend->Invalidated(w);
}

void PlatUpdateWindow(WindowHandle w) {
    CorePaintNow(w);
}

// Starts a paint. The marks are cleared here and not at the end, so an invalidation made while
// painting leads to another paint. Each call is paired with PlatEndPaint, which frees the context.
DrawContext* PlatBeginPaint(WindowHandle w) {
    if (!CoreLive(w)) return nullptr;
    CoreEnsureImage(w);
    if (w->eraseasked && w->hasbackground) CoreFillImage(w, w->background);
    w->invalid = false;
    w->eraseasked = false;
    w->painting = true;
    return CoreMakeDC(w, true);
}

void PlatEndPaint(WindowHandle w, DrawContext* dc) {
    // Freed before the window is checked, so the context is released even if the window was
    // destroyed while painting.
    CoreFreeDC(dc);
    if (!CoreLive(w)) return;
    w->painting = false;
    if (backend) backend->ImageChanged(w);
}

// For drawing outside WM_PAINT. Unlike PlatBeginPaint it neither erases nor clears the invalid
// mark, so a paint that was due still comes. PlatReleaseDC frees it and has the result shown.
DrawContext* PlatGetDC(WindowHandle w) {
    if (!CoreLive(w)) return nullptr;
    CoreEnsureImage(w);
    return CoreMakeDC(w, false);
}

void PlatReleaseDC(WindowHandle w, DrawContext* dc) {
    CoreFreeDC(dc);
    if (CoreLive(w) && backend) backend->ImageChanged(w);
}

Colour PlatGetSysColor(int index) {
    switch (index) {
    case COLOR_ACTIVECAPTION:
        return PlatRGB(0, 84, 166);
    case COLOR_INACTIVECAPTION:
        // Dark enough for the light caption texts the windows write on it.
        return PlatRGB(112, 128, 144);
    case COLOR_CAPTIONTEXT:
        return PlatRGB(255, 255, 255);
    case COLOR_INACTIVECAPTIONTEXT:
        return PlatRGB(67, 78, 84);
    default:
        return PlatRGB(192, 192, 192);
    }
}

// ---------------------------------------------------------------------------
// Viewers

void PlatSetAppIcon(const uint32_t* pixels, int size) {
    // Only a GUI application shows windows; the headless tool has none to mark.
    if (!pixels || size <= 0 || size > 256 ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // The pixels are read row by row from the top, size * size of them. The top byte is forced to
    // full, so 0x00204060 becomes 0xFF204060 and the icon is opaque whatever that byte held.
    QImage img(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.setPixel(x, y, 0xFF000000u | pixels[y * size + x]);
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(img)));
}

// A viewer asked for without an owner (the Analysis, which knows no window)
// belongs to the program's main window: the first top-level window still
// open, which stays under it and keeps it on the screen beside it.
static WindowHandle ViewerOwner(WindowHandle owner) {
    if (CoreLive(owner)) return owner;
    for (PlatWindow* w : windows)
        if (CoreLive(w) && !w->parent && !w->isdialog && !w->iscontrol) return w;
    return nullptr;
}

// Reads the whole file, at most 64 MiB, and passes its contents to the viewer. -1 means that it
// could not be read; without a backend a readable file still gives 0 and nothing is shown.
int PlatShowTextFile(WindowHandle owner, const char* path, const char* title) {
    unsigned char* data = nullptr;
    long size = 0;
    if (PlatReadWholeFile(path, 64L * 1024 * 1024, &data, &size, nullptr) != 0) return -1;
    std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    PlatFreeBlock(data);
    if (backend) backend->ShowTextFile(ViewerOwner(owner), path, title ? title : path, text);
    return 0;
}

void PlatShowHelp(WindowHandle owner, const char* title, const char* text,
                  const std::vector<std::string>& picturedirs) {
    if (backend)
        backend->ShowHelp(ViewerOwner(owner), title ? title : "", text ? text : "", picturedirs);
}

// ---------------------------------------------------------------------------
// Full screen, pop-up menus, settings and printing

void PlatSetFullScreen(WindowHandle hwnd, bool fullscreen) {
    if (!CoreLive(hwnd) || hwnd->parent || hwnd->isdialog || hwnd->fullscreen == fullscreen) return;
    hwnd->fullscreen = fullscreen;
    if (PlatBackendImpl* b = CoreBackend()) b->FullScreenChanged(hwnd);
}

void PlatSetPointerImage(WindowHandle hwnd, const unsigned char* bgra, int width, int height) {
    if (!CoreLive(hwnd)) return;
    // An image must be 1 to 256 pixels on each side; anything else, null included, removes the
    // picture and leaves the size at 0.
    const bool picture = bgra && width > 0 && height > 0 && width <= 256 && height <= 256;
    hwnd->pointerw = picture ? width : 0;
    hwnd->pointerh = picture ? height : 0;
    // Copies the picture at four bytes a pixel, so the caller may free its own: 32 x 32 takes 4096
    // bytes. Without a picture the range is empty, which clears the old one.
    hwnd->pointerbgra.assign(bgra, picture ? bgra + static_cast<size_t>(width) * height * 4 : bgra);
    if (PlatBackendImpl* b = CoreBackend()) b->PointerChanged(hwnd, false);
}

void PlatSetPointerPos(WindowHandle hwnd, int x, int y) {
    if (!CoreLive(hwnd)) return;
    hwnd->pointerx = x;
    hwnd->pointery = y;
    if (PlatBackendImpl* b = CoreBackend()) b->PointerChanged(hwnd, true);
}

bool PlatIsFullScreen(WindowHandle hwnd) {
    return CoreLive(hwnd) && hwnd->fullscreen;
}

// Shows a menu, waits for the choice and returns its id, or 0 for none. Entries with id 0 cannot
// be told from no choice, so they are of use only as entries that are not chosen.
int PlatTrackPopupMenu(WindowHandle hwnd, const PlatPopupItem* items, int count, int x, int y) {
    PlatBackendImpl* b = CoreBackend();
    if (!b || !CoreLive(hwnd) || !items || count <= 0) return 0;
    std::vector<PlatPopupItem> list(items, items + count);
    int id = b->PopupMenu(hwnd, list, x, y);
    // Only an enabled item of the menu counts as chosen.
    for (const PlatPopupItem& it : list)
        if (it.id != 0 && it.id == id) return it.enabled ? id : 0;
    return 0;
}

namespace {
// Settings held in memory for the life of the process. They are not tied to a backend object, and
// PlatShutdown does not clear them.
std::map<std::string, int>& MemorySettings() {
    static std::map<std::string, int> settings;
    return settings;
}
} // namespace

int PlatBackendImpl::GetSetting(const std::string& key, int fallback) {
    auto it = MemorySettings().find(key);
    return it == MemorySettings().end() ? fallback : it->second;
}

void PlatBackendImpl::SetSetting(const std::string& key, int value) {
    MemorySettings()[key] = value;
}

static std::map<std::string, std::string>& MemoryTextSettings() {
    static std::map<std::string, std::string> settings;
    return settings;
}

// Leaves the value untouched when the key is unknown, so that an empty stored text differs from a
// missing one.
bool PlatBackendImpl::GetSettingText(const std::string& key, std::string* value) {
    auto it = MemoryTextSettings().find(key);
    if (it == MemoryTextSettings().end()) return false;
    *value = it->second;
    return true;
}

void PlatBackendImpl::SetSettingText(const std::string& key, const std::string& value) {
    MemoryTextSettings()[key] = value;
}

// Returns the full length of the value, which may exceed what fitted in the buffer, or -1 if there
// is no such setting. A null buffer just asks for the length.
int PlatGetSettingText(const char* key, char* buf, size_t size) {
    PlatBackendImpl* b = CoreBackend();
    std::string value;
    if (!b || !key || !b->GetSettingText(key, &value)) return -1;
    if (buf && size) CopyField(buf, size, value.c_str());
    return static_cast<int>(std::min(value.size(), static_cast<size_t>(INT_MAX)));
}

void PlatSetSettingText(const char* key, const char* value) {
    if (PlatBackendImpl* b = CoreBackend(); b && key) b->SetSettingText(key, value ? value : "");
}

int PlatGetSetting(const char* key, int fallback) {
    PlatBackendImpl* b = CoreBackend();
    return b && key ? b->GetSetting(key, fallback) : fallback;
}

void PlatSetSetting(const char* key, int value) {
    if (PlatBackendImpl* b = CoreBackend(); b && key) b->SetSetting(key, value);
}

// Fills in the names and hands the work to the backend, returning its result; -1 also stands for
// no backend or no render function. Without a document name, the last part of the file name
// serves: "out/board.pdf" gives "board.pdf", and with no file name either, both become
// "print.pdf".
int PlatPrint(WindowHandle owner, const char* title, PlatPrintRender render, void* context,
              const char* pdfname, const char* document) {
    PlatBackendImpl* b = CoreBackend();
    if (!b || !render) return -1;
    const char* file = pdfname && pdfname[0] ? pdfname : "print.pdf";
    std::string doc = document && document[0] ? document : "";
    if (doc.empty()) {
        const char* slash = std::strrchr(file, '/');
        doc = slash ? slash + 1 : file;
    }
    return b->Print(CoreLive(owner) ? owner : nullptr, title ? title : "", doc.c_str(), file,
                    render, context);
}
