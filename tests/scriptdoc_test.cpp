// SPDX-License-Identifier: GPL-3.0-or-later
// The Script Creator's script as a document, through the real main window:
// every kind of edit undone and redone onto the bytes Save As writes, the
// altered flag around a save, the Edit menu's Undo and Redo items, and the
// comment lines a script file holds kept through open, cut, paste and save.
#include "app/shell.h"
#include "platform/fault.h"
#include "resources/app_res.h"
#include "resources/editor_res.h"
#include "scriptcreator/editor.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"
#include "support/faultsweep.h"
#include "support/shell_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

enum { START, DUR, CMD, FILE, P1, P2 };

const std::string SEP = "      \t";

// A line as the writer puts it, so that Open and Save As give back the file.
std::string Line(const char* start, const char* command, const char* params) {
    return std::string(start) + SEP + command + SEP + params + "\r";
}

class ScriptDoc : public ShellFixture {
  public:
    void Open(const std::string& path) {
        driver.files.push_back(path);
        Command(IDM_OPEN);
    }
    // What Save As writes now, through the real command.
    std::string SaveAs(const std::string& name) {
        driver.files.push_back(dir.file(name));
        Command(IDM_SAVEAS);
        return ReadFileBytes(dir.file(name));
    }
    std::string Item(int id) const {
        char text[128];
        PlatGetMenuItemText(hwndmain, id, text, sizeof text);
        return text;
    }
    // Leaves a time box with a text typed into it.
    void TypeTime(int column, int row, const char* text) {
        HeadlessFocus(Box(column, row));
        HeadlessType(hwndmain, SEFIRSTID + 10 * column + row, text);
        HeadlessFocus(cdidispwnd);
    }
    void Current(int row) {
        HeadlessFocus(Box(START, row));
        HeadlessFocus(cdidispwnd);
    }
    // The script as the writer would put it, durations and the mark too; a
    // line without a command, which Save refuses, included.
    static std::string Content() {
        std::string out = iscompressed ? "compressed\n" : "\n";
        for (int i = 0; i < scriptlinemax; ++i) {
            char text[SCRIPTLINESIZE + 16];
            const long n = FormatScriptLine(&scriptbuffer[i], text, sizeof text);
            out += std::string(scriptbuffer[i].duration) + " " + std::string(text, n > 0 ? n : 0);
        }
        return out;
    }
};

const std::string THREE = Line("00:00", "Cut", "/h0/a.cl8") + Line("02:00", "Cut", "/h0/b.cl8") +
                          Line("05:00", "Fade Down", " 01:00") + "\r";

struct EditCase {
    const char* label;
    std::function<void(ScriptDoc&)> apply;
    bool saves = true; // false: the edit leaves a line without a command
};
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.label;
}

