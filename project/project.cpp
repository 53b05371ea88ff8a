// SPDX-License-Identifier: GPL-3.0-or-later
// Project files: the path table, the default directory of each media kind,
// the MPEG switch and the default duration of new script lines.
#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "project/prefs.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Turns project text into a PREFSTR and back, and ties the program's own project to its file on
// disk. LoadProject reads a bounded file and hands its bytes to ParseLoadProject; SaveProject has
// FormatProject build the text in memory before writing it. When either succeeds on theprefs, it
// records the name in projectname and FollowProject moves the file watch there, so a later outside
// change comes back through ProjectChanged to LoadProject. scriptdefdur sits outside PREFSTR:
// parsing can set it whichever PREFSTR is filled, so a caller who only wants to look must put it
// back.
int scriptdefdur = 0;
char projectname[PATHBUFSIZE] = "";

namespace {

constexpr const char* WARNING = "Warning!";

// The slot must have room for PREFTEXTSIZE bytes; a null slot is skipped, so a PREFSTR may leave
// fields without storage.
void SetText(char* slot, std::string_view text) {
    if (!slot) return;
    // An empty view may carry no pointer at all.
    if (text.empty())
        CopyField(slot, PREFTEXTSIZE, "");
    else
        CopyFieldN(slot, PREFTEXTSIZE, text.data(), text.size());
}

// Handle of the one watch held, 0 before the first; FollowProject gives up the old watch before
// overwriting it.
int projectwatch = 0;
bool reloading = false;

// The program's project, changed by someone else (another copy of the
// program, a text editor): read again, as Open would. A project gone keeps
// what was read; the next save writes it.
void ProjectChanged(int, const char*, PlatFileEvent event, void*) {
    // Events that arrive while a reload is still running are dropped, so reloads never nest.
    if (event != PlatFileEvent::Changed || reloading || !projectname[0]) return;
    reloading = true;
    // A copy is needed because LoadProject writes its argument into projectname, which would
    // otherwise be source and target at once.
    const std::string name = projectname;
    LoadProject(name.c_str(), &theprefs);
    reloading = false;
    if (projectreloadhook) projectreloadhook();
}

// The program's own project is now prjname, as read or written.
void FollowProject(const char* prjname) {
    PlatUnwatchFile(projectwatch);
    projectwatch = PlatWatchFile(prjname, ProjectChanged, nullptr);
}

} // namespace

void (*projectreloadhook)() = nullptr;

// Returns null on success or a message to show. Both messages are returned before the first field
// is set, so a rejected file leaves prefpt untouched. A file that ends early after the type line
// is accepted, and the settings it did not reach keep their values.
const char* ParseLoadProject(const char* data, long size, PREFSTR* prefpt) {
    // CR and LF both end a line, and empty lines do not count anywhere.
    std::vector<std::string_view> lines;
    long from = 0;
    // Running up to size itself collects a last line without a line end, and testing i == size
    // first keeps data[size] from being read. For "A\r\nB" the views are "A" and "B"; the gap
    // between CR and LF is empty and dropped.
    for (long i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\r' || data[i] == '\n') {
            if (i > from) lines.emplace_back(data + from, static_cast<size_t>(i - from));
            from = i + 1;
        }
    }
    size_t at = 0;
    auto more = [&] { return at < lines.size(); };
    if (!more() || lines[at++] != "KZPROJECTFILE") return "Not a legal project file";
    if (!more() || lines[at++] != "TYPE=QUOAA") return "Incorrect type of project file";
    at += 2; // version and comment lines
    if (!more()) return nullptr;

    if (lines[at++] == "PATHLIST:") {
        for (int k = 0; k < PREFNUMPATHS; ++k) {
            SetText(prefpt->quopaths[k], {});
            SetText(prefpt->pcpaths[k], {});
        }
        int k = 0;
        for (;;) {
            if (!more()) return nullptr;
            std::string_view line = lines[at++];
            // The first line without a leading '/' ends the table and is consumed, normally "end".
            // Empty lines were dropped above, so line[0] exists.
            if (line[0] != '/') break;
            if (k >= PREFNUMPATHS) continue; // the table is full
            size_t eq = line.find('=');
            SetText(prefpt->quopaths[k], line.substr(0, eq));
            SetText(prefpt->pcpaths[k],
                    eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1));
            ++k;
        }
    }

    if (!more()) return nullptr;
    if (lines[at++] == "DEFAULTPATHS:") {
        for (;;) {
            if (!more()) return nullptr;
            std::string_view line = lines[at++];
            if (line == "end") break;
            if (line.size() < 5) continue;
            // The sixth character is normally '=' but is not looked at.
            for (const PREFKIND& kind : prefkinds)
                if (line.substr(0, 5) == kind.key)
                    SetText(prefpt->*kind.field,
                            line.size() > 6 ? line.substr(6) : std::string_view());
        }
    }

    if (!more()) return nullptr;
    // Only the exact text "MPEG=OFF" switches it off; whatever else stands on this line switches
    // it on.
    prefpt->mpegplay = lines[at++] == "MPEG=OFF" ? 0 : 1;

    if (!more()) return nullptr;
    std::string_view line = lines[at];
    if (line.substr(0, 9) == "DURATION=") {
        // A duration beyond an int is held at its limit.
        int64_t v = 0;
        std::string_view digits = line.substr(9);
        ReadDecimal(digits.data(), digits.size(), DEC_CLAMP32, &v);
        scriptdefdur = static_cast<int>(v);
    }
    return nullptr;
}

