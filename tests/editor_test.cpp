// SPDX-License-Identifier: GPL-3.0-or-later
// The Script Creator's editor grid inside the real main window: rows and the
// end row, scrolling, the start and duration boxes, adding and cutting lines,
// the Edit menu's line operations, the "Command" dialog and NewScript.
#include "app/shell.h"
#include "platform/fault.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "resources/editor_res.h"
#include "scriptcreator/editor.h"
#include "shellstate/appstate.h"
#include "support/paramname.h"
#include "support/shell_fixture.h"

#include <string>
#include <vector>

namespace {

using Editor = ShellFixture;

// The six columns in screen order. The values serve both as the column argument of Box and BoxText
// and as a factor in control ids, so their order must match the grid's.
enum { START, DUR, CMD, FILE, P1, P2 };

std::vector<std::string> Row(const Editor& t, int r) {
    std::vector<std::string> row;
    for (int c = 0; c < 6; ++c)
        row.push_back(t.BoxText(c, r));
    return row;
}

using R = std::vector<std::string>;
// A row below the end row, or any row while another mode is active.
const R EMPTY = {"", "", "", "", "", ""};
// The row after the last script line. Its CMD and P1 boxes act as buttons: giving one the focus
// adds or cuts a line.
const R ENDROW = {"END", "", "*Add Line*", "", "*Cut Line*", ""};

TEST_F(Editor, GridHasItsBoxesAndScrollBarWhereTheLayoutPutsThem) {
    // Left edges and widths. Neighbours are two pixels apart: 4 + 80 + 2 = 86, and 332 + 150 + 2 =
    // 484. The last box ends at 610, so the scroll bar starts at 612.
    const int xs[6] = {4, 86, 168, 250, 332, 484}, ws[6] = {80, 80, 80, 80, 150, 126};
    for (int r = 0; r < SEROWS; ++r)
        for (int c = 0; c < 6; ++c) {
            WindowHandle b = Box(c, r);
            ASSERT_NE(b, nullptr);
            // edithwnd holds the boxes row by row, so row 2, column 3 is entry 15. Seven rows of
            // six take entries 0 to 41, and entry 42 is the scroll bar.
            EXPECT_EQ(b, edithwnd[r * 6 + c]);
            PlatRect rc;
            PlatGetWindowRect(b, &rc);
            EXPECT_EQ(rc.left, xs[c]);
            EXPECT_EQ(rc.top, 320 + 16 * r);
            EXPECT_EQ(rc.right - rc.left, ws[c]);
            EXPECT_EQ(rc.bottom - rc.top, 16);
        }
    PlatRect bar;
    PlatGetWindowRect(edithwnd[42], &bar);
    EXPECT_EQ(PlatGetDlgCtrlID(edithwnd[42]), 660);
    EXPECT_EQ(bar.left, 612);
    EXPECT_EQ(bar.top, 320);
    EXPECT_EQ(bar.right - bar.left, 20);
    EXPECT_EQ(bar.bottom - bar.top, 114);
}

// Covers a script shorter than the grid, one longer than it, and a mode change. The end row
// follows directly after the last line, and is out of sight when the lines above it fill all seven
// rows.
TEST_F(Editor, RowsShowLinesThenTheEndRow) {
    // A new script: the end row first.
    EXPECT_EQ(Row(*this, 0), ENDROW);
    EXPECT_EQ(Row(*this, 1), EMPTY);

    // The rows expected below show what the fixture builds: line i starts at second i, lasts one
    // second, holds "Cut" and names file p<i>.cl8.
    MakeLines(3);
    // An empty command is displayed as "** EDIT **", but that text is only for the screen; the
    // stored field stays empty.
    CopyField(scriptbuffer[1].command, sizeof scriptbuffer[1].command, "");
    // Only the file name appears in the FILE box. The path is kept in its own field and does not
    // show in the row.
    CopyField(scriptbuffer[2].filepath, sizeof scriptbuffer[2].filepath, "/h0/pics/");
    CopyField(scriptbuffer[2].param1, sizeof scriptbuffer[2].param1, "10");
    // The fields were written straight into the buffer, so the grid has to be told to read them
    // again before its texts are compared.
    UpdateScriptWindow();
    EXPECT_EQ(Row(*this, 0), (R{"00:00", "01:00", "Cut", "p0.cl8", "", ""}));
    EXPECT_EQ(Row(*this, 1), (R{"01:00", "01:00", "** EDIT **", "p1.cl8", "", ""}));
    EXPECT_EQ(Row(*this, 2), (R{"02:00", "01:00", "Cut", "p2.cl8", "10", ""}));
    EXPECT_EQ(Row(*this, 3), ENDROW);
    EXPECT_EQ(Row(*this, 6), EMPTY);

    MakeLines(20);
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(BoxText(FILE, r), "p" + std::to_string(r) + ".cl8");

    // Outside Script Creator mode the grid is empty.
    Command(IDM_PLAYBACK);
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(Row(*this, r), EMPTY);
    // Coming back to the mode fills the grid again from the script, which the switch left in
    // place.
    Command(IDM_SCRIPTCREATOR);
    EXPECT_EQ(BoxText(FILE, 0), "p0.cl8");
}

// With 20 lines and the end row there are 21 entries for seven rows, so the first line shown can
// be at most 21 - 7 = 14. scriptlinenum is that first line, counted from 0.
TEST_F(Editor, ScrollBarPagesAndLinesThroughALongScript) {
    MakeLines(20);
    WindowHandle bar = edithwnd[42];
    std::vector<int> tops;
    for (int i = 0; i < 3; ++i) {
        HeadlessScroll(bar, SB_PAGEDOWN, 0);
        tops.push_back(scriptlinenum);
    }
    for (int i = 0; i < 3; ++i) {
        HeadlessScroll(bar, SB_PAGEUP, 0);
        tops.push_back(scriptlinenum);
    }
    // A page is six lines, one less than the grid's rows, so one line stays in view. Going down
    // gives 6, 12, then 18 held at 14; going up gives 8, 2, then -4 held at 0.
    EXPECT_EQ(tops, (std::vector<int>{6, 12, 14, 8, 2, 0}));

    HeadlessScroll(bar, SB_LINEDOWN, 0);
    EXPECT_EQ(scriptlinenum, 1);
    HeadlessScroll(bar, SB_LINEUP, 0);
    // The second step up starts from 0 and must leave the top where it is.
    HeadlessScroll(bar, SB_LINEUP, 0);
    EXPECT_EQ(scriptlinenum, 0);
    HeadlessScroll(bar, SB_THUMBPOSITION, 9);
    EXPECT_EQ(scriptlinenum, 9);
    EXPECT_EQ(PlatGetScrollPos(bar), 9);
    // Dragging alone does not scroll. The grid moves when the thumb is dropped, so the top stays
    // at 9 although the thumb passes 3.
    HeadlessScroll(bar, SB_THUMBTRACK, 3);
    EXPECT_EQ(scriptlinenum, 9);

    // At the end: the last six lines and the end row.
    ChangeScriptLine(100);
    EXPECT_EQ(scriptlinenum, 14);
    EXPECT_EQ(BoxText(FILE, 5), "p19.cl8");
    EXPECT_EQ(Row(*this, 6), ENDROW);
}

// Typing into a start or duration box and leaving it.
struct TimeCase {
    // The box typed into. The script has four lines and is not scrolled, so the row is also the
    // index of the line.
    int column, row;
    const char* typed;
    // All four lines' times afterwards, since changing one line's time can move others.
    std::vector<std::string> starts, durations;
};
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.typed;
}

