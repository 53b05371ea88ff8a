// SPDX-License-Identifier: GPL-3.0-or-later
// The project a title's files are seen through: File, New Title, the
// question asked when a file of another title opens, and what follows when
// a project becomes the current one.
#include "app/newtitle.h"
#include "app/shell.h"

#include "menus/menudoc.h"
#include "platform/files.h"
#include "platform/textutil.h"
#include "project/prefdialog.h"
#include "project/prefs.h"
#include "project/titleproject.h"
#include "resources/app_res.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char NEWTITLEBOX[] = "New Title";

// Where New Title's dialog starts: beside the current title (the parent of
// the directory its project lies in), else the home directory.
std::string NewTitleStartDir() {
    std::string dir = projectname;
    for (int up = 0; up < 2; ++up) {
        const size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos || slash == 0) {
            dir.clear();
            break;
        }
        dir.erase(slash);
    }
    const std::string programprojects = std::string(defpname) + "PROJECTS";
    if (!dir.empty() && PlatDirExists(dir.c_str()) &&
        std::string(projectname).rfind(programprojects, 0) != 0)
        return dir;
    const char* home = std::getenv("HOME");
    return home && home[0] ? home : "/";
}

} // namespace

void ShellProjectTaken(const char* path) {
    if (!hwndmain || !path || !path[0]) return;
    ShellRecentAdd(hwndmain, path);
    // The Script bar and the Menu Creator's strip show target paths through
    // the new mapping.
    PlatInvalidateRect(hwndmain, nullptr, true);
    if (cdidispwnd) PlatInvalidateRect(cdidispwnd, nullptr, false);
}

void ShellCheckProject(WindowHandle hwnd, const char* path) {
    if (!path || !path[0] || ProjectMapsFile(&theprefs, path)) return;
    char prj[PATHBUFSIZE];
    char text[3 * PATHBUFSIZE];
    if (FindTitleProject(path, prj, sizeof prj) == 0) {
        FormatField(text, sizeof text,
                    "%s lies outside every directory the current project maps.\n\n"
                    "Load its title's project %s?",
                    path, prj);
        if (PlatMessageBox(hwnd, text, "Quorvane", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        LoadProject(prj, &theprefs);
        if (std::strcmp(projectname, prj) == 0) ShellProjectTaken(prj);
        return;
    }
    FormatField(text, sizeof text,
                "%s lies outside every directory the current project maps, and no project of "
                "its title was found beside it.\n\nIts /h0/ and /cd/ paths resolve through the "
                "current project%s%s.",
                path, projectname[0] ? ", " : "", projectname);
    PlatMessageBox(hwnd, text, "Quorvane", MB_OK | MB_ICONINFORMATION);
}

void ShellNewTitle(WindowHandle hwnd) {
    if (!ScriptDocMayReplace(hwnd)) return;
    const std::string start = NewTitleStartDir();
    char dir[PATHBUFSIZE] = "";
    static const char filter[] = "Title directory\0*.*\0";
    PlatFileDialog fd{};
    fd.owner = hwnd;
    fd.filter = filter;
    fd.filterindex = 1;
    fd.file = dir;
    fd.filesize = sizeof dir;
    fd.initialdir = start.c_str();
    fd.flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    fd.title = "New Title: name the title's new directory";
    if (!PlatGetSaveFileName(&fd) || !dir[0]) return;
    NEWTITLE made;
    if (NewTitleMake(dir, nullptr, &made) != 0) return;
    LoadProject(made.project, &theprefs);
    if (std::strcmp(projectname, made.project) != 0) return; // its box said why
    ShellProjectTaken(made.project);
    ShellSetMode(hwnd, IDM_SCRIPTCREATOR);
    if (ScriptDocOpenFile(hwnd, made.script) == 0) ShellRecentAdd(hwnd, made.script);
    char text[2 * PATHBUFSIZE];
    FormatField(text, sizeof text,
                "The title is ready: %s plays its card.\n\nMake its project %s the default, "
                "loaded at every start (as Preferences' Save default does)?",
                made.script, made.project);
    if (PlatMessageBox(hwnd, text, NEWTITLEBOX, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        const std::string def = std::string(defpname) + "PROJECTS/DEFAULT.PRJ";
        SaveProject(def.c_str(), &theprefs);
        // The title's own file stays the current project, where Preferences'
        // Load starts.
        CopyField(projectname, sizeof projectname, made.project);
    }
}
