// SPDX-License-Identifier: GPL-3.0-or-later
// Menu Creator dialogs ("Hotspot properties", "Timeout"), the background
// picture, and the "Menu Information" panel of the Branch Viewer.
#include "hotspot/hotspotinfo.h"
#include "menus/menudoc.h"
#include "menus/menued.h"
#include "platform/files.h"

#include "picture/display.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/menued_res.h"
#include "shellstate/appstate.h"

#include <algorithm>
#include <cstring>
#include <string>

static void MERepaint(bool display, bool branchviewer) {
    if (display && cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
    if (branchviewer && cdibranchwnd) PlatInvalidateRect(cdibranchwnd, nullptr, false);
}

static bool MEPrefsReady() {
    return theprefs.quopaths[0] != nullptr;
}

// The menu file separates words by spaces and lines by carriage returns, so
// a name holding either would come back cut in two. Empty names and
// directories are written as "/" and cannot do harm. False, with the box
// that says so, for a name the file could not hold.
static bool MEOneWord(const char* name) {
    size_t n = std::strlen(name);
    if (n == 0 || name[n - 1] == '/' || std::strpbrk(name, " \r\n") == nullptr) return true;
    PlatMessageBox(nullptr, "Names in a menu cannot contain spaces", "Menu Creator", MB_OK);
    return false;
}

// A chosen PC file as a target path in the form the menus keep: prefix,
// upper-case directories, lower-case name. 0, or -1 (with the box that says
// so) when the file lies in no mapped directory.
static int METoTarget(const char* pcpath, char* out, size_t outsize) {
    char target[256];
    if (!MEPrefsReady() ||
        ParsePathToOS9(pcpath, target, theprefs.quopaths, theprefs.pcpaths) != 0) {
        PlatMessageBox(nullptr, "File is outside the project's paths", "Menu Creator", MB_OK);
        return -1;
    }
    MakeFilenameLower(target);
    if (!MEOneWord(target)) return -1;
    // Cut, the target would name some other file.
    if (std::strlen(target) >= outsize) {
        PlatPathTooLong(target, outsize - 1);
        return -1;
    }
    CopyField(out, outsize, target);
    return 0;
}

// Offers the scripts directory in the open-file dialog; the chosen PC path,
// at most 127 characters, lands in name. Returns true when one was chosen.
static bool MEBrowseScript(WindowHandle owner, char* name, int namesize) {
    char dir[256] = "";
    char pc[256];
    if (MEPrefsReady() && theprefs.scrptpath &&
        ParsePathToPC(theprefs.scrptpath, pc, theprefs.quopaths, theprefs.pcpaths) == 0) {
        size_t n = std::strlen(pc);
        if (n > 0 && pc[n - 1] == '/') pc[n - 1] = '\0';
        CopyField(dir, sizeof dir, pc);
    }
    char filter[] = "Scripts|*.*|";
    CopyField(name, static_cast<size_t>(namesize), "");
    return BrowseforFile(owner, hInstance, dir, filter, name, namesize, 0) != 0;
}

// A number typed into an edit box; anything that is not a number counts as 0.
static long MEEditNumber(WindowHandle dlg, int id) {
    bool ok = false;
    int v = PlatGetDlgItemInt(dlg, id, &ok, true);
    return ok ? v : 0;
}

// ---------------------------------------------------------------------------
// "Hotspot properties"

static const struct {
    int id;
    uint8_t bit;
} meevents[] = {
    {IDC_MELBUTTONDOWN, ACT_LDOWN},
    {IDC_MERBUTTONDOWN, ACT_RDOWN},
    {IDC_MELBUTTONUP, ACT_LUP},
    {IDC_MERBUTTONUP, ACT_RUP},
};

static void MEFillBranches(WindowHandle dlg, const MMENU* r) {
    WindowHandle combo = PlatGetDlgItem(dlg, IDC_MEBRANCH);
    if (!combo) return;
    PlatComboReset(combo);
    char branch[sizeof r->menubranchto];
    CopyFieldN(branch, sizeof branch, r->menubranchto, sizeof r->menubranchto);
    PlatComboAddString(combo, branch);
    for (int i = 0; branchtos[i][0] != '\0'; ++i)
        PlatComboAddString(combo, branchtos[i]);
    PlatListSetItemHeight(combo, 14);
    int sel = 0;
    char item[256];
    for (int i = 0, n = PlatComboGetCount(combo); i < n; ++i) {
        if (PlatComboGetText(combo, i, item, sizeof item) >= 0 && std::strcmp(item, branch) == 0) {
            sel = i;
            break;
        }
    }
    PlatComboSetCurSel(combo, sel);
}

LResult MEMainProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam /*lparam*/) {
    if (activehotspot < 0 || activehotspot >= numhotspots) {
        if (msg == WM_INITDIALOG || msg == WM_COMMAND || msg == WM_CLOSE) {
            PlatEndDialog(hwnd, IDCANCEL);
            return 1;
        }
        return 0;
    }
    MMENU* r = mmenulinept[activehotspot];
    switch (msg) {
    case WM_INITDIALOG: {
        // What each box takes, shown when the mouse rests on it.
        static const struct {
            int id;
            const char* tip;
        } tips[] = {
            {IDC_MEBRANCH, "Branch to: a script's target path such as /h0/SCRIPTS/NEXT.SCR, or "
                           "one of the $ targets of the list"},
            {IDC_MEXPOS, "number: the left edge in display units, 0 to 767 across the picture"},
            {IDC_MEYPOS, "number: the top edge in display units, 0 to 559 down the picture"},
            {IDC_MEWIDTH, "number: the width in display units (768 across the picture)"},
            {IDC_MEHEIGHT, "number: the height in display units (560 down the picture)"},
        };
        for (const auto& t : tips)
            PlatSetToolTip(PlatGetDlgItem(hwnd, t.id), t.tip);
    }
        PlatCheckDlgButton(hwnd, IDC_MERETURN, r->returner != 0);
        PlatCheckDlgButton(hwnd, IDC_METRANSPARENT, r->transparent != 0);
        for (const auto& e : meevents)
            PlatCheckDlgButton(hwnd, e.id, 0);
        for (const auto& e : meevents)
            if (r->activator & e.bit) PlatCheckDlgButton(hwnd, e.id, 1);
        PlatSetDlgItemInt(hwnd, IDC_MEXPOS, r->xpos1, true);
        PlatSetDlgItemInt(hwnd, IDC_MEYPOS, r->ypos1, true);
        PlatSetDlgItemInt(hwnd, IDC_MEWIDTH, r->xpos2 - r->xpos1, true);
        PlatSetDlgItemInt(hwnd, IDC_MEHEIGHT, r->ypos2 - r->ypos1, true);
        PlatSendMessage(hwnd, WM_COMMAND, MakeWParam(IDC_MEFILLBRANCH, 0), 0);
        return 1;

    case WM_COMMAND:
        switch (LoWord(wparam)) {
        case IDC_MEFILLBRANCH:
            MEFillBranches(hwnd, r);
            return 1;
        // Up and down of one button exclude each other.
        case IDC_MELBUTTONUP:
            PlatCheckDlgButton(hwnd, IDC_MELBUTTONDOWN, 0);
            return 1;
        case IDC_MELBUTTONDOWN:
            PlatCheckDlgButton(hwnd, IDC_MELBUTTONUP, 0);
            return 1;
        case IDC_MERBUTTONUP:
            PlatCheckDlgButton(hwnd, IDC_MERBUTTONDOWN, 0);
            return 1;
        case IDC_MERBUTTONDOWN:
            PlatCheckDlgButton(hwnd, IDC_MERBUTTONUP, 0);
            return 1;
        case IDC_MEBROWSE: {
            char name[128];
            if (MEBrowseScript(hwnd, name, sizeof name))
                METoTarget(name, r->menubranchto, sizeof r->menubranchto);
            if (WindowHandle combo = PlatGetDlgItem(hwnd, IDC_MEBRANCH))
                PlatSetWindowText(combo, r->menubranchto);
            return 1;
        }
        case IDOK: {
            char branch[128] = "";
            if (WindowHandle combo = PlatGetDlgItem(hwnd, IDC_MEBRANCH))
                PlatGetWindowText(combo, branch, sizeof branch);
            if (!MEOneWord(branch)) return 1; // the dialog stays open to mend it
            r->returner = PlatIsDlgButtonChecked(hwnd, IDC_MERETURN) ? 255 : 0;
            r->transparent = PlatIsDlgButtonChecked(hwnd, IDC_METRANSPARENT) ? 255 : 0;
            uint8_t act = 0;
            for (const auto& e : meevents)
                if (PlatIsDlgButtonChecked(hwnd, e.id)) act = static_cast<uint8_t>(act | e.bit);
            r->activator = act;
            CopyField(r->menubranchto, sizeof r->menubranchto, branch);
            // Y is held to the same 766 as X, as the menus of old were made.
            const long x = std::clamp(MEEditNumber(hwnd, IDC_MEXPOS), 0L, 766L);
            const long y = std::clamp(MEEditNumber(hwnd, IDC_MEYPOS), 0L, 766L);
            // A negative size would fall below 0 in the 16-bit fields: it
            // leaves the far edge on the near one.
            const long w = std::max(MEEditNumber(hwnd, IDC_MEWIDTH), 0L);
            const long h = std::max(MEEditNumber(hwnd, IDC_MEHEIGHT), 0L);
            r->xpos1 = static_cast<uint16_t>(x);
            r->ypos1 = static_cast<uint16_t>(y);
            r->xpos2 = static_cast<uint16_t>(std::min(w + x, 767L));
            r->ypos2 = static_cast<uint16_t>(std::min(h + y, 559L));
            PlatEndDialog(hwnd, IDOK);
            return 1;
        }
        case IDCANCEL: // Escape: as the close box
            PlatEndDialog(hwnd, IDCANCEL);
            return 1;
        default:
            return 0;
        }

    case WM_CLOSE:
        PlatEndDialog(hwnd, IDCANCEL);
        return 1;

    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// "Timeout"

LResult METimeoutProc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam /*lparam*/) {
    switch (msg) {
    case WM_INITDIALOG:
        PlatSetToolTip(PlatGetDlgItem(hwnd, IDC_METIMEFILE),
                       "the timeout script: a target path such as /h0/SCRIPTS/IDLE.SCR");
        PlatSetDlgItemText(hwnd, IDC_METIMEFILE,
                           timeoutname[0] ? timeoutname
                                          : (theprefs.scrptpath ? theprefs.scrptpath : ""));
        PlatCheckDlgButton(hwnd, IDC_METIMERETURN, timeoutreturn != 0);
        return 1;

    case WM_COMMAND:
        switch (LoWord(wparam)) {
        case IDC_METIMEBROWSE: {
            char name[128];
            if (MEBrowseScript(hwnd, name, sizeof name))
                METoTarget(name, timeoutname, sizeof timeoutname);
            PlatSetDlgItemText(hwnd, IDC_METIMEFILE, timeoutname);
            return 1;
        }
        case IDOK: {
            char file[128] = "";
            PlatGetDlgItemText(hwnd, IDC_METIMEFILE, file, sizeof file);
            if (!MEOneWord(file)) return 1; // the dialog stays open to mend it
            timeoutreturn = PlatIsDlgButtonChecked(hwnd, IDC_METIMERETURN) ? -1 : 0;
            size_t n = std::strlen(file);
            // A directory alone means no timeout script.
            if (n > 0 && file[n - 1] == '/') file[0] = '\0';
            CopyField(timeoutname, sizeof timeoutname, file);
            PlatEndDialog(hwnd, IDOK);
            return 1;
        }
        case IDCANCEL:
            PlatEndDialog(hwnd, IDCANCEL);
            return 1;
        default:
            return 0;
        }

    case WM_CLOSE:
        PlatEndDialog(hwnd, IDCANCEL);
        return 1;

    default:
        return 0;
    }
}

int MESetTimeout(WindowHandle hwnd) {
    // OK and Browse both change the timeout: the dialog is one edit, which
    // marks the menu altered only when it changed what the file would hold.
    MenuDocBegin("Timeout");
    PlatDialogBox(hInstance, &METIMEtemplate, hwnd, METimeoutProc, 0);
    MenuDocCommit(false);
    MERepaint(true, true);
    return 0;
}

// ---------------------------------------------------------------------------
// Background picture

namespace {

int picturewatch = 0;

void PictureChanged(int, const char* path, PlatFileEvent event, void*) {
    // A picture gone keeps what is shown; the mode's way in reads it again.
    if (event != PlatFileEvent::Changed || mulMode != MODE_MENU || !FrontPlane) return;
    if (DisplayLoad(path, FrontPlane, 0, 0) != 0) return;
    if (ActualPlane) std::memcpy(ActualPlane, FrontPlane, PLANESIZE);
    MERepaint(true, false);
}

} // namespace

void MEWatchPicture() {
    char pcpath[256];
    std::string want;
    if (menuvideo[0] && MEPrefsReady() &&
        ParsePathToPC(menuvideo, pcpath, theprefs.quopaths, theprefs.pcpaths) == 0)
        want = pcpath;
    // Watched anew each time: what was just read is what is known.
    PlatUnwatchFile(picturewatch);
    picturewatch = want.empty() ? 0 : PlatWatchFile(want.c_str(), PictureChanged, nullptr);
}

int MESetVideo(const char* videoname) {
    if (!videoname && menuvideo[0] == '\0') {
        if (ActualPlane) std::memset(ActualPlane, 0, PLANESIZE);
        MERepaint(true, true);
        return 0;
    }
    char target[128] = "";
    char pcpath[256];
    bool mapped;
    if (videoname) {
        // A file from the dialog is already a PC path; it must also have a
        // target path, or the menu could not name it.
        if (std::strlen(videoname) >= sizeof pcpath) {
            PlatPathTooLong(videoname, sizeof pcpath - 1);
            return -1;
        }
        if (METoTarget(videoname, target, sizeof target) != 0) return -1;
        CopyField(pcpath, sizeof pcpath, videoname);
        mapped = true;
        // A new picture, or none when it cannot be shown: an edit either way.
        MenuDocBegin("Background Picture");
    } else {
        mapped = MEPrefsReady() &&
                 ParsePathToPC(menuvideo, pcpath, theprefs.quopaths, theprefs.pcpaths) == 0;
    }
    if (!mapped || !FrontPlane || DisplayLoad(pcpath, FrontPlane, 0, 0) != 0) {
        PlatMessageBox(nullptr, "Couldn't load picture for menu", "Menu Creator", MB_OK);
        CopyField(menuvideo, sizeof menuvideo, "");
        if (videoname) MenuDocCommit(false);
        if (FrontPlane && ActualPlane) std::memcpy(ActualPlane, FrontPlane, PLANESIZE);
        MERepaint(true, false);
        return -1;
    }
    if (videoname) {
        CopyField(menuvideo, sizeof menuvideo, target);
        MenuDocCommit(false);
    }
    if (ActualPlane) std::memcpy(ActualPlane, FrontPlane, PLANESIZE);
    MERepaint(true, true);
    MEWatchPicture();
    return 0;
}

// ---------------------------------------------------------------------------
// "Menu Information"

void MERenderHotspotInfo(DrawContext* dc) {
    char target[256];
    if (menuname[0] == '\0') {
        CopyField(target, sizeof target, "<unnamed>");
    } else if (!MEPrefsReady() ||
               ParsePathToOS9(menuname, target, theprefs.quopaths, theprefs.pcpaths) != 0) {
        // A name outside the project's paths is shown as it is on the PC.
        CopyField(target, sizeof target, menuname);
    }
    const bool selected = activehotspot >= 0 && activehotspot < numhotspots;
    MenuDrawHotspotInfo(dc, target, selected ? mmenulinept[activehotspot] : nullptr, timeoutname);
}
