// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the control commands: Branch, Call subroutine, Change
// cursor, Click, Cursor, Cursor position, Free, Menu, Restore, Skip,
// Touchscreen and Variable.
#include "platform/textutil.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

#include <cstring>

LResult DLGC_01Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        DlgLimitBoxes(dlg);
        bool ifvar = DlgKeywordIs(KW_BR_IFEQ_NR) || DlgKeywordIs(KW_BR_IFEQ_R);
        bool ret = DlgKeywordIs(KW_BR_IFEQ_R) || DlgKeywordIs(KW_BR_ALWYS_R);
        PlatCheckDlgButton(dlg, IDC_BRALWAYS, ifvar ? 0 : 1);
        PlatCheckDlgButton(dlg, IDC_BRIFVAR, ifvar ? 1 : 0);
        PlatCheckDlgButton(dlg, IDC_BRRETURN, ret ? 1 : 0);
        DlgShowFile(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::scrptpath));
        DlgShowForm(dlg, IDC_BRVARIABLE, DLGFIELD(param1), FORM_LETTER);
        DlgShowForm(dlg, IDC_BRVALUE, DLGFIELD(param2), FORM_VALUE);
        return 1;
    }
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::scrptpath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            bool ifvar = PlatIsDlgButtonChecked(dlg, IDC_BRIFVAR) != 0;
            bool ret = PlatIsDlgButtonChecked(dlg, IDC_BRRETURN) != 0;
            DlgSetKeyword(ifvar ? (ret ? KW_BR_IFEQ_R : KW_BR_IFEQ_NR)
                                : (ret ? KW_BR_ALWYS_R : KW_BR_ALWYS_NR));
            if (ifvar) {
                DlgStore(dlg, IDC_BRVARIABLE, DLGFIELD(param1), FORM_LETTER);
                DlgStore(dlg, IDC_BRVALUE, DLGFIELD(param2), FORM_VALUE);
            } else {
                DlgEmpty(DLGFIELD(param1));
                DlgEmpty(DLGFIELD(param2));
            }
            DlgStoreFirst(dlg, IDC_CMDFILE);
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

LResult DLGC_02Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        PlatCheckDlgButton(dlg, IDC_CALLBACKGROUND, DlgKeywordIs(KW_CALL_BG) ? 1 : 0);
        PlatCheckDlgButton(dlg, IDC_CALLNOTREADY, DlgKeywordIs(KW_CALL_NOTRDY) ? 1 : 0);
        DlgShowFile(dlg, IDC_CMDFILE, nullptr);
        DlgShow(dlg, IDC_CALLPARAM1, dlgeditline->param1);
        DlgShow(dlg, IDC_CALLPARAM2, dlgeditline->param2);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::subrtpath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            int kw = KW_CALL;
            if (PlatIsDlgButtonChecked(dlg, IDC_CALLBACKGROUND)) kw = KW_CALL_BG;
            if (PlatIsDlgButtonChecked(dlg, IDC_CALLNOTREADY)) kw = KW_CALL_NOTRDY;
            DlgSetKeyword(kw);
            DlgStoreFirst(dlg, IDC_CMDFILE);
            DlgStore(dlg, IDC_CALLPARAM1, DLGFIELD(param1), FORM_ASIS);
            DlgStore(dlg, IDC_CALLPARAM2, DLGFIELD(param2), FORM_ASIS);
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

LResult DLGC_03Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgFileOnly(dlg, msg, wparam, &PREFSTR::cursspath, false, KW_CHANGE_CRSR);
}

LResult DLGC_04Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgOnOff(dlg, msg, wparam, KW_CLICK_ON, KW_CLICK_OFF);
}

LResult DLGC_05Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgOnOff(dlg, msg, wparam, KW_CURSOR_ON, KW_CURSOR_OFF);
}

LResult DLGC_06Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        if (DlgKeywordIs(KW_CURSOR_POS)) {
            DlgShowForm(dlg, IDC_CURSORX, DLGFIELD(param1), FORM_NUMBER);
            DlgShowForm(dlg, IDC_CURSORY, DLGFIELD(param2), FORM_NUMBER);
        } else {
            DlgEmpty(DLGFIELD(param1));
            DlgEmpty(DLGFIELD(param2));
        }
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            DlgSetKeyword(KW_CURSOR_POS);
            DlgStore(dlg, IDC_CURSORX, DLGFIELD(param1), FORM_NUMBER);
            DlgStore(dlg, IDC_CURSORY, DLGFIELD(param2), FORM_NUMBER);
            DlgSetFirst("");
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

