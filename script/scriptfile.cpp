// Script files: the reader, which accepts what other tools of the authoring
// system write (and so tolerates more than our writer produces), and the
// writer. Lines end with a lone CR; a LF is an ordinary character.
#include "platform/platform.h"
#include "platform/textutil.h"
#include "script/commands.h"
#include "script/script.h"

#include <cstdlib>
#include <cstring>

namespace {

// A walk over the file text; `end` is one past its last byte.
struct Cursor {
    char* p;
    char* end;
};

bool AtEnd(const Cursor& c) {
    return c.p >= c.end;
}
bool AtCR(const Cursor& c) {
    return c.p < c.end && *c.p == '\r';
}
bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

void SkipBlanks(Cursor& c) {
    while (c.p < c.end && IsBlank(*c.p))
        ++c.p;
}

// How the rest of a line is cut into fields is the keyword table's column.
ScriptFieldLayout ClassOf(const char* command) {
    return ScriptKeywordLayout(FindScriptKeyword(command));
}

enum EndRule { SINGLE_SPACE, DOUBLE_SPACE, COMMAND_RULE, RECT_FIRST };

// Length of the field that starts at the cursor under the given end rule.
size_t FieldLength(const Cursor& c, EndRule rule) {
    size_t n = 0;
    int singles = 0;
    for (char* q = c.p; q < c.end; ++q, ++n) {
        char ch = *q;
        if (ch == '\r' || ch == '\t') break;
        if (ch != ' ') continue;
        bool nextspace = q + 1 < c.end && q[1] == ' ';
        bool nexttab = q + 1 < c.end && q[1] == '\t';
        if (rule == SINGLE_SPACE) break;
        if (nextspace) break;
        if (rule == COMMAND_RULE && nexttab) break;
        if (rule == RECT_FIRST && ++singles == 2) break;
    }
    return n;
}

// Reads one field into a slot (cut to the slot) and moves past it. A cut
// that ends in a space loses that space: written back before the separator
// it would make two spaces, which end the field elsewhere on the next read.
void ReadField(Cursor& c, char* slot, size_t slotsize, EndRule rule) {
    size_t n = FieldLength(c, rule);
    size_t kept = CopyFieldN(slot, slotsize, c.p, n);
    if (kept < n)
        while (kept > 0 && slot[kept - 1] == ' ')
            slot[--kept] = '\0';
    c.p += n;
}

// A path token: split after its last '/'.
void ReadPath(Cursor& c, SCRIPTLINE* rec) {
    size_t n = FieldLength(c, SINGLE_SPACE);
    size_t split = 0;
    for (size_t i = 0; i < n; ++i)
        if (c.p[i] == '/') split = i + 1;
    CopyFieldN(rec->filepath, sizeof rec->filepath, c.p, split);
    CopyFieldN(rec->filename, sizeof rec->filename, c.p + split, n - split);
    c.p += n;
}

// A '^' text: up to the next '^' that is not its first character, or the
// line end; stored with one closing '^' (kept even when the text is cut).
void ReadText(Cursor& c, SCRIPTLINE* rec) {
    size_t n = 0;
    while (c.p + n < c.end && c.p[n] != '\r' && !(n > 0 && c.p[n] == '^'))
        ++n;
    size_t keep = CopyFieldN(rec->filename, sizeof rec->filename - 1, c.p, n);
    rec->filename[keep] = '^';
    rec->filename[keep + 1] = '\0';
    c.p += n;
    if (c.p < c.end && *c.p == '^') ++c.p;
}

// The compressed mark of a comment line starting at p.
void NoteComment(const char* p, const char* end) {
    size_t avail = static_cast<size_t>(end - p);
    if ((avail >= 11 && !std::memcmp(p, ";COMPRESSED", 11)) ||
        (avail >= 10 && !std::memcmp(p, ";COMPACTED", 10)))
        iscompressed = 1;
}

// Moves to the character after the next CR; false when the text ends first.
bool NextLine(Cursor& c) {
    void* cr = std::memchr(c.p, '\r', static_cast<size_t>(c.end - c.p));
    if (!cr) {
        c.p = c.end;
        return false;
    }
    c.p = static_cast<char*>(cr) + 1;
    return true;
}

// Once the buffer is full, the rest of the file can still carry the mark.
// Returns whether the rest holds a line the reader would have read: one that
// begins with a timecode.
bool ScanRestForMark(Cursor c) {
    bool more = false;
    while (!AtEnd(c)) {
        if (*c.p == ';') {
            NoteComment(c.p, c.end);
        } else if (!more && !IsBlank(*c.p) && *c.p != '\r') {
            const char* q = c.p;
            bool digit = false, timecode = true;
            for (; q < c.end && !IsBlank(*q) && *q != '\r'; ++q) {
                digit = digit || (*q >= '0' && *q <= '9');
                timecode = timecode && ((*q >= '0' && *q <= '9') || *q == ':' || *q == '.');
            }
            more = digit && timecode;
        }
        if (!NextLine(c)) break;
    }
    return more;
}

// What the parameters of a data line look like after the command: one pass
// of the reader's steps 7 to 9. Returns false when the text ended.
bool ReadParameters(Cursor& c, SCRIPTLINE* rec) {
    ScriptFieldLayout cls = ClassOf(rec->command);
    SkipBlanks(c);
    if (AtEnd(c)) return false;
    if (AtCR(c)) return true;
    bool pathfirst = cls == SFL_TRANSP || cls == SFL_MOVIE || cls == SFL_CYCLE ||
                     ((cls == SFL_DEFAULT || cls == SFL_RECT) && (*c.p == '/' || *c.p == '$'));
    EndRule rule1 = SINGLE_SPACE, rule2 = SINGLE_SPACE;
    bool plain = false;
    if (pathfirst) {
        ReadPath(c, rec);
        if (cls == SFL_TRANSP || cls == SFL_RECT) rule1 = rule2 = DOUBLE_SPACE;
        if (cls == SFL_MOVIE) rule1 = DOUBLE_SPACE;
    } else if (cls == SFL_TEXT) {
        ReadText(c, rec);
    } else {
        plain = true;
        if (cls == SFL_RECT) {
            ReadField(c, rec->param1, sizeof rec->param1, RECT_FIRST);
            rule2 = DOUBLE_SPACE;
        } else {
            ReadField(c, rec->param1, sizeof rec->param1, SINGLE_SPACE);
        }
    }
    SkipBlanks(c);
    if (AtEnd(c)) return false;
    if (AtCR(c)) return true;
    if (plain) {
        ReadField(c, rec->param2, sizeof rec->param2, rule2);
        return !AtEnd(c);
    }
    ReadField(c, rec->param1, sizeof rec->param1, rule1);
    SkipBlanks(c);
    if (AtEnd(c)) return false;
    if (AtCR(c)) return true;
    ReadField(c, rec->param2, sizeof rec->param2, rule2);
    return !AtEnd(c);
}

// The reader proper, for a destination of maxlines usable records (the
// record behind them stays empty).
int ParseScriptText(char* loadpt, long size, char* destpt, int maxlines) {
    iscompressed = 0;
    scriptcut = 0;
    if (!loadpt || !destpt || size <= 0) return 0;
    SCRIPTLINE* recs = reinterpret_cast<SCRIPTLINE*>(destpt);
    Cursor c{loadpt, loadpt + size};
    int count = 0;
    while (!AtEnd(c)) {
        if (count >= maxlines) {
            scriptcut = ScanRestForMark(c) ? 1 : 0;
            break;
        }
        if (*c.p == ';') {
            NoteComment(c.p, c.end);
            if (!NextLine(c)) break;
            continue;
        }
        SCRIPTLINE* rec = &recs[count];
        char* tok = c.p;
        while (c.p < c.end && !IsBlank(*c.p) && *c.p != '\r')
            ++c.p;
        if (AtEnd(c)) break;
        bool blank = *c.p == '\r';
        if (!blank) {
            char ender = *c.p;
            *c.p = '\0'; // ends the start token in place, as callers allow
            // A NUL of the file inside the token would hide the rest of it
            // from ParseTime; such a token is no timecode.
            long start = std::memchr(tok, 0, static_cast<size_t>(c.p - tok)) ? -1 : ParseTime(tok);
            *c.p = ender;
            if (start < 0) break;
            RenderTime(rec->start, start);
            // A blank line before this one left an end mark, which has no
            // start to compare with and keeps no duration.
            if (count > 0 && recs[count - 1].start[0]) {
                long prev = ParseTime(recs[count - 1].start);
                if (prev > start) return -1;
                RenderTime(recs[count - 1].duration, start - prev);
            }
            SkipBlanks(c);
            if (AtEnd(c)) break;
            if (!AtCR(c)) {
                ReadField(c, rec->command, sizeof rec->command, COMMAND_RULE);
                if (AtEnd(c)) break;
                if (!AtCR(c)) {
                    // Whatever follows the last parameter is passed over.
                    if (!ReadParameters(c, rec) || !NextLine(c)) break;
                    ++count;
                    continue;
                }
            }
        }
        ++count;
        ++c.p; // past the CR
    }
    return count;
}

const char SEP[] = "      \t";

void Append(char* out, long outsize, long& len, bool& ok, const char* text, size_t n) {
    if (!ok) return;
    if (static_cast<long>(n) >= outsize - len) {
        ok = false;
        return;
    }
    std::memcpy(out + len, text, n);
    len += static_cast<long>(n);
    out[len] = '\0';
}

void Append(char* out, long outsize, long& len, bool& ok, const char* text) {
    Append(out, outsize, len, ok, text, std::strlen(text));
}

// One slot's text, never past the slot even if its terminator is missing.
size_t SlotLen(const char* slot, size_t size) {
    const void* z = std::memchr(slot, 0, size);
    return z ? static_cast<size_t>(static_cast<const char*>(z) - slot) : size;
}

} // namespace

