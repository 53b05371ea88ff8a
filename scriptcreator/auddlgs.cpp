// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the audio commands: Loop Audio, Master volume, Pause audio,
// Play audio and Volume.
#include "platform/textutil.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

#include <cstring>
#include <string>

namespace {

int ChannelBox(int k) {
    return IDC_PLAYCHANNEL0 + 2 * k;
}

// The channel list of the boxes with the files of the first keep non-empty
// channels after channel 0: channel 0 and a comma, then each file followed
// by a comma unless the list already ends with one, less one comma at the end.
std::string ChannelList(const std::string (&boxes)[PLAYCHANNELS], int keep) {
    std::string list = boxes[0] + ',';
    for (int k = 1; k < PLAYCHANNELS && keep > 0; ++k) {
        if (boxes[k].empty()) continue;
        list += boxes[k];
        if (list.back() != ',') list += ',';
        --keep;
    }
    if (list.back() == ',') list.pop_back();
    return list;
}

// The list from the eight boxes, keeping whole files only: the later files
// are left out until the list fits the line. Whether it fits depends on
// where its last '/' falls, so fewer files do not always mean a shorter
// stored part, and every count is tried.
std::string ChannelList(WindowHandle dlg) {
    std::string boxes[PLAYCHANNELS];
    int files = 0;
    for (int k = 0; k < PLAYCHANNELS; ++k) {
        char box[DLGBOXCHARS + 1];
        DlgReadBox(dlg, ChannelBox(k), box, sizeof box);
        boxes[k] = box;
        if (k > 0 && box[0]) ++files;
    }
    for (int keep = files; keep >= 0; --keep) {
        std::string list = ChannelList(boxes, keep);
        if (FirstParamFits(list.c_str())) return list;
    }
    return ""; // not even channel 0 fits: no file is cut into another name
}

// A line of another command shows no files; a Play line shows one in each
// channel's box, from channel 0.
void ShowChannels(WindowHandle dlg) {
    for (int k = 0; k < PLAYCHANNELS; ++k)
        PlatSetToolTip(PlatGetDlgItem(dlg, ChannelBox(k)),
                       "sound file of the channel: a target path such as /cd/AUDIO/NAME.AUD; "
                       "Browse beside it picks one on the PC");
    if (!DlgKeywordIs(KW_PLAY)) {
        DlgSetFirst("");
    } else {
        const char* p = DlgFirst();
        for (int k = 0; k < PLAYCHANNELS; ++k) {
            const char* comma = std::strchr(p, ',');
            size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
            char file[SEFIRSTPARAMSIZE];
            CopyFieldN(file, sizeof file, p, n);
            DlgShow(dlg, ChannelBox(k), file);
            if (!comma) break;
            p = comma + 1;
        }
    }
    for (int k = 0; k < PLAYCHANNELS; ++k)
        DlgFitBox(dlg, ChannelBox(k));
}

bool BrowseChannel(WindowHandle dlg, WParam wparam) {
    for (int k = 0; k < PLAYCHANNELS; ++k)
        if (DlgClicked(wparam, ChannelBox(k) + 1)) {
            // Only the channel's box takes the file; the line waits for OK.
            char target[DLGBOXCHARS + 1];
            if (DlgBrowseTarget(dlg, DlgPrefDir(&PREFSTR::audiopath), target, sizeof target) == 0)
                DlgShow(dlg, ChannelBox(k), target);
            DlgFitBox(dlg, ChannelBox(k));
            return true;
        }
    return false;
}

void StoreChannels(WindowHandle dlg) {
    DlgSetFirst(ChannelList(dlg).c_str());
}

} // namespace

const DLGDESC DLGA_01desc = {
    .fileid = IDC_CMDFILE,
    .browsedir = &PREFSTR::audiopath,
    .boxes = {{IDC_LOOPINSET, PARAM1, FORM_TIMECODE}, {IDC_LOOPDURATION, PARAM2, FORM_TIMECODE}},
    .variants = {{KW_LOOP}}};
const DLGDESC DLGA_02desc = {.boxes = {{IDC_MASTERVOL, PARAM1, FORM_NUMBER}},
                             .variants = {{KW_MASTERVOL}}};
const DLGDESC DLGA_03desc = {.boxes = {{IDC_DURATION, PARAM1, FORM_TIMECODE}},
                             .variants = {{KW_PAUSE_AUDIO}}};
const DLGDESC DLGA_04desc = {
    .boxes = {{IDC_PLAYINSET, PARAM1, FORM_TIMECODE}, {IDC_DURATION, PARAM2, FORM_TIMECODE}},
    .variants = {{KW_PLAY}},
    .init = ShowChannels,
    .command = BrowseChannel,
    .ok = StoreChannels};
const DLGDESC DLGA_06desc = {
    .boxes = {{IDC_VOLUME, PARAM1, FORM_NUMBER}, {IDC_DURATION, PARAM2, FORM_TIMECODE}},
    .variants = {{KW_VOLUME}}};
