// SPDX-License-Identifier: GPL-3.0-or-later
// The bar of a document whose file changed on disk (diskbar.h).
#include "app/diskbar.h"

#include "app/shell.h"
#include "menus/menudoc.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"

#include <string>

namespace {

// Over the Script Creator's title strip (y 300 to 320).
constexpr int BARY = 300, BARHEIGHT = 20;
constexpr int TEXTX = 2, TEXTWIDTH = 460;
constexpr int RELOADX = 466, RELOADWIDTH = 76;
constexpr int KEEPX = 546, KEEPWIDTH = 84;

WindowHandle text = nullptr, reload = nullptr, keep = nullptr;
std::string shown;

// The document the mode shows, if any.
DocDiskWatch* Current() {
    if (mulMode == MODE_SCRIPT) return &ScriptDocDisk();
    if (mulMode == MODE_MENU) return &MenuDocDisk();
    return nullptr;
}

void Show(bool on, bool canreload) {
    if (!text) return;
    PlatShowWindow(text, on);
    PlatShowWindow(reload, on && canreload);
    PlatShowWindow(keep, on);
}

} // namespace

void ShellDiskBarInit(WindowHandle hwnd) {
    text = PlatCreateControl(hwnd, PlatControlKind::Static, IDC_DISKBARTEXT, "", TEXTX, BARY,
                             TEXTWIDTH, BARHEIGHT, WS_CHILD);
    reload = PlatCreateControl(hwnd, PlatControlKind::PushButton, IDB_DISKRELOAD, "Reload", RELOADX,
                               BARY, RELOADWIDTH, BARHEIGHT, WS_CHILD | WS_TABSTOP);
    keep = PlatCreateControl(hwnd, PlatControlKind::PushButton, IDB_DISKKEEP, "Keep mine", KEEPX,
                             BARY, KEEPWIDTH, BARHEIGHT, WS_CHILD | WS_TABSTOP);
    if (reload)
        PlatSetToolTip(reload, "Takes the file as it is on disk now (Undo brings back yours)");
    if (keep) PlatSetToolTip(keep, "Keeps your edits; the next Save writes them over the file");
    shown.clear();
    Show(false, false);
    DocDiskWatch::SetHook(ShellDiskBarUpdate);
    projectreloadhook = [] {
        if (hwndmain) PlatInvalidateRect(hwndmain, nullptr, true);
    };
}

void ShellDiskBarUpdate() {
    const DocDiskWatch* d = Current();
    if (!d || d->State() == DocDiskWatch::Pending::None) {
        // The title strip comes back from under the bar.
        if (!shown.empty() && hwndmain) PlatInvalidateRect(hwndmain, nullptr, true);
        shown.clear();
        Show(false, false);
        return;
    }
    char name[PATHBUFSIZE];
    ShellShownName(d->Path().c_str(), name, sizeof name);
    const bool deleted = d->State() == DocDiskWatch::Pending::Deleted;
    // The buttons follow the text; the windowing layer's texts are Latin-1,
    // which has no dash to set between them.
    shown = std::string(name) + (deleted ? " deleted on disk" : " changed on disk");
    if (text) PlatSetWindowText(text, shown.c_str());
    Show(true, !deleted);
    if (hwndmain) PlatInvalidateRect(hwndmain, nullptr, true);
}

bool ShellDiskBarCommand(int id) {
    if (id != IDB_DISKRELOAD && id != IDB_DISKKEEP) return false;
    if (DocDiskWatch* d = Current()) {
        if (id == IDB_DISKRELOAD)
            d->Reload();
        else
            d->KeepMine();
    }
    ShellUndoItems();
    return true;
}

const char* ShellDiskBarText() {
    return shown.c_str();
}
