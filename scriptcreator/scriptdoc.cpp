// SPDX-License-Identifier: GPL-3.0-or-later
// The Script Creator's script as a document: its edits and their history,
// its comment lines, and the file commands that replace or write it.
#include "scriptcreator/scriptdoc.h"

#include "document/diskwatch.h"
#include "document/document.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "scriptcreator/editor.h"
#include "shellstate/appstate.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

// The comment lines before each line, and after the last one as the final
// entry: always scriptlinemax + 1 entries once Fit has run.
ScriptComments comments(1);
std::string commentshown; // ScriptDocLineComment's answer
std::string clipcomment;  // the comments of the line on the clipboard

SCRIPTLINE* Buffer() {
    return scriptlinept[0];
}

int Lines() {
    return scriptlinemax < 0 ? 0
                             : (scriptlinemax > SCRIPTMAXLINES ? SCRIPTMAXLINES : scriptlinemax);
}

// Lines may have come or gone where no edit saw them (a test filling the
// buffer, a refill counting the lines): the comments after the last line
// stay the last entry.
void Fit() {
    const size_t want = static_cast<size_t>(Lines()) + 1;
    if (comments.empty()) comments.resize(1);
    if (comments.size() == want) return;
    std::string after = std::move(comments.back());
    comments.pop_back();
    comments.resize(want - 1);
    comments.push_back(std::move(after));
}

// A state as bytes: equal bytes, equal content.
std::string Snapshot() {
    Fit();
    std::string s;
    const int n = Lines();
    s.reserve(static_cast<size_t>(n) * 64 + 16);
    DocPutNumber(s, iscompressed ? 1u : 0u);
    DocPutNumber(s, static_cast<uint32_t>(n));
    for (int i = 0; i < n && Buffer(); ++i) {
        const SCRIPTLINE& r = Buffer()[i];
        DocPutSlot(s, r.start, sizeof r.start);
        DocPutSlot(s, r.duration, sizeof r.duration);
        DocPutSlot(s, r.command, sizeof r.command);
        DocPutSlot(s, r.filepath, sizeof r.filepath);
        DocPutSlot(s, r.filename, sizeof r.filename);
        DocPutSlot(s, r.param1, sizeof r.param1);
        DocPutSlot(s, r.param2, sizeof r.param2);
    }
    for (const std::string& c : comments)
        DocPutText(s, c.data(), c.size());
    return s;
}

void Restore(const std::string& state, const DocHistory::View& view) {
    SCRIPTLINE* buf = Buffer();
    if (!buf) return;
    DocReader r{state};
    iscompressed = r.Number() ? 1 : 0;
    uint32_t n = r.Number();
    if (n > static_cast<uint32_t>(SCRIPTMAXLINES)) n = SCRIPTMAXLINES;
    std::memset(buf, 0, sizeof(SCRIPTLINE) * SCRIPTRECORDS);
    for (uint32_t i = 0; i < n; ++i) {
        SCRIPTLINE& l = buf[i];
        r.Slot(l.start, sizeof l.start);
        r.Slot(l.duration, sizeof l.duration);
        r.Slot(l.command, sizeof l.command);
        r.Slot(l.filepath, sizeof l.filepath);
        r.Slot(l.filename, sizeof l.filename);
        r.Slot(l.param1, sizeof l.param1);
        r.Slot(l.param2, sizeof l.param2);
    }
    scriptlinemax = static_cast<int>(n);
    comments.assign(n + 1, std::string());
    for (std::string& c : comments)
        c = r.Text();
    if (view.size() == 2) {
        scriptlinecur = view[0];
        scriptlinenum = view[1];
    }
    if (scriptlinecur > scriptlinemax) scriptlinecur = scriptlinemax;
    if (scriptlinenum > scriptlinemax - 6) scriptlinenum = scriptlinemax - 6;
    if (scriptlinenum < 0) scriptlinenum = 0;
    UpdateScriptWindow();
    if (hwndmain) {
        PlatCheckMenuItem(hwndmain, IDM_COMPRESSED, iscompressed != 0);
        PlatInvalidateRect(hwndmain, nullptr, true); // the title bar's "(compressed)"
    }
}

DocHistory::View View() {
    return {scriptlinecur, scriptlinenum};
}

DocRecord doc(&scriptaltered, {Snapshot, Restore, View});

// A script file read whole into a scratch buffer, so that a failed read keeps
// the script and its name.
struct Loaded {
    SCRIPTLINE* records = nullptr;
    SCRIPTREAD read{};
    ScriptComments comments;
    int compressed = 0;
    ~Loaded() { delete[] records; }
};

