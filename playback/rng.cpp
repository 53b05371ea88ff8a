// SPDX-License-Identifier: GPL-3.0-or-later
// Playback's own pseudo-random numbers, 0 to 32767: the sample generator of
// the C standard, so a seeded playback draws the same numbers everywhere,
// whatever the C library does with rand().
#include "playback/playbk.h"

static uint32_t rngnext = 1;
static bool rngfixed = false;
static uint32_t rngfixedseed = 0;

void PlaybkSeedRandom(uint32_t seed) {
    rngnext = rngfixed ? rngfixedseed : seed;
}

int PlaybkRandom() {
    rngnext = rngnext * 1103515245u + 12345u; // unsigned: wraps by definition
    return static_cast<int>((rngnext / 65536u) % 32768u);
}

void PlaybkFixSeed(bool fixed, uint32_t seed) {
    rngfixed = fixed;
    rngfixedseed = seed;
    if (fixed) rngnext = seed;
}

uint32_t PlaybkRandomState() {
    return rngnext;
}

void PlaybkSetRandomState(uint32_t state) {
    rngnext = state;
}
