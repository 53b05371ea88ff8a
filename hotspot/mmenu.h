// SPDX-License-Identifier: GPL-3.0-or-later
// One hotspot of a menu; shared by the Menu Creator and playback's menus.
#pragma once

#include <cstdint>

struct MMENU {
    uint16_t xpos1; // menu units: half plane pixels, 768 x 560 over the plane
    uint16_t ypos1;
    uint16_t xpos2;
    uint16_t ypos2;
    char menubranchto[256];
    uint8_t transparent;
    uint8_t activator; // 0x04 left down, 0x10 left up, 0x20 right down, 0x80 right up
    uint8_t returner;
    uint8_t padder;
};
static_assert(sizeof(MMENU) == 268, "hotspot record layout"); // 4 x 2 + 256 + 4 x 1

constexpr int MAXHOTSPOTS = 256;
constexpr uint8_t ACT_LDOWN = 0x04;
constexpr uint8_t ACT_LUP = 0x10;
constexpr uint8_t ACT_RDOWN = 0x20;
constexpr uint8_t ACT_RUP = 0x80;