// 0, or -1 with the reason shown (unless quiet) and nothing changed.
int ReadScript(const char* name, bool quiet, Loaded* in) {
    in->records = PlatNewArray<SCRIPTLINE>(SCRIPTRECORDS);
    if (!in->records) {
        if (!quiet)
            PlatMessageBox(nullptr, "Not enough memory to open the script", "Warning",
                           MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // The reader sets iscompressed from the file; the script keeps its own
    // until the new content goes in.
    const int wascompressed = iscompressed;
    const int r = LoadScriptKeep(name, reinterpret_cast<char*>(in->records), SCRIPTBUFSIZE,
                                 &in->read, &in->comments, quiet);
    in->compressed = iscompressed;
    iscompressed = wascompressed;
    if (r != 0 || scriptcut) {
        char note[PATHBUFSIZE + 160] = "";
        if (r == 0)
            CopyField(note, sizeof note, "Script has more than 200 lines and can't be edited here");
        else if (in->read.stop != SCRIPTREAD_NOFILE) // that one has had its box
            ScriptReadNote(&in->read, name, note, sizeof note);
        if (note[0] && !quiet) PlatMessageBox(nullptr, note, "Warning", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    return 0;
}

// The file again, as it is on disk now, as one step of the record: the
// current line and the scroll position stay where they were.
int Reread(const char* name, bool quiet) {
    if (!Buffer()) return -1;
    // Typing not yet stored in a time box is an edit of its own.
    if (quiet) {
        ScriptFlushBox();
        if (doc.Unsaved()) return -1;
    }
    Loaded in;
    if (ReadScript(name, quiet, &in) != 0) return -1;
    doc.Begin("Reload");
    std::memcpy(Buffer(), in.records, sizeof(SCRIPTLINE) * SCRIPTRECORDS);
    iscompressed = in.compressed;
    scriptlinemax = CountScriptLines(reinterpret_cast<const char*>(Buffer()));
    comments = std::move(in.comments);
    Fit();
    if (scriptlinecur > scriptlinemax) scriptlinecur = scriptlinemax;
    if (scriptlinenum > scriptlinemax - 6) scriptlinenum = scriptlinemax - 6;
    if (scriptlinenum < 0) scriptlinenum = 0;
    CorrectTimesByDuration();
    UpdateScriptWindow();
    if (hwndmain) {
        PlatInvalidateRect(hwndmain, nullptr, true);
        PlatCheckMenuItem(hwndmain, IDM_COMPRESSED, iscompressed != 0);
    }
    doc.Commit(false);
    ScriptOpenedInPart(name, &in.read);
    return 0;
}

DocDiskWatch disk(doc, Reread);

// A file dialog in the scripts directory; false when cancelled.
bool ChooseScript(WindowHandle hwnd, bool save, char* name, int namesize) {
    return BrowseFromTarget(hwnd, theprefs.scrptpath, "Scripts", save, name, namesize);
}

int Write(const char* name) {
    Fit();
    return SaveScriptKept(name, reinterpret_cast<const char*>(Buffer()), scriptlinemax, &comments);
}

void Written(const char* name) {
    doc.Saved();
    if (name) {
        CopyField(scriptname, sizeof scriptname, name);
        disk.Follow(name);
    } else {
        disk.Saved();
    }
}

// Under a name of the user's choosing: false when cancelled or failed.
bool SaveUnderNewName(WindowHandle hwnd) {
    char name[256];
    if (!ChooseScript(hwnd, true, name, sizeof name) || !DocNameFits(name, sizeof scriptname))
        return false;
    if (Write(name) != 0) return false;
    Written(name);
    return true;
}

} // namespace

DocRecord& ScriptDocRecord() {
    return doc;
}

DocDiskWatch& ScriptDocDisk() {
    return disk;
}

void ScriptDocBegin(const char* label) {
    doc.Begin(label);
}

void ScriptDocCommit() {
    // The grid's refill recomputes the starts; the state kept is the one it shows.
    CorrectTimesByDuration();
    doc.Commit(true);
}

void ScriptDocTouch() {
    doc.Touch();
}

void ScriptDocInsertLine(int at) {
    SCRIPTLINE* buf = Buffer();
    if (!buf || at < 0 || at > scriptlinemax || scriptlinemax >= SCRIPTMAXLINES) return;
    Fit();
    // The empty record after the last line moves too.
    std::memmove(&buf[at + 1], &buf[at],
                 sizeof(SCRIPTLINE) * static_cast<size_t>(scriptlinemax - at + 1));
    std::memset(&buf[at], 0, sizeof buf[at]);
    ++scriptlinemax;
    comments.insert(comments.begin() + at, std::string());
}

void ScriptDocRemoveLine(int at) {
    SCRIPTLINE* buf = Buffer();
    if (!buf || at < 0 || at >= scriptlinemax) return;
    Fit();
    std::memmove(&buf[at], &buf[at + 1],
                 sizeof(SCRIPTLINE) * static_cast<size_t>(scriptlinemax - at - 1));
    std::memset(&buf[scriptlinemax - 1], 0, sizeof buf[0]);
    --scriptlinemax;
    comments.erase(comments.begin() + at);
}

void ScriptDocCutLine(int at) {
    SCRIPTLINE* buf = Buffer();
    if (!buf || at < 0 || at >= scriptlinemax) return;
    Fit();
    scriptcopyline = buf[at];
    clipcomment = comments[static_cast<size_t>(at)];
    ScriptDocRemoveLine(at);
}

void ScriptDocCopyLine(int at) {
    SCRIPTLINE* buf = Buffer();
    if (!buf || at < 0 || at >= scriptlinemax) return;
    scriptcopyline = buf[at];
    clipcomment.clear();
}

void ScriptDocPasteLine(int at) {
    SCRIPTLINE* buf = Buffer();
    if (!buf || at < 0 || at >= scriptlinemax) return;
    Fit();
    buf[at] = scriptcopyline;
    comments[static_cast<size_t>(at)] = clipcomment;
}

const char* ScriptDocLineComment(int line) {
    Fit();
    commentshown.clear();
    if (line < 0 || line >= Lines()) return "";
    const std::string& c = comments[static_cast<size_t>(line)];
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i] == '\r') {
            if (i + 1 < c.size()) commentshown.push_back('\n');
        } else if (c[i] != '\0') {
            commentshown.push_back(c[i]);
        }
    }
    return commentshown.c_str();
}

