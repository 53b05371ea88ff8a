// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the control commands: Branch, Call subroutine, Change
// cursor, Click, Cursor, Cursor position, Free, Menu, Restore, Skip,
// Touchscreen and Variable.
#include "platform/textutil.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

#include <cstring>

namespace {

// Branch: always or on a variable's value, with or without return; only a
// branch on a value keeps the variable and the value.
constexpr DLGGRID branch = {{IDC_BRALWAYS, IDC_BRIFVAR},
                            IDC_BRRETURN,
                            {{KW_BR_ALWYS_NR, KW_BR_ALWYS_R}, {KW_BR_IFEQ_NR, KW_BR_IFEQ_R}}};

void StoreBranch(WindowHandle dlg) {
    if (PlatIsDlgButtonChecked(dlg, IDC_BRIFVAR)) return;
    DlgEmpty(DLGFIELD(param1));
    DlgEmpty(DLGFIELD(param2));
}

// Cursor position shows only its own line and empties any other's
// parameters.
void ShowCursorPos(WindowHandle) {
    if (DlgKeywordIs(KW_CURSOR_POS)) return;
    DlgEmpty(DLGFIELD(param1));
    DlgEmpty(DLGFIELD(param2));
}

// Free and Restore: the list of freerest, and the keyword of the entry.
void ShowFreeRestore(WindowHandle dlg, bool restore) {
    WindowHandle list = DlgFillList(dlg, IDC_FREERESTORE, freerest.data());
    int sel = 0;
    for (int i = 0; FreeRestKeyword(i, restore) >= 0; ++i)
        if (DlgKeywordIs(FreeRestKeyword(i, restore))) sel = i;
    PlatComboSetCurSel(list, sel);
}

int FreeRestoreKeyword(WindowHandle dlg, bool restore) {
    WindowHandle list = PlatGetDlgItem(dlg, IDC_FREERESTORE);
    char name[DLGBOXCHARS + 1] = "";
    int sel = PlatComboGetCurSel(list);
    if (sel >= 0) PlatComboGetText(list, sel, name, sizeof name);
    int kw = FreeRestKeyword(0, restore);
    for (int i = 0; FreeRestKeyword(i, restore) >= 0; ++i)
        if (std::strcmp(name, freerest[static_cast<size_t>(i)]) == 0)
            kw = FreeRestKeyword(i, restore);
    return kw;
}

// Menu: on, off, on and wait, or wait alone (which takes no file); a zero
// timeout is no timeout.
void ShowMenu(WindowHandle dlg) {
    int sel = IDC_MENUON;
    if (DlgKeywordIs(KW_MENU_OFF)) sel = IDC_MENUOFF;
    if (DlgKeywordIs(KW_WAIT)) sel = DlgFirst()[0] ? IDC_MENUONWAIT : IDC_MENUWAIT;
    for (int id : {IDC_MENUON, IDC_MENUOFF, IDC_MENUONWAIT, IDC_MENUWAIT})
        PlatCheckDlgButton(dlg, id, id == sel ? 1 : 0);
}

int MenuKeyword(WindowHandle dlg) {
    int kw = KW_WAIT;
    if (PlatIsDlgButtonChecked(dlg, IDC_MENUON)) kw = KW_MENU;
    if (PlatIsDlgButtonChecked(dlg, IDC_MENUOFF)) kw = KW_MENU_OFF;
    return kw;
}

void StoreMenu(WindowHandle dlg) {
    if (PlatIsDlgButtonChecked(dlg, IDC_MENUWAIT)) DlgSetFirst("");
    // An empty or invalid timeout is 00:00, which is none.
    char timeout[DLGBOXCHARS + 1];
    DlgReadBox(dlg, IDC_MENUTIMEOUT, timeout, sizeof timeout);
    if (ParseTime(timeout) == 0)
        DlgEmpty(DLGFIELD(param1));
    else
        FormTimecode(timeout, DLGFIELD(param1));
}

// Touchscreen: the device text is stored whole in the line's filename slot.
void ShowTouchDevice(WindowHandle dlg) {
    DlgLimit(dlg, IDC_TOUCHDEVICE, static_cast<int>(sizeof(SCRIPTLINE::filename)) - 1);
    DlgShow(dlg, IDC_TOUCHDEVICE, DlgFirst());
}

void StoreTouchDevice(WindowHandle dlg) {
    DlgStoreFirst(dlg, IDC_TOUCHDEVICE);
}

// The Variable dialog's buttons: the keyword, and the boxes its variable
// (letter form) and its value (value form) come from, 0 for none.
const struct {
    int id;
    int kw;
    int varbox;
    int valuebox;
} variables[] = {
    {IDC_VARSET, KW_SET_VAR, IDC_VARSETBOX, IDC_VARSETVALUE},
    {IDC_VARADD, KW_ADD_VAR, IDC_VARADDTO, IDC_VARADDVALUE},
    {IDC_VARSAVE, KW_SAVE_VAR, IDC_VARSAVEBOX, 0},
    {IDC_VARLOAD, KW_LOAD_VAR, IDC_VARLOADBOX, 0},
    {IDC_VARSAVEALL, KW_SAVE_VAR_ALL, 0, 0},
    {IDC_VARLOADALL, KW_LOAD_VAR_ALL, 0, 0},
};

void ShowVariable(WindowHandle dlg) {
    DlgRewrite(DLGFIELD(param1), FORM_LETTER);
    DlgRewrite(DLGFIELD(param2), FORM_VALUE);
    int sel = IDC_VARSET;
    for (const auto& v : variables)
        if (DlgKeywordIs(v.kw)) {
            sel = v.id;
            if (v.varbox) DlgShow(dlg, v.varbox, dlgeditline->param1);
            if (v.valuebox) DlgShow(dlg, v.valuebox, dlgeditline->param2);
        }
    for (const auto& v : variables) {
        PlatCheckDlgButton(dlg, v.id, v.id == sel ? 1 : 0);
        if (v.varbox) PlatSetToolTip(PlatGetDlgItem(dlg, v.varbox), DlgFormTip(FORM_LETTER));
        if (v.valuebox) PlatSetToolTip(PlatGetDlgItem(dlg, v.valuebox), DlgFormTip(FORM_VALUE));
    }
}

const auto* CheckedVariable(WindowHandle dlg) {
    const auto* chosen = &variables[0];
    for (const auto& v : variables)
        if (PlatIsDlgButtonChecked(dlg, v.id)) chosen = &v;
    return chosen;
}

int VariableKeyword(WindowHandle dlg) {
    return CheckedVariable(dlg)->kw;
}

// The variable (letter form) and the value (value form) from the boxes of
// the button checked.
void StoreVariable(WindowHandle dlg) {
    const auto* chosen = CheckedVariable(dlg);
    if (chosen->varbox) DlgStore(dlg, chosen->varbox, DLGFIELD(param1), FORM_LETTER);
    if (chosen->valuebox) DlgStore(dlg, chosen->valuebox, DLGFIELD(param2), FORM_VALUE);
}

} // namespace

