// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences record, conversion between target (OS-9) paths and PC
// paths through its path table, and the common file dialogs.
#include "project/prefs.h"
#include "resources/pref_res.h"

#include "platform/textutil.h"

#include <cstdlib>
#include <cstring>

// A row for each kind: its key as text, its PREFSTR field (key and "path").
const PREFKIND prefkinds[PREFKINDS] = {
#define QV_KIND_ROW(key, control, initial) {#key, &PREFSTR::key##path, control},
    QV_DEFAULT_KINDS(QV_KIND_ROW)
#undef QV_KIND_ROW
};

PREFSTR theprefs;
PREFSTR* qvioprefpt = nullptr;
char* theprefsblock = nullptr;
char defpname[256];

void PointPrefs(PREFSTR* prefpt, char* block) {
    // Collects the address of each text pointer in field order, so one loop can deal out the
    // slices: 0 to 7 are quopaths, 8 to 15 pcpaths, 16 to 26 the kinds. The scrpt text is slice
    // 18, for example, and starts at byte 18 * 128 = 2304.
    char** slots[PREFSLICES];
    for (int i = 0; i < PREFNUMPATHS; ++i) {
        slots[i] = &prefpt->quopaths[i];
        slots[PREFNUMPATHS + i] = &prefpt->pcpaths[i];
    }
    for (int i = 0; i < PREFKINDS; ++i)
        slots[2 * PREFNUMPATHS + i] = &(prefpt->*prefkinds[i].field);
    for (int i = 0; i < PREFSLICES; ++i)
        *slots[i] = block ? block + i * PREFTEXTSIZE : nullptr;
}

int InitPrefs() {
    if (!theprefsblock) {
        theprefsblock = static_cast<char*>(std::calloc(1, PREFBLOCKSIZE));
        if (!theprefsblock) return -1;
    } else {
        // A repeated call clears the existing block instead of replacing it, so pointers already
        // taken into it stay valid.
        std::memset(theprefsblock, 0, PREFBLOCKSIZE);
    }
    PointPrefs(&theprefs, theprefsblock);
    theprefs.mpegplay = 1;
    return 0;
}

void FreePrefs() {
    std::free(theprefsblock);
    theprefsblock = nullptr;
    PointPrefs(&theprefs, nullptr);
    // The live pointer is dropped only when it refers to this record; one set to another record is
    // left alone.
    if (qvioprefpt == &theprefs) qvioprefpt = nullptr;
}

