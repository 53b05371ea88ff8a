// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded text copies into fixed slots. Every write into a fixed text buffer
// goes through these, so an overlong text is cut to the slot and always
// terminated. Test builds poison the whole slot first, so a missing
// terminator or a wrong slot size shows at once.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

inline void PoisonField(char* dst, size_t dstsize) {
#if defined(QUORVANE_TEST_BUILD)
    if (dst && dstsize) std::memset(dst, 0xAB, dstsize);
#else
    (void)dst;
    (void)dstsize;
#endif
}

// Copies src into dst of dstsize bytes, cut to dstsize - 1 characters.
// Returns the number of characters copied.
inline size_t CopyField(char* dst, size_t dstsize, const char* src) {
    if (!dst || dstsize == 0) return 0;
    if (!src) src = "";
    size_t n = std::strlen(src);
    if (n > dstsize - 1) n = dstsize - 1;
    std::memmove(dst + 0, src, n); // src may lie inside dst's slot
    PoisonField(dst + n, dstsize - n);
    dst[n] = '\0';
    return n;
}

// Copies at most srclen characters of src.
inline size_t CopyFieldN(char* dst, size_t dstsize, const char* src, size_t srclen) {
    if (!dst || dstsize == 0) return 0;
    size_t n = 0;
    if (src)
        while (n < srclen && src[n])
            ++n;
    if (n > dstsize - 1) n = dstsize - 1;
    if (n) std::memmove(dst, src, n);
    PoisonField(dst + n, dstsize - n);
    dst[n] = '\0';
    return n;
}

// snprintf into a slot; returns the length written (cut to the slot).
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
inline size_t
FormatField(char* dst, size_t dstsize, const char* fmt, ...) {
    if (!dst || dstsize == 0) return 0;
    va_list ap;
    va_start(ap, fmt);
    int r = std::vsnprintf(dst, dstsize, fmt, ap);
    va_end(ap);
    if (r < 0) {
        dst[0] = '\0';
        return 0;
    }
    size_t n = static_cast<size_t>(r) < dstsize ? static_cast<size_t>(r) : dstsize - 1;
    return n;
}
