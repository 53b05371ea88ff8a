// SPDX-License-Identifier: GPL-3.0-or-later
// The Menu Creator's menu in memory and the menu file: a few lines of words
// separated by single spaces and ended by carriage returns, naming the
// background picture, one hotspot a line, and the timeout script.
#include "menus/menufile.h"

#include "hotspot/menuread.h"
#include "menus/menued.h"
#include "platform/fault.h"
#include "platform/files.h"

#include "picture/display.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Keeps the menu in memory and moves it between a fixed table of records and its file.
// MenuFileAllocate has to succeed first, since it points the table's slots into one block, and
// MenuFileRead refuses to run without them. A read parses into scratch records and replaces the
// menu only once parsing has succeeded. For a write, MenuFileWrite asks MEFormatLine for one line
// after another until there are no more. A file read only in part leaves a note for
// MenuFileTellPartial and a name that makes MenuFileWrite ask before overwriting it.
MMENU* mmenulinept[MAXHOTSPOTS];
int numhotspots = 0;
int activehotspot = -1;
char menuvideo[128];
char timeoutname[256];
int timeoutreturn = 0;
char menuname[128];
int menualtered = 0;

// The menu file read in part, until it is saved over once with the user's
// consent, another menu is loaded or the menu is discarded.
static char partialname[sizeof menuname];
// This and partialcut only word the overwrite question. They are set by a partial read and mean
// nothing while partialname is empty.
static int partiallines = 0;
static bool partialcut = false;
static char partialnote[sizeof menuname + 128]; // what the last read could not take
int menureadpartial = 0;
int draggingbox = 0;
MEDRAGRECT dragboxrect;
MMENU clipmmenu;

// 31 names and the "" that ends the list. Raising MENUMBRANCHTOS without adding a name would leave
// a null pointer after the "".
const char* const branchtos[MENUMBRANCHTOS + 1] = {
    "$MM_ach0",           "$MM_ach1",       "$MM_ach2",        "$MM_ach3",
    "$MM_ach4",           "$MM_ach5",       "$MM_ach6",        "$MM_ach7",
    "$MM_continue",       "$MM_decvolume_", "$MM_incvolume_",  "$MM_pause",
    "$MM_pause_continue", "$MM_skip",       "$DV_ACH",         "$DV_CONTINUE",
    "$DV_DECVOLUME_",     "$DV_FREEZE",     "$DV_FREEZE_CONT", "$DV_INCVOLUME_",
    "$DV_JUMP_",          "$DV_MUTE",       "$DV_NORMAL",      "$DV_PAUSE",
    "$DV_PAUSE_CONT",     "$DV_SETVOLUME_", "$DV_SLOWMO",      "$DV_STEP",
    "$DV_STILL",          "$DV_SCAN_F",     "$DV_SCAN_B",      "",
};

// Owns all the records; the slots of mmenulinept only point into it. Reordering hotspots therefore
// copies record contents, and no slot may be deleted by itself.
static MMENU* mmenublock = nullptr;

