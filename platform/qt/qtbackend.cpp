// The Qt backend: real widgets mirroring the core's records.
#include "platform/core.h"

PlatBackendImpl* MakeQtBackend(int*, char**) { return nullptr; }
void FreeQtBackend() {}