const DLGDESC DLGC_01desc = {
    .fileid = IDC_CMDFILE,
    .browsedir = &PREFSTR::scrptpath,
    .showdefault = true,
    .boxes = {{IDC_BRVARIABLE, PARAM1, FORM_LETTER}, {IDC_BRVALUE, PARAM2, FORM_VALUE}},
    .init = [](WindowHandle dlg) { DlgShowGrid(dlg, branch); },
    .keyword = [](WindowHandle dlg) { return DlgGridKeyword(dlg, branch); },
    .ok = StoreBranch};
// Call subroutine: "Not ready" wins over "Background".
const DLGDESC DLGC_02desc = {
    .fileid = IDC_CMDFILE,
    .browsedir = &PREFSTR::subrtpath,
    .boxes = {{IDC_CALLPARAM1, PARAM1, FORM_ASIS}, {IDC_CALLPARAM2, PARAM2, FORM_ASIS}},
    .variants = {
        {KW_CALL}, {KW_CALL_BG, {IDC_CALLBACKGROUND}}, {KW_CALL_NOTRDY, {IDC_CALLNOTREADY}}}};
const DLGDESC DLGC_03desc = DlgFileDesc(&PREFSTR::cursspath, false, KW_CHANGE_CRSR);
const DLGDESC DLGC_04desc = DlgOnOffDesc(KW_CLICK_ON, KW_CLICK_OFF);
const DLGDESC DLGC_05desc = DlgOnOffDesc(KW_CURSOR_ON, KW_CURSOR_OFF);
const DLGDESC DLGC_06desc = {
    .boxes = {{IDC_CURSORX, PARAM1, FORM_NUMBER}, {IDC_CURSORY, PARAM2, FORM_NUMBER}},
    .variants = {{KW_CURSOR_POS}},
    .ownonly = true,
    .init = ShowCursorPos};
const DLGDESC DLGC_07desc = {
    .init = [](WindowHandle dlg) { ShowFreeRestore(dlg, false); },
    .keyword = [](WindowHandle dlg) { return FreeRestoreKeyword(dlg, false); }};
const DLGDESC DLGC_08desc = {.fileid = IDC_CMDFILE,
                             .browsedir = &PREFSTR::menuspath,
                             .showdefault = true,
                             .boxes = {{IDC_MENUTIMEOUT, PARAM1, FORM_TIMECODE}},
                             .init = ShowMenu,
                             .keyword = MenuKeyword,
                             .ok = StoreMenu};
const DLGDESC DLGC_09desc = {
    .init = [](WindowHandle dlg) { ShowFreeRestore(dlg, true); },
    .keyword = [](WindowHandle dlg) { return FreeRestoreKeyword(dlg, true); }};
const DLGDESC DLGC_10desc = DlgOnOffDesc(KW_SKIP_ON, KW_SKIP_OFF);
const DLGDESC DLGC_11desc = {.variants = {{KW_TOUCH_ON, {IDC_TOUCHPOINT}},
                                          {KW_TOUCH_ON_S, {IDC_TOUCHSTREAM}},
                                          {KW_TOUCH_ON_C, {IDC_TOUCHPOINTCAL}},
                                          {KW_TOUCH_ON_SC, {IDC_TOUCHSTREAMCAL}},
                                          {KW_TOUCH_OFF, {IDC_TOUCHOFF}}},
                             .init = ShowTouchDevice,
                             .ok = StoreTouchDevice};
const DLGDESC DLGC_12desc = {.init = ShowVariable, .keyword = VariableKeyword, .ok = StoreVariable};