class EditorTimes : public Editor, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(EditorTimes, LeavingTheBoxStoresATimecode) {
    const TimeCase& tc = GetParam();
    MakeLines(4);
    // Entering the box makes its line the current one, which is checked before anything is typed.
    HeadlessFocus(Box(tc.column, tc.row));
    EXPECT_EQ(scriptlinecur, tc.row);
    // Control ids run ten to a column: the duration box of row 1 is SEFIRSTID + 11.
    HeadlessType(hwndmain, SEFIRSTID + 10 * tc.column + tc.row, tc.typed);
    // Moving the focus to another window makes the box lose it, and so triggers the store.
    HeadlessFocus(cdidispwnd);
    std::vector<std::string> starts, durs;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(scriptbuffer[i].start);
        durs.push_back(scriptbuffer[i].duration);
    }
    EXPECT_EQ(starts, tc.starts);
    // In the 18-digit case the text kept ends in 30 rather than 301, which gives 01:00 instead of
    // 10:01. A longer limit would show up here.
    EXPECT_EQ(durs, tc.durations);
    // The flag goes up even when the times come out unchanged, as for the first line's start box.
    EXPECT_EQ(scriptaltered, 1);
    // The box is rewritten in the stored form, so what was typed, such as "1:75", does not stay on
    // screen.
    EXPECT_EQ(BoxText(tc.column, tc.row),
              tc.column == START ? tc.starts[tc.row] : tc.durations[tc.row]);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Boxes, EditorTimes,
    ::testing::Values(
        //       box    row typed                 starts after                          durations after
        // The previous line's duration takes up the change; later lines follow.
        TimeCase{START, 2,  "1:75",               {"00:00", "01:00", "03:15", "04:15"}, {"01:00", "02:15", "01:00", "01:00"}},
        // Not a timecode: stored as 0, shown so; the next line starts with it.
        TimeCase{DUR,   1,  "abc",                {"00:00", "01:00", "01:00", "02:00"}, {"01:00", "0", "01:00", "01:00"}},
        TimeCase{DUR,   0,  "90",                 {"00:00", "03:00", "04:00", "05:00"}, {"03:00", "01:00", "01:00", "01:00"}},
        // The first line always starts at 00:00.
        TimeCase{START, 0,  "5:00",               {"00:00", "01:00", "02:00", "03:00"}, {"01:00", "01:00", "01:00", "01:00"}},
        // Only 17 characters are taken: the 18th digit is dropped.
        TimeCase{DUR,   3,  "000000000000000301", {"00:00", "01:00", "02:00", "03:00"}, {"01:00", "01:00", "01:00", "01:00"}}),
    // clang-format on
    [](const ::testing::TestParamInfo<TimeCase>& i) {
        // Test names may hold only letters, digits and underscores, while typed texts such as
        // "1:75" hold others, so the name goes through ParamName.
        return ParamName(std::string(i.param.column == START ? "Start" : "Duration") +
                         std::to_string(i.param.row) + "_" + i.param.typed);
    });