class ScriptDocEdits : public ScriptDoc, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ScriptDocEdits, UndoAndRedoLandOnTheContentBeforeAndAfter) {
    const EditCase& c = GetParam();
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    ASSERT_EQ(scriptlinemax, 3);
    const std::string before = Content();
    EXPECT_EQ(Item(IDM_UNDO), "&Undo\tAlt+Backspace");
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_REDO));

    c.apply(*this);
    const std::string after = Content();
    EXPECT_NE(after, before);
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_EQ(Item(IDM_UNDO), std::string("&Undo ") + c.label + "\tAlt+Backspace");

    // Undo lands on what was opened: clean.
    EXPECT_TRUE(HeadlessKey(hwndmain, ACCEL_ALT | VK_BACK));
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(scriptaltered, 0);
    EXPECT_EQ(Item(IDM_REDO), std::string("&Redo ") + c.label + "\tCtrl+Y");
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    EXPECT_EQ(SaveAs("undone.scr"), THREE);

    EXPECT_TRUE(HeadlessKey(hwndmain, 'Y' - 64));
    EXPECT_EQ(Content(), after);
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_REDO));
    if (!c.saves) return;

    // Saved, clean; past the save altered again; back onto it, clean.
    const std::string saved = SaveAs("after.scr");
    EXPECT_EQ(scriptaltered, 0);
    Command(IDM_UNDO);
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_EQ(Content(), before);
    Command(IDM_REDO);
    EXPECT_EQ(scriptaltered, 0);
    EXPECT_EQ(Content(), after);
    EXPECT_EQ(SaveAs("again.scr"), saved);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ScriptDocEdits,
    ::testing::Values(EditCase{"Change Start", [](ScriptDoc& d) { d.TypeTime(START, 2, "4:00"); }},
                      EditCase{"Change Duration", [](ScriptDoc& d) { d.TypeTime(DUR, 0, "1:00"); }},
                      EditCase{"Cut",
                               [](ScriptDoc& d) {
                                   d.Current(1);
                                   d.Command(IDM_CUT);
                               }},
                      EditCase{"Paste",
                               [](ScriptDoc& d) {
                                   d.Current(2);
                                   d.Command(IDM_COPY);
                                   d.Current(0);
                                   d.Command(IDM_PASTE);
                               }},
                      EditCase{"Insert Blank",
                               [](ScriptDoc& d) {
                                   d.Current(1);
                                   d.Command(IDM_INSERTBLANK);
                               },
                               false},
                      EditCase{"Add Line", [](ScriptDoc& d) { HeadlessFocus(d.Box(CMD, 3)); },
                               false},
                      EditCase{"Cut Line", [](ScriptDoc& d) { HeadlessFocus(d.Box(P1, 3)); }},
                      EditCase{"Edit Line",
                               [](ScriptDoc& d) {
                                   d.driver.dialogactions.push_back([](WindowHandle dlg) {
                                       HeadlessType(dlg, IDC_SCFILENAME, "/h0/c.cl8");
                                       HeadlessClick(dlg, IDOK);
                                   });
                                   HeadlessFocus(d.Box(FILE, 1));
                               }},
                      EditCase{"Compressed", [](ScriptDoc& d) { d.Command(IDM_COMPRESSED); }}),
    [](const ::testing::TestParamInfo<EditCase>& i) {
        std::string n;
        for (const char* p = i.param.label; *p; ++p)
            if (*p != ' ') n += *p;
        return n;
    });

TEST_F(ScriptDoc, UndoBringsBackTheCurrentLineAndTheScrollPosition) {
    MakeLines(20);
    ScriptDocDiscard();
    ChangeScriptLine(10);
    HeadlessFocus(Box(START, 3)); // line 13
    HeadlessFocus(cdidispwnd);
    Command(IDM_CUT);
    ChangeScriptLine(-10);
    Current(0);
    EXPECT_EQ(scriptlinenum, 0);
    Command(IDM_UNDO);
    EXPECT_EQ(scriptlinenum, 10);
    EXPECT_EQ(scriptlinecur, 13);
    EXPECT_EQ(scriptlinemax, 20);
    EXPECT_EQ(BoxText(FILE, 3), "p13.cl8");
}

TEST_F(ScriptDoc, AnEditTakenBackByHandIsCleanOnceUndoLandsOnIt) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    TypeTime(DUR, 0, "1:00");
    TypeTime(DUR, 0, "2:00"); // as it was opened, but altered: the box was left
    Command(IDM_COMPRESSED);
    EXPECT_EQ(scriptaltered, 1);
    Command(IDM_UNDO);
    EXPECT_EQ(scriptaltered, 0);
    Command(IDM_UNDO);
    EXPECT_EQ(scriptaltered, 1);
}

TEST_F(ScriptDoc, ANewEditAfterUndoEndsTheRedo) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    Current(0);
    Command(IDM_CUT);
    Command(IDM_UNDO);
    Command(IDM_COMPRESSED);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_REDO));
    EXPECT_EQ(Item(IDM_REDO), "&Redo\tCtrl+Y");
    EXPECT_EQ(Item(IDM_UNDO), "&Undo Compressed\tAlt+Backspace");
    Command(IDM_UNDO);
    EXPECT_EQ(SaveAs("u.scr"), THREE);
}

