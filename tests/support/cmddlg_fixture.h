// SPDX-License-Identifier: GPL-3.0-or-later
// A command dialog run headless on one line: the preferences map /h0/ and
// /cd/ into a scratch directory and give every media kind a directory of its
// own; the test queues what the driver does in each dialog.
#pragma once

#include "platform/headless/headless.h"
#include "scriptcreator/cmddlg.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Input into a dialog: typing into a box, choosing a list entry (select
// from 0), or else a click.
struct DlgStep {
    int id;
    const char* text;
    int select = -1;
};

// A dialog opened on a line and closed from its title bar: what it shows,
// and the line it leaves (its opening rewrites only).
struct OpenCase {
    int commtype, commid;
    const char *command, *filepath, *param1, *param2;
    std::vector<std::pair<int, std::string>> shows;
    std::vector<int> checked;   // buttons checked
    std::vector<int> unchecked; // buttons clear
    const char* after;          // Fields() after the close box
};

// A dialog opened on a line, given input and confirmed with OK.
struct OkCase {
    int commtype, commid;
    const char *command, *filepath, *param1, *param2;
    std::vector<DlgStep> steps;
    const char* want; // Fields() after OK
};

class CmdDialogTest : public ::testing::Test {
  protected:
    TempDir dir;
    ScriptedDriver driver;
    SCRIPTLINE line{};

    void SetUp() override;
    void TearDown() override;

    // Fills the line; start and duration are set so a test sees they stay.
    void Line(const char* command, const char* filepath = "", const char* param1 = "",
              const char* param2 = "");
    // Runs GetCommand on the line with one action queued (none: the close box).
    void Open(int commtype, int commid, std::function<void(WindowHandle)> action = nullptr);
    // Opens and presses OK after action.
    void Ok(int commtype, int commid, std::function<void(WindowHandle)> action = nullptr);

    // Runs each case of a table; the case's index names a failure.
    void CheckOpen(const std::vector<OpenCase>& cases);
    void CheckOk(const std::vector<OkCase>& cases);

    static void Do(WindowHandle dlg, const std::vector<DlgStep>& steps);
    static std::string Text(WindowHandle dlg, int id);
    static int Checked(WindowHandle dlg, int id);
    std::string PcDir(const char* sub) const { return dir.path() + sub; }
};

// The line's fields as one text, for comparing whole results:
// "command|filepath|param1|param2".
std::string Fields(const SCRIPTLINE& l);
