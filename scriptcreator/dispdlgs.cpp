// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the display and overlay commands: Clut cycle, DV
// Transparency, Font, Interlace, Rectangle, Rectangle colour, Text, Text
// colour, Text file and Transparency.
#include "platform/textutil.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

#include <cctype>
#include <cstring>

namespace {

long AtMost255(long v) {
    return v > 255 ? 255 : v;
}

// The comma pair is stored whole in the filename slot: two entries of this
// many characters and their comma fill it. A negative entry is kept as typed,
// so only the box's length can keep the pair inside the slot.
constexpr int CLUTENTRYCHARS = (static_cast<int>(sizeof(SCRIPTLINE::filename)) - 2) / 2;

void ShowNumber(WindowHandle dlg, int id, long v) {
    char num[24];
    FormatField(num, sizeof num, "%ld", v);
    DlgShow(dlg, id, num);
}

long BoxNumber(WindowHandle dlg, int id) {
    char box[DLGBOXCHARS + 1];
    DlgReadBox(dlg, id, box, sizeof box);
    return FormNumberValue(box);
}

void ShowClut(WindowHandle dlg) {
    DlgLimit(dlg, IDC_CLUTENTRY1, CLUTENTRYCHARS);
    DlgLimit(dlg, IDC_CLUTENTRY2, CLUTENTRYCHARS);
    char* fp = DlgFirst();
    size_t len = std::strlen(fp);
    const char* comma = nullptr;
    for (size_t i = 1; i <= 3 && i < len; ++i)
        if (fp[i] == ',') {
            comma = std::strchr(fp, ',');
            break;
        }
    long a = 0, b = 0;
    if (comma) {
        char before[DLGBOXCHARS + 1];
        CopyFieldN(before, sizeof before, fp, static_cast<size_t>(comma - fp));
        a = AtMost255(FormNumberValue(before));
        b = AtMost255(FormNumberValue(comma + 1));
        char pair[48];
        FormatField(pair, sizeof pair, "%ld,%ld", a, b);
        DlgSetFirst(pair);
    }
    ShowNumber(dlg, IDC_CLUTENTRY1, a);
    ShowNumber(dlg, IDC_CLUTENTRY2, b);
}

// The two entries are the first parameter and the rate is at most 255.
void StoreClut(WindowHandle dlg) {
    char pair[48];
    FormatField(pair, sizeof pair, "%ld,%ld", AtMost255(BoxNumber(dlg, IDC_CLUTENTRY1)),
                AtMost255(BoxNumber(dlg, IDC_CLUTENTRY2)));
    DlgSetFirst(pair);
    FormatField(DLGFIELD(param1), "%ld", AtMost255(BoxNumber(dlg, IDC_CLUTRATE)));
}

} // namespace

const DLGDESC DLGV_03desc = {
    .boxes = {{IDC_CLUTRATE, PARAM1, FORM_NUMBER}, {IDC_CLUTDURATION, PARAM2, FORM_TIMECODE}},
    .variants = {{KW_CLUTCYCLE}},
    .init = ShowClut,
    .ok = StoreClut};

namespace {

const int dvmodeids[] = {IDC_DVSHOWT, IDC_DVSHOWNT, IDC_DVHIDE, IDC_DVNONE};
const char* const dvmodes[] = {"SHOW_T", "SHOW_NT", "HIDE", "NONE"};

// A digit of the flag string that names the foreground (1), the background
// (2) or both (3) boxes of a group.
void CheckGroup(WindowHandle dlg, char digit, int fgid, int bgid) {
    if (digit == '1' || digit == '3') PlatCheckDlgButton(dlg, fgid, 1);
    if (digit == '2' || digit == '3') PlatCheckDlgButton(dlg, bgid, 1);
}

void ReadFlags(WindowHandle dlg, const char* flags) {
    size_t len = std::strlen(flags);
    auto at = [&](size_t i) { return i < len ? flags[i] : '\0'; };
    for (size_t lead : {size_t{0}, size_t{4}}) {
        if (at(lead) == 'c') CheckGroup(dlg, at(lead + 2), IDC_DVFGKEY, IDC_DVBGKEY);
        if (at(lead) == 'm') CheckGroup(dlg, at(lead + 2), IDC_DVFGMATTE, IDC_DVBGMATTE);
    }
    const char* mode = flags;
    const char* slash = len > 1 ? std::strrchr(flags + 1, '/') : nullptr;
    if (slash) mode = slash + 1;
    int sel = 0;
    for (int i = 1; i < 4; ++i)
        if (std::strcmp(mode, dvmodes[i]) == 0) sel = i;
    DlgSelectRadio(dlg, dvmodeids, 4, dvmodeids[sel]);
}

// "mf3/", "ck1/" ...: the group's prefix and the digit of its checked boxes.
void AppendGroup(char* out, size_t outsize, const char* prefix, bool fg, bool bg) {
    if (!fg && !bg) return;
    size_t n = std::strlen(out);
    FormatField(out + n, outsize - n, "%s%d/", prefix, (fg ? 1 : 0) + (bg ? 2 : 0));
}

} // namespace

