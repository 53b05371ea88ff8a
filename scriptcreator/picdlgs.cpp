// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the picture and transition commands: Animate, Background,
// Curtain, Cut, Dissolve, DYUV Movie, EP Load, Fade down, Fade Up, Next,
// Partial, Pause Video, Pre-effect and Wipe.
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

namespace {

const int speedids[] = {IDC_SPEED5, IDC_SPEED10, IDC_SPEED15};

// The speed buttons of Animate and DYUV Movie, kept by hand: 5 FPS unless
// the keyword names another speed.
void ShowSpeed(WindowHandle dlg, int kw10, int kw15) {
    int id = IDC_SPEED5;
    if (DlgKeywordIs(kw10)) id = IDC_SPEED10;
    if (DlgKeywordIs(kw15)) id = IDC_SPEED15;
    DlgSelectRadio(dlg, speedids, 3, id);
}

bool ClickSpeed(WindowHandle dlg, WParam wparam) {
    for (int id : speedids)
        if (DlgClicked(wparam, id)) {
            DlgSelectRadio(dlg, speedids, 3, id);
            return true;
        }
    return false;
}

int SpeedKeyword(WindowHandle dlg, int kw5, int kw10, int kw15) {
    switch (DlgCheckedIndex(dlg, speedids, 3)) {
    case 1:
        return kw10;
    case 2:
        return kw15;
    default:
        return kw5;
    }
}

// A file with an effect duration (Dissolve, Fade Up): the box, Browse from
// videopath, videopath shown for an empty file, the duration in 106.
LResult FileDurationDialog(WindowHandle dlg, unsigned msg, WParam wparam, int kw) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowFile(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
        DlgShowForm(dlg, IDC_EFFECTDURATION, DLGFIELD(param1), FORM_TIMECODE);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            DlgStoreFirst(dlg, IDC_CMDFILE);
            DlgSetKeyword(kw);
            DlgStore(dlg, IDC_EFFECTDURATION, DLGFIELD(param1), FORM_TIMECODE);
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

// A duration and nothing else (Fade down, Pause Video): the command takes
// no file.
LResult DurationDialog(WindowHandle dlg, unsigned msg, WParam wparam, int kw) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowForm(dlg, IDC_DURATION, DLGFIELD(param1), FORM_TIMECODE);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            DlgStore(dlg, IDC_DURATION, DLGFIELD(param1), FORM_TIMECODE);
            DlgSetKeyword(kw);
            DlgSetFirst("");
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

LResult DLGV_01Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowForm(dlg, IDC_ANIMINSET, DLGFIELD(param1), FORM_TIMECODE);
        DlgShowForm(dlg, IDC_ANIMDURATION, DLGFIELD(param2), FORM_TIMECODE);
        DlgShowFile(dlg, IDC_CMDFILE, nullptr);
        ShowSpeed(dlg, KW_ANIMATE10, KW_ANIMATE15);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (ClickSpeed(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::animspath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            DlgSetKeyword(SpeedKeyword(dlg, KW_ANIMATE5, KW_ANIMATE10, KW_ANIMATE15));
            DlgStoreFirst(dlg, IDC_CMDFILE);
            DlgStore(dlg, IDC_ANIMINSET, DLGFIELD(param1), FORM_TIMECODE);
            DlgStore(dlg, IDC_ANIMDURATION, DLGFIELD(param2), FORM_TIMECODE);
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

LResult DLGV_02Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgFileOnly(dlg, msg, wparam, &PREFSTR::videopath, true, KW_BACKGROUND);
}

LResult DLGV_04Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        DlgLimitBoxes(dlg);
        bool close = DlgKeywordIs(KW_CURTAIN_CLOSE) || DlgKeywordIs(KW_DV_CURT_CL);
        bool dv = DlgKeywordIs(KW_DV_CURT_CL) || DlgKeywordIs(KW_DV_CURT_OP);
        PlatCheckDlgButton(dlg, IDC_CURTOPEN, close ? 0 : 1);
        PlatCheckDlgButton(dlg, IDC_CURTCLOSE, close ? 1 : 0);
        PlatCheckDlgButton(dlg, IDC_DIGITALVIDEO, dv ? 1 : 0);
        DlgShowFile(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
        DlgShowForm(dlg, IDC_EFFECTDURATION, DLGFIELD(param1), FORM_TIMECODE);
        return 1;
    }
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            bool close = PlatIsDlgButtonChecked(dlg, IDC_CURTCLOSE) != 0;
            bool dv = PlatIsDlgButtonChecked(dlg, IDC_DIGITALVIDEO) != 0;
            DlgSetKeyword(dv ? (close ? KW_DV_CURT_CL : KW_DV_CURT_OP)
                             : (close ? KW_CURTAIN_CLOSE : KW_CURTAIN_OPEN));
            DlgStore(dlg, IDC_EFFECTDURATION, DLGFIELD(param1), FORM_TIMECODE);
            DlgStoreFirst(dlg, IDC_CMDFILE);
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

LResult DLGV_05Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowFile(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
        PlatCheckDlgButton(dlg, IDC_DIGITALVIDEO, DlgKeywordIs(KW_DV_CUT) ? 1 : 0);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            DlgStoreFirst(dlg, IDC_CMDFILE);
            DlgSetKeyword(PlatIsDlgButtonChecked(dlg, IDC_DIGITALVIDEO) ? KW_DV_CUT : KW_CUT);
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

LResult DLGV_06Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return FileDurationDialog(dlg, msg, wparam, KW_DISSOLVE);
}

LResult DLGV_08Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShow(dlg, IDC_DYUVMASK, dlgeditline->param2);
        DlgShowFile(dlg, IDC_CMDFILE, nullptr);
        DlgShowPair(dlg, IDC_DYUVX, IDC_DYUVY, DLGFIELD(param1));
        ShowSpeed(dlg, KW_DYUVMOVIE10, KW_DYUVMOVIE15);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (ClickSpeed(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::dmovspath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            DlgStorePair(dlg, IDC_DYUVX, IDC_DYUVY, DLGFIELD(param1));
            DlgStore(dlg, IDC_DYUVMASK, DLGFIELD(param2), FORM_ASIS);
            DlgSetKeyword(SpeedKeyword(dlg, KW_DYUVMOVIE5, KW_DYUVMOVIE10, KW_DYUVMOVIE15));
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

LResult DLGV_09Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgFileOnly(dlg, msg, wparam, &PREFSTR::videopath, true, KW_EPLOAD);
}

LResult DLGV_10Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DurationDialog(dlg, msg, wparam, KW_FADE_DOWN);
}

LResult DLGV_11Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return FileDurationDialog(dlg, msg, wparam, KW_FADE_UP);
}

LResult DLGV_14Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgFileOnly(dlg, msg, wparam, &PREFSTR::videopath, false, KW_NEXT);
}

LResult DLGV_17Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowFile(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::partspath));
        DlgShowForm(dlg, IDC_XCOORD, DLGFIELD(param1), FORM_NUMBER);
        DlgShowForm(dlg, IDC_YCOORD, DLGFIELD(param2), FORM_NUMBER);
        PlatCheckDlgButton(dlg, IDC_BACKGROUND, DlgKeywordIs(KW_PARTIAL_BG) ? 1 : 0);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::partspath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            DlgStore(dlg, IDC_XCOORD, DLGFIELD(param1), FORM_NUMBER);
            DlgStore(dlg, IDC_YCOORD, DLGFIELD(param2), FORM_NUMBER);
            DlgStoreFirst(dlg, IDC_CMDFILE);
            DlgSetKeyword(PlatIsDlgButtonChecked(dlg, IDC_BACKGROUND) ? KW_PARTIAL_BG : KW_PARTIAL);
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

