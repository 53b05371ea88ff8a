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

    static std::string Text(WindowHandle dlg, int id);
    static int Checked(WindowHandle dlg, int id);
    std::string PcDir(const char* sub) const { return dir.path() + sub; }
};

// The line's fields as one text, for comparing whole results:
// "command|filepath|param1|param2".
std::string Fields(const SCRIPTLINE& l);