long FormatScriptLine(const SCRIPTLINE* rec, char* out, long outsize) {
    if (!rec || !out || outsize <= 0) return -1;
    long len = 0;
    bool ok = true;
    out[0] = '\0';
    auto put = [&](const char* slot, size_t size) {
        Append(out, outsize, len, ok, slot, SlotLen(slot, size));
    };
    put(rec->start, sizeof rec->start);
    Append(out, outsize, len, ok, SEP);
    put(rec->command, sizeof rec->command);
    Append(out, outsize, len, ok, SEP);
    if (rec->filepath[0]) {
        put(rec->filepath, sizeof rec->filepath);
        if (!rec->filename[0]) Append(out, outsize, len, ok, " ");
    }
    if (rec->filename[0]) put(rec->filename, sizeof rec->filename);
    if (rec->param1[0]) {
        Append(out, outsize, len, ok, " ");
        put(rec->param1, sizeof rec->param1);
        if (rec->param2[0]) {
            // The reader ends param1 of these classes only at two spaces, and
            // so it does for a rectangle whose first parameter it takes as a path.
            // A rectangle's own first parameter ends at its second single space,
            // so one holding no space would take param2's first word; two spaces
            // end it where it ends.
            char command[sizeof rec->command];
            CopyFieldN(command, sizeof command, rec->command,
                       SlotLen(rec->command, sizeof rec->command));
            ScriptFieldLayout cls = ClassOf(command);
            char first = rec->filepath[0] ? rec->filepath[0] : rec->filename[0];
            bool rectpath = cls == SFL_RECT && (first == '/' || first == '$');
            bool rectword =
                cls == SFL_RECT &&
                !std::memchr(rec->param1, ' ', SlotLen(rec->param1, sizeof rec->param1));
            Append(out, outsize, len, ok,
                   cls == SFL_TRANSP || cls == SFL_MOVIE || rectpath || rectword ? "  " : " ");
            put(rec->param2, sizeof rec->param2);
        }
    }
    Append(out, outsize, len, ok, "\r");
    return ok ? len : -1;
}

