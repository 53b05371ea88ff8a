// quorvane: the desktop program on the Qt backend.
#include "app/shell.h"

#include "platform/platform.h"

int main(int argc, char** argv) {
    if (PlatInit(PlatBackend::Qt, &argc, argv) != 0) return 1;
    const int code = WinMain();
    PlatShutdown();
    return code == -1 ? 1 : code;
}
