// SPDX-License-Identifier: GPL-3.0-or-later
// The command dialog framework: the dispatch from a "Command" dialog list
// position to its dialog, the entries that need none, the text forms, and
// the opening, OK, close and Browse rules the dialogs share.
#include "scriptcreator/cmddlg.h"

#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

// Turns a choice in a command list into an edit of one script line, either by writing the line at
// once or by running a dialog on it. GetCommand sets the state the rest shares: the line in
// dlgeditline, the instance handle and an empty table of watched boxes. It must run before any Dlg
// function that touches the line. A dialog procedure generated from the command table passes its
// messages and its DLGDESC to DlgRun, which fills the boxes on opening and writes them back
// through StoreAll on OK. The Form functions bring text to its stored form on both paths, and
// FirstParamFits decides what the first parameter can hold.
SCRIPTLINE* dlgeditline = nullptr;
// Set by GetCommand together with the line; DlgBrowseTarget hands it to the file browser.
void* cmdhinst = nullptr;

// The boxes DlgFitBox watches in the open dialog, with their last text.
struct FITBOX {
    WindowHandle dlg;
    int id;
    // The last accepted text of the box, which DlgKeepFit puts back when an edit makes the text
    // too long for the line.
    char text[DLGBOXCHARS + 1];
};
static FITBOX fitboxes[8];
// Number of slots of fitboxes in use. GetCommand sets it to 0, so entries of an earlier dialog
// never match a new one.
static int fitboxcount = 0;

// ---------------------------------------------------------------------------
// The lists

namespace {

struct NAMEROW {
    int type;
    const char* name;
};
// Compile-time copy of the type and name columns, in table order, so that BuildNames can pick the
// rows of one type.
constexpr NAMEROW namerows[] = {
#define QV_NAME_ROW(type, name, ...) {type, name},
    QV_COMMAND_ENTRIES(QV_NAME_ROW)
#undef QV_NAME_ROW
};

// The two extra slots hold "<None>" in front and an empty string at the end. The names keep table
// order here, while SortedEntry counts positions in sorted order, so an index into this array is
// not a commid.
template <int T> constexpr std::array<const char*, CommandEntryCount(T) + 2> BuildNames() {
    std::array<const char*, CommandEntryCount(T) + 2> a{};
    size_t i = 0;
    a[i++] = "<None>";
    for (const NAMEROW& r : namerows)
        if (r.type == T) a[i++] = r.name;
    // DlgFillList stops at the empty string; without it the loop would run past the array.
    a[i] = "";
    return a;
}

// Keeps the order of scriptcolours, so an index into the list is also an index into that table,
// and ends with the empty string DlgFillList needs.
constexpr std::array<const char*, SCRIPTCOLOURCOUNT + 1> BuildColours() {
    std::array<const char*, SCRIPTCOLOURCOUNT + 1> a{};
    for (int i = 0; i < SCRIPTCOLOURCOUNT; ++i)
        a[static_cast<size_t>(i)] = scriptcolours[i].name;
    a[SCRIPTCOLOURCOUNT] = "";
    return a;
}

// The Free and Restore list entries with the keyword each writes.
#define QV_FREEREST(X)                                                                             \
    X("All", KW_FREE_ALL, KW_RESTORE_ALL)                                                          \
    X("Audio", KW_FREE_AUDIO, KW_RESTORE_AUD)                                                      \
    X("Video", KW_FREE_VIDEO, KW_RESTORE_VID)                                                      \
    X("Ptr", KW_FREE_PTR, KW_RESTORE_PTR)

// Expanded from the same QV_FREEREST rows as the freerest names, so a position in that list
// selects the matching row here. Column 0 frees, column 1 restores.
constexpr int freerestkw[][2] = {
#define QV_FR_KW(name, freekw, restorekw) {freekw, restorekw},
    QV_FREEREST(QV_FR_KW)
#undef QV_FR_KW
};

} // namespace

const std::array<const char*, CommandEntryCount(CT_VIDEO) + 2> vidcmd = BuildNames<CT_VIDEO>();
const std::array<const char*, CommandEntryCount(CT_AUDIO) + 2> audcmd = BuildNames<CT_AUDIO>();
const std::array<const char*, CommandEntryCount(CT_COMMAND) + 2> cmdcmd = BuildNames<CT_COMMAND>();
const std::array<const char*, SCRIPTCOLOURCOUNT + 1> rectcols = BuildColours();
const std::array<const char*, 5> freerest = {
#define QV_FR_NAME(name, ...) name,
    QV_FREEREST(QV_FR_NAME)
#undef QV_FR_NAME
        ""};