namespace {

void ShowDvTransp(WindowHandle dlg) {
    for (int id : {IDC_DVFGMATTE, IDC_DVBGMATTE, IDC_DVFGKEY, IDC_DVBGKEY})
        PlatCheckDlgButton(dlg, id, 0);
    DlgSelectRadio(dlg, dvmodeids, 4, IDC_DVSHOWT);
    if (DlgKeywordIs(KW_DV_TRANSP))
        ReadFlags(dlg, DlgFirst());
    else
        for (int id : {IDC_DVXPOS, IDC_DVYPOS, IDC_DVWIDTH, IDC_DVHEIGHT})
            DlgShow(dlg, id, "0");
}

bool ClickDvMode(WindowHandle dlg, WParam wparam) {
    for (int id : dvmodeids)
        if (DlgClicked(wparam, id)) {
            DlgSelectRadio(dlg, dvmodeids, 4, id);
            return true;
        }
    return false;
}

void StoreDvFlags(WindowHandle dlg) {
    char flags[32] = "";
    AppendGroup(flags, sizeof flags, "mf", PlatIsDlgButtonChecked(dlg, IDC_DVFGMATTE),
                PlatIsDlgButtonChecked(dlg, IDC_DVBGMATTE));
    AppendGroup(flags, sizeof flags, "ck", PlatIsDlgButtonChecked(dlg, IDC_DVFGKEY),
                PlatIsDlgButtonChecked(dlg, IDC_DVBGKEY));
    int mode = DlgCheckedIndex(dlg, dvmodeids, 4);
    size_t n = std::strlen(flags);
    CopyField(flags + n, sizeof flags - n, dvmodes[mode < 0 ? 0 : mode]);
    DlgSetFirst(flags);
}

} // namespace

const DLGDESC DLGV_07desc = {.boxes = {{IDC_DVXPOS, PARAM1, FORM_PAIR, IDC_DVYPOS},
                                       {IDC_DVWIDTH, PARAM2, FORM_PAIR, IDC_DVHEIGHT}},
                             .variants = {{KW_DV_TRANSP}},
                             .ownonly = true,
                             .init = ShowDvTransp,
                             .command = ClickDvMode,
                             .ok = StoreDvFlags};
const DLGDESC DLGV_12desc = DlgFileDesc(&PREFSTR::fontspath, false, KW_FONT);
const DLGDESC DLGV_13desc = DlgOnOffDesc(KW_INTERLAC_ON, KW_INTERLAC_OFF);

namespace {

// The rectangle takes no file; another command's line shows zeros.
void ShowRect(WindowHandle dlg) {
    DlgSetFirst("");
    if (!DlgKeywordIs(KW_RECT) && !DlgKeywordIs(KW_RECT_BG))
        for (int id : {IDC_RECTX, IDC_RECTY, IDC_RECTWIDTH, IDC_RECTHEIGHT})
            DlgShow(dlg, id, "0");
}

} // namespace

const DLGDESC DLGV_20desc = {.boxes = {{IDC_RECTX, PARAM1, FORM_PAIR, IDC_RECTY},
                                       {IDC_RECTWIDTH, PARAM2, FORM_PAIR, IDC_RECTHEIGHT}},
                             .variants = {{KW_RECT}, {KW_RECT_BG, {IDC_RECTBACKGROUND}}},
                             .ownonly = true,
                             .init = ShowRect};

