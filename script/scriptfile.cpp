// SPDX-License-Identifier: GPL-3.0-or-later
// Script files: the reader, which accepts what other tools of the authoring
// system write (and so tolerates more than our writer produces), and the
// writer. Lines end with a lone CR; a LF is an ordinary character.
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/textutil.h"
#include "script/commands.h"
#include "script/script.h"

#include <cstdlib>
#include <cstring>
#include <string>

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

// What the fields of the line being read lost: SCRIPTCUT_* bits of the
// fields cut, and whether a NUL byte did it (a NUL ends a slot's text, so
// what follows it in the field is lost too).
unsigned linecut;
bool linenul;

// Notes a field of n bytes of the file at p of which kept landed in its slot.
void NoteKept(unsigned field, const char* p, size_t n, size_t kept) {
    if (std::memchr(p, 0, n)) {
        linecut |= field;
        linenul = true;
    } else if (kept < n) {
        linecut |= field;
    }
}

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
void ReadField(Cursor& c, char* slot, size_t slotsize, EndRule rule, unsigned field) {
    size_t n = FieldLength(c, rule);
    size_t kept = CopyFieldN(slot, slotsize, c.p, n);
    NoteKept(field, c.p, n, kept);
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
    NoteKept(SCRIPTCUT_FILEPATH, c.p, split,
             CopyFieldN(rec->filepath, sizeof rec->filepath, c.p, split));
    NoteKept(SCRIPTCUT_FILENAME, c.p + split, n - split,
             CopyFieldN(rec->filename, sizeof rec->filename, c.p + split, n - split));
    c.p += n;
}

// A '^' text: up to the next '^' that is not its first character, or the
// line end; stored with one closing '^' (kept even when the text is cut).
void ReadText(Cursor& c, SCRIPTLINE* rec) {
    size_t n = 0;
    while (c.p + n < c.end && c.p[n] != '\r' && !(n > 0 && c.p[n] == '^'))
        ++n;
    size_t keep = CopyFieldN(rec->filename, sizeof rec->filename - 1, c.p, n);
    NoteKept(SCRIPTCUT_FILENAME, c.p, n, keep);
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
            ReadField(c, rec->param1, sizeof rec->param1, RECT_FIRST, SCRIPTCUT_PARAM1);
            rule2 = DOUBLE_SPACE;
        } else {
            ReadField(c, rec->param1, sizeof rec->param1, SINGLE_SPACE, SCRIPTCUT_PARAM1);
        }
    }
    SkipBlanks(c);
    if (AtEnd(c)) return false;
    if (AtCR(c)) return true;
    if (plain) {
        ReadField(c, rec->param2, sizeof rec->param2, rule2, SCRIPTCUT_PARAM2);
        return !AtEnd(c);
    }
    ReadField(c, rec->param1, sizeof rec->param1, rule1, SCRIPTCUT_PARAM1);
    SkipBlanks(c);
    if (AtEnd(c)) return false;
    if (AtCR(c)) return true;
    ReadField(c, rec->param2, sizeof rec->param2, rule2, SCRIPTCUT_PARAM2);
    return !AtEnd(c);
}

// Whether the text from c on holds another data line (comments and blank
// lines, the writer's trailer among them, do not).
bool MoreLinesFollow(Cursor c) {
    while (!AtEnd(c)) {
        if (*c.p != ';' && *c.p != '\r') return true;
        if (!NextLine(c)) return false;
    }
    return false;
}

// Where the fields of a read were cut: the SCRIPTCUT_* bits of each record
// (cuts, maxlines of them, or null), and the first line that lost some.
struct ReadCuts {
    unsigned char* cuts;
    const char* firstat;
    bool firstnul;
};

// Keeps what the fields of the line at tok lost, as record index.
void EndLine(ReadCuts* rc, int index, const char* tok) {
    if (!rc || !linecut) return;
    if (rc->cuts) rc->cuts[index] = static_cast<unsigned char>(linecut);
    if (!rc->firstat) {
        rc->firstat = tok;
        rc->firstnul = linenul;
    }
}

