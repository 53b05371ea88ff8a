// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the audio commands: Loop Audio, Master volume, Pause audio,
// Play audio and Volume.
#include "platform/textutil.h"
#include "resources/cmddlg_res.h"
#include "scriptcreator/cmddlgutil.h"

#include <cstring>
#include <string>

LResult DLGA_01Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowFile(dlg, IDC_CMDFILE, nullptr);
        DlgShowForm(dlg, IDC_LOOPINSET, DLGFIELD(param1), FORM_TIMECODE);
        DlgShowForm(dlg, IDC_LOOPDURATION, DLGFIELD(param2), FORM_TIMECODE);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDC_CMDBROWSE)) {
            DlgBrowse(dlg, IDC_CMDFILE, DlgPrefDir(&PREFSTR::audiopath));
            return 1;
        }
        if (DlgClicked(wparam, IDOK)) {
            DlgSetKeyword(KW_LOOP);
            DlgStore(dlg, IDC_LOOPINSET, DLGFIELD(param1), FORM_TIMECODE);
            DlgStore(dlg, IDC_LOOPDURATION, DLGFIELD(param2), FORM_TIMECODE);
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

LResult DLGA_02Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowForm(dlg, IDC_MASTERVOL, DLGFIELD(param1), FORM_NUMBER);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            DlgSetKeyword(KW_MASTERVOL);
            DlgStore(dlg, IDC_MASTERVOL, DLGFIELD(param1), FORM_NUMBER);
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

LResult DLGA_03Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowForm(dlg, IDC_DURATION, DLGFIELD(param1), FORM_TIMECODE);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            DlgSetKeyword(KW_PAUSE_AUDIO);
            DlgStore(dlg, IDC_DURATION, DLGFIELD(param1), FORM_TIMECODE);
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

} // namespace

LResult DLGA_04Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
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
        DlgShowForm(dlg, IDC_PLAYINSET, DLGFIELD(param1), FORM_TIMECODE);
        DlgShowForm(dlg, IDC_DURATION, DLGFIELD(param2), FORM_TIMECODE);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        for (int k = 0; k < PLAYCHANNELS; ++k)
            if (DlgClicked(wparam, ChannelBox(k) + 1)) {
                // Only the channel's box takes the file; the line waits for OK.
                char target[DLGBOXCHARS + 1];
                if (DlgBrowseTarget(dlg, DlgPrefDir(&PREFSTR::audiopath), target, sizeof target) ==
                    0)
                    DlgShow(dlg, ChannelBox(k), target);
                DlgFitBox(dlg, ChannelBox(k));
                return 1;
            }
        if (DlgClicked(wparam, IDOK)) {
            DlgSetKeyword(KW_PLAY);
            DlgStore(dlg, IDC_PLAYINSET, DLGFIELD(param1), FORM_TIMECODE);
            DlgStore(dlg, IDC_DURATION, DLGFIELD(param2), FORM_TIMECODE);
            DlgSetFirst(ChannelList(dlg).c_str());
            DlgEndOk(dlg);
            return 1;
        }
        break;
    default:
        break;
    }
    return DlgLeave(dlg, msg, wparam) ? 1 : 0;
}

LResult DLGA_06Proc(WindowHandle dlg, unsigned msg, WParam wparam, LParam) {
    switch (msg) {
    case WM_INITDIALOG:
        DlgLimitBoxes(dlg);
        DlgShowForm(dlg, IDC_VOLUME, DLGFIELD(param1), FORM_NUMBER);
        DlgShowForm(dlg, IDC_DURATION, DLGFIELD(param2), FORM_TIMECODE);
        return 1;
    case WM_COMMAND:
        if (DlgKeepFit(dlg, wparam)) return 1;
        if (DlgClicked(wparam, IDOK)) {
            DlgSetKeyword(KW_VOLUME);
            DlgStore(dlg, IDC_VOLUME, DLGFIELD(param1), FORM_NUMBER);
            DlgStore(dlg, IDC_DURATION, DLGFIELD(param2), FORM_TIMECODE);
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