// Row 2 of a two-line script has no line behind it. The typed time must neither create one nor
// raise the flag, and "END" comes back.
TEST_F(Editor, LeavingTheEndRowsStartBoxChangesNothing) {
    MakeLines(2);
    HeadlessFocus(Box(START, 2));
    HeadlessType(hwndmain, SEFIRSTID + 2, "7:00");
    HeadlessFocus(cdidispwnd);
    EXPECT_EQ(scriptlinemax, 2);
    EXPECT_EQ(scriptaltered, 0);
    EXPECT_EQ(BoxText(START, 2), "END");
}

TEST_F(Editor, AddLineAndCutLineAtTheEndRow) {
    // The duration a new line is given, in units of 30 to the second: 60 becomes the "02:00"
    // expected in the rows below.
    scriptdefdur = 60;
    // Cut Line on an empty script does nothing.
    HeadlessFocus(Box(P1, 0));
    EXPECT_EQ(scriptlinemax, 0);
    EXPECT_EQ(scriptaltered, 0);
    EXPECT_EQ(PlatGetFocus(), cdidispwnd); // a read-only box never keeps the focus

    // Giving the CMD box of the end row the focus is what adds a line.
    HeadlessFocus(Box(CMD, 0));
    EXPECT_EQ(scriptlinemax, 1);
    // The current line is now one past the line just added, which is the end row's position, not
    // the new line's.
    EXPECT_EQ(scriptlinecur, 1);
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_EQ(Row(*this, 0), (R{"00:00", "02:00", "** EDIT **", "", "", ""}));
    EXPECT_EQ(Row(*this, 1), ENDROW);
    EXPECT_EQ(PlatGetFocus(), cdidispwnd);

    // With the end row in the last row the grid scrolls to keep it in sight.
    MakeLines(6);
    // Six lines put the end row in row 6, the last. A seventh line would push it out of the grid,
    // so the top moves to 1 and row 5 shows the new line, index 6.
    HeadlessFocus(Box(CMD, 6));
    EXPECT_EQ(scriptlinemax, 7);
    EXPECT_EQ(scriptlinenum, 1);
    EXPECT_EQ(Row(*this, 5), (R{"06:00", "02:00", "** EDIT **", "", "", ""}));
    EXPECT_EQ(Row(*this, 6), ENDROW);

    // Cut Line takes away the last line of the script and puts it in scriptcopyline; the 02:00
    // duration shows that it was the added line. With six lines left everything fits again, so the
    // top returns to 0.
    HeadlessFocus(Box(P1, 6));
    EXPECT_EQ(scriptlinemax, 6);
    EXPECT_EQ(scriptlinenum, 0);
    EXPECT_EQ(scriptlinecur, 6);
    EXPECT_STREQ(scriptcopyline.duration, "02:00");
    // The slot after the last line must have an empty start. Each operation that changes the
    // number of lines has to keep this so.
    EXPECT_EQ(scriptbuffer[6].start[0], '\0');
    EXPECT_EQ(Row(*this, 6), ENDROW);
}

