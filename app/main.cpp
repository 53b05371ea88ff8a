// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane: the desktop program on the Qt backend.
#include "app/shell.h"

#include "platform/platform.h"
#include "quorvane_version.h"

#include <QtGlobal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Our own options come out of argv before Qt sees it; Qt's own (such as
    // -platform) stay.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quorvane %s (Qt %s)\n", QUORVANE_VERSION, qVersion());
            return 0;
        }
        if (std::strcmp(argv[i], "--quit-after-start") == 0)
            shellquitafterstart = 1;
        else
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    if (PlatInit(PlatBackend::Qt, &argc, argv) != 0) return 1;
    const int code = WinMain();
    PlatShutdown();
    return code == -1 ? 1 : code;
}