static void MERepaint(bool display, bool branchviewer) {
    if (display && cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
    if (branchviewer && cdibranchwnd) PlatInvalidateRect(cdibranchwnd, nullptr, false);
}

// Calling it again reuses the block. Old record contents are not wiped; numhotspots at 0 is what
// puts them out of use.
int MenuFileAllocate() {
    if (!mmenublock) {
        mmenublock = PlatNewArray<MMENU>(MAXHOTSPOTS);
        if (!mmenublock) return -1;
    }
    for (int i = 0; i < MAXHOTSPOTS; ++i)
        mmenulinept[i] = &mmenublock[i];
    draggingbox = 0;
    activehotspot = -1;
    CopyField(menuname, sizeof menuname, "");
    CopyField(timeoutname, sizeof timeoutname, "");
    timeoutreturn = 0;
    numhotspots = 0;
    CopyField(menuvideo, sizeof menuvideo, "");
    return 0;
}

// The slots are nulled along with the block, so a later MenuFileRead returns -1 instead of writing
// to freed memory, and MenuFileAllocate can start over.
int EndMMenu() {
    delete[] mmenublock;
    mmenublock = nullptr;
    for (auto& p : mmenulinept)
        p = nullptr;
    numhotspots = 0;
    activehotspot = -1;
    return 0;
}

// The records stay allocated and menuvideo is not touched, so the background picture's name
// carries over to the emptied menu.
void MenuFileClear() {
    CopyField(timeoutname, sizeof timeoutname, "");
    timeoutreturn = 0;
    numhotspots = 0;
    activehotspot = -1;
    CopyField(menuname, sizeof menuname, "");
    partialname[0] = '\0';
    menureadpartial = 0;
    MERepaint(true, true);
}

// ---------------------------------------------------------------------------
// Reading

int MenuFileRead(const char* namept, long menusize, bool quiet) {
    // Quiet mutes only the boxes raised through this lambda.
    const auto tell = [quiet](const char* text, const char* title) {
        if (!quiet) PlatMessageBox(nullptr, text, title, MB_OK);
    };
    // The slots are filled and nulled together, so testing the first one is enough.
    if (!namept || !mmenulinept[0]) return -1;
    // The name is kept for Save; cut, it would save over some other file.
    if (std::strlen(namept) >= sizeof menuname) {
        // 127 characters still fit with the terminator; 128 are refused.
        PlatPathTooLong(namept, sizeof menuname - 1);
        return -1;
    }
    PlatFile* f = PlatOpenRead(namept);
    if (!f) {
        tell("Unable to open menu", "Warning");
        return -1;
    }
    long size = PlatFileSize(f);
    if (size < 0 || size > menusize) {
        PlatClose(f);
        return -1;
    }
    // The spare bytes also keep an empty file from asking for zero bytes, for which malloc may
    // return null and look like a lack of memory.
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 64));
    if (!data) {
        PlatClose(f);
        tell("Out of memory", "Warning");
        return -1;
    }
    long got = PlatRead(f, data, size);
    PlatClose(f);
    if (got != size) {
        tell("Error reading menu file", "Warning");
        std::free(data);
        return -1;
    }

    // Up to the check of rc, each failure returns with the menu in memory unchanged; past it the
    // read can no longer fail. Reread counts on this when it commits after a failed read.
    MENUREAD parsed;
    MMENU* records = PlatNewArray<MMENU>(MAXHOTSPOTS);
    if (!records) {
        std::free(data);
        tell("Out of memory", "Warning");
        return -1;
    }
    int rc = MenuRead(data, size, &MENURULES_CREATOR, &parsed, records, MAXHOTSPOTS);
    std::free(data);
    if (rc != 0) {
        delete[] records;
        tell("Error parsing menu file", "Warning");
        return -1;
    }

    if (parsed.novideo) {
        if (FrontPlane) std::memset(FrontPlane, 0, PLANESIZE);
        if (ActualPlane) std::memset(ActualPlane, 0, PLANESIZE);
        CopyField(menuvideo, sizeof menuvideo, "");
    } else {
        // The name is kept even when the picture can't be loaded, so a later save writes it back.
        // A missing picture does not fail the read.
        CopyField(menuvideo, sizeof menuvideo, parsed.video);
        char pcpath[256];
        // A cut name could show some other picture.
        bool loaded = !parsed.videocut && theprefs.quopaths[0] &&
                      ParsePathToPC(menuvideo, pcpath, theprefs.quopaths, theprefs.pcpaths) == 0 &&
                      FrontPlane && DisplayLoad(pcpath, FrontPlane, 0, 0) == 0;
        if (!loaded) tell("Couldn't load picture for menu", "Menu Creator");
    }
    // The insides of hotspots are repainted from ActualPlane, so it must match the picture just
    // read.
    if (FrontPlane && ActualPlane) std::memcpy(ActualPlane, FrontPlane, PLANESIZE);

    for (int i = 0; i < parsed.count; ++i)
        std::memcpy(mmenulinept[i], &records[i], sizeof(MMENU));
    delete[] records;
    numhotspots = parsed.count;
    CopyField(timeoutname, sizeof timeoutname, parsed.timeout);
    timeoutreturn = parsed.timeoutret;
    // Selects the front-most hotspot; Reread then puts the earlier selection back if that record
    // still exists.
    activehotspot = numhotspots > 0 ? 0 : -1;
    CopyField(menuname, sizeof menuname, namept);
    MERepaint(true, true);
    // Cleared before the new result is looked at, so a complete read drops the question left by an
    // earlier file.
    partialname[0] = '\0';
    menureadpartial = parsed.stop != MENUREAD_WHOLE;
    partialnote[0] = '\0';
    if (menureadpartial) {
        MenuReadNote(&parsed, namept, partialnote, sizeof partialnote);
        CopyField(partialname, sizeof partialname, namept);
        partiallines = parsed.lines;
        partialcut = MenuReadCutFields(&parsed);
    }
    return 0;
}