TEST_F(ScriptDoc, AFailedSaveLeavesTheScriptAlteredAndTheOldFile) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    Current(0);
    Command(IDM_CUT);
    PlatInjectFault(PlatFault::Write, 1, true);
    driver.answers.push_back(IDOK); // "OK to overwrite"
    Command(IDM_SAVE);
    PlatClearFaults();
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_EQ(ReadFileBytes(dir.file("s.scr")), THREE);
    // Undo still lands on what the file holds.
    Command(IDM_UNDO);
    EXPECT_EQ(scriptaltered, 0);
}

TEST_F(ScriptDoc, LeavingABoxUnchangedMarksTheScriptButIsNoStep) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    TypeTime(DUR, 0, "1:00");
    TypeTime(DUR, 1, "03:00"); // as it was
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_EQ(Item(IDM_UNDO), "&Undo Change Duration\tAlt+Backspace");
    Command(IDM_UNDO);
    // The one step there was is gone: the opened content, clean.
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    EXPECT_EQ(scriptaltered, 0);
    EXPECT_EQ(SaveAs("u.scr"), THREE);
}

TEST_F(ScriptDoc, UndoTakesBackATimeTypedButNotYetStored) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    Command(IDM_COMPRESSED);
    HeadlessFocus(Box(DUR, 0));
    HeadlessType(hwndmain, SEFIRSTID + 10, "9:00");
    EXPECT_TRUE(HeadlessKey(hwndmain, ACCEL_ALT | VK_BACK));
    EXPECT_EQ(BoxText(DUR, 0), "02:00");
    EXPECT_EQ(Item(IDM_REDO), "&Redo Change Duration\tCtrl+Y");
    EXPECT_EQ(iscompressed, 1); // only the typing was taken back
    Command(IDM_UNDO);
    HeadlessFocus(cdidispwnd);
    EXPECT_EQ(SaveAs("u.scr"), THREE);
}

TEST_F(ScriptDoc, NewAndOpenClearTheHistory) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    Current(0);
    Command(IDM_CUT);
    driver.answers.push_back(IDNO); // "Current script has been altered, save it now?"
    Command(IDM_NEW);
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    HeadlessFocus(Box(CMD, 0)); // *Add Line*
    EXPECT_TRUE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    driver.answers.push_back(IDNO);
    Open(dir.file("s.scr"));
    EXPECT_FALSE(PlatIsMenuItemEnabled(hwndmain, IDM_UNDO));
    EXPECT_EQ(scriptaltered, 0);
}

TEST_F(ScriptDoc, TheHistoryKeepsItsStepsWithinItsMemory) {
    MakeLines(200);
    for (int i = 0; i < 200; ++i) {
        SCRIPTLINE& l = scriptbuffer[i];
        std::memset(l.filepath, 'f', sizeof l.filepath - 1);
        std::memset(l.param1, '1', sizeof l.param1 - 1);
        std::memset(l.param2, '2', sizeof l.param2 - 1);
    }
    ScriptDocDiscard();
    // 300 full-script states are more than 32 MiB: the oldest go, at least
    // 100 steps stay.
    for (int i = 0; i < 300; ++i)
        TypeTime(DUR, 0, std::to_string(100 + i).c_str());
    int undone = 0;
    while (ScriptDocRecord().CanUndo() && undone < 400) {
        Command(IDM_UNDO);
        ++undone;
    }
    EXPECT_GE(undone, 100);
    EXPECT_LT(undone, 300);
    EXPECT_EQ(scriptaltered, 1); // the opened state is gone
}

