// SPDX-License-Identifier: GPL-3.0-or-later
// A playback test bench: a scratch home directory mapped as /cd/ and /h0/,
// the application's main window, CD-i display and Branch Viewer in Playback
// mode on the headless backend, the three planes, a
// recording message-box driver, a fixed log clock and a fixed random seed.
// Scripts and pictures are written by the test in a line or two.
#pragma once

#include "platform/headless/headless.h"
#include "script/script.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class PbFixture : public ::testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;

    // Writes a script file of the given lines (each gets a CR) into the home
    // directory; returns its target path "/cd/NAME".
    std::string Script(const std::string& name, std::initializer_list<std::string> lines);
    // A solid 384 x 280 picture file in the home directory.
    void Picture(const std::string& name, uint8_t r, uint8_t g, uint8_t b);

    int Start(const std::string& target); // PlaybkStart on the main window
    int StartAndPlay(const std::string& target);
    // One timer step after the clock moved ms milliseconds.
    int Step(uint32_t ms = 33);
    // Steps of 33 ms until count steps ran or playback ended; returns the
    // result of the last step.
    int Steps(int count);

    // The log with CR LF turned into "\n", and the part after the header.
    std::string Log() const;
    std::string LogBody() const;
    std::string RawLog() const;
    std::vector<std::string> BoxTitles() const;

    TempDir dir;
    ScriptedDriver driver;
    uint32_t clock = 5000;
};

// A line record built in code, for handing straight to the interpreter.

void PbMakeLine(SCRIPTLINE* line, const std::string& start, const std::string& command,
                const std::string& filepath = "", const std::string& filename = "",
                const std::string& param1 = "", const std::string& param2 = "");
// Runs one line through the interpreter; returns its PBX_ result.
int PbExec(const std::string& command, const std::string& filepath = "",
           const std::string& filename = "", const std::string& param1 = "",
           const std::string& param2 = "");

// A colour of the plane pixel (x, y) as 0xRRGGBB.
uint32_t PbPixel(const unsigned char* plane, int x, int y);
// Fills a plane with one colour.
void PbFillPlane(unsigned char* plane, uint8_t r, uint8_t g, uint8_t b);