// Gives null for an unknown type. DlgFillList reads its list without a null test, so a caller has
// to check the type first.
const char* const* CommandNames(int commtype) {
    switch (commtype) {
    case CT_VIDEO:
        return vidcmd.data();
    case CT_AUDIO:
        return audcmd.data();
    case CT_COMMAND:
        return cmdcmd.data();
    default:
        return nullptr;
    }
}

// Index 1 gives KW_FREE_AUDIO, or KW_RESTORE_AUD when restore is set. An index outside the list,
// such as -1 for no selection, gives -1 rather than a keyword.
int FreeRestKeyword(int index, bool restore) {
    if (index < 0 || index >= static_cast<int>(sizeof freerestkw / sizeof freerestkw[0])) return -1;
    return freerestkw[index][restore ? 1 : 0];
}

// ---------------------------------------------------------------------------
// Dispatch

namespace {

// One row of the dispatch table. tmpl and proc are either both set, for an entry with a dialog, or
// both null, for one whose keyword GetCommand writes itself.
struct CMDENTRY {
    int type;
    const char* name;
    const char* tmpl;
    DialogProc proc;
    int kw; // written at once by the entries without a dialog
};

// A row for each entry of QV_COMMAND_TABLE; a dialog's row names its
// procedure DLGV_01Proc, DLGA_01Proc, ...: the template and Proc.
const CMDENTRY cmdentries[] = {
#define QV_DIALOG_ROW(type, name, tmpl, caption, kw) {type, name, #tmpl, tmpl##Proc, kw},
#define QV_NODIALOG_ROW(type, name, tmpl, caption, kw) {type, name, nullptr, nullptr, kw},
    QV_COMMAND_TABLE(QV_DIALOG_ROW, QV_NODIALOG_ROW)
#undef QV_NODIALOG_ROW
#undef QV_DIALOG_ROW
};

// Compares without regard to case. A name that is the start of another sorts first, because its
// ending zero is less than any character: "Play" comes before "Play audio". Equal names give false
// both ways, as std::stable_sort requires of its comparison.
bool NameBefore(const CMDENTRY* a, const CMDENTRY* b) {
    for (const char *p = a->name, *q = b->name;; ++p, ++q) {
        int x = std::tolower(static_cast<unsigned char>(*p));
        int y = std::tolower(static_cast<unsigned char>(*q));
        if (x != y) return x < y;
        if (!x) return false;
    }
}

// The entry at position commid (from 1) of the type's list sorted as the
// "Command" dialog shows it.
const CMDENTRY* SortedEntry(int commtype, int commid) {
    // Sized for the whole table, so the rows of one type always fit.
    const CMDENTRY* rows[sizeof cmdentries / sizeof cmdentries[0]];
    int n = 0;
    for (const CMDENTRY& e : cmdentries)
        if (e.type == commtype) rows[n++] = &e;
    // The stable sort leaves equal names in table order, so a position always means the same
    // entry.
    std::stable_sort(rows, rows + n, NameBefore);
    if (commid < 1 || commid > n) return nullptr;
    return rows[commid - 1];
}

} // namespace

// Position 0 empties the line, a position with a dialog opens it, and one without writes its
// keyword at once. An unknown type, or a position beyond the list, leaves the line as it is apart
// from the terminator set below.
void GetCommand(WindowHandle hwndm, void* hinst, SCRIPTLINE* editline, int commid, int commtype) {
    dlgeditline = editline;
    cmdhinst = hinst;
    fitboxcount = 0;
    // The globals are set before this test, so after a call with a null line dlgeditline is null
    // too and DlgKeywordIs answers false.
    if (!editline) return;
    // Every reader of the first parameter stays inside its two slots.
    FirstParam(editline)[SEFIRSTPARAMSIZE - 1] = '\0';
    if (commtype != CT_VIDEO && commtype != CT_AUDIO && commtype != CT_COMMAND) return;
    // "<None>" clears the times as well. An entry without a dialog, further down, leaves start and
    // duration alone.
    if (commid == 0) {
        DlgEmpty(DLGFIELD(start));
        DlgEmpty(DLGFIELD(duration));
        DlgEmpty(DLGFIELD(command));
        DlgSetFirst("");
        DlgEmpty(DLGFIELD(filename));
        DlgEmpty(DLGFIELD(param1));
        DlgEmpty(DLGFIELD(param2));
        return;
    }
    const CMDENTRY* e = SortedEntry(commtype, commid);
    if (!e) return;
    // Nothing is written to the line here: the dialog's procedure does that through DlgRun. If the
    // template is not found, the line keeps its command.
    if (e->proc) {
        const PlatDialogTemplate* tmpl = CmdDialogTemplate(e->tmpl);
        if (tmpl) PlatDialogBox(hinst, tmpl, hwndm, e->proc, 0);
        return;
    }
    // A negative keyword means the entry has nothing to write, and the line stays unchanged.
    if (e->kw >= 0) {
        DlgSetKeyword(e->kw);
        DlgSetFirst("");
        DlgEmpty(DLGFIELD(param1));
        DlgEmpty(DLGFIELD(param2));
    }
}