int ParseLoadScript(char* loadpt, char* destpt, long scrsize) {
    return ParseScriptText(loadpt, scrsize, destpt, SCRIPTMAXLINES);
}

int LoadScript(const char* namept, char* destpt, long scrsize) {
    PlatFile* f = namept ? PlatOpenRead(namept) : nullptr;
    if (!f) {
        PlatMessageBox(nullptr, "Unable to open script", "Warning", MB_OK);
        return -1;
    }
    long len = PlatFileSize(f);
    if (len < 0 || len > scrsize || !destpt) {
        PlatClose(f);
        return -1;
    }
    ClearScript(destpt, static_cast<size_t>(scrsize));
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(scrsize > 0 ? scrsize : 1)));
    if (!block) {
        PlatClose(f);
        return -1;
    }
    long got = len > 0 ? PlatRead(f, block, len) : 0;
    PlatClose(f);
    if (got != len) {
        std::free(block);
        return -1;
    }
    // A smaller buffer than a script buffer holds fewer lines, still with an
    // empty record behind them.
    long records = scrsize / SCRIPTLINESIZE;
    int maxlines = SCRIPTMAXLINES;
    if (records - 1 < SCRIPTMAXLINES) maxlines = records > 0 ? static_cast<int>(records - 1) : 0;
    int r = ParseScriptText(block, len, destpt, maxlines);
    std::free(block);
    return r == -1 ? -1 : 0;
}

int SaveScript(const char* namept, const char* srcpt, int lines) {
    const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(srcpt);
    if (lines > SCRIPTMAXLINES) lines = SCRIPTMAXLINES;
    if (lines < 0) lines = 0;
    if (recs) {
        for (int i = 0; i < SCRIPTMAXLINES && recs[i].start[0]; ++i) {
            if (!recs[i].command[0]) {
                PlatMessageBox(
                    nullptr,
                    "Please remove blank lines before saving\n(click in time box and press ctrl-x)",
                    "Warning", MB_OK);
                return -1;
            }
        }
    } else {
        lines = 0;
    }
    PlatSave* s = namept ? PlatSaveBegin(namept) : nullptr;
    if (!s) {
        PlatMessageBox(nullptr, "Error Saving script!", "Warning", MB_OK);
        return -1;
    }
    char text[SCRIPTLINESIZE + 16];
    bool ok = true;
    for (int i = 0; i < lines && ok; ++i) {
        long n = FormatScriptLine(&recs[i], text, sizeof text);
        ok = n >= 0 && PlatSaveWrite(s, text, n) == n;
    }
    if (ok) {
        const char* trailer = iscompressed ? ";COMPACTED\r" : "\r";
        long n = static_cast<long>(std::strlen(trailer));
        ok = PlatSaveWrite(s, trailer, n) == n;
    }
    if (!ok) {
        PlatSaveAbort(s);
        PlatMessageBox(nullptr, "Error Saving script!", "Warning", MB_OK);
        return -1;
    }
    if (PlatSaveCommit(s) != 0) {
        PlatMessageBox(nullptr, "Error Saving script!", "Warning", MB_OK);
        return -1;
    }
    return 0;
}
