// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for playback's reader of menu files: any bytes must parse
// without reading or writing outside the data or the 256-record buffer, and
// what comes out must be sound (count in range, every text terminated, the
// records past the count untouched, the input left as it was).
#include "hotspot/mmenu.h"
#include "playback/pbmenu.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(PBMENUBUFSIZE)) return 0; // PBLoadMMenu refuses those
    // An exact-size copy, so ASan sees a read one byte past the data.
    std::vector<unsigned char> input(data, data + size);
    const std::vector<unsigned char> before = input;

    // The buffer is exactly the playback menu buffer, so an overrun is caught.
    std::vector<MMENU> menu(MAXHOTSPOTS);
    std::memset(menu.data(), 0xA5, menu.size() * sizeof(MMENU));
    // The timeout slot sits between two guard bands inside one block; ASan
    // would not see a write into them.
    unsigned char slot[16 + PBNAMESIZE + 16];
    std::memset(slot, 0xC3, sizeof slot);
    char* timeout = reinterpret_cast<char*>(slot + 16);

    int count = -1;
    const int r = PBParseMMenu(input.empty() ? nullptr : input.data(), static_cast<long>(size),
                               menu.data(), &count, timeout, PBNAMESIZE);
    if (input != before) std::abort();
    for (int i = 0; i < 16; ++i)
        if (slot[i] != 0xC3 || slot[16 + PBNAMESIZE + i] != 0xC3) std::abort();
    const bool isvideo = size >= 5 && std::memcmp(data, "VIDEO", 5) == 0;
    if (r != (isvideo ? 0 : -1)) std::abort();
    if (r != 0) {
        if (count != -1) std::abort();
        return 0;
    }
    if (count < 0 || count > MAXHOTSPOTS) std::abort();
    if (std::memchr(timeout, '\0', PBNAMESIZE) == nullptr) std::abort();
    for (int i = 0; i < count; ++i) {
        if (std::memchr(menu[i].menubranchto, '\0', sizeof menu[i].menubranchto) == nullptr)
            std::abort();
        if (menu[i].transparent > 1 || menu[i].returner > 1) std::abort();
    }
    for (int i = count; i < MAXHOTSPOTS; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&menu[i]);
        for (size_t j = 0; j < sizeof(MMENU); ++j)
            if (p[j] != 0xA5) std::abort();
    }
    return 0;
}