namespace {

bool BeginsWithNoCase(const char* name, const char* prefix) {
    for (; *prefix; ++name, ++prefix)
        if (!*name || std::tolower(static_cast<unsigned char>(*name)) !=
                          std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// Rectangle colour and Text colour: the list of rectcols.
void ShowColour(WindowHandle dlg) {
    WindowHandle list = DlgFillList(dlg, IDC_COLOUR, rectcols.data());
    int sel = 0;
    for (int i = 0; rectcols[static_cast<size_t>(i)][0]; ++i)
        if (BeginsWithNoCase(rectcols[static_cast<size_t>(i)], dlgeditline->param1)) {
            sel = i;
            break;
        }
    PlatComboSetCurSel(list, sel);
}

void StoreColour(WindowHandle dlg) {
    WindowHandle list = PlatGetDlgItem(dlg, IDC_COLOUR);
    char name[DLGBOXCHARS + 1] = "";
    int sel = PlatComboGetCurSel(list);
    if (sel < 0 || PlatComboGetText(list, sel, name, sizeof name) < 0)
        CopyField(name, sizeof name, rectcols[0]);
    CopyField(DLGFIELD(param1), name);
}

constexpr DLGDESC ColourDesc(int kw, int bgkw) {
    DLGDESC desc = {.variants = {{kw}, {bgkw, {IDC_COLOURBACKGROUND}}}};
    desc.init = ShowColour;
    desc.ok = StoreColour;
    return desc;
}

} // namespace

const DLGDESC DLGV_21desc = ColourDesc(KW_RECTCOLOR, KW_RECTCOLORBG);
const DLGDESC DLGV_23desc = ColourDesc(KW_TEXTCOLOR, KW_TEXTCOLORBG);

namespace {

// The text between carets is the first parameter.
void ShowText(WindowHandle dlg) {
    // The text and its carets must fit the filename slot of the stored line.
    DlgLimit(dlg, IDC_TEXT, DLGTEXTCHARS);
    char* fp = DlgFirst();
    if (fp[0] == '^') {
        const char* end = std::strchr(fp + 1, '^');
        // The box shows what OK would write back, no more.
        char text[DLGTEXTCHARS + 1];
        CopyFieldN(text, sizeof text, fp + 1,
                   end ? static_cast<size_t>(end - fp - 1) : std::strlen(fp + 1));
        if (!end) {
            // A line the editor could store must stay storable when the
            // dialog is closed without OK.
            char closed[SEFIRSTPARAMSIZE + 1];
            FormatField(closed, sizeof closed, "%s^", fp);
            if (FirstParamFits(closed)) DlgSetFirst(closed);
        }
        DlgShow(dlg, IDC_TEXT, text);
    } else {
        DlgShow(dlg, IDC_TEXT, "");
    }
}

void StoreText(WindowHandle dlg) {
    char text[DLGTEXTCHARS + 1];
    DlgReadBox(dlg, IDC_TEXT, text, sizeof text);
    char caret[DLGTEXTCHARS + 3];
    FormatField(caret, sizeof caret, "^%s^", text);
    DlgSetFirst(caret);
}

constexpr DLGBOX xbox = {IDC_XCOORD, PARAM1, FORM_NUMBER};
constexpr DLGBOX ybox = {IDC_YCOORD, PARAM2, FORM_NUMBER};

} // namespace

const DLGDESC DLGV_22desc = {.boxes = {xbox, ybox},
                             .variants = {{KW_TEXT}, {KW_TEXT_BG, {IDC_BACKGROUND}}},
                             .init = ShowText,
                             .ok = StoreText};
const DLGDESC DLGV_24desc = {.fileid = IDC_CMDFILE,
                             .browsedir = &PREFSTR::textspath,
                             .boxes = {xbox, ybox},
                             .variants = {{KW_TEXTFILE}, {KW_TEXTFILE_BG, {IDC_BACKGROUND}}}};
const DLGDESC DLGV_25desc = DlgOnOffDesc(KW_TRANSP_ON, KW_TRANSP_OFF);
