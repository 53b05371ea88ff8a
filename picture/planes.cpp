// SPDX-License-Identifier: GPL-3.0-or-later
// The three picture planes: allocated whole at start-up, freed at shutdown.
#include "picture/display.h"
#include "platform/fault.h"

#include <sys/mman.h>

unsigned char* FrontPlane = nullptr;
unsigned char* BackPlane = nullptr;
unsigned char* ActualPlane = nullptr;

// Mapped from the kernel rather than the heap: a fresh mapping is page
// aligned (so rows start on cache lines, 1152 being a multiple of 64, and
// composition's vector stores never straddle two lines) and reads as zeros
// without the start-up writing 3 x 315 KB of them; a page is only made when
// it is first written.
static unsigned char* AllocPlane() {
    if (PlatFaultShouldFail(PlatFault::Alloc)) return nullptr;
    void* p = mmap(nullptr, PLANESIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
}

static void FreePlane(unsigned char* p) {
    if (p) munmap(p, PLANESIZE);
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
    FreePlane(FrontPlane);
    FreePlane(BackPlane);
    FreePlane(ActualPlane);
    FrontPlane = BackPlane = ActualPlane = nullptr;
}
