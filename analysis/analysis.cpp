// SPDX-License-Identifier: GPL-3.0-or-later
// Module ANALYSIS: walks a script (and, for a whole title, every script it
// reaches through branches, menu hotspots and menu timeouts) looking for
// files missing on the PC and picture changes closer than the player can
// manage, and writes what it finds to ANALYSIS.TXT.
#include "analysis/analysis.h"
#include "platform/files.h"

#include "hotspot/menuread.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "script/commands.h"
#include "script/script.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

ANITEM* anfirst = nullptr;
char* anscriptdata = nullptr;
char* anmenudata = nullptr;
PlatFile* anfpt = nullptr;
int aniscomp = 0;
int anwarnt = 0;
int anwarne = 0;
int anwarno = 0;

// Set by any report write that fell short, so a truncated report is never
// presented as a finished one.
static bool anwritefailed = false;

static const char ANTITLE[] = "Quorvane: Analysis";
static const char ANREPORTNAME[] = "ANALYSIS.TXT";

static void ANFail(const char* text) {
    PlatMessageBox(nullptr, text, ANTITLE, MB_OK | MB_ICONWARNING);
}

// Writes to the report as a text file: every line feed goes out as CR LF.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
static void
ANPrint(const char* fmt, ...) {
    if (!anfpt) return;
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        anwritefailed = true;
        return;
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, again);
    va_end(again);
    text.resize(static_cast<size_t>(n));
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    long len = static_cast<long>(out.size());
    if (len > 0 && PlatWrite(anfpt, out.data(), len) != len) anwritefailed = true;
}

// A record slot as text, never reading past the slot.
template <size_t N> static std::string Slot(const char (&slot)[N]) {
    const void* z = std::memchr(slot, 0, N);
    size_t n = z ? static_cast<size_t>(static_cast<const char*>(z) - slot) : N;
    return std::string(slot, n);
}

static const SCRIPTLINE* ANRecords() {
    return reinterpret_cast<const SCRIPTLINE*>(anscriptdata);
}

// What the file system said of each PC path this run: a title names the
// same pictures thousands of times, and the answer does not change while
// the analysis reads (it writes nothing into the title).
static std::unordered_map<std::string, bool> anexists;

// A target path that maps to no PC path cannot exist on the PC either.
static bool ANExists(const std::string& target) {
    char pcpath[PATHBUFSIZE];
    if (ParsePathToPC(target.c_str(), pcpath, theprefs.quopaths, theprefs.pcpaths) != 0)
        return false;
    const auto [at, added] = anexists.try_emplace(pcpath, false);
    if (added) at->second = PlatCanRead(pcpath);
    return at->second;
}

static void ANMissing(const std::string& target) {
    ANPrint("Warning: %s doesn't exist\n", target.c_str());
    ++anwarne;
}

// The files of the scripts listed so far, by their real names: a script
// named in two spellings (the start script as the editor holds it, in lower
// case, and as another script names it) is one file and is analysed once.
static std::unordered_set<std::string> anlistedfiles;
// The names of the list's nodes, and its last node.
static std::unordered_set<std::string> anlistednames;
static ANITEM* anlast = nullptr;

// The real name of the file a PC path names, empty when there is none.
static std::string ANFileOf(const char* pcpath) {
    char real[PATHBUFSIZE];
    return PlatResolvePath(pcpath, real, sizeof real) == 0 ? std::string(real) : std::string();
}

static std::string ANFileOfTarget(const std::string& target) {
    char pcpath[PATHBUFSIZE];
    if (ParsePathToPC(target.c_str(), pcpath, theprefs.quopaths, theprefs.pcpaths) != 0)
        return std::string();
    return ANFileOf(pcpath);
}

// Puts a script found on the way at the end of the list. A name that would
// not fit a node is reported rather than cut, since a cut name would name
// some other file.
static void ANList(const std::string& name) {
    if (name.size() >= static_cast<size_t>(ANNAMESIZE)) {
        ANPrint("Script name too long: %s\n", name.c_str());
        ++anwarno;
        return;
    }
    if (anlistednames.count(name)) return;
    const std::string file = ANFileOfTarget(name);
    if (!file.empty() && !anlistedfiles.insert(file).second) return;
    // Appended after the last node: the names listed are known already, so
    // the list is not walked for each one.
    ANITEM* node = ANAdd(anlast ? anlast : anfirst, name.c_str());
    if (!node) {
        ANPrint("Memory allocation error!\n");
        ++anwarno;
        return;
    }
    if (!anfirst) anfirst = node;
    anlast = node;
    anlistednames.insert(name);
}

