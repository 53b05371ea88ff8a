// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the picture decoder: any bytes as a picture file, drawn at
// an offset and in a DYUV style taken from the input, into a plane with guard
// bytes on both sides that must stay untouched. The same bytes go through
// the survey behind quorvane-cli info.
#include "picture/display.h"
#include "picture/picinfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static constexpr size_t GUARD = 4096;
static constexpr unsigned char FILL = 0xC3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<unsigned char> mem(PLANESIZE + 2 * GUARD);
    static const std::vector<unsigned char> clean(PLANESIZE + 2 * GUARD, FILL);
    std::memcpy(mem.data(), clean.data(), mem.size());
    unsigned char* plane = mem.data() + GUARD;

    // Offsets and style from a hash of the input, so every file is also tried
    // off the plane's edges; the first case of each input is always (0, 0).
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    const int offsets[][2] = {
        {0, 0},
        {static_cast<int>(h % 800) - 400, static_cast<int>((h >> 10) % 600) - 300},
        {(h & 1) ? INT32_MAX - 5 : INT32_MIN + 5, (h & 2) ? 279 : -1}};
    dyuvstyle = static_cast<int>((h >> 20) % 5);

    // The header check alone decides the result.
    const bool valid = size >= 12 &&
                       (std::memcmp(data, "FORM", 4) == 0 || std::memcmp(data, "CAT ", 4) == 0) &&
                       std::memcmp(data + 8, "IMAG", 4) == 0;
    // An exact copy, so a read past the end shows as a heap overflow.
    std::vector<unsigned char> copy(data, data + size);
    for (const auto& o : offsets) {
        int rc = DisplayDecode(copy.empty() ? nullptr : copy.data(), static_cast<long>(size), plane,
                               o[0], o[1]);
        if (rc != (valid ? 0 : -1)) std::abort();
        if (std::memcmp(mem.data(), clean.data(), GUARD) != 0 ||
            std::memcmp(mem.data() + GUARD + PLANESIZE, clean.data(), GUARD) != 0)
            std::abort();
        if (!valid && std::memcmp(plane, clean.data(), PLANESIZE) != 0) std::abort();
    }
    dyuvstyle = 0;
    PicInfo info;
    std::string error;
    if (ReadPictureInfo(copy.empty() ? nullptr : copy.data(), static_cast<long>(size), &info,
                        &error) != valid)
        std::abort();
    return 0;
}
