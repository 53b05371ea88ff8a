// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the project reader: every text of the record stays inside its
// 128-byte slice, a refused file changes nothing, and what the writer makes
// of an accepted file reads back as the same record.
#include "project/prefs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Feeds each input to ParseLoadProject and, when it is accepted, sends the record through
// FormatProject and into a second record for comparison. A Record owns the text block handed to
// PointPrefs together with its PREFSTR. The duration travels outside the record, in the global
// scriptdefdur, so it has to be cleared before each parse and saved between the two. A failed
// Check aborts, which the fuzzer reports as a crash.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Record {
    std::vector<char> block = std::vector<char>(PREFBLOCKSIZE, 0);
    PREFSTR rec{};
    Record() {
        PointPrefs(&rec, block.data());
        // Refusal is judged against a fresh Record, so a refused file must leave this 1 in place
        // too.
        rec.mpegplay = 1;
    }
    void CheckSlices() const {
        for (int i = 0; i < PREFSLICES; ++i)
            Check(std::memchr(block.data() + i * PREFTEXTSIZE, 0, PREFTEXTSIZE),
                  "text inside its slice");
        for (int i = PREFSLICES * PREFTEXTSIZE; i < PREFBLOCKSIZE; ++i)
            Check(block[i] == 0, "block tail untouched");
    }
    bool Same(const Record& o) const {
        for (int i = 0; i < PREFSLICES; ++i)
            if (std::strcmp(block.data() + i * PREFTEXTSIZE, o.block.data() + i * PREFTEXTSIZE))
                return false;
        return rec.mpegplay == o.rec.mpegplay;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(PROJECTMAXFILE)) return 0;
    Record a;
    scriptdefdur = 0;
    const char* problem =
        ParseLoadProject(reinterpret_cast<const char*>(data), static_cast<long>(size), &a.rec);
    a.CheckSlices();
    if (problem) {
        Check(a.Same(Record()) && scriptdefdur == 0, "a refused file changes nothing");
        return 0;
    }
    int duration = scriptdefdur;
    static char text[PROJECTTEXTSIZE];
    long len = FormatProject(&a.rec, duration, text, sizeof text);
    Check(len > 0, "a record of 128-byte texts always fits the writer's buffer");
    // The writer may produce more than the reader's limit allows; such a text is not read back.
    if (len > PROJECTMAXFILE) return 0;
    Record b;
    scriptdefdur = 0;
    Check(ParseLoadProject(text, len, &b.rec) == nullptr, "the writer's file is accepted");
    Check(a.Same(b) && scriptdefdur == duration, "the written project reads back the same");
    return 0;
}
