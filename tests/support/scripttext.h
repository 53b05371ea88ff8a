// SPDX-License-Identifier: GPL-3.0-or-later
// Builds script file texts and reads script buffers back as plain strings,
// so tests can state a file and the records it must give in a few lines.
#pragma once

#include "platform/fault.h"
#include "platform/headless/headless.h"

#include "script/script.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

// The writer's separator: six spaces and a tab.
extern const char* const SCRIPTSEP;

// Each line followed by a CR, the script file's line end.
std::string ScriptText(std::initializer_list<std::string> lines);
// A line in the writer's layout, without its CR: start, separator, command,
// separator, parameters.
std::string WrittenLine(const std::string& start, const std::string& command,
                        const std::string& params);

// A record's seven fields: start, duration, command, filepath, filename,
// param1, param2.
using RecordFields = std::array<std::string, 7>;
RecordFields Fields(const SCRIPTLINE& rec);
// The records before the first empty one (at most 200).
std::vector<RecordFields> ScriptRecords(const char* buffer);
void SetRecord(SCRIPTLINE* rec, const RecordFields& fields);

// A zero-filled script buffer of 201 records.
struct ScriptBuffer {
    std::vector<char> bytes = std::vector<char>(SCRIPTBUFSIZE, 0);
    char* data() { return bytes.data(); }
    SCRIPTLINE* recs() { return reinterpret_cast<SCRIPTLINE*>(bytes.data()); }
};

// Installs a recording driver for the message boxes of one test and clears
// injected file faults afterwards.
struct Boxes {
    ScriptedDriver driver;
    Boxes() { HeadlessSetDriver(&driver); }
    ~Boxes() {
        HeadlessSetDriver(nullptr);
        PlatClearFaults();
    }
    size_t count() const { return driver.boxes.size(); }
    std::string last() const {
        return driver.boxes.empty() ? ""
                                    : driver.boxes.back().title + ": " + driver.boxes.back().text;
    }
};
