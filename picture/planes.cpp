// SPDX-License-Identifier: GPL-3.0-or-later
// The three picture planes: allocated whole at start-up, freed at shutdown.
#include "picture/display.h"
#include "platform/fault.h"

#include <cstdlib>
#include <cstring>

unsigned char* FrontPlane = nullptr;
unsigned char* BackPlane = nullptr;
unsigned char* ActualPlane = nullptr;

// Rows start on cache lines (1152 is a multiple of 64), so composition's
// vector stores never straddle two lines.
static unsigned char* AllocPlane() {
    if (PlatFaultShouldFail(PlatFault::Alloc)) return nullptr;
    void* p = std::aligned_alloc(64, PLANESIZE);
    if (p) std::memset(p, 0, PLANESIZE);
    return static_cast<unsigned char*>(p);
}

int AllocPlanes() {
    FreePlanes();
    FrontPlane = AllocPlane();
    BackPlane = AllocPlane();
    ActualPlane = AllocPlane();
    if (!FrontPlane || !BackPlane || !ActualPlane) {
        FreePlanes();
        return -1;
    }
    return 0;
}

void FreePlanes() {
    std::free(FrontPlane);
    std::free(BackPlane);
    std::free(ActualPlane);
    FrontPlane = BackPlane = ActualPlane = nullptr;
}