// The reader proper, for a destination of maxlines usable records (the
// record behind them stays empty). *stopat is where a line that is no script
// line ended the reading, *toomany whether lines were left over, *firstblank
// the first line that made an empty record (which ends the script for every
// consumer); rc (may be null) gets the fields that were cut.
int ParseScriptText(char* loadpt, long size, char* destpt, int maxlines, const char** stopat,
                    bool* toomany, const char** firstblank, ReadCuts* rc) {
    iscompressed = 0;
    scriptcut = 0;
    if (!loadpt || !destpt || size <= 0) return 0;
    SCRIPTLINE* recs = reinterpret_cast<SCRIPTLINE*>(destpt);
    Cursor c{loadpt, loadpt + size};
    int count = 0;
    while (!AtEnd(c)) {
        linecut = 0;
        linenul = false;
        if (count >= maxlines) {
            scriptcut = ScanRestForMark(c) ? 1 : 0;
            *toomany = scriptcut != 0;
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
        if (blank && !*firstblank) *firstblank = tok;
        if (!blank) {
            char ender = *c.p;
            *c.p = '\0'; // ends the start token in place, as callers allow
            // A NUL of the file inside the token would hide the rest of it
            // from ParseTime; such a token is no timecode.
            long start = std::memchr(tok, 0, static_cast<size_t>(c.p - tok)) ? -1 : ParseTime(tok);
            *c.p = ender;
            if (start < 0) {
                *stopat = tok;
                break;
            }
            RenderTime(rec->start, start);
            // A blank line before this one left an end mark, which has no
            // start to compare with and keeps no duration.
            if (count > 0 && recs[count - 1].start[0]) {
                long prev = ParseTime(recs[count - 1].start);
                if (prev > start) {
                    *stopat = tok;
                    return -1;
                }
                RenderTime(recs[count - 1].duration, start - prev);
            }
            SkipBlanks(c);
            if (AtEnd(c)) break;
            if (!AtCR(c)) {
                ReadField(c, rec->command, sizeof rec->command, COMMAND_RULE, SCRIPTCUT_COMMAND);
                if (AtEnd(c)) {
                    EndLine(rc, count, tok);
                    break;
                }
                if (!AtCR(c)) {
                    // Whatever follows the last parameter is passed over.
                    bool more = ReadParameters(c, rec);
                    EndLine(rc, count, tok);
                    if (!more || !NextLine(c)) break;
                    ++count;
                    continue;
                }
            }
        }
        EndLine(rc, count, tok);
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
    const char* stopat = nullptr;
    const char* firstblank = nullptr;
    bool toomany = false;
    return ParseScriptText(loadpt, scrsize, destpt, SCRIPTMAXLINES, &stopat, &toomany, &firstblank,
                           nullptr);
}

// Why a read that worked took less than the whole file. A text without any
// CR but with LF is one line to the reader, so it is told before anything.
static int LineOf(const char* text, const char* at) {
    int line = 1;
    for (const char* p = text; p < at; ++p)
        if (*p == '\r') ++line;
    return line;
}

static void NoteRead(const char* text, long size, const char* stopat, bool toomany,
                     const char* firstblank, const ReadCuts& cuts, const char* destpt, int maxlines,
                     SCRIPTREAD* read) {
    const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(destpt);
    read->lines = 0;
    while (read->lines < maxlines && recs[read->lines].start[0])
        ++read->lines;
    read->stop = SCRIPTREAD_WHOLE;
    read->fileline = 0;
    size_t n = static_cast<size_t>(size);
    bool hascr = std::memchr(text, '\r', n) != nullptr;
    bool haslf = std::memchr(text, '\n', n) != nullptr;
    // An empty record ends the script, so what follows it is lost as well. A
    // line that is a word but no timecode (garbage) counts as unread itself;
    // an empty one, or a start alone, only when script lines follow it.
    if (!stopat && firstblank) {
        const char* cr = static_cast<const char*>(
            std::memchr(firstblank, '\r', static_cast<size_t>(text + size - firstblank)));
        std::string token(firstblank, cr ? static_cast<size_t>(cr - firstblank) : 0);
        Cursor after{const_cast<char*>(cr ? cr + 1 : text + size), const_cast<char*>(text + size)};
        bool istime = token.empty() ||
                      (token.find('\0') == std::string::npos && ParseTime(token.c_str()) >= 0);
        if (!istime)
            stopat = firstblank;
        else if (MoreLinesFollow(after) && read->lines < maxlines) {
            read->stop = SCRIPTREAD_BLANK;
            read->fileline = LineOf(text, firstblank);
            return;
        }
    }
    if (haslf && !hascr) {
        read->stop = SCRIPTREAD_LF;
    } else if (stopat) {
        if (*stopat == '\n' && stopat > text && stopat[-1] == '\r') {
            read->stop = SCRIPTREAD_CRLF;
        } else {
            read->stop = read->lines == 0 ? SCRIPTREAD_NOLINE : SCRIPTREAD_NOTTIME;
            read->fileline = LineOf(text, stopat);
        }
    } else if (toomany) {
        read->stop = SCRIPTREAD_TOOMANY;
    } else if (cuts.firstat) {
        // Every line was read, but not every field whole.
        read->stop = cuts.firstnul ? SCRIPTREAD_NUL : SCRIPTREAD_TOOLONG;
        read->fileline = LineOf(text, cuts.firstat);
    }
}

void ScriptReadNote(const SCRIPTREAD* read, const char* name, char* out, size_t outsize) {
    if (!out || outsize == 0) return;
    if (!read || read->stop == SCRIPTREAD_WHOLE) {
        out[0] = '\0';
        return;
    }
    char why[96];
    switch (read->stop) {
    case SCRIPTREAD_BACKWARDS:
    case SCRIPTREAD_TOOBIG:
    case SCRIPTREAD_FAILED:
    case SCRIPTREAD_NOFILE:
        if (read->stop == SCRIPTREAD_BACKWARDS)
            FormatField(why, sizeof why, "line %d starts before line %d", read->fileline,
                        read->prevline);
        else if (read->stop == SCRIPTREAD_TOOBIG)
            FormatField(why, sizeof why, "it is larger than a script can be (%ld bytes)",
                        SCRIPTBUFSIZE);
        else if (read->stop == SCRIPTREAD_NOFILE)
            CopyField(why, sizeof why, "it could not be opened");
        else
            CopyField(why, sizeof why, "it could not be read");
        FormatField(out, outsize, "%s was not opened: %s", name ? name : "", why);
        return;
    case SCRIPTREAD_NOTTIME:
        FormatField(why, sizeof why, "line %d does not begin with a timecode", read->fileline);
        break;
    case SCRIPTREAD_LF:
        CopyField(why, sizeof why, "its lines end with LF, not CR");
        break;
    case SCRIPTREAD_CRLF:
        CopyField(why, sizeof why, "its lines end with CR LF, not CR");
        break;
    case SCRIPTREAD_BLANK:
        FormatField(why, sizeof why, "line %d is blank and ends the script", read->fileline);
        break;
    case SCRIPTREAD_TOOMANY:
        FormatField(why, sizeof why, "it has more than %d lines", SCRIPTMAXLINES);
        break;
    case SCRIPTREAD_TOOLONG:
        FormatField(why, sizeof why, "line %d: field too long", read->fileline);
        break;
    case SCRIPTREAD_NUL:
        FormatField(why, sizeof why, "line %d: NUL byte", read->fileline);
        break;
    default:
        CopyField(why, sizeof why, "its first line is no script line");
        break;
    }
    if (read->stop == SCRIPTREAD_NOLINE)
        FormatField(out, outsize, "No line of %s was read: %s", name ? name : "", why);
    else if (ScriptReadCutFields(read))
        FormatField(out, outsize, "Not all of %s was read: %s", name ? name : "", why);
    else
        FormatField(out, outsize, "Only %d of the lines of %s were read: %s", read->lines,
                    name ? name : "", why);
}

int LoadScript(const char* namept, char* destpt, long scrsize) {
    return LoadScriptRead(namept, destpt, scrsize, nullptr);
}

bool ScriptReadCutFields(const SCRIPTREAD* read) {
    return read && (read->stop == SCRIPTREAD_TOOLONG || read->stop == SCRIPTREAD_NUL);
}

int LoadScriptRead(const char* namept, char* destpt, long scrsize, SCRIPTREAD* read) {
    return LoadScriptKeep(namept, destpt, scrsize, read, nullptr);
}

// The comment lines of a file's text, each given to the script line that
// follows it as the reader counts lines: every line that is not a comment
// makes a record. Comments after the last of the lines read stay at the end.
static void CollectComments(const char* text, long size, int lines, ScriptComments* comments) {
    comments->assign(static_cast<size_t>(lines > 0 ? lines : 0) + 1, std::string());
    const char* p = text;
    const char* end = text + size;
    std::string pending;
    int record = 0;
    while (p < end) {
        const char* cr =
            static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
        const char* eol = cr ? cr : end;
        if (*p == ';') {
            const size_t n = static_cast<size_t>(eol - p);
            // The writer puts the compressed mark of its own at the end.
            const bool mark = (n >= 11 && !std::memcmp(p, ";COMPRESSED", 11)) ||
                              (n >= 10 && !std::memcmp(p, ";COMPACTED", 10));
            if (!mark) {
                pending.append(p, n);
                pending.push_back('\r');
            }
        } else {
            if (record < lines) {
                (*comments)[static_cast<size_t>(record)] = std::move(pending);
                pending.clear();
            }
            ++record;
        }
        p = cr ? cr + 1 : end;
    }
    comments->back() += pending;
}

int LoadScriptKeep(const char* namept, char* destpt, long scrsize, SCRIPTREAD* read,
                   ScriptComments* comments, bool quiet) {
    if (read) *read = SCRIPTREAD{};
    if (comments) comments->assign(1, std::string());
    PlatFile* f = namept ? PlatOpenRead(namept) : nullptr;
    // Why a file was refused, for a caller that tells the user.
    auto refuse = [read](int why) {
        if (read) read->stop = why;
        return -1;
    };
    if (!f) {
        if (!quiet) PlatMessageBox(nullptr, "Unable to open script", "Warning", MB_OK);
        return refuse(SCRIPTREAD_NOFILE);
    }
    long len = PlatFileSize(f);
    if (len < 0 || len > scrsize || !destpt) {
        PlatClose(f);
        return refuse(len > scrsize ? SCRIPTREAD_TOOBIG : SCRIPTREAD_FAILED);
    }
    ClearScript(destpt, static_cast<size_t>(scrsize));
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(scrsize > 0 ? scrsize : 1)));
    if (!block) {
        PlatClose(f);
        return refuse(SCRIPTREAD_FAILED);
    }
    long got = len > 0 ? PlatRead(f, block, len) : 0;
    PlatClose(f);
    if (got != len) {
        std::free(block);
        return refuse(SCRIPTREAD_FAILED);
    }
    // A smaller buffer than a script buffer holds fewer lines, still with an
    // empty record behind them.
    long records = scrsize / SCRIPTLINESIZE;
    int maxlines = SCRIPTMAXLINES;
    if (records - 1 < SCRIPTMAXLINES) maxlines = records > 0 ? static_cast<int>(records - 1) : 0;
    const char* stopat = nullptr;
    const char* firstblank = nullptr;
    bool toomany = false;
    ReadCuts cuts{read ? read->cut : nullptr, nullptr, false};
    int r = ParseScriptText(block, len, destpt, maxlines, &stopat, &toomany, &firstblank, &cuts);
    if (r != -1 && read)
        NoteRead(block, len, stopat, toomany, firstblank, cuts, destpt, maxlines, read);
    if (r == -1 && read && stopat) {
        // The line that starts too early, and the script line before it.
        read->stop = SCRIPTREAD_BACKWARDS;
        read->fileline = LineOf(block, stopat);
        const char* q = stopat - 1; // the CR that ends the line before
        while (q > block) {
            const char* linestart = q;
            while (linestart > block && linestart[-1] != '\r')
                --linestart;
            if (*linestart != ';') {
                read->prevline = LineOf(block, linestart);
                break;
            }
            q = linestart - 1;
        }
    }
    if (r != -1 && comments) {
        const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(destpt);
        int lines = 0;
        while (lines < maxlines && recs[lines].start[0])
            ++lines;
        CollectComments(block, len, lines, comments);
    }
    std::free(block);
    return r == -1 ? -1 : 0;
}