void ScriptDocDiscard() {
    Fit();
    doc.Fresh();
}

bool ScriptDocMayReplace(WindowHandle hwnd) {
    return doc.MayReplace(hwnd, "Current script has been altered, save it now?", MB_ICONEXCLAMATION,
                          SaveUnderNewName);
}

int ScriptDocNew(WindowHandle hwnd) {
    if (!ScriptDocMayReplace(hwnd)) return -1;
    // Every record goes: the grid counts lines up to the first empty record,
    // and lines left behind it would come back with the next added line.
    if (Buffer()) std::memset(Buffer(), 0, sizeof(SCRIPTLINE) * SCRIPTRECORDS);
    scriptlinenum = scriptlinecur = iscompressed = 0;
    scriptlinemax = CountScriptLines(reinterpret_cast<const char*>(Buffer()));
    scriptname[0] = '\0';
    comments.assign(1, std::string());
    ScriptOpenedInPart(nullptr, nullptr); // nothing read in part any more
    disk.Follow(nullptr);
    if (hwnd) {
        PlatInvalidateRect(hwnd, nullptr, true);
        PlatCheckMenuItem(hwnd, IDM_COMPRESSED, false);
    }
    CorrectTimesByDuration();
    UpdateScriptWindow();
    doc.Fresh();
    return 0;
}

int ScriptDocOpen(WindowHandle hwnd) {
    char name[256];
    if (!ScriptDocMayReplace(hwnd) || !ChooseScript(hwnd, false, name, sizeof name)) return -1;
    return ScriptDocOpenFile(hwnd, name);
}

int ScriptDocOpenFile(WindowHandle hwnd, const char* name) {
    if (!name || !Buffer() || !DocNameFits(name, sizeof scriptname) ||
        !PlatOfferInterruptedSave(name))
        return -1;
    Loaded in;
    if (ReadScript(name, false, &in) != 0) return -1;
    std::memcpy(Buffer(), in.records, sizeof(SCRIPTLINE) * SCRIPTRECORDS);
    iscompressed = in.compressed;
    scriptlinemax = CountScriptLines(reinterpret_cast<const char*>(Buffer()));
    scriptlinenum = scriptlinecur = 0;
    comments = std::move(in.comments);
    Fit();
    CorrectTimesByDuration();
    UpdateScriptWindow();
    CopyField(scriptname, sizeof scriptname, name);
    if (hwnd) {
        PlatInvalidateRect(hwnd, nullptr, true);
        PlatCheckMenuItem(hwnd, IDM_COMPRESSED, iscompressed != 0);
    }
    doc.Fresh();
    disk.Follow(name);
    // What was read stays; the user is told what was not, and the first
    // save over the file asks before it drops those lines.
    ScriptOpenedInPart(name, &in.read);
    return 0;
}

int ScriptDocWriteCopy(const char* name) {
    return Write(name);
}

int ScriptDocSave() {
    if (!DocHasName(scriptname, "No name for script, use 'Save As'")) return -1;
    if (!Buffer() || !Buffer()[0].command[0]) {
        PlatMessageBox(nullptr, "Can't save empty script!", "Note", MB_OK);
        return -1;
    }
    if (!DocMayOverwrite(scriptname)) return -1;
    // Only a written file makes the script unaltered; otherwise Exit must
    // still ask.
    if (Write(scriptname) != 0) return -1;
    Written(nullptr);
    return 0;
}

int ScriptDocSaveAs(WindowHandle hwnd) {
    if (!SaveUnderNewName(hwnd)) return -1;
    if (hwnd) PlatInvalidateRect(hwnd, nullptr, true);
    return 0;
}
