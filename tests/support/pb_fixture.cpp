// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pb_fixture.h"
#include "platform/fault.h"

#include "app/shell.h"

#include "picture/display.h"
#include "playback/playbk.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"
#include "support/picfile.h"
#include "support/titlemap.h"

#include <cstdlib>
#include <cstring>

// Plays scripts under a clock the test controls. A test writes its script and pictures into the
// scratch directory, starts playback on the main window and advances it with Step, which moves the
// tick count and calls Playbkinterrupt directly. The outcome is read back from the log file, the
// message boxes or the plane bytes. PbExec skips the script file and hands a single record
// straight to the interpreter.
void PbFixture::SetUp() {
    // Preferences and planes are made only when absent, and TearDown does not free them, so they
    // carry over to the next test in the same process.
    if (!theprefsblock) {
        ASSERT_EQ(InitPrefs(), 0);
    }
    MapTitle({{"/cd/", dir.path()}, {"/h0/", dir.path()}}, OtherEntries::Empty);
    std::snprintf(defpname, sizeof defpname, "%s", dir.path().c_str());
    if (!ActualPlane) {
        ASSERT_EQ(AllocPlanes(), 0);
    }
    // The application's own windows, in Playback mode as after pressing
    // "Playback" once start-up has run.
    ASSERT_EQ(ShellCreateWindows(), 0);
    ShellShowWindows();
    HeadlessPump();
    ShellSetMode(hwndmain, 115);
    HeadlessPump();
    HeadlessSetDriver(&driver);
    HeadlessSetTickCount(clock);
    PlaybkSetClock(1803891903); // Monday 1 March 2027, 09:05:03 in UTC
    PlaybkFixSeed(true, 1);
    // The C library takes up the new TZ at tzset, so local time equals UTC whatever the machine is
    // set to.
    setenv("TZ", "UTC", 1);
    tzset();
}

void PbFixture::TearDown() {
    PlaybkStop();
    ShellCloseWindows();
    PlatRunMessageLoop(); // takes the quit message the closing posted
    HeadlessSetDriver(nullptr);
    PlatClearFaults();
}

std::string PbFixture::Script(const std::string& name, std::initializer_list<std::string> lines) {
    std::string text;
    for (std::string l : lines) {
        // "START COMMAND PARAMS": the reader ends a command only at a tab or
        // two spaces, so the blanks around the command become tabs. A '|'
        // ends a command that holds a space itself ("0 Fade Up|10").
        size_t a = l.find(' ');
        if (a != std::string::npos) {
            l[a] = '\t';
            // In "0 Fade Up|10" a is 1 and the bar is at 9, which gives "0", "Fade Up" and "10"
            // parted by tabs. Without a bar the next space is taken; a line with no space is
            // written as it is.
            size_t b = l.find('|', a);
            if (b == std::string::npos) b = l.find(' ', a);
            if (b != std::string::npos) l[b] = '\t';
        }
        text += l + "\r";
    }
    WriteFileBytes(dir.file(name), text);
    return "/cd/" + name;
}

void PbFixture::Picture(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    WritePicFile(dir.file(name), PicSolid(384, 280, r, g, b));
}

int PbFixture::Start(const std::string& target) {
    return PlaybkStart(hwndmain, target.c_str());
}

int PbFixture::StartAndPlay(const std::string& target) {
    int r = Start(target);
    if (r == 0) Playbkpp();
    return r;
}

int PbFixture::Step(uint32_t ms) {
    // Time moves before the interrupt, so a first step of the default length runs at 5033.
    clock += ms;
    HeadlessSetTickCount(clock);
    return Playbkinterrupt();
}

int PbFixture::Steps(int count) {
    int r = 0;
    // If playback has already ended, no step runs and the result is 0.
    for (int i = 0; i < count && playingback; ++i)
        r = Step();
    return r;
}

std::string PbFixture::RawLog() const {
    return ReadFileBytes(dir.file("PLAYBK.TXT"));
}

std::string PbFixture::Log() const {
    std::string raw = RawLog(), out;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Only a CR right before an LF is dropped; a lone CR stays in the text.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out += raw[i];
    }
    return out;
}

std::string PbFixture::LogBody() const {
    std::string log = Log();
    // The header, its empty line and the first "Loaded script" line.
    size_t p = log.find("\n\n");
    if (p == std::string::npos) return log;
    // For "H\n\nL\nrest" p is 1 and q is 4, which leaves "rest". If the line after the header has
    // no end yet, that line itself is returned.
    size_t q = log.find('\n', p + 2);
    return q == std::string::npos ? log.substr(p + 2) : log.substr(q + 1);
}

std::vector<std::string> PbFixture::BoxTitles() const {
    std::vector<std::string> t;
    for (const HeadlessMessageBox& b : driver.boxes)
        t.push_back(b.title + ": " + b.text);
    return t;
}

uint32_t PbPixel(const unsigned char* plane, int x, int y) {
    // A row is 384 * 3 = 1152 bytes, each pixel stored blue, green, red: pixel (2, 1) starts at
    // byte 1158.
    const unsigned char* p = plane + y * 1152 + x * 3;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void PbFillPlane(unsigned char* plane, uint8_t r, uint8_t g, uint8_t b) {
    for (long i = 0; i < PLANESIZE; i += 3) {
        plane[i] = b;
        plane[i + 1] = g;
        plane[i + 2] = r;
    }
}

void PbMakeLine(SCRIPTLINE* line, const std::string& start, const std::string& command,
                const std::string& filepath, const std::string& filename, const std::string& param1,
                const std::string& param2) {
    // Leaves duration empty too. The snprintf calls cut an overlong text to its slot and keep the
    // closing zero.
    std::memset(line, 0, sizeof *line);
    std::snprintf(line->start, sizeof line->start, "%s", start.c_str());
    std::snprintf(line->command, sizeof line->command, "%s", command.c_str());
    std::snprintf(line->filepath, sizeof line->filepath, "%s", filepath.c_str());
    std::snprintf(line->filename, sizeof line->filename, "%s", filename.c_str());
    std::snprintf(line->param1, sizeof line->param1, "%s", param1.c_str());
    std::snprintf(line->param2, sizeof line->param2, "%s", param2.c_str());
}

int PbExec(const std::string& command, const std::string& filepath, const std::string& filename,
           const std::string& param1, const std::string& param2) {
    SCRIPTLINE line;
    PbMakeLine(&line, "00:00", command, filepath, filename, param1, param2);
    return PlaybkExecuteLine(&line);
}