// The file the Script Creator opened in part, until it is saved over once
// with the user's consent (or another script is opened).
static char partialname[1024];
static int partiallines = 0;
static bool partialcut = false;

void ScriptOpenedInPart(const char* namept, const SCRIPTREAD* read) {
    partialname[0] = '\0';
    if (!namept || !read || read->stop == SCRIPTREAD_WHOLE) return;
    char note[1200];
    ScriptReadNote(read, namept, note, sizeof note);
    PlatMessageBox(nullptr, note, "Warning", MB_OK | MB_ICONEXCLAMATION);
    if (std::strlen(namept) < sizeof partialname) {
        CopyField(partialname, sizeof partialname, namept);
        partiallines = read->lines;
        partialcut = ScriptReadCutFields(read);
    }
}

// Saving over a file read in part would drop the lines that were not read.
static bool ConfirmOverPartial(const char* namept) {
    if (!partialname[0] || std::strcmp(partialname, namept) != 0) return true;
    char text[1200];
    if (partialcut)
        FormatField(text, sizeof text, "Not all of %s was read. Overwrite it with what was?",
                    namept);
    else
        FormatField(text, sizeof text,
                    "Only %d of the lines of %s were read. Overwrite it with them?", partiallines,
                    namept);
    if (PlatMessageBox(nullptr, text, "Warning", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    partialname[0] = '\0';
    return true;
}

int SaveScript(const char* namept, const char* srcpt, int lines) {
    return SaveScriptKept(namept, srcpt, lines, nullptr);
}

int SaveScriptKept(const char* namept, const char* srcpt, int lines,
                   const ScriptComments* comments) {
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
    if (namept && !ConfirmOverPartial(namept)) return -1;
    PlatSave* s = namept ? PlatSaveBegin(namept) : nullptr;
    if (!s) {
        PlatSaveFailedBox("Error Saving script!");
        return -1;
    }
    char text[SCRIPTLINESIZE + 16];
    bool ok = true;
    auto comment = [&](int i) {
        if (!ok || !comments || i < 0 || static_cast<size_t>(i) >= comments->size()) return;
        const std::string& c = (*comments)[static_cast<size_t>(i)];
        const long n = static_cast<long>(c.size());
        ok = n == 0 || PlatSaveWrite(s, c.data(), n) == n;
    };
    for (int i = 0; i < lines && ok; ++i) {
        comment(i);
        long n = FormatScriptLine(&recs[i], text, sizeof text);
        ok = ok && n >= 0 && PlatSaveWrite(s, text, n) == n;
    }
    // Those after the last line, wherever the script now ends.
    for (size_t i = static_cast<size_t>(lines); comments && i < comments->size(); ++i)
        comment(static_cast<int>(i));
    if (ok) {
        const char* trailer = iscompressed ? ";COMPACTED\r" : "\r";
        long n = static_cast<long>(std::strlen(trailer));
        ok = PlatSaveWrite(s, trailer, n) == n;
    }
    if (!ok) {
        PlatSaveAbort(s);
        PlatSaveFailedBox("Error Saving script!");
        return -1;
    }
    if (PlatSaveCommit(s) != 0) {
        PlatSaveFailedBox("Error Saving script!");
        return -1;
    }
    return 0;
}