// Callers run this after the document's record is settled. The note is shown once, even after a
// quiet read, while partialname stays set for the next save.
void MenuFileTellPartial() {
    if (partialnote[0]) PlatMessageBox(nullptr, partialnote, "Warning", MB_OK | MB_ICONEXCLAMATION);
    partialnote[0] = '\0';
}

// ---------------------------------------------------------------------------
// Writing

// A branch or timeout that is empty or names only a directory is written "/".
static const char* MEFileTarget(const char* target) {
    // "menus/" gives "/", "menus/a" stays as it is. The empty test comes first because n - 1 would
    // wrap.
    size_t n = std::strlen(target);
    return (n == 0 || target[n - 1] == '/') ? "/" : target;
}

int MEFormatLine(int n, char* dest, size_t destsize) {
    if (!dest || destsize == 0 || n < 0) return -1;
    size_t len;
    if (n == 0) {
        len = menuvideo[0] == '\0' ? FormatField(dest, destsize, "VIDEO /\r")
                                   : FormatField(dest, destsize, "VIDEO %s\r", menuvideo);
    } else if (n <= numhotspots && n <= MAXHOTSPOTS) {
        const MMENU* r = mmenulinept[n - 1];
        char branch[sizeof r->menubranchto];
        CopyFieldN(branch, sizeof branch, r->menubranchto, sizeof r->menubranchto);
        // A transparent hotspot without return, from 10,20 to 110,120 with activator 5 and branch
        // "a/b", gives "TREGION a/b NO_RETURN D_RECT 10 20 110 120 5".
        len = FormatField(dest, destsize, "%s%s%s%d %d %d %d %d\r",
                          r->transparent ? "TREGION " : "REGION ", MEFileTarget(branch),
                          r->returner ? " RETURN D_RECT " : " NO_RETURN D_RECT ", r->xpos1,
                          r->ypos1, r->xpos2, r->ypos2, r->activator);
    } else if (n == numhotspots + 1) {
        len = FormatField(dest, destsize, "TIMEOUT %s%s", MEFileTarget(timeoutname),
                          timeoutreturn ? " RETURN\r" : " NO_RETURN\r");
    } else {
        return -1;
    }
    return static_cast<int>(len);
}

// Null saves under menuname. Another name is written to without becoming menuname; MenuDocSaveAs
// sets that afterwards.
int MenuFileWrite(const char* namept) {
    if (!namept) {
        if (menuname[0] == '\0') {
            PlatMessageBox(nullptr, "No name for menu, use 'Save As'", "Note", MB_OK);
            return -1;
        }
        namept = menuname;
    }
    // Saving over a file read in part would drop what was not read.
    if (partialname[0] && std::strcmp(partialname, namept) == 0) {
        char text[sizeof menuname + 96];
        if (partialcut)
            FormatField(text, sizeof text, "Not all of %s was read. Overwrite it with what was?",
                        namept);
        else
            FormatField(text, sizeof text,
                        "Only %d of the lines of %s were read. Overwrite it with them?",
                        partiallines, namept);
        // Refusing returns before the save is begun, and partialname stays set, so the next
        // attempt asks again.
        if (PlatMessageBox(nullptr, text, "Warning", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return -1;
        partialname[0] = '\0';
    }
    // Written through a temporary file that replaces the old one only once
    // all of it is on the disc: a failed save keeps the previous menu.
    PlatSave* s = PlatSaveBegin(namept);
    if (!s) {
        PlatSaveFailedBox("Unable to open file");
        return -1;
    }
    char line[MENULINEMAX];
    // Ends only when MEFormatLine returns -1. A menu without hotspots still gets two lines,
    // picture and timeout.
    for (int n = 0;; ++n) {
        int len = MEFormatLine(n, line, sizeof line);
        if (len < 0) break;
        if (PlatSaveWrite(s, line, len) != len) {
            PlatSaveAbort(s);
            PlatSaveFailedBox("Error writing file");
            return -1;
        }
    }
    if (PlatSaveCommit(s) != 0) {
        PlatSaveFailedBox("Error writing file");
        return -1;
    }
    MERepaint(false, true);
    return 0;
}