// Branch targets starting with '$' are built-in actions; one ending in '/'
// names a directory only, which means "no branch".
static bool ANIsScriptTarget(const std::string& target) {
    return target.empty() || (target[0] != '$' && target.back() != '/');
}

// The records of the menu being scanned; only their branch words are used.
static MMENU anrecords[MAXHOTSPOTS];

// Scans size bytes of menu file in anmenudata: each hotspot's target is
// checked and listed, the timeout script listed unchecked. Targets are taken
// whole from the data, never cut to a record's slot: a cut name would name
// some other script.
static MENUREAD anmenuread;

static void ANScanMenu(const std::string& target, long size) {
    MENUREAD& menu = anmenuread;
    if (MenuRead(anmenudata, size, &MENURULES_ANALYSIS, &menu, anrecords, MAXHOTSPOTS) != 0) {
        ANPrint("Error parsing menu");
        ++anwarno;
        return;
    }
    // A menu read in part is checked as far as playback reads it, and says
    // so: hotspots past the table are never reached, and a name that did not
    // fit is not opened. One that ends before its TIMEOUT line had all its
    // hotspots checked (a cut-off last one too) and is told as it always was.
    if (menu.stop != MENUREAD_WHOLE && menu.stop != MENUREAD_NOTIMEOUT) {
        char note[PATHBUFSIZE + 128];
        MenuReadNote(&menu, target.c_str(), note, sizeof note);
        ANPrint("%s\n", note);
        ++anwarno;
    }
    for (int i = 0; i < menu.count; ++i) {
        const MENUWORD& w = menu.branchword[i];
        std::string word(anmenudata + w.at, static_cast<size_t>(w.len));
        if (!ANIsScriptTarget(word)) continue;
        // Playback never opens a target that did not fit: it is not found.
        if (menu.branchcut[i] || !ANExists(word))
            ANMissing(word);
        else
            ANList(word);
    }
    const MENUWORD& t = menu.timeoutword;
    std::string timeout(anmenudata + t.at, static_cast<size_t>(t.len));
    if (menu.hastimeout && !timeout.empty() && ANIsScriptTarget(timeout)) ANList(timeout);
}

// Each menu file read this run, by PC path: a menu that several scripts
// name is read once and checked for each of them. The bytes are kept up to
// a bound, past which a menu is read again when named again.
struct ANMenuFile {
    enum { Missing, TooHuge, Unread, Read } state;
    std::string bytes;
};
static std::unordered_map<std::string, ANMenuFile> anmenus;
static size_t anmenubytes = 0;
constexpr size_t ANMENUKEEP = 32u << 20;

// The menu's state, and for one read its bytes in anmenudata.
static int ANReadMenu(const char* pcpath, long* size) {
    if (const auto at = anmenus.find(pcpath); at != anmenus.end()) {
        *size = static_cast<long>(at->second.bytes.size());
        std::memcpy(anmenudata, at->second.bytes.data(), at->second.bytes.size());
        return at->second.state;
    }
    ANMenuFile m{ANMenuFile::Missing, {}};
    *size = 0;
    if (PlatFile* f = PlatOpenRead(pcpath)) {
        const long n = PlatFileSize(f);
        if (n > ANMENUMAXFILE) {
            m.state = ANMenuFile::TooHuge;
        } else {
            const long got = n > 0 ? PlatRead(f, anmenudata, n) : 0;
            m.state = n < 0 || got != n ? ANMenuFile::Unread : ANMenuFile::Read;
            if (m.state == ANMenuFile::Read) *size = n;
        }
        PlatClose(f);
    }
    if (anmenubytes + static_cast<size_t>(*size) <= ANMENUKEEP) {
        m.bytes.assign(anmenudata, static_cast<size_t>(*size));
        anmenubytes += m.bytes.size();
        anmenus.emplace(pcpath, std::move(m));
        return anmenus.find(pcpath)->second.state;
    }
    return m.state;
}

