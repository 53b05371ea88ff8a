// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the picture and transition commands: Animate, Background,
// Curtain, Cut, Dissolve, DYUV Movie, EP Load, Fade down, Fade Up, Next,
// Partial, Pause Video, Pre-effect and Wipe.
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

namespace {

// Describes the picture commands mostly as data: a DLGDESC ties controls to parameter slots and to
// the keywords the command can have, and only Curtain and Wipe add functions to show and read back
// their keyword. This box entry is shared by Dissolve, Fade Up, Curtain and Wipe, so a change to
// its slot or format reaches all four.
constexpr DLGBOX effectduration = {IDC_EFFECTDURATION, PARAM1, FORM_TIMECODE};

// Open or close, and "Digital Video".
constexpr DLGGRID curtain = {{IDC_CURTOPEN, IDC_CURTCLOSE},
                             IDC_DIGITALVIDEO,
                             {{KW_CURTAIN_OPEN, KW_DV_CURT_OP}, {KW_CURTAIN_CLOSE, KW_DV_CURT_CL}}};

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

// Compares the line's keyword with both columns of the table; the row gives the direction and the
// column gives the check box. KW_DV_WIPE_RL, for instance, selects IDC_WIPERL and ticks "Digital
// Video".
void ShowWipe(WindowHandle dlg) {
    // A keyword found in neither column shows as bottom to top, the same fallback WipeKeyword
    // uses.
    int sel = IDC_WIPEBT;
    bool dv = false;
    for (const auto& w : wipes) {
        if (DlgKeywordIs(w.kw)) sel = w.id;
        if (DlgKeywordIs(w.dvkw)) {
            sel = w.id;
            dv = true;
        }
    }
    // Each button is set explicitly, so exactly one ends up checked whatever state the dialog had
    // before.
    for (const auto& w : wipes)
        PlatCheckDlgButton(dlg, w.id, w.id == sel ? 1 : 0);
    PlatCheckDlgButton(dlg, IDC_DIGITALVIDEO, dv ? 1 : 0);
}

// The inverse of ShowWipe: the check box picks the column and the checked button the row. Both
// walk the same table, so a new direction needs only a new row there.
int WipeKeyword(WindowHandle dlg) {
    bool dv = PlatIsDlgButtonChecked(dlg, IDC_DIGITALVIDEO) != 0;
    // Stands when no direction button is checked, so a valid wipe keyword is returned in every
    // case.
    int kw = dv ? KW_DV_WIPE_BT : KW_WIPE_BT;
    for (const auto& w : wipes)
        if (PlatIsDlgButtonChecked(dlg, w.id)) kw = dv ? w.dvkw : w.kw;
    return kw;
}

} // namespace

// Animate and DYUV Movie: the speed buttons are kept by hand.
const DLGDESC DLGV_01desc = {
    .fileid = IDC_CMDFILE,
    .browsedir = &PREFSTR::animspath,
    .boxes = {{IDC_ANIMINSET, PARAM1, FORM_TIMECODE}, {IDC_ANIMDURATION, PARAM2, FORM_TIMECODE}},
    .variants = {{KW_ANIMATE5, {IDC_SPEED5}},
                 {KW_ANIMATE10, {IDC_SPEED10}},
                 {KW_ANIMATE15, {IDC_SPEED15}}},
    .handradio = true,
};
// X and Y are two controls sharing PARAM1 as a pair, which leaves PARAM2 free for the mask.
const DLGDESC DLGV_08desc = {
    .fileid = IDC_CMDFILE,
    .browsedir = &PREFSTR::dmovspath,
    .boxes = {{IDC_DYUVX, PARAM1, FORM_PAIR, IDC_DYUVY}, {IDC_DYUVMASK, PARAM2, FORM_ASIS}},
    .variants = {{KW_DYUVMOVIE5, {IDC_SPEED5}},
                 {KW_DYUVMOVIE10, {IDC_SPEED10}},
                 {KW_DYUVMOVIE15, {IDC_SPEED15}}},
    .handradio = true,
};

// A file and nothing else.
const DLGDESC DLGV_02desc = DlgFileDesc(&PREFSTR::videopath, true, KW_BACKGROUND);
const DLGDESC DLGV_09desc = DlgFileDesc(&PREFSTR::videopath, true, KW_EPLOAD);
const DLGDESC DLGV_14desc = DlgFileDesc(&PREFSTR::videopath, false, KW_NEXT);
const DLGDESC DLGV_19desc = DlgFileDesc(&PREFSTR::videopath, false, KW_PRE_EFFECT);

// One check box decides between the two keywords, so variants are enough and no init or keyword
// function is needed.
const DLGDESC DLGV_05desc = {.fileid = IDC_CMDFILE,
                             .browsedir = &PREFSTR::videopath,
                             .showdefault = true,
                             .variants = {{KW_CUT}, {KW_DV_CUT, {IDC_DIGITALVIDEO}}}};

// A file with an effect duration.
const DLGDESC DLGV_06desc = {.fileid = IDC_CMDFILE,
                             .browsedir = &PREFSTR::videopath,
                             .showdefault = true,
                             .boxes = {effectduration},
                             .variants = {{KW_DISSOLVE}}};
const DLGDESC DLGV_11desc = {.fileid = IDC_CMDFILE,
                             .browsedir = &PREFSTR::videopath,
                             .showdefault = true,
                             .boxes = {effectduration},
                             .variants = {{KW_FADE_UP}}};
// Open or close combined with "Digital Video" makes four keywords. Both functions must use the
// same grid, or a line would come back from the dialog with another keyword than the one shown.
const DLGDESC DLGV_04desc = {
    .fileid = IDC_CMDFILE,
    .browsedir = &PREFSTR::videopath,
    .showdefault = true,
    .boxes = {effectduration},
    .init = [](WindowHandle dlg) { DlgShowGrid(dlg, curtain); },
    .keyword = [](WindowHandle dlg) { return DlgGridKeyword(dlg, curtain); }};
const DLGDESC DLGV_26desc = {.fileid = IDC_CMDFILE,
                             .browsedir = &PREFSTR::videopath,
                             .showdefault = true,
                             .boxes = {effectduration},
                             .init = ShowWipe,
                             .keyword = WipeKeyword};

// A duration and nothing else: the command takes no file.
const DLGDESC DLGV_10desc = {.boxes = {{IDC_DURATION, PARAM1, FORM_TIMECODE}},
                             .variants = {{KW_FADE_DOWN}}};
const DLGDESC DLGV_18desc = {.boxes = {{IDC_DURATION, PARAM1, FORM_TIMECODE}},
                             .variants = {{KW_PAUSE_VIDEO}}};

// The two coordinates occupy both parameter slots, so unlike the other transitions with a file
// there is no effect duration here.
const DLGDESC DLGV_17desc = {
    .fileid = IDC_CMDFILE,
    .browsedir = &PREFSTR::partspath,
    .showdefault = true,
    .boxes = {{IDC_XCOORD, PARAM1, FORM_NUMBER}, {IDC_YCOORD, PARAM2, FORM_NUMBER}},
    .variants = {{KW_PARTIAL}, {KW_PARTIAL_BG, {IDC_BACKGROUND}}}};