// ---------------------------------------------------------------------------
// Text forms

long FormNumberValue(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int d = *p - '0';
        // Saturate instead of overflowing: a box may hold any run of digits.
        if (!negative && v > (LONG_MAX - d) / 10) return LONG_MAX;
        // Negative values are built downwards from 0, because LONG_MIN has no positive
        // counterpart. With a 32-bit long, v = -214748364 and d = 8 passes and gives -2147483648
        // exactly, while d = 9 makes the limit -214748363 and returns LONG_MIN.
        if (negative && v < (LONG_MIN + d) / 10) return LONG_MIN;
        v = negative ? v * 10 - d : v * 10 + d;
    }
    return v;
}

void FormNumber(const char* text, char* out, size_t outsize) {
    FormatField(out, outsize, "%ld", FormNumberValue(text));
}

// Parses the text and renders the result again, so different spellings of one time are stored
// alike. Null counts as empty text.
void FormTimecode(const char* text, char* out, size_t outsize) {
    char rendered[20];
    RenderTime(rendered, ParseTime(text ? text : ""));
    CopyField(out, outsize, rendered);
}

// Only the first character counts, in upper case: "x7" gives "X". Anything that does not start
// with a letter, empty text included, gives "A".
void FormLetter(const char* text, char* out, size_t outsize) {
    char c = text ? text[0] : '\0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') c = 'A';
    const char letter[2] = {c, '\0'};
    CopyField(out, outsize, letter);
}

// The first character chooses the form: "b3" is stored as "B", "12" as "12", and empty text as
// "0". A leading blank sorts below 'A', so " B" is read as a number and gives "0".
void FormValue(const char* text, char* out, size_t outsize) {
    // Signed, so that bytes above 127 are negative and take the number path on every platform,
    // whatever the sign of plain char.
    signed char first = static_cast<signed char>(text ? text[0] : 0);
    if (first >= 'A')
        FormLetter(text, out, outsize);
    else
        FormNumber(text, out, outsize);
}

// Both numbers share one field with a blank between them: "10" and "" give "10 0". ReadPair takes
// them apart again.
void FormPair(const char* first, const char* second, char* out, size_t outsize) {
    long a = FormNumberValue(first);
    long b = FormNumberValue(second);
    FormatField(out, outsize, "%ld %ld", a, b);
}

// Looks for a blank at index 1, 2 or 3 as the sign of a pair: "12 34" has it at 2 and gives 12 and
// 34. On false the outputs are untouched, so a caller should preset them. Either output may be
// null.
bool ReadPair(const char* field, long* first, long* second) {
    if (!field) return false;
    size_t len = std::strlen(field);
    bool pair = false;
    for (size_t i = 1; i <= 3 && i < len; ++i)
        if (field[i] == ' ') pair = true;
    if (!pair) return false;
    const char* blank = std::strchr(field, ' ');
    char before[DLGBOXCHARS + 1];
    CopyFieldN(before, sizeof before, field, static_cast<size_t>(blank - field));
    if (first) *first = FormNumberValue(before);
    if (second) *second = FormNumberValue(blank + 1);
    return true;
}