// New was a script of one empty record: the lines behind it came back.
TEST_F(ScriptDoc, NewThenAddLineGivesOneLine) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    Command(IDM_NEW);
    EXPECT_EQ(scriptname[0], '\0');
    HeadlessFocus(Box(CMD, 0)); // *Add Line*
    EXPECT_EQ(scriptlinemax, 1);
    EXPECT_EQ(BoxText(START, 1), "END");
    EXPECT_EQ(BoxText(FILE, 1), "");
    for (int i = 1; i < SCRIPTRECORDS; ++i)
        ASSERT_EQ(scriptbuffer[i].start[0], '\0') << i;
}

TEST_F(ScriptDoc, NewAsksAboutAnAlteredScriptAsOpenDoes) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    Current(0);
    Command(IDM_CUT);
    driver.answers.push_back(IDCANCEL);
    Command(IDM_NEW);
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{"Warning: Current script has been altered, save it now?"});
    EXPECT_EQ(scriptlinemax, 2);
    // Yes saves under a chosen name before the new script starts.
    driver.answers.push_back(IDYES);
    driver.files.push_back(dir.file("kept.scr"));
    Command(IDM_NEW);
    EXPECT_EQ(scriptlinemax, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("kept.scr")),
              Line("00:00", "Cut", "/h0/b.cl8") + Line("03:00", "Fade Down", " 01:00") + "\r");
}

// The menu's rule too: the content decides, whatever the flag says.
TEST_F(ScriptDoc, ContentNotAsSavedIsUnsavedWorkWithTheFlagDown) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    Current(0);
    Command(IDM_CUT);
    scriptaltered = 0;
    driver.answers.push_back(IDCANCEL);
    Command(IDM_NEW);
    EXPECT_EQ(TakeBoxes(),
              std::vector<std::string>{"Warning: Current script has been altered, save it now?"});
    EXPECT_EQ(scriptlinemax, 2); // the cut script kept
    Command(IDM_UNDO);
    Command(IDM_NEW); // back at the file's content: nothing to ask
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ScriptDoc, AFileTheReaderRefusesIsNotOpenedAndSaysWhy) {
    WriteFileBytes(dir.file("s.scr"), THREE);
    Open(dir.file("s.scr"));
    const std::string bad = ScriptFile("bad.scr", {";why", "00:05\tCut\ta", ";x", "00:03\tCut\tb"});
    TakeBoxes();
    Open(bad);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{
                               "Warning: " + bad + " was not opened: line 4 starts before line 2"});
    EXPECT_EQ(std::string(scriptname), dir.file("s.scr"));
    EXPECT_EQ(scriptlinemax, 3);
    EXPECT_EQ(BoxText(FILE, 0), "a.cl8");

    WriteFileBytes(dir.file("big.scr"), std::string(SCRIPTBUFSIZE + 1, ';'));
    Open(dir.file("big.scr"));
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Warning: " + dir.file("big.scr") +
                                                    " was not opened: it is larger than a "
                                                    "script can be (140700 bytes)"});
    EXPECT_EQ(std::string(scriptname), dir.file("s.scr"));
}

// Comment lines stay with the line after them, wherever it goes.
const std::string COMMENTED = ";title of the show\r" + Line("00:00", "Cut", "/h0/a.cl8") +
                              ";two\r;lines\r" + Line("02:00", "Cut", "/h0/b.cl8") +
                              Line("05:00", "Fade Down", " 01:00") + ";the end\r" + "\r";

