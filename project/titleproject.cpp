// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the project a title's file belongs to.
#include "project/titleproject.h"

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/textutil.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// A title keeps its scripts two levels down (DIR/h0/SCRIPTS/A.SCR) and its
// project in DIR or beside DIR: four levels cover both with room for one
// more folder of the author's.
constexpr int LEVELSUP = 4;

bool HasPrjExtension(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".prj") == 0;
}

} // namespace

bool ProjectMapsFile(const PREFSTR* prefpt, const char* pcpath) {
    if (!prefpt || !pcpath) return false;
    for (int i = 0; i < PREFNUMPATHS; ++i) {
        const char* q = prefpt->quopaths[i];
        const char* p = prefpt->pcpaths[i];
        if (!q || !p || q[0] != '/' || !p[0]) continue;
        std::string dir = p;
        if (dir.back() != '/') dir += '/';
        if (strncasecmp(pcpath, dir.c_str(), dir.size()) == 0) return true;
    }
    return false;
}

int FindTitleProject(const char* pcpath, char* out, size_t outsize) {
    if (!pcpath || pcpath[0] != '/') return -1;
    std::string dir = pcpath;
    char block[PREFBLOCKSIZE];
    PREFSTR prefs{};
    for (int level = 0; level < LEVELSUP; ++level) {
        const size_t slash = dir.find_last_of('/');
        if (slash == std::string::npos || slash == 0) break;
        dir.erase(slash);
        std::vector<PlatDirEntry> entries;
        if (PlatListDirectory((dir + '/').c_str(), &entries) != 0) continue;
        for (const PlatDirEntry& e : entries) {
            if (e.isdir || !HasPrjExtension(e.name)) continue;
            const std::string prj = dir + '/' + e.name;
            unsigned char* data = nullptr;
            long size = 0;
            bool toolarge = false;
            if (PlatReadWholeFile(prj.c_str(), PROJECTMAXFILE, &data, &size, &toolarge) != 0)
                continue;
            std::memset(block, 0, sizeof block);
            PointPrefs(&prefs, block);
            // The reader also sets the default duration; a look is no load.
            const int keepdur = scriptdefdur;
            const char* bad = ParseLoadProject(reinterpret_cast<const char*>(data), size, &prefs);
            scriptdefdur = keepdur;
            PlatFreeBlock(data);
            if (bad || !ProjectMapsFile(&prefs, pcpath)) continue;
            if (prj.size() >= outsize) continue;
            CopyField(out, outsize, prj.c_str());
            return 0;
        }
    }
    return -1;
}