// A text with '/' at index 0 and 3 is split after its last '/': "/cd/AUDIO/A.AUD" needs 10
// characters of filepath and 5 of filename. Any other text has to fit filename alone. Each limit
// leaves room for the terminator, and null counts as empty.
bool FirstParamFits(const char* text) {
    size_t len = text ? std::strlen(text) : 0;
    size_t dircap = sizeof(SCRIPTLINE::filepath) - 1;
    size_t namecap = sizeof(SCRIPTLINE::filename) - 1;
    if (len >= 4 && text[0] == '/' && text[3] == '/') {
        size_t dirlen = static_cast<size_t>(std::strrchr(text, '/') - text) + 1;
        return dirlen <= dircap && len - dirlen <= namecap;
    }
    return len <= namecap;
}

// ---------------------------------------------------------------------------
// The rules the dialogs share

bool DlgKeywordIs(int kw) {
    // The match is exact, case included. With no line being edited it is false for every keyword.
    return dlgeditline && std::strcmp(dlgeditline->command, ScriptKeyword(kw)) == 0;
}

void DlgSetKeyword(int kw) {
    CopyField(DLGFIELD(command), ScriptKeyword(kw));
}

// The first parameter runs through filepath and on into filename as one string. When the text ends
// within filepath, filename would still hold its old bytes, so it is emptied separately.
void DlgSetFirst(const char* text) {
    size_t n = CopyField(DlgFirst(), SEFIRSTPARAMSIZE, text);
    if (n < sizeof dlgeditline->filepath) CopyField(DLGFIELD(filename), "");
}

void DlgStoreFirst(WindowHandle dlg, int id) {
    char box[DLGBOXCHARS + 1];
    DlgReadBox(dlg, id, box, sizeof box);
    DlgSetFirst(box);
}

void DlgEmpty(char* field, size_t size) {
    CopyField(field, size, "");
}

// A form not listed here is copied as it stands, cut to the size of the field.
static void ApplyForm(int form, const char* text, char* out, size_t outsize) {
    switch (form) {
    case FORM_NUMBER:
        FormNumber(text, out, outsize);
        break;
    case FORM_TIMECODE:
        FormTimecode(text, out, outsize);
        break;
    case FORM_LETTER:
        FormLetter(text, out, outsize);
        break;
    case FORM_VALUE:
        FormValue(text, out, outsize);
        break;
    default:
        CopyField(out, outsize, text);
        break;
    }
}

void DlgRewrite(char* field, size_t size, int form) {
    // The text is copied out first because the form functions would otherwise read from the buffer
    // they write to. The copy has the size of param1, so longer fields are cut.
    char copy[sizeof(SCRIPTLINE::param1)];
    CopyFieldN(copy, sizeof copy, field, size);
    ApplyForm(form, copy, field, size);
}

void DlgLimit(WindowHandle dlg, int id, int chars) {
    PlatEditSetLimit(PlatGetDlgItem(dlg, id), chars);
}

void DlgLimitBoxes(WindowHandle dlg) {
    // Command dialog controls are numbered from 101; anything that is not an
    // edit box ignores the limit.
    for (int id = 100; id < 200; ++id)
        DlgLimit(dlg, id, DLGBOXCHARS);
}

void DlgReadBox(WindowHandle dlg, int id, char* out, size_t outsize) {
    char box[DLGBOXCHARS + 1];
    // Set beforehand so that a read that writes nothing yields an empty string instead of stack
    // contents.
    box[0] = '\0';
    PlatGetDlgItemText(dlg, id, box, sizeof box);
    CopyField(out, outsize, box);
}

void DlgShow(WindowHandle dlg, int id, const char* text) {
    PlatSetDlgItemText(dlg, id, text ? text : "");
}

// Rewrites the field itself, not only the box, so the line already holds the normal form once the
// dialog is open, even if it is then cancelled.
void DlgShowForm(WindowHandle dlg, int id, char* field, size_t size, int form) {
    DlgRewrite(field, size, form);
    DlgShow(dlg, id, field);
}

void DlgStore(WindowHandle dlg, int id, char* field, size_t size, int form) {
    char box[DLGBOXCHARS + 1];
    DlgReadBox(dlg, id, box, sizeof box);
    ApplyForm(form, box, field, size);
}

// A field that is no pair is left unchanged and both boxes show 0, the preset of a and b.
void DlgShowPair(WindowHandle dlg, int firstid, int secondid, char* field, size_t size) {
    long a = 0, b = 0;
    char copy[sizeof(SCRIPTLINE::param1)];
    CopyFieldN(copy, sizeof copy, field, size);
    if (ReadPair(copy, &a, &b)) FormatField(field, size, "%ld %ld", a, b);
    char num[24];
    FormatField(num, sizeof num, "%ld", a);
    DlgShow(dlg, firstid, num);
    FormatField(num, sizeof num, "%ld", b);
    DlgShow(dlg, secondid, num);
}