TEST_F(ScriptDoc, CommentsSurviveOpenCutPasteAndSave) {
    WriteFileBytes(dir.file("c.scr"), COMMENTED);
    Open(dir.file("c.scr"));
    ASSERT_EQ(scriptlinemax, 3);
    EXPECT_EQ(SaveAs("same.scr"), COMMENTED);
    char tip[128];
    PlatGetToolTip(Box(CMD, 1), tip, sizeof tip);
    EXPECT_STREQ(tip, "Command: Cut\n;two\n;lines");
    PlatGetToolTip(Box(START, 2), tip, sizeof tip);
    EXPECT_STREQ(tip, "Start (timecode: mm:ss or mm:ss:ff): 05:00");

    // A blank line before line 0 moves the title's comment down with it.
    Current(0);
    Command(IDM_INSERTBLANK);
    PlatGetToolTip(Box(FILE, 1), tip, sizeof tip);
    EXPECT_STREQ(tip, "File name: /h0/a.cl8\n;title of the show");
    Command(IDM_CUT); // the blank line again
    // Line 2 cut and pasted before line 0: its comment is not on the clipboard.
    Current(2);
    Command(IDM_CUT);
    Current(0);
    Command(IDM_PASTE);
    const std::string moved = Line("00:00", "Fade Down", " 01:00") + ";title of the show\r" +
                              Line("00:00", "Cut", "/h0/a.cl8") + ";two\r;lines\r" +
                              Line("02:00", "Cut", "/h0/b.cl8") + ";the end\r" + "\r";
    EXPECT_EQ(SaveAs("moved.scr"), moved);

    // Cutting the line drops its comments; undo brings them back.
    Current(2);
    Command(IDM_CUT);
    EXPECT_EQ(SaveAs("cut.scr"), Line("00:00", "Fade Down", " 01:00") + ";title of the show\r" +
                                     Line("00:00", "Cut", "/h0/a.cl8") + ";the end\r" + "\r");
    Command(IDM_UNDO);
    EXPECT_EQ(SaveAs("back.scr"), moved);

    // The compressed mark is no comment to keep: the writer puts its own.
    WriteFileBytes(dir.file("m.scr"), ";COMPACTED\r" + Line("00:00", "Cut", "/h0/a.cl8") + "\r");
    Open(dir.file("m.scr"));
    EXPECT_EQ(SaveAs("m2.scr"), Line("00:00", "Cut", "/h0/a.cl8") + ";COMPACTED\r");
}

// A line moved by Cut and Paste keeps its comments, also when the end
// row's Cut Line takes it; a pasted copy brings none; Undo walks it back.
TEST_F(ScriptDoc, CutAndPasteMoveALineWithItsComments) {
    WriteFileBytes(dir.file("c.scr"), COMMENTED);
    Open(dir.file("c.scr"));
    Current(1); // "two lines" before it
    Command(IDM_CUT);
    Current(0);
    Command(IDM_PASTE);
    // The times follow the new order, as after any paste.
    const std::string moved = ";two\r;lines\r" + Line("00:00", "Cut", "/h0/b.cl8") +
                              ";title of the show\r" + Line("03:00", "Cut", "/h0/a.cl8") +
                              Line("05:00", "Fade Down", " 01:00") + ";the end\r" + "\r";
    EXPECT_EQ(SaveAs("moved.scr"), moved);
    Command(IDM_UNDO);
    Command(IDM_UNDO);
    EXPECT_EQ(SaveAs("back.scr"), COMMENTED);

    // A copy pasted: the original keeps its comments, the copy has none.
    Current(1);
    Command(IDM_COPY);
    Current(0);
    Command(IDM_PASTE);
    EXPECT_EQ(SaveAs("copied.scr"), Line("00:00", "Cut", "/h0/b.cl8") + ";title of the show\r" +
                                        Line("03:00", "Cut", "/h0/a.cl8") + ";two\r;lines\r" +
                                        Line("05:00", "Cut", "/h0/b.cl8") +
                                        Line("08:00", "Fade Down", " 01:00") + ";the end\r" + "\r");

    // The end row's Cut Line takes the last line with its comments.
    WriteFileBytes(dir.file("d.scr"), ";x\r" + Line("00:00", "Cut", "/h0/a.cl8") + ";last\r" +
                                          Line("02:00", "Cut", "/h0/b.cl8") + "\r");
    Open(dir.file("d.scr"));
    HeadlessFocus(Box(P1, 2)); // "*Cut Line*"
    Current(0);
    Command(IDM_PASTE);
    EXPECT_EQ(SaveAs("d2.scr"), ";last\r" + Line("00:00", "Cut", "/h0/b.cl8") + ";x\r" +
                                    Line("00:00", "Cut", "/h0/a.cl8") + "\r");
}

