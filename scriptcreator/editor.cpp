// SPDX-License-Identifier: GPL-3.0-or-later
// The Script Creator's editor grid, its line operations, the "Command"
// dialog and the start of a new script.
#include "scriptcreator/editor.h"

#include "platform/files.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "resources/editor_res.h"
#include "script/commands.h"
#include "scriptcreator/cmddlg.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Shows the script's lines through a grid of edit boxes, where row r stands for line scriptlinenum
// + r. Focus changes arrive at ScriptBoxNotify, which hands them to TimeBox or ReadOnlyBox; edits
// to the lines run between ScriptDocBegin and ScriptDocCommit and end in a redraw from the
// records. A command is edited in the copy scripteditline, and EditScript writes that back only
// when the "Command" dialog ends with 1. CreateScriptWindow has to run first, since it fills
// edithwnd and keeps the buffer that UpdateScriptWindow counts lines in.
WindowHandle edithwnd[SEHANDLES];

// The first record of the Script Creator's buffer, for the boxes' first texts.
static SCRIPTLINE* editbuf = nullptr;

namespace {

// The order is shared by the columns table, the texts in SetRow and the control ids, so a new
// column has to be added in all of them.
enum Column { COLSTART, COLDURATION, COLCOMMAND, COLFILENAME, COLPARAM1, COLPARAM2 };

struct ColumnSpec {
    int x, width;
    unsigned style;
};
// Indexed by Column. ES_READONLY also decides the tab order, because CreateScriptWindow gives
// WS_TABSTOP only to columns without it.
const ColumnSpec columns[SECOLUMNS] = {
    {4, 80, ES_RIGHT},      {86, 80, ES_RIGHT},      {168, 80, ES_READONLY},
    {250, 80, ES_READONLY}, {332, 150, ES_READONLY}, {484, 126, ES_READONLY},
};

// What a start or duration box takes of its text.
constexpr int TIMEBOXCHARS = 17;

// Slots of a stored line, less their terminators.
constexpr int COMMANDCHARS = static_cast<int>(sizeof(SCRIPTLINE::command)) - 1;
constexpr int PATHCHARS = static_cast<int>(sizeof(SCRIPTLINE::filepath)) - 1;
constexpr int NAMECHARS = static_cast<int>(sizeof(SCRIPTLINE::filename)) - 1;
constexpr int PARAMCHARS = static_cast<int>(sizeof(SCRIPTLINE::param1)) - 1;
// Only an upper limit for typing: a text within it can still be too long for one of the two slots,
// which StoredParamFits checks on OK.
constexpr int FIRSTPARAMCHARS = PATHCHARS + NAMECHARS;

const char FULLTEXT[] = "Script is full (200 lines)";

// Handles lie row by row, while control ids run column by column. The slot after the last box,
// SEHANDLES - 1, holds the scroll bar.
WindowHandle Box(int column, int row) {
    return edithwnd[row * SECOLUMNS + column];
}

// What each column's tip says it holds (the grid has no headers).
const char* const columntips[SECOLUMNS] = {"Start (timecode: mm:ss or mm:ss:ff)",
                                           "Duration (timecode: mm:ss or mm:ss:ff)",
                                           "Command",
                                           "File name",
                                           "Param 1",
                                           "Param 2"};

// A box's tip: its column, the whole of its text (which a narrow box cuts
// off), and the comment lines kept with its line.
void SetTip(int col, int row, const char* text, const char* comment) {
    std::string tip = columntips[col];
    if (text && text[0]) tip += std::string(": ") + text;
    if (comment && comment[0]) tip += std::string("\n") + comment;
    PlatSetToolTip(Box(col, row), tip.c_str());
}

void SetRow(int row, const char* s, const char* d, const char* c, const char* f, const char* p1,
            const char* p2, const char* comment = nullptr) {
    const char* texts[SECOLUMNS] = {s, d, c, f, p1, p2};
    for (int col = 0; col < SECOLUMNS; ++col) {
        PlatSetWindowText(Box(col, row), texts[col]);
        SetTip(col, row, texts[col], comment);
    }
}

// A screen reader names each box by the script line it shows and its column.
void SetRowNames(int row, int line) {
    static const char* const names[SECOLUMNS] = {"Start",     "Duration",    "Command",
                                                 "File name", "Parameter 1", "Parameter 2"};
    for (int col = 0; col < SECOLUMNS; ++col) {
        char name[48];
        FormatField(name, sizeof name, "Line %d, %s", line + 1, names[col]);
        PlatSetAccessibleName(Box(col, row), name);
    }
}

void FillRow(int row, int line) {
    SetRowNames(row, line);
    if (line < scriptlinemax && line < SCRIPTMAXLINES && scriptlinept[line]) {
        const SCRIPTLINE* rec = scriptlinept[line];
        // The File name box shows only the name; its tip the whole path.
        const std::string path = std::string(rec->filepath) + rec->filename;
        SetRow(row, rec->start, rec->duration, rec->command[0] ? rec->command : "** EDIT **",
               rec->filename, rec->param1, rec->param2, ScriptDocLineComment(line));
        SetTip(COLFILENAME, row, path.c_str(), ScriptDocLineComment(line));
    } else if (line == scriptlinemax) {
        SetRow(row, "END", "", "*Add Line*", "", "*Cut Line*", "");
    } else {
        SetRow(row, "", "", "", "", "", "");
    }
}

void ScrollHook(int count) {
    // Six lines and the "END" row fill the grid, so the last useful top is the count less 6: 10
    // lines give a range of 0 to 4, and at 4 the "END" row sits in row 6.
    int top = count - 6;
    if (top < 0) top = 0;
    PlatSetScrollRange(edithwnd[SEHANDLES - 1], 0, top, false);
    PlatSetScrollPos(edithwnd[SEHANDLES - 1], scriptlinenum, true);
}

void Refill() {
    CorrectTimesByDuration();
    UpdateScriptWindow();
}

// Tells the user itself, so a caller only has to return. Call it before ScriptDocBegin, so that a
// refused edit leaves no step open.
bool Full() {
    if (scriptlinemax < SCRIPTMAXLINES) return false;
    PlatMessageBox(nullptr, FULLTEXT, "Warning", MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void EmptyRecord(SCRIPTLINE* rec) {
    if (rec) std::memset(rec, 0, sizeof *rec);
}

// Makes room at scriptlinecur, as the edit named label.
bool OpenGap(const char* label) {
    // The current line may equal scriptlinemax, which inserts at the end. On true the step is
    // still open and the caller must end it with ScriptDocCommit; on false none was begun.
    if (scriptlinecur < 0 || scriptlinecur > scriptlinemax) return false;
    if (Full()) return false;
    ScriptDocBegin(label);
    ScriptDocInsertLine(scriptlinecur);
    return true;
}

// The time boxes: focus makes their line the current one; leaving one
// stores its text as a canonical timecode.
void TimeBox(int column, int row, unsigned code) {
    const int k = scriptlinenum + row;
    if (code == EN_SETFOCUS) {
        scriptlinecur = k;
        return;
    }
    if (code != EN_KILLFOCUS) return;
    // The count is tested first, so an index past the last line never reaches scriptlinept.
    if (k >= scriptlinemax || !scriptlinept[k]) {
        // Whatever was typed over the end row or an empty row goes.
        UpdateScriptWindow();
        return;
    }
    // Leaving the box marks the script altered even when its text is the
    // same; only a change is a step to undo.
    ScriptDocBegin(column == COLSTART ? "Change Start" : "Change Duration");
    char text[TIMEBOXCHARS + 1];
    PlatGetWindowText(Box(column, row), text, sizeof text);
    SCRIPTLINE* rec = scriptlinept[k];
    char* slot = column == COLSTART ? rec->start : rec->duration;
    // A negative result means the text is no time, and the slot then gets "0" in place of what was
    // typed.
    const long t = ParseTime(text);
    if (t < 0)
        CopyField(slot, sizeof rec->start, "0");
    else
        RenderTime(slot, t);
    // A typed start goes through CorrectTimesByStart before Refill runs CorrectTimesByDuration
    // over the lines; a changed duration needs only the latter.
    if (column == COLSTART) CorrectTimesByStart(k);
    Refill();
    ScriptDocCommit();
}

void AddLine() {
    if (Full()) return;
    ScriptDocBegin("Add Line");
    // Taken before the insert, which raises scriptlinemax. With 10 lines and the top at 4, "END"
    // is in row 6; one more line would push it out of the grid, so the view then moves down by
    // one.
    const bool lastrow = scriptlinemax - scriptlinenum == SEROWS - 1;
    ScriptDocInsertLine(scriptlinemax);
    SCRIPTLINE* rec = scriptlinept[scriptlinemax - 1];
    if (rec) RenderTime(rec->duration, scriptdefdur);
    // The "END" row becomes the current one, so a following insert or paste goes behind the new
    // line.
    scriptlinecur = scriptlinemax;
    if (lastrow) {
        // ChangeScriptLine refills the grid before the new line has a start.
        CorrectTimesByDuration();
        ChangeScriptLine(1);
    }
    Refill();
    ScriptDocCommit();
}

void CutLastLine() {
    if (scriptlinemax <= 0) return;
    ScriptDocBegin("Cut Line");
    ScriptDocCutLine(scriptlinemax - 1);
    if (scriptlinenum > 0 && scriptlinenum >= scriptlinemax - 6) --scriptlinenum;
    scriptlinecur = scriptlinemax;
    Refill();
    ScriptDocCommit();
}

// The other four boxes are read-only: gaining the focus is a click on them.
void ReadOnlyBox(WindowHandle hwnd, int column, int row, unsigned code) {
    if (code != EN_SETFOCUS) return;
    // A read-only box never keeps the focus; it leaves before the dialog
    // opens, so that closing the dialog does not hand it back to the box.
    if (cdidispwnd) PlatSetFocus(cdidispwnd);
    // In the "END" row the command and first parameter columns act as the "*Add Line*" and "*Cut
    // Line*" buttons. Its other read-only boxes, and those of the blank rows below, do nothing.
    const int k = scriptlinenum + row;
    if (k == scriptlinemax && column == COLCOMMAND)
        AddLine();
    else if (k == scriptlinemax && column == COLPARAM1)
        CutLastLine();
    else if (k < scriptlinemax)
        EditScript(hwnd, k);
}

// ---------------------------------------------------------------------------
// The "Command" dialog

const int radioids[3] = {IDC_SCVIDEO, IDC_SCAUDIO, IDC_SCCOMMAND};

// The help text tells what each command of the lists does, one entry a
// command: its name from the third character, its words from the
// nineteenth, carried on by lines indented that far. The tips over the
// list's names are those words, so the help and the tips never disagree.
constexpr size_t HELPNAMECOLUMN = 2, HELPTEXTCOLUMN = 18;

std::map<std::string, std::string> CommandHelp() {
    std::map<std::string, std::string> out;
    char path[PATHBUFSIZE + 16];
    FormatField(path, sizeof path, "%sqvhelp.hlp", defpname);
    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(path, 1L << 20, &data, &size, &toolarge) != 0) return out;
    const std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    PlatFreeBlock(data);
    const size_t start = text.find("What each command of the Command dialog's lists does");
    if (start == std::string::npos) return out;
    std::string name;
    for (size_t at = text.find('\n', start); at != std::string::npos && at < text.size();) {
        const size_t end = std::min(text.find('\n', at + 1), text.size());
        std::string line = text.substr(at + 1, end - at - 1);
        at = end < text.size() ? end : std::string::npos;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The entries are the indented lines; the first other line after
        // them ends them.
        if (line.size() <= HELPTEXTCOLUMN || line.compare(0, HELPNAMECOLUMN, "  ") != 0) {
            if (!out.empty()) break;
            continue;
        }
        if (line.compare(0, HELPTEXTCOLUMN, std::string(HELPTEXTCOLUMN, ' ')) == 0) {
            if (!name.empty()) out[name] += " " + line.substr(HELPTEXTCOLUMN);
            continue;
        }
        name = line.substr(HELPNAMECOLUMN, HELPTEXTCOLUMN - HELPNAMECOLUMN);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        out[name] = line.substr(HELPTEXTCOLUMN);
    }
    return out;
}

void ShowList(WindowHandle hdlg, int type) {
    for (int i = 0; i < 3; ++i)
        PlatCheckDlgButton(hdlg, radioids[i], i == type ? 1 : 0);
    WindowHandle list = PlatGetDlgItem(hdlg, IDC_SCLIST);
    PlatListReset(list);
    PlatListSetColumnWidth(list, 128);
    const char* const* names = CommandNames(type);
    const std::map<std::string, std::string> help = CommandHelp();
    for (int i = 0; names && names[i] && names[i][0]; ++i) {
        PlatListAddString(list, names[i]);
        auto it = help.find(names[i]);
        if (it != help.end()) PlatListSetItemTip(list, names[i], it->second.c_str());
    }
}

int ShownType(WindowHandle hdlg) {
    for (int i = 0; i < 3; ++i)
        if (PlatIsDlgButtonChecked(hdlg, radioids[i])) return i;
    return CT_VIDEO;
}

// The first parameter is read as one text across filepath and filename, so scripteditline holds it
// unsplit until EditScript stores it.
void BoxesToRecord(WindowHandle hdlg) {
    SCRIPTLINE* w = &scripteditline;
    PlatGetDlgItemText(hdlg, IDC_SCCOMMANDBOX, w->command, sizeof w->command);
    PlatGetDlgItemText(hdlg, IDC_SCFILENAME, FirstParam(w), SEFIRSTPARAMSIZE);
    PlatGetDlgItemText(hdlg, IDC_SCPARAM1, w->param1, sizeof w->param1);
    PlatGetDlgItemText(hdlg, IDC_SCPARAM2, w->param2, sizeof w->param2);
}

void RecordToBoxes(WindowHandle hdlg) {
    SCRIPTLINE* w = &scripteditline;
    // The text may run on through both slots, so the last byte is forced to zero before it is read
    // as a string.
    FirstParam(w)[SEFIRSTPARAMSIZE - 1] = '\0';
    PlatSetDlgItemText(hdlg, IDC_SCCOMMANDBOX, w->command);
    PlatSetDlgItemText(hdlg, IDC_SCFILENAME, FirstParam(w));
    PlatSetDlgItemText(hdlg, IDC_SCPARAM1, w->param1);
    PlatSetDlgItemText(hdlg, IDC_SCPARAM2, w->param2);
}

// A target path on a two-character device (/h0/, /cd/) is kept as its
// directory and its file name; any other first parameter stays whole.
size_t SplitPoint(const char* param) {
    // "/h0/CMDS/play" has its last '/' at index 8 and gives 9: "/h0/CMDS/" goes to filepath and
    // "play" to filename. "/h0/" gives 4 and an empty name. A result of 0 means the whole text
    // belongs in filename.
    if (param[0] != '/' || std::strlen(param) < 4 || param[3] != '/') return 0;
    return static_cast<size_t>(std::strrchr(param, '/') - param) + 1;
}

// Whether the first parameter fits the slots it will be stored in: the
// directory of a device path may take all of filepath.
bool StoredParamFits(const char* param) {
    // Each part is measured against its own slot. A text that isn't split has to fit filename
    // alone, even while filepath stays empty.
    const size_t split = SplitPoint(param);
    return split <= static_cast<size_t>(PATHCHARS) &&
           std::strlen(param + split) <= static_cast<size_t>(NAMECHARS);
}

} // namespace

char* FirstParam(SCRIPTLINE* rec) {
    static_assert(offsetof(SCRIPTLINE, filename) ==
                      offsetof(SCRIPTLINE, filepath) + sizeof(SCRIPTLINE::filepath),
                  "the first parameter spans filepath and filename");
    // In a stored line this reads only the directory when filepath ends before its slot does. The
    // whole parameter is there only in an unsplit record such as scripteditline, which is why
    // EditScript joins the slots first.
    return reinterpret_cast<char*>(rec) + offsetof(SCRIPTLINE, filepath);
}

int CreateScriptWindow(WindowHandle hwnd, SCRIPTLINE* mymempt) {
    editbuf = mymempt;
    for (int row = 0; row < SEROWS; ++row)
        for (int col = 0; col < SECOLUMNS; ++col) {
            const ColumnSpec& c = columns[col];
            WindowHandle h =
                PlatCreateControl(hwnd, PlatControlKind::Edit, SEFIRSTID + 10 * col + row, "", c.x,
                                  SETOP + SEROWHEIGHT * row, c.width, SEROWHEIGHT,
                                  WS_CHILD | WS_VISIBLE | ES_NOBORDER | ES_AUTOHSCROLL | c.style |
                                      // Tab walks the start and duration boxes only.
                                      ((c.style & ES_READONLY) ? 0u : WS_TABSTOP));
            if (!h) return -1;
            edithwnd[row * SECOLUMNS + col] = h;
        }
    for (int row = 0; row < SEROWS; ++row)
        SetRowNames(row, row);
    WindowHandle bar = PlatCreateControl(hwnd, PlatControlKind::ScrollBarV, SESCROLLID, "", 612,
                                         SETOP, 20, 114, WS_CHILD | WS_VISIBLE);
    if (!bar) return -1;
    PlatSetAccessibleName(bar, "Script lines");
    edithwnd[SEHANDLES - 1] = bar;
    PlatSetScrollRange(bar, 0, 0, false);
    scriptcountlineshook = ScrollHook;
    // The first seven records give the boxes their first texts.
    for (int row = 0; row < SEROWS && editbuf; ++row) {
        const SCRIPTLINE* rec = &editbuf[row];
        if (!rec->start[0]) break;
        SetRow(row, rec->start, rec->duration, rec->command, rec->filename, rec->param1,
               rec->param2);
    }
    return 0;
}

// The line of the grid that playback is at, -1 while it shows none.
static int playingline = -1;

static void MarkRow(int row) {
    for (int r = 0; r < SEROWS; ++r)
        for (int col = 0; col < SECOLUMNS; ++col)
            PlatSetHighlight(Box(col, r), r == row);
}

void ScriptShowPlaying(int line) {
    if (!edithwnd[0]) return;
    if (line >= scriptlinemax) line = scriptlinemax - 1;
    if (line == playingline) return;
    playingline = line;
    if (line < 0) {
        MarkRow(-1);
        UpdateScriptWindow();
        return;
    }
    // Into view, the grid otherwise left where the author had it.
    if (line < scriptlinenum || line >= scriptlinenum + SEROWS - 1) {
        int top = line - SEROWS / 2;
        if (top > scriptlinemax - 6) top = scriptlinemax - 6;
        if (top < 0) top = 0;
        scriptlinenum = top;
    }
    for (int row = 0; row < SEROWS; ++row)
        FillRow(row, scriptlinenum + row);
    PlatSetScrollPos(edithwnd[SEHANDLES - 1], scriptlinenum, true);
    MarkRow(line - scriptlinenum);
}

int ScriptPlayingLine() {
    return playingline;
}

int ScriptSetLineStart(int line, long frame) {
    if (line < 0 || line >= scriptlinemax || !scriptlinept[line] || frame < 0) return -1;
    // As a time typed into the line's start box and left: the line before
    // takes the difference as its duration, the later lines move with it.
    ScriptDocBegin("Change Start");
    RenderTime(scriptlinept[line]->start, frame);
    CorrectTimesByStart(line);
    scriptlinecur = line;
    Refill();
    ScriptDocCommit();
    return 0;
}

void ScriptSelectLine(int line) {
    if (line < 0 || line >= scriptlinemax) return;
    scriptlinecur = line;
    if (line < scriptlinenum || line >= scriptlinenum + SEROWS - 1) {
        int top = line - SEROWS / 2;
        if (top > scriptlinemax - 6) top = scriptlinemax - 6;
        scriptlinenum = top < 0 ? 0 : top;
    }
    UpdateScriptWindow();
}

void UpdateScriptWindow() {
    if (!edithwnd[0]) return;
    if (playingline >= 0 && mulMode == MODE_PLAYBACK) {
        const int line = playingline;
        playingline = -1;
        ScriptShowPlaying(line);
        return;
    }
    playingline = -1;
    MarkRow(-1);
    if (mulMode != MODE_SCRIPT) {
        for (int row = 0; row < SEROWS; ++row)
            SetRow(row, "", "", "", "", "", "");
        return;
    }
    CorrectTimesByDuration();
    scriptlinemax = CountScriptLines(editbuf ? reinterpret_cast<const char*>(editbuf) : nullptr);
    for (int row = 0; row < SEROWS; ++row)
        FillRow(row, scriptlinenum + row);
    PlatSetScrollPos(edithwnd[SEHANDLES - 1], scriptlinenum, true);
}

// Moves the view by linenum lines, negative for up. The lower bound is applied last: with 3 lines
// the upper bound is -3, which then becomes 0.
void ChangeScriptLine(int linenum) {
    int top = scriptlinenum + linenum;
    if (top > scriptlinemax - 6) top = scriptlinemax - 6;
    if (top < 0) top = 0;
    scriptlinenum = top;
    UpdateScriptWindow();
}

void ScriptBoxNotify(WindowHandle hwnd, int id, unsigned code) {
    if (id < SEFIRSTID || id > SELASTID || mulMode != MODE_SCRIPT) return;
    // An id of SEFIRSTID + 32 is column 3, row 2. Ids whose last digit is past the final row
    // belong to no box and are dropped below.
    const int column = (id - SEFIRSTID) / 10, row = (id - SEFIRSTID) % 10;
    if (row >= SEROWS) return;
    if (column == COLSTART || column == COLDURATION)
        TimeBox(column, row, code);
    else
        ReadOnlyBox(hwnd, column, row, code);
}

void EditScript(WindowHandle hwnd, int lineid) {
    if (lineid < 0 || lineid >= scriptlinemax || !scriptlinept[lineid]) return;
    SCRIPTLINE* line = scriptlinept[lineid];
    SCRIPTLINE* w = &scripteditline;
    EmptyRecord(w);
    CopyField(w->command, sizeof w->command, line->command);
    // Joins the two slots into the single text the dialogs work on; the split after OK undoes
    // this.
    FormatField(FirstParam(w), SEFIRSTPARAMSIZE, "%s%s", line->filepath, line->filename);
    CopyField(w->param1, sizeof w->param1, line->param1);
    CopyField(w->param2, sizeof w->param2, line->param2);
    if (PlatDialogBox(hInstance, &DIALOG_1template, hwnd, ScriptProc, 0) == 1) {
        // What the dialogs chose reaches the line here, and only here.
        ScriptDocBegin("Edit Line");
        char param[SEFIRSTPARAMSIZE];
        CopyField(param, sizeof param, FirstParam(w));
        CopyField(line->command, sizeof line->command, w->command);
        const size_t split = SplitPoint(param);
        // With a split of 0 nothing is copied, so filepath becomes empty and the whole text goes
        // to filename.
        CopyFieldN(line->filepath, sizeof line->filepath, param, split);
        CopyField(line->filename, sizeof line->filename, param + split);
        CopyField(line->param1, sizeof line->param1, w->param1);
        CopyField(line->param2, sizeof line->param2, w->param2);
        UpdateScriptWindow();
        ScriptDocCommit();
        return;
    }
    UpdateScriptWindow();
}

LResult ScriptProc(WindowHandle hdlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        // The boxes take no more than the stored line can hold.
        PlatEditSetLimit(PlatGetDlgItem(hdlg, IDC_SCCOMMANDBOX), COMMANDCHARS);
        PlatEditSetLimit(PlatGetDlgItem(hdlg, IDC_SCFILENAME), FIRSTPARAMCHARS);
        PlatEditSetLimit(PlatGetDlgItem(hdlg, IDC_SCPARAM1), PARAMCHARS);
        PlatEditSetLimit(PlatGetDlgItem(hdlg, IDC_SCPARAM2), PARAMCHARS);
        PlatSetToolTip(PlatGetDlgItem(hdlg, IDC_SCCOMMANDBOX),
                       "Command: the keyword the command's dialog writes, such as Cut");
        PlatSetToolTip(PlatGetDlgItem(hdlg, IDC_SCFILENAME),
                       "File name: the first parameter, most often a target path such as "
                       "/cd/PICS/TITLE.CL8 (at most 39 characters after its last '/')");
        PlatSetToolTip(PlatGetDlgItem(hdlg, IDC_SCPARAM1),
                       "Param 1: the second parameter, in the form the command's dialog writes");
        PlatSetToolTip(PlatGetDlgItem(hdlg, IDC_SCPARAM2),
                       "Param 2: the third parameter, in the form the command's dialog writes");
        RecordToBoxes(hdlg);
        ShowList(hdlg, CT_VIDEO);
        return 1;
    case WM_COMMAND: {
        const int id = static_cast<int>(LoWord(wparam));
        const unsigned code = HiWord(wparam);
        switch (id) {
        case IDC_SCVIDEO:
        case IDC_SCAUDIO:
        case IDC_SCCOMMAND:
            if (code == BN_CLICKED) ShowList(hdlg, id - IDC_SCVIDEO);
            return 1;
        case IDC_SCLIST:
            if (code == LBN_DBLCLK) {
                BoxesToRecord(hdlg);
                const int pos = PlatListGetCurSel(PlatGetDlgItem(hdlg, IDC_SCLIST));
                if (pos >= 0) GetCommand(hdlg, hInstance, &scripteditline, pos, ShownType(hdlg));
                ScriptDocTouch();
                RecordToBoxes(hdlg);
            }
            return 1;
        case IDOK:
            BoxesToRecord(hdlg);
            if (!StoredParamFits(FirstParam(&scripteditline))) {
                PlatMessageBox(hdlg,
                               "The file name does not fit a script line: at most 39 "
                               "characters after the last '/' of a path such as /h0/...",
                               "Warning", MB_OK | MB_ICONEXCLAMATION);
                return 1;
            }
            PlatEndDialog(hdlg, 1);
            return 1;
        case IDCANCEL:
            PlatEndDialog(hdlg, 0);
            return 1;
        default:
            return 0;
        }
    }
    case WM_CLOSE:
        PlatEndDialog(hdlg, 0);
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Line operations

void ScriptInsertBlank() {
    if (mulMode != MODE_SCRIPT || !OpenGap("Insert Blank")) return;
    Refill();
    ScriptDocCommit();
}

void ScriptPaste() {
    if (mulMode != MODE_SCRIPT || !OpenGap("Paste")) return;
    ScriptDocPasteLine(scriptlinecur);
    Refill();
    ScriptDocCommit();
}

void ScriptCut() {
    if (mulMode != MODE_SCRIPT || scriptlinecur < 0 || scriptlinecur >= scriptlinemax) return;
    const int n = scriptlinemax;
    ScriptDocBegin("Cut");
    ScriptDocCutLine(scriptlinecur);
    if (scriptlinenum > 0 && scriptlinenum >= n - 7) --scriptlinenum;
    if (scriptlinecur > 0 && scriptlinecur > n - 2) --scriptlinecur;
    Refill();
    ScriptDocCommit();
}

void ScriptCopy() {
    if (mulMode != MODE_SCRIPT || scriptlinecur < 0 || scriptlinecur >= scriptlinemax) return;
    ScriptDocCopyLine(scriptlinecur);
    Refill();
}

// ---------------------------------------------------------------------------
// New script

int NewScript(SCRIPTLINE* destpt, WindowHandle hwnd) {
    (void)destpt; // the document's buffer is the one the editor was made with
    return ScriptDocNew(hwnd);
}

int ScriptContextMenu(WindowHandle box) {
    if (mulMode != MODE_SCRIPT || !box || !hwndmain) return 0;
    constexpr int items[] = {IDM_PLAYFROMLINE, 0, IDM_INSERTBLANK, IDM_CUT, IDM_COPY, IDM_PASTE};
    std::vector<std::string> texts;
    std::vector<PlatPopupItem> menu;
    for (int id : items) {
        char text[128] = "";
        if (id) PlatGetMenuItemText(hwndmain, id, text, sizeof text);
        texts.emplace_back(text);
    }
    for (size_t i = 0; i < std::size(items); ++i)
        menu.push_back({items[i], texts[i].c_str(), false,
                        items[i] != 0 && PlatIsMenuItemEnabled(hwndmain, items[i])});
    PlatRect r{0, 0, 0, 0};
    PlatGetWindowRect(box, &r);
    const int id =
        PlatTrackPopupMenu(hwndmain, menu.data(), static_cast<int>(menu.size()), r.left, r.bottom);
    if (id == 0) return 0;
    PlatSendMessage(hwndmain, WM_COMMAND, MakeWParam(static_cast<unsigned>(id), 0), 0);
    return id;
}

bool ScriptBoxKey(WindowHandle box, int vk, unsigned mods) {
    if (mulMode != MODE_SCRIPT || !box) return false;
    const int id = PlatGetDlgCtrlID(box);
    if (id < SEFIRSTID || id > SELASTID) return false;
    const int column = (id - SEFIRSTID) / 10, row = (id - SEFIRSTID) % 10;
    if (row >= SEROWS || (column != COLSTART && column != COLDURATION) || Box(column, row) != box)
        return false;
    const int k = scriptlinenum + row;
    if (vk == VK_APPS || (vk == VK_F10 && (mods & MK_SHIFT))) {
        ScriptContextMenu(box);
        return true;
    }
    if (vk == VK_ESCAPE) {
        const SCRIPTLINE* rec = k < scriptlinemax ? scriptlinept[k] : nullptr;
        const char* shown = rec ? (column == COLSTART ? rec->start : rec->duration)
                            : k == scriptlinemax && column == COLSTART ? "END"
                                                                       : "";
        PlatSetWindowText(box, shown);
        return true;
    }
    if (vk != VK_UP && vk != VK_DOWN) return false;
    // The end row is the last a box can go to.
    const int target = k + (vk == VK_UP ? -1 : 1);
    if (target < 0 || target > scriptlinemax) return true;
    int to = target - scriptlinenum;
    if (to < 0 || to >= SEROWS) {
        // Leaving the box stores it before the grid moves under it.
        if (cdidispwnd) PlatSetFocus(cdidispwnd);
        ChangeScriptLine(vk == VK_UP ? -1 : 1);
        to = target - scriptlinenum;
        if (to < 0 || to >= SEROWS) return true;
    }
    PlatSetFocus(Box(column, to));
    return true;
}

// Stores a time still being typed without waiting for its box to lose the focus, by running
// TimeBox as if it had. With the focus elsewhere nothing happens.
void ScriptFlushBox() {
    WindowHandle focus = PlatGetFocus();
    for (int row = 0; row < SEROWS && focus; ++row)
        for (int column : {COLSTART, COLDURATION}) {
            if (Box(column, row) != focus) continue;
            const int k = scriptlinenum + row;
            if (k >= scriptlinemax || !scriptlinept[k]) return;
            char text[TIMEBOXCHARS + 1];
            PlatGetWindowText(focus, text, sizeof text);
            const SCRIPTLINE* rec = scriptlinept[k];
            // Unchanged text is skipped, because TimeBox would mark the script altered even then.
            if (std::strcmp(text, column == COLSTART ? rec->start : rec->duration) != 0)
                TimeBox(column, row, EN_KILLFOCUS);
            return;
        }
}