void DlgStorePair(WindowHandle dlg, int firstid, int secondid, char* field, size_t size) {
    char a[DLGBOXCHARS + 1], b[DLGBOXCHARS + 1];
    DlgReadBox(dlg, firstid, a, sizeof a);
    DlgReadBox(dlg, secondid, b, sizeof b);
    FormPair(a, b, field, size);
}

// Prefers the preferences behind qvioprefpt and falls back to theprefs. Null means that quopaths
// has no first entry, so no path can be converted; callers must test for it.
static PREFSTR* DlgPrefs() {
    PREFSTR* p = qvioprefpt ? qvioprefpt : &theprefs;
    return p->quopaths[0] ? p : nullptr;
}

const char* DlgPrefDir(char* PREFSTR::*dir) {
    PREFSTR* p = DlgPrefs();
    return p && p->*dir ? p->*dir : "";
}

// The default directory goes only into the box, and only when the line has no first parameter. It
// reaches the line if the user presses OK. DlgFitBox comes last, to take the text just shown as
// the one to go back to.
void DlgShowFile(WindowHandle dlg, int boxid, const char* defdir) {
    const char* shown = DlgFirst();
    if (!shown[0] && defdir) shown = defdir;
    DlgShow(dlg, boxid, shown);
    DlgFitBox(dlg, boxid);
}

// Returns 0 with the chosen file's target path in out, or -1 with out untouched when the user
// cancels, the path cannot be converted or the result is too long. The line is not changed here,
// so callers decide where the path goes.
int DlgBrowseTarget(WindowHandle dlg, const char* prefdir, char* out, size_t outsize) {
    PREFSTR* p = DlgPrefs();
    char dir[PATHBUFSIZE] = "";
    if (p && prefdir && ParsePathToPC(prefdir, dir, p->quopaths, p->pcpaths) == 0) {
        size_t n = std::strlen(dir);
        // The browser gets the directory without its trailing slash.
        if (n > 0 && dir[n - 1] == '/') dir[n - 1] = '\0';
    } else {
        dir[0] = '\0';
    }
    char filter[] = "Any|*.*|";
    // Deep PC directories are common here; a 120-byte name would refuse a file
    // whose target path is short enough to keep.
    char name[PATHBUFSIZE] = "";
    if (!BrowseforFile(dlg, cmdhinst, dir, filter, name, sizeof name, 0) || !name[0]) return -1;
    char target[PATHBUFSIZE];
    if (!p || ParsePathToOS9(name, target, p->quopaths, p->pcpaths) != 0) return -1;
    MakeFilenameLower(target);
    // A target longer than a box or the stored line holds would be cut
    // mid-name later: keep the old one.
    if (std::strlen(target) > static_cast<size_t>(DLGBOXCHARS) || std::strlen(target) >= outsize ||
        !FirstParamFits(target))
        return -1;
    CopyField(out, outsize, target);
    return 0;
}

// Unlike the channel boxes of the Play dialog, a choice goes into the line at once. The box is
// then filled from the line, so after a failed or cancelled browse it shows the stored text again
// and loses anything typed since.
void DlgBrowse(WindowHandle dlg, int boxid, const char* prefdir) {
    char target[DLGBOXCHARS + 1];
    if (DlgBrowseTarget(dlg, prefdir, target, sizeof target) == 0) DlgSetFirst(target);
    DlgShow(dlg, boxid, DlgFirst());
    DlgFitBox(dlg, boxid);
}

// Starts watching a box, or takes its present text as the new fallback if it is already watched.
// It must be called after each change made by the program, or DlgKeepFit would restore outdated
// text. Once all slots are taken, further boxes stay unwatched.
void DlgFitBox(WindowHandle dlg, int id) {
    FITBOX* f = nullptr;
    for (int i = 0; i < fitboxcount; ++i)
        if (fitboxes[i].dlg == dlg && fitboxes[i].id == id) f = &fitboxes[i];
    if (!f) {
        if (fitboxcount == static_cast<int>(sizeof fitboxes / sizeof fitboxes[0])) return;
        f = &fitboxes[fitboxcount++];
    }
    f->dlg = dlg;
    f->id = id;
    DlgReadBox(dlg, id, f->text, sizeof f->text);
}

