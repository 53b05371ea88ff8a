// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of decimal numbers in text: script parameters, menu files,
// project files and dialog boxes all go through it. What happens to a number
// too large for its field is the caller's explicit choice, never undefined.
#pragma once

#include <cstddef>
#include <cstdint>

enum DecimalOverflow {
    DEC_WRAP32,      // modulo 2^32, as 32-bit unsigned arithmetic: 0 .. 4294967295
    DEC_CLAMP32,     // held at INT32_MIN or INT32_MAX
    DEC_REFUSEINT32, // outside INT32_MIN .. INT32_MAX: no number
    DEC_REFUSEUINT32 // outside 0 .. UINT32_MAX: no number
};

// Reads white space (the C library's set), an optional sign and the digits
// that follow, from at most len characters of text (a NUL ends it sooner).
// Returns 0 with the value in *value, or -1 when no digit follows or the
// policy refuses the value (*value is then 0). *used, when given, is the
// number of characters read up to the last digit (0 when there is none).
int ReadDecimal(const char* text, size_t len, DecimalOverflow policy, int64_t* value,
                size_t* used = nullptr);

// The value of a NUL-terminated text under policy, 0 where there is no number.
int64_t DecimalValue(const char* text, DecimalOverflow policy);