void MakeItLower(char* tolowerpt) {
    if (!tolowerpt) return;
    for (char* p = tolowerpt; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

void MakeFilenameLower(char* filename) {
    if (!filename) return;
    // Walks back from the end and stops at the last separator, so the directories before it keep
    // their case.
    size_t len = std::strlen(filename);
    for (size_t i = len; i > 1; --i) {
        char& c = filename[i - 1];
        if (c == '/' || c == '\\') break;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

// A null table or slot reads as an empty prefix. An empty prefix matches every source path, so
// such an entry hides the entries after it.
static const char* Entry(char** table, int i) {
    return table && table[i] ? table[i] : "";
}

// Writes prefix + rest into destpt only when the whole path fits.
static int Compose(char* destpt, const char* prefix, const char* rest) {
    size_t a = std::strlen(prefix), b = std::strlen(rest);
    // 255 characters plus the terminator fill joined exactly; anything longer is refused before a
    // byte is copied.
    if (a + b > PATHMAXCHARS) return -1;
    char joined[PATHBUFSIZE];
    std::memcpy(joined, prefix, a);
    std::memcpy(joined + a, rest, b);
    joined[a + b] = '\0';
    CopyField(destpt, a + b + 1, joined);
    return 0;
}

static char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads n characters without looking for a terminator, so the caller must first check that both
// texts are that long.
static bool SameNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

int ParsePathToPC(const char* srcpt, char* destpt, char** qvpaths, char** pcpaths) {
    if (!srcpt || !destpt) return -1;
    size_t srclen = std::strlen(srcpt);
    if (srclen > PATHMAXCHARS) return -1;
    char work[PATHBUFSIZE];
    CopyField(work, sizeof work, srcpt);
    // Only this copy is lowered, for the comparison; the rest of the path is taken from srcpt and
    // keeps its case. Table prefixes are compared as they stand, so they have to be lower case to
    // match.
    MakeItLower(work);
    for (int i = 0; i < PREFNUMPATHS; ++i) {
        const char* prefix = Entry(qvpaths, i);
        size_t n = std::strlen(prefix);
        if (n > srclen || std::strncmp(work, prefix, n) != 0) continue;
        char result[PATHBUFSIZE];
        // With /h0/ paired with /home/u/h0/, the source /H0/menus/Main.mnu gives
        // /home/u/h0/menus/Main.mnu. A result that is too long ends the search; later entries are
        // not tried.
        if (Compose(result, Entry(pcpaths, i), srcpt + n) != 0) return -1;
        for (char* p = result; *p; ++p)
            if (*p == '\\') *p = '/';
        // The caller's buffer may be shorter than ours: write only the path.
        CopyField(destpt, std::strlen(result) + 1, result);
        return 0;
    }
    return -1;
}

int ParsePathToOS9(const char* srcpt, char* destpt, char** qvpaths, char** pcpaths) {
    if (!srcpt || !destpt) return -1;
    size_t srclen = std::strlen(srcpt);
    if (srclen > PATHMAXCHARS) return -1;
    for (int i = 0; i < PREFNUMPATHS; ++i) {
        // Home directories carry capitals: the PC side matches in any case.
        const char* prefix = Entry(pcpaths, i);
        size_t n = std::strlen(prefix);
        if (n > srclen || !SameNoCase(srcpt, prefix, n)) continue;
        char result[PATHBUFSIZE];
        if (Compose(result, Entry(qvpaths, i), srcpt + n) != 0) return -1;
        for (char* p = result; *p; ++p)
            if (*p == '\\') *p = '/';
        // Directories of a target path are upper case; the prefix (such as
        // /h0/) and the file name keep theirs.
        char* last = std::strrchr(result, '/');
        // The first four characters are skipped as the prefix. For /cd/pics/Logo.iff the last
        // slash is at index 8, so indexes 4 to 8 are raised and the result is /cd/PICS/Logo.iff.
        if (last && last - result >= 4)
            for (char* p = result + 4; p <= last; ++p)
                if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        // The caller's buffer may be shorter than ours: write only the path.
        CopyField(destpt, std::strlen(result) + 1, result);
        return 0;
    }
    return -1;
}

void BrowseStartDir(const char* targetdir, char* out, size_t outsize) {
    if (!out || outsize == 0) return;
    char pc[PATHBUFSIZE];
    if (!targetdir || ParsePathToPC(targetdir, pc, theprefs.quopaths, theprefs.pcpaths) != 0)
        CopyField(pc, sizeof pc, defpname);
    size_t n = std::strlen(pc);
    // A lone "/" is kept, since cutting it would leave no directory at all.
    if (n > 1 && pc[n - 1] == '/') pc[n - 1] = '\0';
    CopyField(out, outsize, pc);
}

int BrowseforFile(WindowHandle hwnd, void* hinst, const char* dirname, char* filterstr,
                  char* savename, int savesize, int loadorsave) {
    (void)hinst;
    // The filter's last character separates its texts; cut it into the
    // list of name/pattern pairs ended by an empty text.
    if (filterstr) {
        size_t len = std::strlen(filterstr);
        if (len > 0) {
            // "Projects |*.prj|" becomes "Projects ", "*.prj" and then the string's own terminator
            // as the closing empty text. The caller's buffer is changed, so it must be writable
            // and filled afresh for each call.
            char sep = filterstr[len - 1];
            for (size_t i = 0; i < len; ++i)
                if (filterstr[i] == sep) filterstr[i] = '\0';
        }
    }
    char filetitle[256];
    filetitle[0] = '\0';
    PlatFileDialog fd{};
    fd.owner = hwnd;
    fd.filter = filterstr ? filterstr : "\0";
    fd.filterindex = 1;
    fd.file = savename;
    fd.filesize = savesize;
    fd.filetitle = filetitle;
    fd.filetitlesize = sizeof filetitle;
    fd.initialdir = dirname;
    if (loadorsave == 0) {
        fd.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        return PlatGetOpenFileName(&fd) ? 1 : 0;
    }
    fd.flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    return PlatGetSaveFileName(&fd) ? 1 : 0;
}

bool BrowseFromTarget(WindowHandle hwnd, const char* targetdir, const char* kind, bool save,
                      char* name, int namesize) {
    char dir[PATHBUFSIZE];
    BrowseStartDir(targetdir, dir, sizeof dir);
    char filter[64];
    FormatField(filter, sizeof filter, "%s|*.*|", kind);
    name[0] = '\0';
    return BrowseforFile(hwnd, nullptr, dir, filter, name, namesize, save ? 1 : 0) != 0;
}