// Returns true only when it has put the old text back, which ends the handling of the message. An
// accepted edit gives false, so a dialog's own command hook still sees the change.
bool DlgKeepFit(WindowHandle dlg, WParam wparam) {
    if (HiWord(wparam) != EN_CHANGE) return false;
    for (int i = 0; i < fitboxcount; ++i) {
        FITBOX& f = fitboxes[i];
        if (f.dlg != dlg || f.id != DlgCommandId(wparam)) continue;
        char now[DLGBOXCHARS + 1];
        DlgReadBox(dlg, f.id, now, sizeof now);
        // Shortening is always allowed, so a line read from an old file can
        // be mended.
        if (!FirstParamFits(now) && std::strlen(now) >= std::strlen(f.text)) {
            DlgShow(dlg, f.id, f.text);
            return true;
        }
        // The accepted text becomes the fallback for the next edit.
        CopyField(f.text, sizeof f.text, now);
        return false;
    }
    return false;
}

void DlgSelectRadio(WindowHandle dlg, const int* ids, int count, int id) {
    for (int i = 0; i < count; ++i)
        PlatCheckDlgButton(dlg, ids[i], ids[i] == id ? 1 : 0);
}

// The index counts within ids and is not a control id. With none checked it is -1, which has to be
// handled before it is used as an index.
int DlgCheckedIndex(WindowHandle dlg, const int* ids, int count) {
    for (int i = 0; i < count; ++i)
        if (PlatIsDlgButtonChecked(dlg, ids[i])) return i;
    return -1;
}

WindowHandle DlgFillList(WindowHandle dlg, int id, const char* const* names) {
    WindowHandle list = PlatGetDlgItem(dlg, id);
    PlatComboReset(list);
    // The list has to end with an empty string, as those built above do.
    for (int i = 0; names[i][0]; ++i)
        PlatComboAddString(list, names[i]);
    PlatListSetItemHeight(list, 12);
    return list;
}

// In grid.kw the row belongs to the radio button and the column to the check box: kw[1][0] is the
// second radio button with the box unchecked. A line with none of the four keywords shows the
// first button, unchecked. DlgGridKeyword reads the same layout back.
void DlgShowGrid(WindowHandle dlg, const DLGGRID& grid) {
    bool second = DlgKeywordIs(grid.kw[1][0]) || DlgKeywordIs(grid.kw[1][1]);
    bool checked = DlgKeywordIs(grid.kw[0][1]) || DlgKeywordIs(grid.kw[1][1]);
    PlatCheckDlgButton(dlg, grid.radio[0], second ? 0 : 1);
    PlatCheckDlgButton(dlg, grid.radio[1], second ? 1 : 0);
    PlatCheckDlgButton(dlg, grid.check, checked ? 1 : 0);
}

int DlgGridKeyword(WindowHandle dlg, const DLGGRID& grid) {
    bool second = PlatIsDlgButtonChecked(dlg, grid.radio[1]) != 0;
    bool checked = PlatIsDlgButtonChecked(dlg, grid.check) != 0;
    return grid.kw[second ? 1 : 0][checked ? 1 : 0];
}

// Ends the dialog without storing the boxes. DlgRun calls it last, for messages nothing else has
// handled.
bool DlgLeave(WindowHandle dlg, unsigned msg, WParam wparam) {
    if (msg == WM_CLOSE || (msg == WM_COMMAND && DlgCommandId(wparam) == IDCANCEL)) {
        PlatEndDialog(dlg, IDCANCEL);
        return true;
    }
    return false;
}

void DlgEndOk(WindowHandle dlg) {
    PlatEndDialog(dlg, IDOK);
}

