// SPDX-License-Identifier: GPL-3.0-or-later
// Script text and record helpers for the test suites.
#include "support/scripttext.h"

#include "platform/textutil.h"
#include "support/testutil.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>

// Turns strings into script text and copies them in and out of the fixed-size character fields of
// SCRIPTLINE records. Reading goes from ScriptRecords through Fields to Slot; SetRecord writes the
// fields in the same order, so a result of Fields can be handed straight back to it.
const char* const SCRIPTSEP = "      \t";

std::string ScriptText(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + '\r';
    return text;
}

std::string WrittenLine(const std::string& start, const std::string& command,
                        const std::string& params) {
    return start + SCRIPTSEP + command + SCRIPTSEP + params;
}

// A field that fills its whole array has no ending zero, so the search stops at size and all size
// bytes are taken; "Cut" followed by a zero gives three characters.
static std::string Slot(const char* p, size_t size) {
    const void* z = std::memchr(p, 0, size);
    return std::string(p, z ? static_cast<size_t>(static_cast<const char*>(z) - p) : size);
}

RecordFields Fields(const SCRIPTLINE& r) {
    return {Slot(r.start, sizeof r.start),       Slot(r.duration, sizeof r.duration),
            Slot(r.command, sizeof r.command),   Slot(r.filepath, sizeof r.filepath),
            Slot(r.filename, sizeof r.filename), Slot(r.param1, sizeof r.param1),
            Slot(r.param2, sizeof r.param2)};
}

std::vector<RecordFields> ScriptRecords(const char* buffer) {
    const SCRIPTLINE* recs = reinterpret_cast<const SCRIPTLINE*>(buffer);
    std::vector<RecordFields> out;
    // The index is tested before the record is read. A record with an empty start ends the list,
    // even if its other fields or later records are filled.
    for (int i = 0; i < SCRIPTMAXLINES && recs[i].start[0]; ++i)
        out.push_back(Fields(recs[i]));
    return out;
}

void SetRecord(SCRIPTLINE* r, const RecordFields& f) {
    CopyField(r->start, sizeof r->start, f[0].c_str());
    CopyField(r->duration, sizeof r->duration, f[1].c_str());
    CopyField(r->command, sizeof r->command, f[2].c_str());
    CopyField(r->filepath, sizeof r->filepath, f[3].c_str());
    CopyField(r->filename, sizeof r->filename, f[4].c_str());
    CopyField(r->param1, sizeof r->param1, f[5].c_str());
    CopyField(r->param2, sizeof r->param2, f[6].c_str());
}
