// SPDX-License-Identifier: GPL-3.0-or-later
// Printing scripts and menus (see print.h).
#include "app/print.h"

#include "menus/menued.h"
#include "picture/display.h"
#include "platform/textutil.h"
#include "printout/printout.h"
#include "project/prefs.h"
#include "shellstate/appstate.h"

#include <cstring>
#include <vector>

// Prints the Script Creator's lines or the Menu Creator's menu and works out the names that go
// with a print. PrintCommand gathers a PrintJob and hands it to PlatPrint together with Render,
// which picks PrintScriptOn or PrintMenuOn by the job's mode. Those two take the paper name from
// here and leave the page layout to the printout module. Script lines travel inside the job, while
// a menu is read from the editor's globals when Render runs.
void PrintShownName(const char* pcpath, char* out, size_t outsize) {
    char shown[256] = "";
    if (pcpath && pcpath[0] &&
        ParsePathToOS9(pcpath, shown, theprefs.quopaths, theprefs.pcpaths) == 0)
        CopyField(out, outsize, shown);
    else
        CopyField(out, outsize, pcpath && pcpath[0] ? pcpath : "(untitled)");
}

void PrintPdfName(const char* pcpath, int mode, char* out, size_t outsize) {
    const char* base = pcpath ? std::strrchr(pcpath, '/') : nullptr;
    base = base ? base + 1 : pcpath;
    if (!base || !base[0]) base = mode == MODE_SCRIPT ? "script" : "menu";
    const char* dot = std::strrchr(base, '.');
    // A dot that opens the name does not count as an extension: "A.B.SCR" gives "A.B.pdf", but
    // ".SCR" gives ".SCR.pdf".
    const int stem = static_cast<int>(dot && dot != base ? dot - base : std::strlen(base));
    FormatField(out, outsize, "%.*s.pdf", stem, base);
}

int PrintScriptOn(QPagedPaintDevice* device, const SCRIPTLINE* lines, int count, const char* pcpath,
                  int compressed) {
    char shown[256];
    PrintShownName(pcpath, shown, sizeof shown);
    PRINTSCRIPT s{shown, compressed, lines, count};
    return PrintScriptPages(device, s);
}

int PrintMenuOn(QPagedPaintDevice* device, const char* pcpath) {
    char shown[256];
    PrintShownName(pcpath, shown, sizeof shown);
    // The background as playback would show it; a picture that cannot be
    // read leaves a dark area, and the table still prints.
    std::vector<unsigned char> plane(PLANESIZE, 0);
    bool haveplane = false;
    if (menuvideo[0]) {
        char pc[256] = "";
        // A background path that no mapping covers is tried as a PC path as it stands.
        if (ParsePathToPC(menuvideo, pc, theprefs.quopaths, theprefs.pcpaths) != 0)
            CopyField(pc, sizeof pc, menuvideo);
        haveplane = DisplayLoad(pc, plane.data(), 0, 0) == 0;
    }
    // Empty slots are left out. The pointers still belong to the menu editor, so the menu must not
    // change until PrintMenuPages returns.
    std::vector<const MMENU*> hotspots;
    for (int i = 0; i < numhotspots; ++i)
        if (mmenulinept[i]) hotspots.push_back(mmenulinept[i]);
    PRINTMENU m{shown,
                menuvideo,
                haveplane ? plane.data() : nullptr,
                hotspots.data(),
                static_cast<int>(hotspots.size()),
                timeoutname,
                timeoutreturn};
    return PrintMenuPages(device, m);
}

namespace {

// The lines are copies, so Render does not depend on the editor's script records. For a menu they
// stay empty.
struct PrintJob {
    int mode;
    std::vector<SCRIPTLINE> lines;
};

int Render(QPagedPaintDevice* device, void* context) {
    const PrintJob* job = static_cast<const PrintJob*>(context);
    if (job->mode == MODE_SCRIPT)
        return PrintScriptOn(device, job->lines.data(), static_cast<int>(job->lines.size()),
                             scriptname, iscompressed);
    return PrintMenuOn(device, menuname);
}

} // namespace

PrintNames PrintJobNames(const char* pcpath, int mode) {
    PrintNames names;
    char shown[256];
    PrintShownName(pcpath, shown, sizeof shown);
    names.window = std::string("Print ") + shown;
    names.document = shown;
    char pdfname[256];
    PrintPdfName(pcpath, mode, pdfname, sizeof pdfname);
    names.pdffile = pdfname;
    // The + 1 keeps the slash: in "/h0/SCRIPTS/CLOSE.SCR" it is at index 11, so 12 characters are
    // kept and "CLOSE.pdf" follows. Without a slash the bare name stands.
    if (const char* slash = pcpath ? std::strrchr(pcpath, '/') : nullptr)
        names.pdffile = std::string(pcpath, static_cast<size_t>(slash - pcpath) + 1) + pdfname;
    return names;
}

void PrintCommand(WindowHandle hwnd, int mode) {
    PrintJob job{mode, {}};
    if (mode == MODE_SCRIPT)
        for (int i = 0; i < scriptlinemax && i < SCRIPTMAXLINES; ++i)
            if (scriptlinept[i]) job.lines.push_back(*scriptlinept[i]);
    const PrintNames names = PrintJobNames(mode == MODE_SCRIPT ? scriptname : menuname, mode);
    // The job is on this function's stack, so its address is good only during this call. Only a
    // negative result brings up the message.
    if (PlatPrint(hwnd, names.window.c_str(), Render, &job, names.pdffile.c_str(),
                  names.document.c_str()) < 0)
        PlatMessageBox(hwnd, "Printing failed.", "Quorvane", MB_OK | MB_ICONWARNING);
}
