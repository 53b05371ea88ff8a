// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's menu as a document: its snapshots for the document's
// record, and the file commands of the Menu Creator mode over the menu file
// module (menufile.h).
#include "menus/menudoc.h"

#include "document/diskwatch.h"
#include "document/document.h"
#include "menus/menued.h"
#include "menus/menufile.h"
#include "picture/display.h"
#include "platform/files.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Repaint() {
    if (cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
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
    Repaint();
    if (cdibranchwnd) PlatInvalidateRect(cdibranchwnd, nullptr, false);
}

DocHistory::View View() {
    return {activehotspot};
}

DocRecord doc(&menualtered, {Snapshot, Restore, View});

// The file again, as it is on disk now, as one step of the record; the
// selected hotspot stays where it can.
int Reread(const char* name, bool quiet) {
    const int selected = activehotspot;
    // Outside the Menu Creator the planes are another mode's: they stay,
    // and the picture is read again on the way back in.
    std::vector<unsigned char> front, actual;
    const bool keepplanes = mulMode != MODE_MENU && FrontPlane && ActualPlane;
    if (keepplanes) {
        front.assign(FrontPlane, FrontPlane + PLANESIZE);
        actual.assign(ActualPlane, ActualPlane + PLANESIZE);
    }
    doc.Begin("Reload");
    const int r = MenuFileRead(name, MENUFILEMAX, quiet);
    if (keepplanes) {
        std::memcpy(FrontPlane, front.data(), PLANESIZE);
        std::memcpy(ActualPlane, actual.data(), PLANESIZE);
    }
    if (r == 0) activehotspot = selected < numhotspots ? selected : -1;
    doc.Commit(false);
    if (r != 0) return -1;
    MenuFileTellPartial();
    MEWatchPicture();
    Repaint();
    return 0;
}

DocDiskWatch disk(doc, Reread);

// A file dialog in the menus directory; false when cancelled.
bool ChooseMenu(WindowHandle hwnd, bool save, char* name, int namesize) {
    return BrowseFromTarget(hwnd, theprefs.menuspath, "Menus", save, name, namesize);
}

// The user asked to keep the hotspots: unless they really reached the disc,
// the menu stays as it is rather than being replaced.
bool SaveBeforeReplacing(WindowHandle hwnd) {
    char name[256];
    return ChooseMenu(hwnd, true, name, sizeof name) && SaveMMenu(name) == 0;
}

} // namespace

void MenuDocBegin(const char* label) {
    doc.Begin(label);
}

void MenuDocCommit(bool always) {
    doc.Commit(always);
}

DocRecord& MenuDocRecord() {
    return doc;
}

DocDiskWatch& MenuDocDisk() {
    return disk;
}

bool MenuDocMayReplace(WindowHandle hwnd) {
    return doc.MayReplace(hwnd, "Current menu has been altered, save it now?", MB_ICONWARNING,
                          SaveBeforeReplacing);
}

int StartMMenu() {
    if (MenuFileAllocate() != 0) return -1;
    doc.Fresh();
    return 0;
}

int NewMMenu(WindowHandle hwnd) {
    if (!MenuDocMayReplace(hwnd)) return 0;
    MenuFileClear();
    doc.Fresh();
    disk.Follow(nullptr);
    MEWatchPicture();
    return 0;
}

int LoadMMenu(const char* namept, long menusize) {
    if (MenuFileRead(namept, menusize) != 0) return -1;
    doc.Fresh();
    disk.Follow(namept);
    MEWatchPicture();
    MenuFileTellPartial();
    return 0;
}

int SaveMMenu(const char* namept) {
    if (MenuFileWrite(namept) != 0) return -1;
    doc.Saved();
    // Save As names the file after writing it (MenuDocSaveAs).
    if (!namept || disk.Path() == namept) disk.Saved();
    return 0;
}

int MenuDocOpen(WindowHandle hwnd) {
    char name[256];
    if (!MenuDocMayReplace(hwnd) || !ChooseMenu(hwnd, false, name, sizeof name)) return -1;
    return MenuDocOpenFile(name);
}

int MenuDocOpenFile(const char* name) {
    if (!PlatOfferInterruptedSave(name)) return -1;
    const int r = LoadMMenu(name, MENUFILEMAX);
    Repaint();
    return r;
}

int MenuDocSave() {
    if (!DocHasName(menuname, "No name for menu, use 'Save As'")) return -1;
    if (!DocMayOverwrite(menuname)) return -1;
    return SaveMMenu(nullptr);
}

int MenuDocSaveAs(WindowHandle hwnd) {
    char name[256];
    if (!ChooseMenu(hwnd, true, name, sizeof name) || !DocNameFits(name, sizeof menuname))
        return -1;
    if (SaveMMenu(name) != 0) return -1;
    CopyField(menuname, sizeof menuname, name);
    disk.Follow(menuname);
    return 0;
}
