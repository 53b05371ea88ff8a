// SPDX-License-Identifier: GPL-3.0-or-later
// Files opened from outside the program: named on the command line or
// dropped on the main window. Each goes where the File menu's Open would
// have put it, through the same steps.
#include "app/shell.h"
#include "platform/files.h"

#include "menus/menudoc.h"
#include "picture/display.h"
#include "picture/picinfo.h"
#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/app_res.h"
#include "scriptcreator/scriptdoc.h"
#include "shellstate/appstate.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>

const char* const* shellstartfiles = nullptr;
int shellstartcount = 0;

namespace {

// The kinds in the order they are opened: the project's mappings first, as
// the script and the menu name their files through them; the picture last,
// so that nothing else draws over it.
const struct {
    ShellFileKind kind;
    const char* extension; // how a file of the kind is named, the case aside
    const char* name;      // as a message says it
} kinds[] = {{ShellFileKind::Project, ".prj", "project"},
             {ShellFileKind::Script, ".scr", "script"},
             {ShellFileKind::Menu, ".mnu", "menu"},
             {ShellFileKind::Picture, nullptr, "picture"}};

// The name the file is kept under: absolute, so that the title bar can show
// it by its target path, Save finds it again, and the picture loader (which
// ignores a dot at the first two places of a name) sees the whole path.
std::string Absolute(const char* path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? std::string(path) : p.lexically_normal().string();
}

// Draws the picture file at path into ActualPlane; "" or why not.
std::string ShowPictureFile(const char* path) {
    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    errno = 0;
    if (PlatReadWholeFile(path, MAXPICTUREFILE, &data, &size, &toolarge) != 0)
        return toolarge ? "it is larger than any picture"
               : errno  ? std::strerror(errno)
                        : "it cannot be read";
    std::string why;
    if (DisplayDecode(data, size, ActualPlane, 0, 0) != 0) {
        PicInfo info;
        std::string error;
        why = ReadPictureInfo(data, size, &info, &error) ? "its picture data cannot be decoded"
                                                         : "not a picture file: " + error;
    }
    PlatFreeBlock(data);
    return why;
}

int OpenOne(WindowHandle hwnd, ShellFileKind kind, const char* path) {
    switch (kind) {
    case ShellFileKind::Project:
        if (!PlatOfferInterruptedSave(path)) return -1;
        LoadProject(path, &theprefs);
        if (std::strcmp(projectname, path) == 0) ShellProjectTaken(path);
        return 0;
    case ShellFileKind::Script:
        ShellSetMode(hwnd, IDM_SCRIPTCREATOR);
        if (!ScriptDocMayReplace(hwnd) || ScriptDocOpenFile(hwnd, path) != 0) return -1;
        ShellRecentAdd(hwnd, path);
        ShellCheckProject(hwnd, path);
        return 0;
    case ShellFileKind::Menu:
        ShellSetMode(hwnd, IDM_MENUCREATOR);
        if (!MenuDocMayReplace(hwnd) || MenuDocOpenFile(path) != 0) return -1;
        ShellRecentAdd(hwnd, path);
        ShellCheckProject(hwnd, path);
        return 0;
    case ShellFileKind::Picture: {
        // Known by its content, so shown by its content: the file itself,
        // whatever its name ends in (none, .rl3), without the substitutions
        // the loader makes for a title's names.
        std::string why = ActualPlane ? ShowPictureFile(path) : "out of memory";
        if (!why.empty()) {
            char text[2 * PATHBUFSIZE + 128];
            FormatField(text, sizeof text, "Can't show the picture %s:\n%s", path, why.c_str());
            PlatMessageBox(nullptr, text, "Quorvane", MB_OK | MB_ICONEXCLAMATION);
            return -1;
        }
        PlatInvalidateRect(cdidispwnd, nullptr, false);
        return 0;
    }
    default:
        return -1;
    }
}

} // namespace

ShellFileKind ShellKindOfFile(const char* path) {
    if (!path || !path[0]) return ShellFileKind::Unknown;
    unsigned char head[16] = {};
    long got = 0;
    if (PlatFile* f = PlatOpenRead(path)) {
        got = PlatRead(f, head, sizeof head);
        PlatClose(f);
    }
    if (got >= 12 && (std::memcmp(head, "FORM", 4) == 0 || std::memcmp(head, "CAT ", 4) == 0) &&
        std::memcmp(head + 8, "IMAG", 4) == 0)
        return ShellFileKind::Picture;
    if (got >= 13 && std::memcmp(head, "KZPROJECTFILE", 13) == 0) return ShellFileKind::Project;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (!dot || (slash && dot < slash)) return ShellFileKind::Unknown;
    for (const auto& k : kinds)
        if (k.extension && strcasecmp(dot, k.extension) == 0) return k.kind;
    return ShellFileKind::Unknown;
}

int ShellOpenFiles(WindowHandle hwnd, const char* const* paths, int count) {
    std::string chosen[sizeof kinds / sizeof kinds[0]];
    std::string unopened, unknown, unreadable;
    for (int i = 0; i < count; ++i) {
        if (!paths[i]) continue;
        const std::string path = Absolute(paths[i]);
        // Named with the system's reason, before its kind's reader would
        // say only that "a script" could not be opened.
        errno = 0;
        if (PlatFile* f = PlatOpenRead(path.c_str())) {
            PlatClose(f);
        } else {
            unreadable += "\n" + path + ": " + (errno ? std::strerror(errno) : "cannot be read");
            continue;
        }
        const ShellFileKind kind = ShellKindOfFile(path.c_str());
        bool placed = false;
        for (size_t k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
            if (kinds[k].kind != kind) continue;
            placed = true;
            if (chosen[k].empty())
                chosen[k] = path;
            else
                unopened += "\n" + path;
        }
        if (!placed) unknown += "\n" + path;
    }
    int opened = 0;
    for (size_t k = 0; k < sizeof kinds / sizeof kinds[0]; ++k)
        if (!chosen[k].empty() && OpenOne(hwnd, kinds[k].kind, chosen[k].c_str()) == 0) ++opened;
    std::string text;
    if (!unreadable.empty()) text += "Cannot open:" + unreadable;
    if (!unknown.empty())
        text += std::string(text.empty() ? "" : "\n\n") +
                "Not a script, menu, project or CD-i picture, or not readable:" + unknown;
    if (!unopened.empty())
        text += std::string(text.empty() ? "" : "\n\n") +
                "Only the first file of each kind is opened; not opened:" + unopened;
    if (!text.empty()) {
        // A box stays on the screen: a few thousand characters are enough.
        if (text.size() > 4000) text = text.substr(0, 4000) + "\n...";
        PlatMessageBox(hwnd, text.c_str(), "Quorvane", MB_OK | MB_ICONINFORMATION);
    }
    return opened;
}