static void ANCheckMenu(const std::string& target) {
    char pcpath[PATHBUFSIZE];
    if (ParsePathToPC(target.c_str(), pcpath, theprefs.quopaths, theprefs.pcpaths) != 0) return;
    long size = 0;
    const int state = ANReadMenu(pcpath, &size);
    // A missing one is reported by the directory check, where it applies.
    if (state == ANMenuFile::Missing) return;
    if (state == ANMenuFile::TooHuge) {
        ANPrint("Menu too huge! (sure it's a menu?)");
        ++anwarno;
        return;
    }
    ANPrint("Menu: %s\n", target.c_str());
    if (state == ANMenuFile::Unread) {
        ANPrint("Error parsing menu");
        ++anwarno;
        return;
    }
    ANScanMenu(target, size);
}

// Which commands change the picture, branch or name a menu is the keyword
// table's check class (script/commands.h).
static ScriptCheckClass ANClass(const std::string& command) {
    return ScriptKeywordCheck(FindScriptKeyword(command.c_str()));
}

int ANCheckMatch(const char* matchpt) {
    if (!matchpt) return 0;
    return ScriptKeywordCheck(FindScriptKeyword(matchpt)) == AC_PICTURE ? 1 : 0;
}

ANITEM* ANAdd(ANITEM* passlistpt, const char* script) {
    if (!script || std::strlen(script) >= static_cast<size_t>(ANNAMESIZE)) return nullptr;
    ANITEM* last = nullptr;
    for (ANITEM* p = passlistpt; p; p = p->annext) {
        if (std::strcmp(p->anscriptname, script) == 0) return nullptr;
        last = p;
    }
    ANITEM* node = static_cast<ANITEM*>(std::calloc(1, sizeof(ANITEM)));
    if (!node) return nullptr;
    CopyField(node->anscriptname, sizeof node->anscriptname, script);
    node->annext = nullptr;
    if (last) last->annext = node;
    return node;
}

int ANFreeAll(ANITEM* listpt) {
    int count = 0;
    while (listpt) {
        ANITEM* next = listpt->annext;
        std::free(listpt);
        listpt = next;
        ++count;
    }
    return count;
}

static SCRIPTREAD anread;

void ANCheckExists() {
    if (!anscriptdata) return;
    const SCRIPTLINE* recs = ANRecords();
    for (int i = 0; i < SCRIPTRECORDS && recs[i].start[0]; ++i) {
        const SCRIPTLINE& rec = recs[i];
        std::string dir = Slot(rec.filepath);
        std::string target = dir + Slot(rec.filename);
        std::string command = Slot(rec.command);
        // A name the read cut is not the script's, and playback never opens
        // it: it counts as not found, and is not opened here either.
        const bool cut = i < SCRIPTMAXLINES && (anread.cut[i] & SCRIPTCUT_NAME) != 0;
        // Only a full target path (/cd/..., /h0/...) names a file to look for.
        if (dir.size() >= 4 && dir[0] == '/' && dir[3] == '/' && (cut || !ANExists(target)))
            ANMissing(target);
        if (ANClass(command) == AC_MENU && !dir.empty() && !cut) ANCheckMenu(target);
        if (ANClass(command) == AC_BRANCH && ANIsScriptTarget(target)) {
            if (cut || !ANExists(target))
                ANMissing(target);
            else
                ANList(target);
        }
    }
}

void ANLineWarnings(const SCRIPTLINE* recs, int lines, const unsigned char* cut,
                    unsigned char* out) {
    // Files are looked at afresh: they may have changed since the last look.
    anexists.clear();
    for (int i = 0; i < lines; ++i) {
        const SCRIPTLINE& rec = recs[i];
        out[i] = 0;
        const std::string dir = Slot(rec.filepath);
        const std::string target = dir + Slot(rec.filename);
        const bool iscut = cut && (cut[i] & SCRIPTCUT_NAME) != 0;
        const bool named = dir.size() >= 4 && dir[0] == '/' && dir[3] == '/';
        const bool branch = ANClass(Slot(rec.command)) == AC_BRANCH && ANIsScriptTarget(target);
        if ((named || branch) && (iscut || !ANExists(target))) out[i] |= ANLINE_MISSING;
        if (i == 0 || !ANCheckMatch(Slot(rec.command).c_str()) ||
            !ANCheckMatch(Slot(recs[i - 1].command).c_str()))
            continue;
        const long ta = ParseTime(Slot(recs[i - 1].start).c_str());
        const long tb = ParseTime(Slot(rec.start).c_str());
        if (ta >= 0 && tb >= 0 && static_cast<long long>(tb) - ta < ANMINFRAMES)
            out[i] |= ANLINE_TOOCLOSE;
    }
    anexists.clear();
}

