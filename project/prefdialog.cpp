// SPDX-License-Identifier: GPL-3.0-or-later
// The Preferences dialog. It works on the record in use directly, so what
// OK, Save default, Save as and Load store takes effect at once; the close
// box only drops what was typed since.
#include "project/prefdialog.h"

#include "platform/files.h"
#include "platform/textutil.h"
#include "resources/pref_res.h"
#include "script/script.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

static void* prefhinst = nullptr;

// The boxes of the path table: the four PC directories and the two editable
// prefixes. Parallel to the cases of PrefText below: a box listed here has
// its case there.
static const int prefpathids[] = {IDC_PREFPC0, IDC_PREFPC1,  IDC_PREFQUO2,
                                  IDC_PREFPC2, IDC_PREFQUO3, IDC_PREFPC3};
static const int prefpcids[] = {IDC_PREFPC0, IDC_PREFPC1, IDC_PREFPC2, IDC_PREFPC3};

// Every text box: the path table's, then one per default-directory kind.
static const std::vector<int>& PrefEditIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> v(std::begin(prefpathids), std::end(prefpathids));
        for (const PREFKIND& kind : prefkinds)
            v.push_back(kind.control);
        return v;
    }();
    return ids;
}

// The record's text behind a box; null for boxes that are not texts. The path
// cases stay parallel to prefpathids above; the kinds come from their table.
static char* PrefText(PREFSTR* p, int id) {
    switch (id) {
    case IDC_PREFPC0:
        return p->pcpaths[0];
    case IDC_PREFPC1:
        return p->pcpaths[1];
    case IDC_PREFQUO2:
        return p->quopaths[2];
    case IDC_PREFPC2:
        return p->pcpaths[2];
    case IDC_PREFQUO3:
        return p->quopaths[3];
    case IDC_PREFPC3:
        return p->pcpaths[3];
    default:
        for (const PREFKIND& kind : prefkinds)
            if (kind.control == id) return p->*kind.field;
        return nullptr;
    }
}

static void FillPrefControls(WindowHandle dlg) {
    PREFSTR* p = qvioprefpt;
    if (!p) return;
    for (int id : PrefEditIds()) {
        const char* text = PrefText(p, id);
        PlatSetDlgItemText(dlg, id, text ? text : "");
    }
    char duration[20];
    RenderTime(duration, scriptdefdur);
    PlatSetDlgItemText(dlg, IDC_PREFDURATION, duration);
    PlatCheckDlgButton(dlg, IDC_PREFMPEG, p->mpegplay ? 1 : 0);
}

void GetPrefVals(WindowHandle hwndDlg) {
    PREFSTR* p = qvioprefpt;
    if (!p) return;
    for (int id : PrefEditIds()) {
        char* slot = PrefText(p, id);
        if (!slot) continue;
        char typed[PREFTEXTSIZE];
        typed[0] = '\0';
        PlatGetDlgItemText(hwndDlg, id, typed, sizeof typed);
        CopyField(slot, PREFTEXTSIZE, typed);
    }
    // The rest of a target path is appended to a PC directory directly, so
    // each needs its separator. A directory of the full 127 characters has
    // no room for one and stays as typed.
    for (int id : prefpcids) {
        char* slot = PrefText(p, id);
        size_t n = std::strlen(slot);
        if (n > 1 && slot[n - 1] != '/') {
            char withsep[PREFTEXTSIZE + 1];
            FormatField(withsep, sizeof withsep, "%s/", slot);
            if (std::strlen(withsep) < static_cast<size_t>(PREFTEXTSIZE))
                CopyField(slot, PREFTEXTSIZE, withsep);
        }
    }
    char duration[PREFTEXTSIZE];
    duration[0] = '\0';
    PlatGetDlgItemText(hwndDlg, IDC_PREFDURATION, duration, sizeof duration);
    long frames = ParseTime(duration);
    scriptdefdur = frames > INT_MAX ? INT_MAX : static_cast<int>(frames);
    p->mpegplay = PlatIsDlgButtonChecked(hwndDlg, IDC_PREFMPEG) ? 1 : 0;
}

// A chosen name without a three-letter extension gets ".PRJ"; a name such
// as a.b.c has a dot four from the end but no such extension.
static std::string WithProjectExtension(const char* name) {
    std::string s = name;
    size_t dot = s.rfind('.');
    size_t slash = s.rfind('/');
    bool hasext =
        s.size() >= 4 && dot == s.size() - 4 && (slash == std::string::npos || slash < dot);
    if (!hasext) s += ".PRJ";
    return s;
}

// Runs the Open (loadorsave 0) or Save As (1) dialog for project files.
// Returns the chosen name with the extension rule applied, or "" when
// cancelled.
static std::string BrowseProject(WindowHandle dlg, int loadorsave) {
    // The current project's directory: a title's project lies with the
    // title, and loading the next one starts where the last one was.
    std::string dir = std::string(defpname) + "PROJECTS";
    if (const char* slash = std::strrchr(projectname, '/'); slash && slash != projectname) {
        const std::string own(projectname, static_cast<size_t>(slash - projectname));
        if (PlatDirExists(own.c_str())) dir = own;
    }
    char filter[] = "Projects |*.prj|";
    char name[128];
    name[0] = '\0';
    if (!BrowseforFile(dlg, prefhinst, dir.c_str(), filter, name, sizeof name, loadorsave) ||
        !name[0])
        return std::string();
    return WithProjectExtension(name);
}