// Add Line, Insert Blank and Paste are each tried on a full script. Each must refuse with its own
// box and leave the line count alone.
TEST_F(Editor, TwoHundredLinesAreAllAScriptTakes) {
    MakeLines(200);
    ChangeScriptLine(200);
    // Worked out from the top line actually reached, since the request for 200 is held back to
    // keep the end row in view.
    const int endrow = 200 - scriptlinenum;
    HeadlessFocus(Box(CMD, endrow));
    // A line in the middle, so that the refusals come from the full script and not from the
    // position of the current line.
    scriptlinecur = 10;
    Command(IDM_INSERTBLANK);
    Command(IDM_PASTE);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>(3, "Warning: Script is full (200 lines)")));
    EXPECT_EQ(scriptlinemax, 200);
    // The empty slot after the last line is needed here too, so the buffer must have room for an
    // entry beyond the 200 lines.
    EXPECT_EQ(scriptbuffer[200].start[0], '\0');
}

// The Edit menu's line operations: the script's files after each, and where
// scriptlinecur and scriptlinenum end.
struct LineOpCase {
    const char* name;
    // The number of lines, the current line and the first line shown, all before the commands run.
    int lines, cur, top;
    // Menu commands sent in this order, each working on the state the one before it left.
    std::vector<int> ids;
    std::vector<std::string> files; // filename of each line afterwards
    int aftercur, aftertop;
    const char* copied; // filename in the clipboard line afterwards
};