namespace {

// Free and Restore: the list of freerest, and the keyword of the entry.
LResult FreeRestoreDialog(WindowHandle dlg, unsigned msg, WParam wparam, bool restore) {
    WindowHandle list = PlatGetDlgItem(dlg, IDC_FREERESTORE);
    switch (msg) {
    case WM_INITDIALOG: {
        PlatComboReset(list);
        for (int i = 0; freerest[static_cast<size_t>(i)][0]; ++i)
            PlatComboAddString(list, freerest[static_cast<size_t>(i)]);
        PlatListSetItemHeight(list, 12);
        int sel = 0;
        for (int i = 0; FreeRestKeyword(i, restore) >= 0; ++i)
            if (DlgKeywordIs(FreeRestKeyword(i, restore))) sel = i;
        PlatComboSetCurSel(list, sel);
        return 1;
    }
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            char name[DLGBOXCHARS + 1] = "";
            int sel = PlatComboGetCurSel(list);
            if (sel >= 0) PlatComboGetText(list, sel, name, sizeof name);
            int kw = FreeRestKeyword(0, restore);
            for (int i = 0; FreeRestKeyword(i, restore) >= 0; ++i)
                if (std::strcmp(name, freerest[static_cast<size_t>(i)]) == 0)
                    kw = FreeRestKeyword(i, restore);
            DlgSetKeyword(kw);
            DlgSetFirst("");
            DlgEmpty(DLGFIELD(param1));
            DlgEmpty(DLGFIELD(param2));
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

} // namespace

LResult DLGC_07Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return FreeRestoreDialog(dlg, msg, wparam, false);
}

LResult DLGC_08Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        DlgLimitBoxes(dlg);
        DlgShowFile(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::menuspath));
        int sel = IDC_MENUON;
        if (DlgKeywordIs(KW_MENU_OFF)) sel = IDC_MENUOFF;
        if (DlgKeywordIs(KW_WAIT)) sel = DlgFirst()[0] ? IDC_MENUONWAIT : IDC_MENUWAIT;
        for (int id : {IDC_MENUON, IDC_MENUOFF, IDC_MENUONWAIT, IDC_MENUWAIT})
            PlatCheckDlgButton(dlg, id, id == sel ? 1 : 0);
        DlgShowForm(dlg, IDC_MENUTIMEOUT, DLGFIELD(param1), FORM_TIMECODE);
        return 1;
    }
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::menuspath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            DlgStoreFirst(dlg, IDC_CMDFILE);
            int kw = KW_WAIT;
            if (PlatIsDlgButtonChecked(dlg, IDC_MENUON)) kw = KW_MENU;
            if (PlatIsDlgButtonChecked(dlg, IDC_MENUOFF)) kw = KW_MENU_OFF;
            DlgSetKeyword(kw);
            if (PlatIsDlgButtonChecked(dlg, IDC_MENUWAIT)) DlgSetFirst("");
            // A zero timeout is no timeout; an empty or invalid one is 00:00.
            char timeout[DLGBOXCHARS + 1];
            DlgReadBox(dlg, IDC_MENUTIMEOUT, timeout, sizeof timeout);
            if (ParseTime(timeout) == 0)
                DlgEmpty(DLGFIELD(param1));
            else
                FormTimecode(timeout, DLGFIELD(param1));
            DlgEmpty(DLGFIELD(param2));
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

LResult DLGC_09Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return FreeRestoreDialog(dlg, msg, wparam, true);
}

LResult DLGC_10Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgOnOff(dlg, msg, wparam, KW_SKIP_ON, KW_SKIP_OFF);
}

namespace {

const struct {
    int id;
    int kw;
} touches[] = {
    {IDC_TOUCHPOINT, KW_TOUCH_ON},      {IDC_TOUCHSTREAM, KW_TOUCH_ON_S},
    {IDC_TOUCHPOINTCAL, KW_TOUCH_ON_C}, {IDC_TOUCHSTREAMCAL, KW_TOUCH_ON_SC},
    {IDC_TOUCHOFF, KW_TOUCH_OFF},
};

} // namespace

LResult DLGC_11Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        DlgLimitBoxes(dlg);
        // The device text is stored whole in the line's filename slot.
        DlgLimit(dlg, IDC_TOUCHDEVICE, static_cast<int>(sizeof(SCRIPTLINE::filename)) - 1);
        DlgShow(dlg, IDC_TOUCHDEVICE, DlgFirst());
        int sel = IDC_TOUCHPOINT;
        for (const auto& t : touches)
            if (DlgKeywordIs(t.kw)) sel = t.id;
        for (const auto& t : touches)
            PlatCheckDlgButton(dlg, t.id, t.id == sel ? 1 : 0);
        return 1;
    }
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            DlgStoreFirst(dlg, IDC_TOUCHDEVICE);
            int kw = KW_TOUCH_ON;
            for (const auto& t : touches)
                if (PlatIsDlgButtonChecked(dlg, t.id)) kw = t.kw;
            DlgSetKeyword(kw);
            DlgEmpty(DLGFIELD(param1));
            DlgEmpty(DLGFIELD(param2));
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

namespace {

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

} // namespace

LResult DLGC_12Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        DlgLimitBoxes(dlg);
        DlgRewrite(DLGFIELD(param1), FORM_LETTER);
        DlgRewrite(DLGFIELD(param2), FORM_VALUE);
        int sel = IDC_VARSET;
        for (const auto& v : variables)
            if (DlgKeywordIs(v.kw)) {
                sel = v.id;
                if (v.varbox) DlgShow(dlg, v.varbox, dlgeditline->param1);
                if (v.valuebox) DlgShow(dlg, v.valuebox, dlgeditline->param2);
            }
        for (const auto& v : variables)
            PlatCheckDlgButton(dlg, v.id, v.id == sel ? 1 : 0);
        return 1;
    }
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            DlgSetFirst("");
            const auto* chosen = &variables[0];
            for (const auto& v : variables)
                if (PlatIsDlgButtonChecked(dlg, v.id)) chosen = &v;
            DlgSetKeyword(chosen->kw);
            if (chosen->varbox)
                DlgStore(dlg, chosen->varbox, DLGFIELD(param1), FORM_LETTER);
            else
                DlgEmpty(DLGFIELD(param1));
            if (chosen->valuebox)
                DlgStore(dlg, chosen->valuebox, DLGFIELD(param2), FORM_VALUE);
            else
                DlgEmpty(DLGFIELD(param2));
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}
