// The three picture planes: allocated whole at start-up, freed at shutdown.
#include "picture/display.h"

#include <cstdlib>

unsigned char* FrontPlane = nullptr;
unsigned char* BackPlane = nullptr;
unsigned char* ActualPlane = nullptr;

int AllocPlanes() {
    FreePlanes();
    FrontPlane = static_cast<unsigned char*>(std::calloc(PLANESIZE, 1));
    BackPlane = static_cast<unsigned char*>(std::calloc(PLANESIZE, 1));
    ActualPlane = static_cast<unsigned char*>(std::calloc(PLANESIZE, 1));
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