namespace {

// Whether the line holds one of the keywords of the desc's variants.
bool DlgOwnsLine(const DLGDESC& desc) {
    for (const DLGVARIANT& v : desc.variants)
        if (v.kw >= 0 && DlgKeywordIs(v.kw)) return true;
    return false;
}

// A negative keyword ends the list, so used rows must stand together at the front of variants.
int VariantCount(const DLGDESC& desc) {
    int n = 0;
    while (n < static_cast<int>(std::size(desc.variants)) && desc.variants[n].kw >= 0)
        ++n;
    return n;
}

bool VariantHas(const DLGVARIANT& v, int id) {
    // An id of 0 marks an unused slot; without the first test it would match every row that has
    // one.
    return id && (v.on[0] == id || v.on[1] == id);
}

// Every button of the variants: checked when the row chosen has it.
void CheckVariant(WindowHandle dlg, const DLGDESC& desc, const DLGVARIANT& chosen) {
    for (int i = 0; i < VariantCount(desc); ++i)
        for (int id : desc.variants[i].on)
            if (id) PlatCheckDlgButton(dlg, id, VariantHas(chosen, id) ? 1 : 0);
}

void ShowVariant(WindowHandle dlg, const DLGDESC& desc) {
    int n = VariantCount(desc);
    if (n == 0) return;
    // The first variant is the default for a line that holds another command.
    const DLGVARIANT* chosen = &desc.variants[0];
    for (int i = 0; i < n; ++i)
        if (DlgKeywordIs(desc.variants[i].kw)) chosen = &desc.variants[i];
    CheckVariant(dlg, desc, *chosen);
}

bool ClickVariant(WindowHandle dlg, const DLGDESC& desc, WParam wparam) {
    for (int i = 0; i < VariantCount(desc); ++i)
        if (DlgClicked(wparam, desc.variants[i].on[0])) {
            CheckVariant(dlg, desc, desc.variants[i]);
            return true;
        }
    return false;
}

// The last row with all its buttons checked wins. If one row needs button A and a later one A and
// B, checking both selects the later, so the more specific row has to come second. A row without
// buttons always matches, which is how a dialog with a single keyword gets it.
int CheckedVariant(WindowHandle dlg, const DLGDESC& desc) {
    int kw = desc.variants[0].kw;
    for (int i = 0; i < VariantCount(desc); ++i) {
        bool all = true;
        for (int id : desc.variants[i].on)
            if (id && !PlatIsDlgButtonChecked(dlg, id)) all = false;
        if (all) kw = desc.variants[i].kw;
    }
    return kw;
}

// Shows the box's field (store false) or stores the box into it.
void RunBox(WindowHandle dlg, const DLGBOX& b, bool store) {
    char* field = dlgeditline->*b.field;
    // PARAM1 and PARAM2 share one pointer-to-member type, so the size of param1 holds for either
    // field.
    constexpr size_t size = sizeof(SCRIPTLINE::param1);
    if (b.form == FORM_PAIR)
        (store ? DlgStorePair : DlgShowPair)(dlg, b.id, b.id2, field, size);
    else
        (store ? DlgStore : DlgShowForm)(dlg, b.id, field, size, b.form);
}

// Overwrites the command and all parameters, so nothing of an earlier command remains: a parameter
// without a box is emptied, and so is the first parameter when there is no file box. If two boxes
// name the same parameter, the last one counts.
void StoreAll(WindowHandle dlg, const DLGDESC& desc) {
    DlgSetKeyword(desc.keyword ? desc.keyword(dlg) : CheckedVariant(dlg, desc));
    if (desc.fileid)
        DlgStoreFirst(dlg, desc.fileid);
    else
        DlgSetFirst("");
    for (DlgParam p : {PARAM1, PARAM2}) {
        const DLGBOX* bound = nullptr;
        for (const DLGBOX& b : desc.boxes)
            if (b.field == p) bound = &b;
        if (bound)
            RunBox(dlg, *bound, true);
        else
            DlgEmpty(dlgeditline->*p, sizeof(SCRIPTLINE::param1));
    }
    // Runs last so that it can replace what was stored above. The Play dialog relies on this: its
    // first parameter has just been emptied when StoreChannels writes the channel list.
    if (desc.ok) desc.ok(dlg);
}

// Every box of the dialog says what it takes: the file box its kind of
// path, a bound box its form, any other box what its label says.
void TipBoxes(const DLGDESC& desc, WindowHandle dlg, const char* tmplname) {
    const PlatDialogTemplate* tmpl = CmdDialogTemplate(tmplname);
    if (!tmpl) return;
    const char* label = "";
    for (int i = 0; i < tmpl->count; ++i) {
        const PlatDialogItem& it = tmpl->items[i];
        // The nearest static text before a box in the template is taken as its label, so the order
        // of the template's items matters.
        if (it.kind == PlatControlKind::Static) label = it.text ? it.text : "";
        const bool box = it.kind == PlatControlKind::Edit ||
                         it.kind == PlatControlKind::ComboDropDown ||
                         it.kind == PlatControlKind::ComboDropList;
        WindowHandle w = box ? PlatGetDlgItem(dlg, it.id) : nullptr;
        char have[8] = "";
        // A box that already has a tip keeps it, such as those ShowChannels sets from the init
        // hook.
        if (!w || PlatGetToolTip(w, have, sizeof have) > 0) continue;
        char tip[320];
        if (it.id == desc.fileid) {
            const char* dir = desc.browsedir ? DlgPrefDir(desc.browsedir) : nullptr;
            FormatField(tip, sizeof tip,
                        "file: a target path such as %sNAME; Browse picks one on the PC",
                        dir && dir[0] == '/' ? dir : "/h0/");
        } else {
            const char* form = nullptr;
            for (const DLGBOX& b : desc.boxes)
                if (b.field && (b.id == it.id || (b.form == FORM_PAIR && b.id2 == it.id)))
                    form = DlgFormTip(b.form);
            // Positions and sizes on the display count its 768 x 560 units.
            const bool place = std::strstr(label, "coord") || std::strstr(label, "Position") ||
                               std::strstr(label, "Width") || std::strstr(label, "Height");
            if (form && place)
                FormatField(tip, sizeof tip,
                            "%s - %s, in display units (768 x 560 over the picture)", label, form);
            else if (form)
                FormatField(tip, sizeof tip, "%s%s%s", label, label[0] ? " - " : "", form);
            else if (it.kind == PlatControlKind::Edit)
                FormatField(tip, sizeof tip, "%s%stext, stored as typed", label,
                            label[0] ? " - " : "");
            else
                FormatField(tip, sizeof tip, "%s%schoose one from the list", label,
                            label[0] ? " - " : "");
        }
        PlatSetToolTip(w, tip);
    }
}

} // namespace

