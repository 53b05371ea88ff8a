// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu's recent scripts and menus: the last eight opened or saved,
// most recent first, kept with the settings.
#include "app/shell.h"
#include "platform/files.h"

#include "platform/textutil.h"
#include "project/prefs.h"
#include "resources/app_res.h"

#include <string>
#include <vector>

namespace {

// Keeps the recent paths in memory, newest at the front, and copies them out to the settings and
// the File menu. ShellRecentLoad fills the list from the settings; adding a path or dropping a
// dead one changes the list first, then calls Store and Show so that all three agree.
std::vector<std::string> recent;

std::string Key(int i) {
    return "recent/" + std::to_string(i);
}

// Slots past the end of the list are written too, so a shortened list leaves no old path behind.
void Store() {
    for (int i = 0; i < RECENTFILES; ++i)
        PlatSetSettingText(Key(i).c_str(),
                           static_cast<size_t>(i) < recent.size() ? recent[i].c_str() : "");
}

// The item ids must run on from IDM_RECENT1 without a gap. "R&D.scr" at index 0 becomes "&1
// R&&D.scr".
void Show(WindowHandle hwnd) {
    for (int i = 0; i < RECENTFILES; ++i) {
        const bool have = static_cast<size_t>(i) < recent.size();
        std::string text;
        if (have) {
            // "&1 name": the number is the item's key; an '&' of the name is
            // no mnemonic.
            text = "&" + std::to_string(i + 1) + " ";
            for (char c : recent[i])
                text += c == '&' ? std::string("&&") : std::string(1, c);
        }
        PlatSetMenuItemText(hwnd, IDM_RECENT1 + i, have ? text.c_str() : nullptr);
        PlatShowMenuItem(hwnd, IDM_RECENT1 + i, have);
    }
}

} // namespace

void ShellRecentLoad(WindowHandle hwnd) {
    recent.clear();
    for (int i = 0; i < RECENTFILES; ++i) {
        const int n = PlatGetSettingText(Key(i).c_str(), nullptr, 0);
        if (n <= 0) continue;
        // One byte more than the length is for the terminator, which the resize below takes off
        // again.
        std::string path(static_cast<size_t>(n) + 1, '\0');
        PlatGetSettingText(Key(i).c_str(), path.data(), path.size());
        path.resize(static_cast<size_t>(n));
        recent.push_back(path);
    }
    Show(hwnd);
}

void ShellRecentAdd(WindowHandle hwnd, const char* path) {
    if (!path || !path[0]) return;
    const std::string p = path;
    // Erasing first moves a known path to the front instead of listing it twice. The match is
    // exact, so another spelling of the same file counts as a new entry.
    std::erase(recent, p);
    recent.insert(recent.begin(), p);
    if (recent.size() > static_cast<size_t>(RECENTFILES)) recent.resize(RECENTFILES);
    Store();
    Show(hwnd);
}

void ShellRecentOpen(WindowHandle hwnd, int id) {
    const int i = id - IDM_RECENT1;
    if (i < 0 || static_cast<size_t>(i) >= recent.size()) return;
    // A copy, because opening the file can reorder the list and the erase below removes the entry
    // while the message still needs its text.
    const std::string path = recent[static_cast<size_t>(i)];
    if (PlatFile* f = PlatOpenRead(path.c_str())) {
        PlatClose(f);
        const char* one[] = {path.c_str()};
        ShellOpenFiles(hwnd, one, 1);
        return;
    }
    recent.erase(recent.begin() + i);
    Store();
    Show(hwnd);
    char text[PATHBUFSIZE + 96];
    FormatField(text, sizeof text,
                "%s cannot be opened any more; it is removed from the recent files.", path.c_str());
    PlatMessageBox(hwnd, text, "Quorvane", MB_OK | MB_ICONEXCLAMATION);
}