void PrintTo(const LineOpCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorLineOps : public Editor, public ::testing::WithParamInterface<LineOpCase> {};

TEST_P(EditorLineOps, ActOnTheCurrentLine) {
    const LineOpCase& tc = GetParam();
    MakeLines(tc.lines);
    // A known clipboard line, so that Paste has something to insert and a Cut or Copy that does
    // nothing can be told from one that stored a line.
    CopyField(scriptcopyline.filename, sizeof scriptcopyline.filename, "clip.cl8");
    // The clipboard line gets a start that is not empty, because an empty start is what the slot
    // after the last line holds.
    CopyField(scriptcopyline.start, sizeof scriptcopyline.start, "00:00");
    // The position is set directly, without clicking, so a case can begin with any current line
    // and any top, including one past the last line.
    scriptlinecur = tc.cur;
    scriptlinenum = tc.top;
    for (int id : tc.ids)
        Command(id);
    std::vector<std::string> files;
    for (int i = 0; i < scriptlinemax; ++i)
        files.push_back(scriptbuffer[i].filename);
    EXPECT_EQ(files, tc.files);
    EXPECT_EQ(scriptbuffer[scriptlinemax].start[0], '\0');
    EXPECT_EQ(scriptlinecur, tc.aftercur);
    EXPECT_EQ(scriptlinenum, tc.aftertop);
    EXPECT_STREQ(scriptcopyline.filename, tc.copied);
    // Starts follow the durations again.
    for (int i = 1; i < scriptlinemax; ++i)
        EXPECT_EQ(ParseTime(scriptbuffer[i].start),
                  ParseTime(scriptbuffer[i - 1].start) + ParseTime(scriptbuffer[i - 1].duration));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ops, EditorLineOps,
    ::testing::Values(
        //         name            lines cur top  commands               files after                                  cur top  copied
        LineOpCase{"InsertBlank",  3,    1,  0,   {IDM_INSERTBLANK},     {"p0.cl8", "", "p1.cl8", "p2.cl8"},          1,  0,   "clip.cl8"},
        LineOpCase{"InsertAtEnd",  2,    2,  0,   {IDM_INSERTBLANK},     {"p0.cl8", "p1.cl8", ""},                    2,  0,   "clip.cl8"},
        LineOpCase{"Paste",        3,    0,  0,   {IDM_PASTE},           {"clip.cl8", "p0.cl8", "p1.cl8", "p2.cl8"},  0,  0,   "clip.cl8"},
        LineOpCase{"CutThenPaste", 3,    0,  0,   {IDM_CUT, IDM_PASTE},  {"p0.cl8", "p1.cl8", "p2.cl8"},              0,  0,   "p0.cl8"},
        LineOpCase{"Copy",         3,    2,  0,   {IDM_COPY},            {"p0.cl8", "p1.cl8", "p2.cl8"},              2,  0,   "p2.cl8"},
        // Cutting the last line moves the current line up; near the end the
        // first row moves up too.
        LineOpCase{"CutLast",      10,   9,  3,   {IDM_CUT},             {"p0.cl8", "p1.cl8", "p2.cl8", "p3.cl8", "p4.cl8", "p5.cl8", "p6.cl8", "p7.cl8", "p8.cl8"}, 8, 2, "p9.cl8"},
        LineOpCase{"CutMiddle",    4,    1,  0,   {IDM_CUT},             {"p0.cl8", "p2.cl8", "p3.cl8"},              1,  0,   "p1.cl8"},
        // Past the last line Cut and Copy do nothing.
        LineOpCase{"CutPastEnd",   2,    2,  0,   {IDM_CUT, IDM_COPY},   {"p0.cl8", "p1.cl8"},                        2,  0,   "clip.cl8"}),
    ParamNamedByName());
// clang-format on

TEST_F(Editor, AfterAddLinePasteAppendsTheClipboardLine) {
    MakeLines(2);
    // Fills the clipboard with p0 before the line is added, which gives the later Cut and Copy
    // something they could wrongly replace.
    Command(IDM_COPY); // line 0
    HeadlessFocus(Box(CMD, 2));
    ASSERT_EQ(scriptlinecur, 3);
    // Add Line left the current line at 3, past the last line, 2. Cut and Copy therefore do
    // nothing, and the clipboard still holds p0.
    Command(IDM_CUT);
    Command(IDM_COPY);
    EXPECT_EQ(scriptlinemax, 3);
    Command(IDM_PASTE);
    ASSERT_EQ(scriptlinemax, 4);
    EXPECT_STREQ(scriptbuffer[3].filename, "p0.cl8");
}

// The commands are sent while the menu creator is active. The script in memory must stay as it
// was, with its flag down.
TEST_F(Editor, LineOperationsActOnlyInScriptCreatorMode) {
    MakeLines(2);
    Command(IDM_MENUCREATOR);
    Command(IDM_INSERTBLANK);
    Command(IDM_PASTE);
    EXPECT_EQ(scriptlinemax, 2);
    EXPECT_EQ(scriptaltered, 0);
}

// The "Command" dialog over line 0, driven by the test.
void TypeAndOk(WindowHandle dlg, const char* first) {
    HeadlessType(dlg, IDC_SCFILENAME, first);
    HeadlessClick(dlg, IDOK);
}

struct SplitCase {
    // What goes into the dialog's first parameter box, then the two fields it is stored in, then
    // the text the grid shows.
    const char* typed;
    const char* filepath;
    const char* filename;
    const char* shown;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.typed;
}

class EditorSplit : public Editor, public ::testing::WithParamInterface<SplitCase> {};

// A device path is split after its last slash, and other text goes whole into the file name. The
// device name must be followed by a slash, so "/cd/" is split while "/cdrom/a.dyv" is not. The
// grid shows the file name alone, so "/cd/" leaves the box empty.
TEST_P(EditorSplit, FirstParameterIsStoredSplitOnlyForADevicePath) {
    const SplitCase& tc = GetParam();
    MakeLines(1);
    // Queued before the focus moves, because entering the box opens the dialog, and the checks
    // after that call expect it to be finished.
    driver.dialogactions.push_back([&](WindowHandle dlg) { TypeAndOk(dlg, tc.typed); });
    HeadlessFocus(Box(FILE, 0));
    EXPECT_EQ(driver.dialogs, std::vector<std::string>{"DIALOG_1"});
    EXPECT_STREQ(scriptbuffer[0].filepath, tc.filepath);
    EXPECT_STREQ(scriptbuffer[0].filename, tc.filename);
    EXPECT_EQ(BoxText(FILE, 0), tc.shown);
    EXPECT_EQ(scriptaltered, 1);
    EXPECT_EQ(PlatGetFocus(), cdidispwnd);
}

INSTANTIATE_TEST_SUITE_P(
    Params, EditorSplit,
    ::testing::Values(SplitCase{"/h0/video/title.dyv", "/h0/video/", "title.dyv", "title.dyv"},
                      SplitCase{"/cdrom/a.dyv", "", "/cdrom/a.dyv", "/cdrom/a.dyv"},
                      SplitCase{"/cd/", "/cd/", "", ""}, SplitCase{"12,40", "", "12,40", "12,40"}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return ParamName(i.param.typed); });

TEST_F(Editor, CommandDialogOpensOnTheLineAndCancelKeepsIt) {
    MakeLines(2);
    CopyField(scriptbuffer[1].filepath, sizeof scriptbuffer[1].filepath, "/h0/pics/");
    CopyField(scriptbuffer[1].param1, sizeof scriptbuffer[1].param1, "5");
    CopyField(scriptbuffer[1].param2, sizeof scriptbuffer[1].param2, "7");
    std::vector<std::string> seen;
    // Reads what the dialog was filled with first, then changes a value and cancels. Without the
    // change, the unaltered line would prove nothing about Cancel.
    driver.dialogactions.push_back([&](WindowHandle dlg) {
        for (int id : {IDC_SCCOMMANDBOX, IDC_SCFILENAME, IDC_SCPARAM1, IDC_SCPARAM2}) {
            char buf[256];
            PlatGetDlgItemText(dlg, id, buf, sizeof buf);
            seen.push_back(buf);
        }
        // The state of the video button joins the texts as "1" when checked.
        seen.push_back(std::to_string(PlatIsDlgButtonChecked(dlg, IDC_SCVIDEO)));
        HeadlessType(dlg, IDC_SCPARAM1, "99");
        HeadlessClick(dlg, IDCANCEL);
    });
    HeadlessFocus(Box(P2, 1));
    // Path and file name are stored apart but appear joined in one box, the reverse of the split
    // made on OK.
    EXPECT_EQ(seen, (std::vector<std::string>{"Cut", "/h0/pics/p1.cl8", "5", "7", "1"}));
    EXPECT_STREQ(scriptbuffer[1].param1, "5");
    EXPECT_EQ(scriptaltered, 0);
}

TEST_F(Editor, CommandDialogBoxesHoldWhatTheLineHolds) {
    MakeLines(1);
    // With "/h0/" taken off as the path, these 60 characters are what would have to fit the file
    // name's slot.
    const std::string longname(60, 'n');
    driver.dialogactions.push_back([&](WindowHandle dlg) {
        HeadlessType(dlg, IDC_SCCOMMANDBOX, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        HeadlessType(dlg, IDC_SCPARAM1, std::string(300, 'x').c_str());
        // A file name too long for its slot is refused, not cut.
        HeadlessType(dlg, IDC_SCFILENAME, ("/h0/" + longname).c_str());
        HeadlessClick(dlg, IDOK);
        // The refused OK must leave the dialog open, so that the name can be corrected and OK
        // pressed again.
        EXPECT_TRUE(HeadlessDialogOpen(dlg));
        HeadlessType(dlg, IDC_SCFILENAME, "/h0/short.dyv");
        HeadlessClick(dlg, IDOK);
    });
    HeadlessFocus(Box(CMD, 0));
    // Only the file name brings a warning; the overlong command and parameter are shortened
    // without one.
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].title, "Warning");
    // 19 of the 26 letters are kept, and below 199 of the 300 characters.
    EXPECT_STREQ(scriptbuffer[0].command, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(std::string(scriptbuffer[0].param1), std::string(199, 'x'));
    EXPECT_STREQ(scriptbuffer[0].filename, "short.dyv");
}

// The lists are sorted without regard to case, "<None>" first, and the
// position of the double-clicked entry is the command handed on.
TEST_F(Editor, CommandListsAreSortedAndTheirPositionOpensTheCommand) {
    MakeLines(1);
    std::vector<std::string> video, audio, commands;
    // Copies the list's entries in the order shown. It has to be called again after each change of
    // type, since the same list control is refilled.
    auto items = [](WindowHandle dlg) {
        std::vector<std::string> out;
        WindowHandle list = PlatGetDlgItem(dlg, IDC_SCLIST);
        for (int i = 0; i < PlatListGetCount(list); ++i) {
            char buf[64];
            PlatListGetText(list, i, buf, sizeof buf);
            out.push_back(buf);
        }
        return out;
    };
    driver.dialogactions.push_back([&](WindowHandle dlg) {
        // The dialog opens with the video list for this line, so it is read before any type button
        // is clicked.
        video = items(dlg);
        HeadlessClick(dlg, IDC_SCAUDIO);
        EXPECT_EQ(PlatIsDlgButtonChecked(dlg, IDC_SCVIDEO), 0);
        EXPECT_EQ(PlatIsDlgButtonChecked(dlg, IDC_SCAUDIO), 1);
        audio = items(dlg);
        HeadlessClick(dlg, IDC_SCCOMMAND);
        commands = items(dlg);
        // Position 3 counts "<None>" as 0, which makes it "Change Cursor". Sorting the list
        // differently would open another command's dialog.
        HeadlessSelect(dlg, IDC_SCLIST, 3);
        HeadlessDoubleClickItem(dlg, IDC_SCLIST, 3);
        HeadlessClick(dlg, IDCANCEL);
    });
    HeadlessFocus(Box(CMD, 0));
    // The count includes "<None>", so there are 26 video commands.
    ASSERT_EQ(video.size(), 27u);
    EXPECT_EQ(video[0], "<None>");
    EXPECT_EQ(video[7], "DV_Transp");
    EXPECT_EQ(video[26], "Wipe");
    EXPECT_EQ(audio, (std::vector<std::string>{"<None>", "Loop", "Mastervol", "Pause Audio", "Play",
                                               "Stop", "Volume"}));
    EXPECT_EQ(commands, (std::vector<std::string>{"<None>", "Branch", "Call", "Change Cursor",
                                                  "Click", "Cursor", "Cursor Position", "Free",
                                                  "Menu", "Restore", "Skip", "Touch", "Variable"}));
    // "Change Cursor" opens the cursor-change dialog; cancelling the Command
    // dialog afterwards keeps the line but leaves the script altered.
    EXPECT_EQ(driver.dialogs, (std::vector<std::string>{"DIALOG_1", "DLGC_03"}));
    EXPECT_STREQ(scriptbuffer[0].command, "Cut");
    EXPECT_EQ(scriptaltered, 1);
}

// Each list comes in columns 128 pixels wide.
TEST_F(Editor, CommandListsHaveColumnsOfTheDesignedWidth) {
    MakeLines(1);
    std::vector<int> widths;
    driver.dialogactions.push_back([&](WindowHandle dlg) {
        // Video comes last because the dialog opens on it; in this order each click really changes
        // the list.
        for (int type : {IDC_SCAUDIO, IDC_SCCOMMAND, IDC_SCVIDEO}) {
            HeadlessClick(dlg, type);
            widths.push_back(HeadlessListColumnWidth(PlatGetDlgItem(dlg, IDC_SCLIST)));
        }
        HeadlessClick(dlg, IDCANCEL);
    });
    HeadlessFocus(Box(CMD, 0));
    EXPECT_EQ(widths, (std::vector<int>{128, 128, 128}));
}

TEST_F(Editor, NoneEmptiesTheLineThroughTheCommandDialog) {
    MakeLines(1);
    CopyField(scriptbuffer[0].param1, sizeof scriptbuffer[0].param1, "3");
    driver.dialogactions.push_back([&](WindowHandle dlg) {
        // Position 0 is "<None>". Together with OK it empties the command, the file name and the
        // parameter set above, but the line itself stays in the script and shows "** EDIT **".
        HeadlessSelect(dlg, IDC_SCLIST, 0);
        HeadlessDoubleClickItem(dlg, IDC_SCLIST, 0);
        HeadlessClick(dlg, IDOK);
    });
    HeadlessFocus(Box(CMD, 0));
    EXPECT_STREQ(scriptbuffer[0].command, "");
    EXPECT_STREQ(scriptbuffer[0].filename, "");
    EXPECT_STREQ(scriptbuffer[0].param1, "");
    EXPECT_EQ(BoxText(CMD, 0), "** EDIT **");
}

// NewScript's question over an altered script: the answer, and whether the
// old script is still there afterwards.
struct NewCase {
    const char* name;
    int answer;
    // Whether the save dialog returns a file or is cancelled. It matters only when the answer is
    // Yes.
    bool choosefile;
    bool failwrite;
    // True when the old script must survive: after Cancel, after a cancelled file dialog and after
    // a failed write.
    bool kept;
    bool written;
};

void PrintTo(const NewCase& c, std::ostream* os) {
    *os << c.name;
}

class EditorNew : public Editor, public ::testing::WithParamInterface<NewCase> {};

// The script may be dropped only after a completed save or an explicit No. In the other cases the
// lines, the name and the flag must all stay, so no unsaved work is lost.
TEST_P(EditorNew, AlteredScriptIsOfferedForSaving) {
    const NewCase& tc = GetParam();
    MakeLines(3);
    // The name serves two checks: whether NewScript clears it, and which folder the save dialog
    // opens in.
    CopyField(scriptname, sizeof scriptname, dir.file("OLD.SCR").c_str());
    scriptaltered = 1;
    // The replies are queued before the command, because the question and the file dialog come up
    // while it runs.
    driver.answers.push_back(tc.answer);
    const std::string saved = dir.file("SAVED.SCR");
    if (tc.choosefile)
        driver.files.push_back(saved);
    else
        driver.files.push_back(std::nullopt);
    if (tc.failwrite) PlatInjectFault(PlatFault::Write, 1, true);
    Command(IDM_NEW);
    // Lifted before the checks, so the fault cannot reach the file access below or a later test.
    PlatClearFaults();
    ASSERT_GE(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Current script has been altered, save it now?");
    EXPECT_EQ(driver.boxes[0].flags, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(scriptlinemax, tc.kept ? 3 : 0);
    EXPECT_EQ(scriptaltered, tc.kept ? 1 : 0);
    EXPECT_EQ(scriptname[0] != '\0', tc.kept);
    // A missing file and an empty one both count as not written, which covers the failed write as
    // well as the cases where no save was tried.
    EXPECT_EQ(!ReadFileBytes(saved).empty(), tc.written);
    if (!tc.kept) {
        EXPECT_EQ(Row(*this, 0), ENDROW);
        EXPECT_EQ(iscompressed, 0);
    }
    // Only Yes leads to a file dialog. It must be a save dialog that opens in the old script's
    // folder; the slash is added because dir.path() ends in one.
    if (tc.answer == IDYES) {
        ASSERT_EQ(driver.filedialogs.size(), 1u);
        EXPECT_TRUE(driver.filedialogs[0].save);
        EXPECT_EQ(driver.filedialogs[0].initialdir + "/", dir.path());
    }
}

// The five ways through the question. Two of them drop the script, a completed save and No, and
// only the first leaves a file.
INSTANTIATE_TEST_SUITE_P(
    Answers, EditorNew,
    ::testing::Values(NewCase{"Yes", IDYES, true, false, false, true},
                      NewCase{"YesButCancelled", IDYES, false, false, true, false},
                      NewCase{"YesButWriteFails", IDYES, true, true, true, false},
                      NewCase{"No", IDNO, false, false, false, false},
                      NewCase{"Cancel", IDCANCEL, false, false, true, false}),
    ParamNamedByName());

} // namespace