void LoadProject(const char* prjname, PREFSTR* prefpt) {
    qvioprefpt = prefpt;
    PlatFile* f = prjname ? PlatOpenRead(prjname) : nullptr;
    if (!f) {
        PlatMessageBox(nullptr, "Can't open project!", WARNING, MB_OK);
        return;
    }
    long len = PlatFileSize(f);
    if (len > PROJECTMAXFILE) {
        PlatClose(f);
        PlatMessageBox(nullptr, "Project file too big! (>2048 bytes)", WARNING, MB_OK);
        return;
    }
    char data[PROJECTMAXFILE];
    long got = len > 0 ? PlatRead(f, data, len) : 0;
    PlatClose(f);
    if (len < 0 || got != len) {
        PlatMessageBox(nullptr, "Project file corrupt!", WARNING, MB_OK);
        return;
    }
    if (!prefpt) return;
    const char* problem = ParseLoadProject(data, len, prefpt);
    if (problem)
        PlatMessageBox(nullptr, problem, WARNING, MB_OK);
    else if (prefpt == &theprefs) {
        CopyField(projectname, sizeof projectname, prjname);
        FollowProject(projectname);
    }
}

long FormatProject(const PREFSTR* prefpt, int defdur, char* out, long outsize) {
    if (!prefpt || !out || outsize <= 0) return -1;
    long len = 0;
    bool ok = true;
    auto put = [&](const char* text) {
        if (!text) text = "";
        size_t n = std::strlen(text);
        // The >= keeps a byte for the terminator: with outsize 10 and len 4, five characters fit
        // and six do not. After one failure nothing more is added, so no text with a hole in it
        // can be returned as complete.
        if (!ok || static_cast<long>(n) >= outsize - len) {
            ok = false;
            return;
        }
        std::memcpy(out + len, text, n);
        len += static_cast<long>(n);
        out[len] = '\0';
    };
    out[0] = '\0';
    put("KZPROJECTFILE\r\nTYPE=QUOAA\r\nVERSION 0.0\r\n"
        ";DO NOT ALTER ANY OF THIS UNLESS YOU KNOW EXACTLY WHAT YOU ARE "
        "DOING!\r\n\r\nPATHLIST:\r\n");
    // Writing stops at the first row without a '/' prefix, so the rows in use must be contiguous
    // from 0, as the reader fills them.
    for (int i = 0; i < PREFNUMPATHS && prefpt->quopaths[i] && prefpt->quopaths[i][0] == '/'; ++i) {
        put(prefpt->quopaths[i]);
        put("=");
        put(prefpt->pcpaths[i]);
        put("\r\n");
    }
    put("end\r\n\r\nDEFAULTPATHS:\r\n");
    for (const PREFKIND& kind : prefkinds) {
        put(kind.key);
        put("=");
        put(prefpt->*kind.field);
        put("\r\n");
    }
    put("end\r\n\r\n");
    put(prefpt->mpegplay ? "MPEG=ON\r\n" : "MPEG=OFF\r\n");
    char duration[32];
    FormatField(duration, sizeof duration, "DURATION=%d\r\n", defdur);
    put(duration);
    put("END\r\n");
    return ok ? len : -1;
}

void SaveProject(const char* prjname, PREFSTR* prefpt) {
    const char* title = prjname ? prjname : "";
    char text[PROJECTTEXTSIZE];
    long len = FormatProject(prefpt, scriptdefdur, text, sizeof text);
    PlatSave* s = prjname ? PlatSaveBegin(prjname) : nullptr;
    if (!s) {
        PlatMessageBox(nullptr, "Can't save project!", title, MB_OK);
        return;
    }
    // A text that could not be formatted (len is -1) ends here too: the save is aborted, not
    // committed.
    if (len < 0 || PlatSaveWrite(s, text, len) != len) {
        PlatSaveAbort(s);
        PlatMessageBox(nullptr, "Can't write to project file!", title, MB_OK);
        return;
    }
    if (PlatSaveCommit(s) != 0) {
        PlatMessageBox(nullptr, "Can't write to project file!", title, MB_OK);
    } else if (prefpt == &theprefs) {
        CopyField(projectname, sizeof projectname, prjname);
        FollowProject(projectname);
    }
}
