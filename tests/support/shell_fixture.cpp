// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/shell_fixture.h"
#include "platform/fault.h"

#include "app/shell.h"
#include "menus/menued.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "scriptcreator/editor.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/titlemap.h"

#include <filesystem>
#include <unistd.h>

// Starts the application on the headless backend for a test and shuts it down afterwards, with
// helpers that drive it and read back what it shows. They work on the program's globals, such as
// scriptbuffer and hwndmain, so SetUp must have succeeded before a helper is used. The driver goes
// in before ShellStart so that it can answer boxes during start-up. The working directory is put
// back before the assertion, so a failed start does not leave later tests in the scratch
// directory.
void ShellFixture::SetUp() {
    HeadlessSetDriver(&driver);
    WritePicFile(dir.file("QUOR.CL8"), PicSolid(384, 280, 30, 60, 90));
    startcolour = 0x1E3C5A;
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    char why[256] = "";
    const int r = ShellStart(why, sizeof why);
    std::filesystem::current_path(here);
    ASSERT_EQ(r, 0) << why;
    CopyField(defpname, sizeof defpname, dir.path().c_str());
    MapOwnTitle();
    CopyField(theprefs.scrptpath, PREFTEXTSIZE, "/h0/");
    CopyField(theprefs.menuspath, PREFTEXTSIZE, "/h0/");
    CopyField(theprefs.videopath, PREFTEXTSIZE, "/cd/");
    scriptdefdur = 0;
    HeadlessPump();
    driver.boxes.clear(); // the program directory of the tests holds no project
    driver.filedialogs.clear();
}

void ShellFixture::MapOwnTitle() {
    MapTitle({{"/h0/", dir.path()}, {"/cd/", dir.path()}}, OtherEntries::Unreachable);
}

void ShellFixture::TearDown() {
    PlaybkStop();
    PlatClearFaults();
    // Clear both flags first, so that ShellShutdown finds no edits marked.
    scriptaltered = 0;
    menualtered = 0;
    ShellShutdown(0);
    // Take the quit message that closing the windows posted.
    PlatRunMessageLoop();
    // The driver is a member of the fixture, so the backend must drop its pointer before the
    // object goes.
    HeadlessSetDriver(nullptr);
    HeadlessClearViewers();
}

void ShellFixture::Command(int id) {
    PlatSendMessage(hwndmain, WM_COMMAND, static_cast<WParam>(id), 0);
    HeadlessPump();
}

std::string ShellFixture::ScriptFile(const std::string& name,
                                     const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r";
    WriteFileBytes(dir.file(name), text);
    return dir.file(name);
}

void ShellFixture::MakeLines(int n) {
    // Clearing the whole buffer leaves an empty record after the lines, so n must stay below
    // SCRIPTRECORDS.
    std::memset(scriptbuffer, 0, sizeof(SCRIPTLINE) * SCRIPTRECORDS);
    for (int i = 0; i < n; ++i) {
        SCRIPTLINE& l = scriptbuffer[i];
        // A second is 30 frames: line index 2 starts at frame 60, shown as 02:00.
        RenderTime(l.start, i * 30L);
        RenderTime(l.duration, 30);
        FormatField(l.command, sizeof l.command, "Cut");
        FormatField(l.filename, sizeof l.filename, "p%d.cl8", i);
    }
    scriptlinemax = n;
    scriptlinenum = scriptlinecur = 0;
    UpdateScriptWindow();
}

WindowHandle ShellFixture::Box(int c, int r) const {
    // Ten IDs to a column: column 3, row 1 is SEFIRSTID + 31.
    return PlatGetDlgItem(hwndmain, SEFIRSTID + 10 * c + r);
}

std::string ShellFixture::BoxText(int c, int r) const {
    char buf[256];
    PlatGetWindowText(Box(c, r), buf, sizeof buf);
    return buf;
}

std::vector<std::string> ShellFixture::TakeBoxes() {
    std::vector<std::string> out;
    for (const HeadlessMessageBox& b : driver.boxes)
        out.push_back(b.title + ": " + b.text);
    driver.boxes.clear();
    return out;
}

std::vector<std::string> DrawnTexts(WindowHandle hwnd) {
    std::vector<std::string> out;
    for (const DrawOp& op : HeadlessDrawOps(hwnd))
        if (op.kind == DrawOp::Text) out.push_back(op.text);
    return out;
}