void ANCheckTiming() {
    if (!anscriptdata) return;
    if (aniscomp) {
        ANPrint("Unable to check for timing errors on compacted scripts...\n");
        return;
    }
    const SCRIPTLINE* recs = ANRecords();
    for (int n = 0; n + 1 < SCRIPTRECORDS && recs[n].start[0] && recs[n + 1].start[0]; ++n) {
        const SCRIPTLINE& a = recs[n];
        const SCRIPTLINE& b = recs[n + 1];
        if (!ANCheckMatch(Slot(a.command).c_str()) || !ANCheckMatch(Slot(b.command).c_str()))
            continue;
        long ta = ParseTime(Slot(a.start).c_str());
        long tb = ParseTime(Slot(b.start).c_str());
        if (ta < 0 || tb < 0) continue; // not timecodes: nothing to compare
        if (static_cast<long long>(tb) - ta < ANMINFRAMES) {
            ANPrint("Warning: possible timing error at %s\nbetween %s%s and %s%s\n",
                    Slot(b.start).c_str(), Slot(a.filepath).c_str(), Slot(a.filename).c_str(),
                    Slot(b.filepath).c_str(), Slot(b.filename).c_str());
            ++anwarnt;
        }
    }
}

// Loads a script into anscriptdata without disturbing the Script Creator's
// compacted mark.
static std::string anreadname;

static int ANLoad(const char* pcpath) {
    int keep = iscompressed;
    int r = LoadScriptRead(pcpath, anscriptdata, ANBUFSIZE, &anread);
    aniscomp = iscompressed;
    iscompressed = keep;
    anreadname = pcpath;
    return r;
}

// A script read only in part is checked as far as it was read, and says so.
static void ANReadNote() {
    if (anread.stop == SCRIPTREAD_WHOLE) return;
    char note[PATHBUFSIZE + 128];
    ScriptReadNote(&anread, anreadname.c_str(), note, sizeof note);
    ANPrint("%s\n", note);
    ++anwarno;
}

static void ANRelease() {
    anexists.clear();
    anmenus.clear();
    anmenubytes = 0;
    anlistedfiles.clear();
    anlistednames.clear();
    anlast = nullptr;
    if (anfpt) {
        PlatClose(anfpt);
        anfpt = nullptr;
    }
    ANFreeAll(anfirst);
    anfirst = nullptr;
    std::free(anscriptdata);
    anscriptdata = nullptr;
    std::free(anmenudata);
    anmenudata = nullptr;
}

static void ANTotals() {
    ANPrint("%d Timing Warnings,\n%d Files not found,\n%d other warnings and errors\n", anwarnt,
            anwarne, anwarno);
}

// The analysis reads the whole title and writes nothing into it: each
// directory of the title is listed once for all the names it holds.
struct ANListingPass {
    ANListingPass() { PlatBeginListingPass(); }
    ~ANListingPass() { PlatEndListingPass(); }
    ANListingPass(const ANListingPass&) = delete;
    ANListingPass& operator=(const ANListingPass&) = delete;
};

