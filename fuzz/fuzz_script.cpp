// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the script reader. Beyond the sanitizers it checks what they cannot
// see inside a 700-byte record: every slot terminated inside itself, the
// 201st record empty, and that writing the records and reading them back
// keeps every line and its times, settling on fixed records at once after
// the writer's known normalisations.
#include "script/script.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses the input once, then writes the records out and parses them again three times, each round
// filling the next of four buffers. Reparse wraps the parser and runs CheckSlots on its result, so
// the later string comparisons work on terminated fields. The compaction mark is not taken from
// the records: it is read from the global iscompressed after a parse, and Written turns it back
// into the last line of the text. Inputs that the parser refuses, or that hold a line without a
// command, end early.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Each search stops at the slot's own size, so a text that runs on into the next field fails even
// if a zero follows there.
void CheckSlots(const std::vector<char>& buf) {
    const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(buf.data());
    for (int i = 0; i < SCRIPTMAXLINES; ++i) {
        const SCRIPTLINE& r = recs[i];
        Check(std::memchr(r.start, 0, sizeof r.start), "start terminated");
        Check(std::memchr(r.duration, 0, sizeof r.duration), "duration terminated");
        Check(std::memchr(r.command, 0, sizeof r.command), "command terminated");
        Check(std::memchr(r.filepath, 0, sizeof r.filepath), "filepath terminated");
        Check(std::memchr(r.filename, 0, sizeof r.filename), "filename terminated");
        Check(std::memchr(r.param1, 0, sizeof r.param1), "param1 terminated");
        Check(std::memchr(r.param2, 0, sizeof r.param2), "param2 terminated");
    }
    for (long i = SCRIPTMAXLINES * SCRIPTLINESIZE; i < SCRIPTBUFSIZE; ++i)
        Check(buf[i] == 0, "201st record empty");
}

// Counts up to the first record whose first byte is zero; the bound keeps a full table from
// looking into the 201st record.
int Lines(const std::vector<char>& buf) {
    int n = 0;
    while (n < SCRIPTMAXLINES && buf[static_cast<size_t>(n) * SCRIPTLINESIZE])
        ++n;
    return n;
}

const SCRIPTLINE& Rec(const std::vector<char>& buf, int i) {
    return reinterpret_cast<const SCRIPTLINE*>(buf.data())[i];
}

// The file the writer makes of the first n records.
std::string Written(const std::vector<char>& buf, int n, int compressed) {
    std::string text;
    char line[SCRIPTLINESIZE + 16];
    for (int i = 0; i < n; ++i) {
        long len = FormatScriptLine(&Rec(buf, i), line, sizeof line);
        Check(len > 0, "a record always fits a written line");
        text.append(line, static_cast<size_t>(len));
    }
    text += compressed ? ";COMPACTED\r" : "\r";
    return text;
}

// The parser gets a writable pointer, so it works on a copy. The buffer is cleared first, because
// leftovers of an earlier script could fail the tail check or be counted by Lines.
int Reparse(const std::string& text, std::vector<char>& buf) {
    std::string copy = text;
    std::fill(buf.begin(), buf.end(), 0);
    int r = ParseLoadScript(copy.data(), buf.data(), static_cast<long>(copy.size()));
    CheckSlots(buf);
    return r;
}

bool SameRecords(const std::vector<char>& a, const std::vector<char>& b, int n) {
    for (int i = 0; i < n; ++i) {
        const SCRIPTLINE &x = Rec(a, i), &y = Rec(b, i);
        if (std::strcmp(x.start, y.start) || std::strcmp(x.duration, y.duration) ||
            std::strcmp(x.command, y.command) || std::strcmp(x.filepath, y.filepath) ||
            std::strcmp(x.filename, y.filename) || std::strcmp(x.param1, y.param1) ||
            std::strcmp(x.param2, y.param2))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(SCRIPTBUFSIZE)) return 0;
    static std::vector<char> first(SCRIPTBUFSIZE), second(SCRIPTBUFSIZE), third(SCRIPTBUFSIZE),
        fourth(SCRIPTBUFSIZE);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::fill(first.begin(), first.end(), 0);
    int r = ParseLoadScript(text.data(), first.data(), static_cast<long>(size));
    // Slots are checked before the result, so a refused input is covered too.
    CheckSlots(first);
    Check(r >= -1 && r <= SCRIPTMAXLINES, "result in range");
    if (r == -1) return 0;
    int n = Lines(first);
    for (int i = 0; i < n; ++i)
        if (!Rec(first, i).command[0]) return 0; // the writer refuses such a script
    // Saved now, because each Reparse can change the global.
    int compressed = iscompressed;

    Check(Reparse(Written(first, n, compressed), second) != -1, "written starts never go back");
    Check(Lines(second) == n, "every line comes back");
    Check(iscompressed == compressed, "the mark comes back");
    // Only these two fields are held to the first read; the others may still change in the
    // writer's normalisations.
    for (int i = 0; i < n; ++i) {
        Check(!std::strcmp(Rec(first, i).start, Rec(second, i).start), "starts come back");
        Check(!std::strcmp(Rec(first, i).duration, Rec(second, i).duration), "durations come back");
    }
    Reparse(Written(second, n, compressed), third);
    Reparse(Written(third, n, compressed), fourth);
    Check(Lines(fourth) == n && iscompressed == compressed, "lines and mark stay");
    // The second read may still differ from the third; after that, one more round must change no
    // field.
    Check(SameRecords(third, fourth, n), "written records settle");
    return 0;
}