// A script whose in-place save was interrupted: Open says so and where the
// earlier text is, and offers it back. Yes restores it (the damaged text
// kept beside), No opens the file as it is, Cancel opens nothing.
TEST_F(ScriptDoc, OpenOffersTheEarlierTextOfAnInterruptedSave) {
    const std::string earlier = Line("00:00", "Cut", "/h0/a.cl8") + "\r";
    const std::string damaged = Line("00:00", "Cut", "/h0/new.cl8") + "\r";
    const std::string file = dir.file("s.scr"), backup = dir.file(".s.scr.qvsave");
    const struct {
        int answer;
        std::string opened; // "" when nothing is
        bool restored;
    } cases[] = {{IDCANCEL, "", false}, {IDNO, damaged, false}, {IDYES, earlier, true}};
    for (const auto& c : cases) {
        Command(IDM_NEW);
        WriteFileBytes(file, damaged);
        WriteFileBytes(backup, earlier);
        const size_t before = driver.boxes.size();
        driver.answers.push_back(c.answer);
        Open(file);
        ASSERT_EQ(driver.boxes.size(), before + 1) << c.answer;
        EXPECT_EQ(driver.boxes[before].text,
                  "A save of " + file + " was interrupted. The earlier text is in " + backup +
                      ".\n\nRestore the earlier text? What the file holds now is kept as " + file +
                      ".damaged.")
            << c.answer;
        EXPECT_EQ(scriptlinemax, c.opened.empty() ? 0 : 1) << c.answer;
        if (!c.opened.empty()) {
            EXPECT_EQ(SaveAs("shown.scr"), c.opened) << c.answer;
        }
        EXPECT_EQ(ReadFileBytes(file), c.restored ? earlier : damaged) << c.answer;
        EXPECT_EQ(FileExistsExact(backup), !c.restored) << c.answer;
        EXPECT_EQ(FileExistsExact(file + ".damaged"), c.restored) << c.answer;
        if (c.restored) {
            EXPECT_EQ(ReadFileBytes(file + ".damaged"), damaged);
        }
    }
}

// New and Open with each buffer they take missing: Open says so and keeps
// the script; New takes none.
TEST_F(ScriptDoc, EveryAllocationOfNewAndOpenCanFail) {
    WriteFileBytes(dir.file("c.scr"), COMMENTED);
    Command(IDM_NEW);
    const std::string before = Content();
    const int faults = FaultSweep(
        PlatFault::Alloc, false,
        [&] {
            driver.boxes.clear();
            Command(IDM_NEW);
            Open(dir.file("c.scr"));
        },
        [&](int) {
            ASSERT_EQ(driver.boxes.size(), 1u);
            EXPECT_EQ(driver.boxes[0].text, "Not enough memory to open the script");
            EXPECT_EQ(Content(), before);
        });
    EXPECT_EQ(faults, 1);
    EXPECT_EQ(scriptlinemax, 3);
}

TEST_F(ScriptDoc, PlaybackReadsACommentedScriptAsBefore) {
    WriteFileBytes(dir.file("c.scr"), COMMENTED);
    std::vector<SCRIPTLINE> a(SCRIPTRECORDS), b(SCRIPTRECORDS);
    ASSERT_EQ(
        LoadScript(dir.file("c.scr").c_str(), reinterpret_cast<char*>(a.data()), SCRIPTBUFSIZE), 0);
    ScriptComments kept;
    SCRIPTREAD read{};
    ASSERT_EQ(LoadScriptKeep(dir.file("c.scr").c_str(), reinterpret_cast<char*>(b.data()),
                             SCRIPTBUFSIZE, &read, &kept),
              0);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), SCRIPTBUFSIZE), 0);
    EXPECT_EQ(read.stop, SCRIPTREAD_WHOLE);
    EXPECT_EQ(kept, (ScriptComments{";title of the show\r", ";two\r;lines\r", "", ";the end\r"}));
}

} // namespace