// What a box takes, in the form its text is stored in.
const char* DlgFormTip(int form) {
    switch (form) {
    case FORM_NUMBER:
    case FORM_PAIR:
        return "number: a whole number such as 120";
    case FORM_TIMECODE:
        return "timecode: mm:ss or mm:ss:ff, 30 frames a second (1:75 is 03:15)";
    case FORM_LETTER:
        return "variable: a letter A to Z";
    case FORM_VALUE:
        return "value: a whole number, or a variable A to Z";
    default:
        return "text, stored as typed";
    }
}

// Returns 1 for a message it has handled and 0 otherwise. The desc supplies the data and optional
// hooks, so most dialogs need no code of their own.
LResult DlgRun(const DLGDESC& desc, WindowHandle dlg, unsigned msg, WParam wparam,
               const char* tmplname) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        // With ownonly set, parameters left by another command are neither shown nor rewritten.
        if (!desc.ownonly || DlgOwnsLine(desc))
            for (const DLGBOX& b : desc.boxes)
                if (b.field) RunBox(dlg, b, false);
        if (desc.fileid)
            DlgShowFile(dlg, desc.fileid, desc.showdefault ? DlgPrefDir(desc.browsedir) : nullptr);
        ShowVariant(dlg, desc);
        // The hook comes after the general filling, so it can change what is shown, and before
        // TipBoxes, so its own tips are kept.
        if (desc.init) desc.init(dlg);
        TipBoxes(desc, dlg, tmplname);
        return 1;
    case WM_COMMAND:
        // Comes first, so that no hook acts on text that has just been taken back.
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (desc.handradio && ClickVariant(dlg, desc, wparam)) return 1;
        // A hook that returns true ends the handling, so it can also take over Browse or OK.
        if (desc.command && desc.command(dlg, wparam)) return 1;
        if (desc.fileid && desc.browsedir && DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, desc.fileid, DlgPrefDir(desc.browsedir));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            // The boxes must be read before the dialog ends.
            StoreAll(dlg, desc);
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

// The procedures the templates name: DLGV_01Proc, ... DLGV_05Proc, ..., the
// template and Proc for each dialog row of QV_COMMAND_TABLE (every one: docs/generated-names.txt).
#define QV_DIALOG_PROC(type, name, tmpl, ...)                                                      \
    LResult tmpl##Proc(WindowHandle hwnd, unsigned msg, WParam wparam, LParam) {                   \
        return DlgRun(tmpl##desc, hwnd, msg, wparam, #tmpl);                                       \
    }
QV_COMMAND_DIALOGS(QV_DIALOG_PROC)
#undef QV_DIALOG_PROC
