// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's menu as a document: its edits, their history and the
// altered flag, and the file commands of the Menu Creator mode.
#include "menus/menudoc.h"
#include "menus/menued.h"
#include "platform/files.h"

#include "platform/history.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"

#include <cstdint>
#include <cstring>
#include <string>

void (*menudochook)() = nullptr;

namespace {

DocHistory history;

void Notify() {
    if (menudochook) menudochook();
}

// The menu as bytes, in the terms its file has: a yes-flag is a yes whether
// the reader's 1 or the dialog's 255, and nothing behind a text's end counts.
std::string Snapshot() {
    std::string s;
    const int n = numhotspots < 0 ? 0 : (numhotspots > MAXHOTSPOTS ? MAXHOTSPOTS : numhotspots);
    DocPutNumber(s, static_cast<uint32_t>(n));
    for (int i = 0; i < n && mmenulinept[i]; ++i) {
        const MMENU& r = *mmenulinept[i];
        DocPutNumber(s, r.xpos1 | static_cast<uint32_t>(r.ypos1) << 16);
        DocPutNumber(s, r.xpos2 | static_cast<uint32_t>(r.ypos2) << 16);
        DocPutNumber(s, (r.transparent ? 1u : 0u) | (r.returner ? 2u : 0u) |
                            static_cast<uint32_t>(r.activator) << 8);
        DocPutSlot(s, r.menubranchto, sizeof r.menubranchto);
    }
    DocPutSlot(s, menuvideo, sizeof menuvideo);
    DocPutSlot(s, timeoutname, sizeof timeoutname);
    DocPutNumber(s, timeoutreturn ? 1u : 0u);
    return s;
}

void Restore(const std::string& state, const DocHistory::View& view) {
    DocReader r{state};
    uint32_t n = r.Number();
    if (n > static_cast<uint32_t>(MAXHOTSPOTS)) n = MAXHOTSPOTS;
    for (uint32_t i = 0; i < n && mmenulinept[i]; ++i) {
        MMENU& h = *mmenulinept[i];
        std::memset(&h, 0, sizeof h);
        const uint32_t a = r.Number(), b = r.Number(), f = r.Number();
        h.xpos1 = static_cast<uint16_t>(a);
        h.ypos1 = static_cast<uint16_t>(a >> 16);
        h.xpos2 = static_cast<uint16_t>(b);
        h.ypos2 = static_cast<uint16_t>(b >> 16);
        h.transparent = (f & 1u) ? 1 : 0;
        h.returner = (f & 2u) ? 1 : 0;
        h.activator = static_cast<uint8_t>(f >> 8);
        r.Slot(h.menubranchto, sizeof h.menubranchto);
    }
    numhotspots = static_cast<int>(n);
    char video[sizeof menuvideo];
    r.Slot(video, sizeof video);
    r.Slot(timeoutname, sizeof timeoutname);
    timeoutreturn = r.Number() ? 1 : 0;
    const bool newpicture = std::strcmp(video, menuvideo) != 0;
    CopyField(menuvideo, sizeof menuvideo, video);
    activehotspot = view.size() == 1 ? view[0] : -1;
    if (activehotspot >= numhotspots) activehotspot = -1;
    // The picture under the hotspots follows its name.
    if (newpicture && mulMode == MODE_MENU) MESetVideo(nullptr);
    if (cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
    if (cdibranchwnd) PlatInvalidateRect(cdibranchwnd, nullptr, false);
}

DocHistory::View View() {
    return {activehotspot};
}

// A file dialog in the menus directory; false when cancelled.
bool ChooseMenu(WindowHandle hwnd, bool save, char* name, int namesize) {
    char dir[PATHBUFSIZE];
    BrowseStartDir(theprefs.menuspath, dir, sizeof dir);
    char filter[] = "Menus|*.*|";
    name[0] = '\0';
    return BrowseforFile(hwnd, hInstance, dir, filter, name, namesize, save ? 1 : 0) != 0;
}

// The PC directory a file dialog starts in, from a default target directory,
// without its trailing separator.
void DialogDir(const char* targetdir, char* out, size_t outsize) {
    char pc[256];
    CopyField(out, outsize, "");
    if (!targetdir || !theprefs.quopaths[0]) return;
    if (ParsePathToPC(targetdir, pc, theprefs.quopaths, theprefs.pcpaths) != 0) return;
    size_t n = std::strlen(pc);
    if (n > 0 && (pc[n - 1] == '/' || pc[n - 1] == '\\')) pc[n - 1] = '\0';
    CopyField(out, outsize, pc);
}

} // namespace

bool MenuDocUnsaved() {
    return menualtered || !history.AtSaved();
}

bool MenuDocMayReplace(WindowHandle hwnd) {
    if (!MenuDocUnsaved()) return true;
    const int answer = PlatMessageBox(nullptr, "Current menu has been altered, save it now?",
                                      "Warning", MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDNO) return true;
    if (answer != IDYES) return false;
    // The user asked to keep the hotspots: unless they really reached the
    // disc, the menu stays as it is rather than being replaced.
    char dir[256];
    char filter[] = "Menus|*.*|";
    char name[256] = "";
    DialogDir(theprefs.menuspath, dir, sizeof dir);
    if (!BrowseforFile(hwnd, hInstance, dir, filter, name, sizeof name, 1)) return false;
    return SaveMMenu(name) == 0;
}

void MenuDocBegin(const char* label) {
    history.Begin(label, Snapshot(), View());
}

void MenuDocCommit(bool always) {
    if (history.Commit(Snapshot(), View())) {
        menualtered = 1;
        Notify();
    } else if (always) {
        menualtered = 1;
    }
}

// Undo (back) or Redo.
static int Walk(bool back) {
    DocHistory::View view;
    const std::string* state = history.Walk(back, &view);
    if (!state) return -1;
    Restore(*state, view);
    menualtered = history.AtSaved() ? 0 : 1;
    Notify();
    return 0;
}

int MenuDocUndo() {
    return Walk(true);
}

int MenuDocRedo() {
    return Walk(false);
}

bool MenuDocCanUndo() {
    return history.CanUndo();
}
bool MenuDocCanRedo() {
    return history.CanRedo();
}
const char* MenuDocUndoLabel() {
    return history.UndoLabel().c_str();
}
const char* MenuDocRedoLabel() {
    return history.RedoLabel().c_str();
}

void MenuDocFresh() {
    history.Reset(Snapshot());
    menualtered = 0;
    Notify();
}

void MenuDocSaved() {
    history.Begin(nullptr, Snapshot(), View());
    history.MarkSaved();
    menualtered = 0;
    Notify();
}

int MenuDocOpen(WindowHandle hwnd) {
    if (!MenuDocMayReplace(hwnd)) return -1;
    char name[256];
    if (!ChooseMenu(hwnd, false, name, sizeof name)) return -1;
    return MenuDocOpenFile(name);
}

int MenuDocOpenFile(const char* name) {
    const int r = LoadMMenu(name, MENUFILEMAX);
    if (cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
    return r;
}

int MenuDocSave() {
    if (!menuname[0]) {
        PlatMessageBox(nullptr, "No name for menu, use 'Save As'", "Note", MB_OK);
        return -1;
    }
    char ask[PATHBUFSIZE + 32];
    FormatField(ask, sizeof ask, "OK to overwrite %s?", menuname);
    if (PlatMessageBox(nullptr, ask, "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return -1;
    return SaveMMenu(nullptr);
}

int MenuDocSaveAs(WindowHandle hwnd) {
    char name[256];
    if (!ChooseMenu(hwnd, true, name, sizeof name)) return -1;
    // The name is kept for Save: cut, it would save over some other file.
    if (std::strlen(name) >= sizeof menuname) {
        PlatPathTooLong(name, sizeof menuname - 1);
        return -1;
    }
    if (SaveMMenu(name) != 0) return -1;
    CopyField(menuname, sizeof menuname, name);
    return 0;
}