// Writes the report; 0 when it is complete.
static int ANRun(const char* anscript, int anstyle, std::string* reportpath) {
    ANRelease();
    anwarnt = anwarne = anwarno = 0;
    anwritefailed = false;
    if (!anscript) anscript = "";

    // The first node gets the script's target name, as the scripts it
    // reaches will name it. A PC path outside the table keeps its own name.
    char startname[PATHBUFSIZE];
    if (ParsePathToOS9(anscript, startname, theprefs.quopaths, theprefs.pcpaths) == 0)
        MakeFilenameLower(startname);
    else
        CopyField(startname, sizeof startname, anscript);
    bool startlisted = std::strlen(startname) < static_cast<size_t>(ANNAMESIZE);
    if (startlisted) {
        anfirst = ANAdd(nullptr, startname);
        if (!anfirst) {
            ANFail("Memory allocation error!");
            return -1;
        }
        anlast = anfirst;
        anlistednames.insert(startname);
    }

    anscriptdata = static_cast<char*>(std::calloc(1, ANBUFSIZE));
    anmenudata = static_cast<char*>(std::malloc(ANBUFSIZE));
    if (!anscriptdata || !anmenudata) {
        ANRelease();
        ANFail("Memory allocation error!");
        return -1;
    }
    if (ANLoad(anscript) != 0) {
        ANRelease();
        ANFail("Error loading script for analysis!");
        return -1;
    }
    if (startlisted) {
        const std::string file = ANFileOf(anscript);
        if (!file.empty()) anlistedfiles.insert(file);
    }

    *reportpath = std::string(defpname) + ANREPORTNAME;
    anfpt = PlatOpenWrite(reportpath->c_str());
    if (!anfpt) {
        ANRelease();
        ANFail("Couldn't open ANALYSIS.TXT for writing");
        return -1;
    }

    uint32_t started = PlatGetTickCount();
    anwarnt = anwarne = anwarno = 0;
    ANPrint("Please make sure you have read the Analysis section in\n"
            "the help file before trying to interpret these results\n\n");

    if (anstyle == 1) {
        ANPrint("Analysis of single script: %s\n", startname);
        ANReadNote();
        if (!startlisted) ANList(startname);
        ANCheckExists();
        ANCheckTiming();
        unsigned long seconds = static_cast<unsigned long>((PlatGetTickCount() - started) / 1000u);
        ANPrint("\nAnalyzed 1 script in %lu second(s)\n", seconds);
        ANTotals();
        ANFreeAll(anfirst);
        anfirst = nullptr;
        anlast = nullptr;
    } else {
        ANPrint("Analysis of entire project\n");
        // cur is the node of the script just checked; null only for a
        // starting script whose name was too long to be listed.
        ANITEM* cur = startlisted ? anfirst : nullptr;
        const char* curname = startname;
        for (;;) {
            ANPrint("\nScript: %s\n", curname);
            ANReadNote();
            if (!cur) ANList(curname);
            ANCheckExists();
            ANCheckTiming();
            ANITEM* next = cur ? cur->annext : anfirst;
            if (!next) break;
            char pcpath[PATHBUFSIZE];
            int loaded = -1;
            if (ParsePathToPC(next->anscriptname, pcpath, theprefs.quopaths, theprefs.pcpaths) == 0)
                loaded = ANLoad(pcpath);
            else
                CopyField(pcpath, sizeof pcpath, next->anscriptname);
            if (loaded != 0) {
                ++anwarno;
                ANPrint("Error loading/parsing script %s", pcpath);
                break;
            }
            cur = next;
            curname = cur->anscriptname;
        }
        unsigned long seconds = static_cast<unsigned long>((PlatGetTickCount() - started) / 1000u);
        int count = ANFreeAll(anfirst) + (startlisted ? 0 : 1);
        anfirst = nullptr;
        anlast = nullptr;
        ANPrint("\nAnalyzed %d script(s) in %lu second(s)\n", count, seconds);
        ANTotals();
    }

    bool ok = !anwritefailed && PlatFlush(anfpt) == 0;
    ok = PlatClose(anfpt) == 0 && ok;
    anfpt = nullptr;
    ANRelease();
    if (!ok) {
        ANFail("Couldn't write ANALYSIS.TXT");
        return -1;
    }
    return 0;
}

int Analyse(const char* anscript, int anstyle) {
    std::string reportpath;
    int r;
    {
        // The pass ends before the report is shown: the viewer reads a file
        // that did not exist when its directory may have been listed.
        ANListingPass pass;
        r = ANRun(anscript, anstyle, &reportpath);
    }
    if (r == 0) PlatShowTextFile(nullptr, reportpath.c_str(), ANREPORTNAME);
    return r;
}