// What each box takes, shown when the mouse rests on it.
static void TipPrefBoxes(WindowHandle dlg) {
    static const struct {
        int id;
        const char* tip;
    } tips[] = {
        {IDC_PREFPC0, "PC directory that /h0/ maps to, such as /home/me/title/h0/ (a '/' is "
                      "added at its end)"},
        {IDC_PREFPC1, "PC directory that /cd/ maps to, such as /home/me/title/cd/ (a '/' is "
                      "added at its end)"},
        {IDC_PREFQUO2, "target prefix of a third mapping, such as /dd/ (lower case)"},
        {IDC_PREFQUO3, "target prefix of a fourth mapping, such as /ee/ (lower case)"},
        {IDC_PREFPC2, "PC directory that the prefix on the left maps to (a '/' is added)"},
        {IDC_PREFPC3, "PC directory that the prefix on the left maps to (a '/' is added)"},
        {IDC_PREFDURATION, "timecode: mm:ss or mm:ss:ff, the duration *Add Line* gives a new "
                           "line"},
    };
    for (const auto& t : tips)
        PlatSetToolTip(PlatGetDlgItem(dlg, t.id), t.tip);
    // The kinds' boxes, with the default project's directory as the example.
    static const char* const examples[] = {
#define QV_KIND_EXAMPLE(key, control, dir) dir,
        QV_DEFAULT_KINDS(QV_KIND_EXAMPLE)
#undef QV_KIND_EXAMPLE
    };
    for (int k = 0; k < PREFKINDS; ++k) {
        char tip[200];
        FormatField(tip, sizeof tip,
                    "target directory where the file dialogs for %s files start, such as %s",
                    prefkinds[k].key, examples[k]);
        PlatSetToolTip(PlatGetDlgItem(dlg, prefkinds[k].control), tip);
    }
}

void (*prefprojecthook)(const char* path) = nullptr;

// After a project file became the current one: the shell shows the paths
// through its mapping and lists it among the recent files.
static void ProjectTaken(const std::string& name) {
    if (name.empty() || name != projectname) return; // the load or save failed
    if (prefprojecthook) prefprojecthook(projectname);
}

LResult DLG_PREFProc(WindowHandle hwndDlg, unsigned msg, WParam wparam, LParam lparam) {
    (void)lparam;
    switch (msg) {
    case WM_INITDIALOG:
        for (int id : PrefEditIds())
            PlatEditSetLimit(PlatGetDlgItem(hwndDlg, id), PREFTEXTSIZE - 1);
        PlatEditSetLimit(PlatGetDlgItem(hwndDlg, IDC_PREFDURATION), PREFTEXTSIZE - 1);
        FillPrefControls(hwndDlg);
        TipPrefBoxes(hwndDlg);
        return 1;
    case WM_COMMAND:
        switch (static_cast<int>(LoWord(wparam))) {
        case IDOK:
            GetPrefVals(hwndDlg);
            PlatEndDialog(hwndDlg, IDOK);
            return 1;
        case IDC_PREFSAVEDEF:
            if (PlatMessageBox(hwndDlg,
                               "Are you sure you want to save these as your default settings?",
                               "Warning", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
                GetPrefVals(hwndDlg);
                std::string prj = std::string(defpname) + "PROJECTS/DEFAULT.PRJ";
                SaveProject(prj.c_str(), qvioprefpt);
            }
            return 1;
        case IDC_PREFSAVEAS: {
            // The typed values count even when the file dialog is cancelled.
            GetPrefVals(hwndDlg);
            std::string name = BrowseProject(hwndDlg, 1);
            if (!name.empty()) {
                SaveProject(name.c_str(), qvioprefpt);
                ProjectTaken(name);
            }
            return 1;
        }
        case IDC_PREFLOAD: {
            std::string name = BrowseProject(hwndDlg, 0);
            if (!name.empty() && PlatOfferInterruptedSave(name.c_str())) {
                LoadProject(name.c_str(), qvioprefpt);
                FillPrefControls(hwndDlg);
                ProjectTaken(name);
            }
            return 1;
        }
        case IDC_PREFMPEG:
            PlatCheckDlgButton(hwndDlg, IDC_PREFMPEG,
                               PlatIsDlgButtonChecked(hwndDlg, IDC_PREFMPEG) ? 0 : 1);
            return 1;
        case IDCANCEL: // Escape: as the close box
            PlatEndDialog(hwndDlg, IDCANCEL);
            return 1;
        default:
            return 0;
        }
    case WM_CLOSE:
        PlatEndDialog(hwndDlg, IDCANCEL);
        return 1;
    default:
        return 0;
    }
}

void SetPreferences(WindowHandle hwndm, void* hinst, PREFSTR* passprefpt) {
    qvioprefpt = passprefpt;
    prefhinst = hinst;
    PlatDialogBox(hinst, &DLG_PREFtemplate, hwndm, DLG_PREFProc, 0);
}
