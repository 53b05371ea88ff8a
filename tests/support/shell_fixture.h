// SPDX-License-Identifier: GPL-3.0-or-later
// The whole application on the headless backend: start-up run in a scratch
// directory holding the start-up picture, the posted Script Creator command
// delivered, /h0/ and /cd/ mapped to that directory, which is also the
// program directory. A recording driver answers what would wait for a person.
#pragma once

#include "platform/headless/headless.h"
#include "script/script.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

class ShellFixture : public ::testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;

    // A command as the menu sends it.
    void Command(int id);
    // Writes a script file of "START\tCOMMAND\tPARAMS" lines into the
    // directory; returns its PC path.
    std::string ScriptFile(const std::string& name, const std::vector<std::string>& lines);
    // Fills the Script Creator's buffer with n lines "Cut" of 1 second each
    // and shows them, as Open would.
    void MakeLines(int n);
    // The grid's box of column c (0 start .. 5 param 2) in row r.
    WindowHandle Box(int c, int r) const;
    std::string BoxText(int c, int r) const;
    // /h0/ and /cd/ mapped to the directory again, as at the start.
    void MapOwnTitle();
    // Message boxes as "TITLE: TEXT", and forgets them.
    std::vector<std::string> TakeBoxes();

    TempDir dir;
    ScriptedDriver driver;
    uint32_t startcolour = 0; // 0xRRGGBB of the start-up picture
};

// The texts of a window's recorded text drawing, in order.
std::vector<std::string> DrawnTexts(WindowHandle hwnd);