LResult DLGV_18Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DurationDialog(dlg, msg, wparam, KW_PAUSE_VIDEO);
}

LResult DLGV_19Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    return DlgFileOnly(dlg, msg, wparam, &PREFSTR::videopath, false, KW_PRE_EFFECT);
}

namespace {

// The wipe directions: the button, and the keyword without and with
// "Digital Video".
const struct {
    int id;
    int kw;
    int dvkw;
} wipes[] = {
    {IDC_WIPELR, KW_WIPE_LR, KW_DV_WIPE_LR},
    {IDC_WIPERL, KW_WIPE_RL, KW_DV_WIPE_RL},
    {IDC_WIPETB, KW_WIPE_TB, KW_DV_WIPE_TB},
    {IDC_WIPEBT, KW_WIPE_BT, KW_DV_WIPE_BT},
};

} // namespace

LResult DLGV_26Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        DlgLimitBoxes(dlg);
        int sel = IDC_WIPEBT;
        bool dv = false;
        for (const auto& w : wipes) {
            if (DlgKeywordIs(w.kw)) sel = w.id;
            if (DlgKeywordIs(w.dvkw)) {
                sel = w.id;
                dv = true;
            }
        }
        for (const auto& w : wipes)
            PlatCheckDlgButton(dlg, w.id, w.id == sel ? 1 : 0);
        PlatCheckDlgButton(dlg, IDC_DIGITALVIDEO, dv ? 1 : 0);
        DlgShowForm(dlg, IDC_EFFECTDURATION, DLGFIELD(param1), FORM_TIMECODE);
        DlgShowFile(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
        return 1;
    }
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::videopath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            bool dv = PlatIsDlgButtonChecked(dlg, IDC_DIGITALVIDEO) != 0;
            int kw = dv ? KW_DV_WIPE_BT : KW_WIPE_BT;
            for (const auto& w : wipes)
                if (PlatIsDlgButtonChecked(dlg, w.id)) kw = dv ? w.dvkw : w.kw;
            DlgSetKeyword(kw);
            DlgStore(dlg, IDC_EFFECTDURATION, DLGFIELD(param1), FORM_TIMECODE);
            DlgStoreFirst(dlg, IDC_CMDFILE);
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
