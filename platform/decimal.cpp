// SPDX-License-Identifier: GPL-3.0-or-later
// Decimal numbers (see decimal.h).
#include "platform/decimal.h"

// Spelled out rather than left to isspace, so the locale has no say and a negative char needs no
// cast.
static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int ReadDecimal(const char* text, size_t len, DecimalOverflow policy, int64_t* value,
                size_t* used) {
    if (value) *value = 0;
    if (used) *used = 0;
    if (!text) return -1;
    size_t i = 0;
    while (i < len && text[i] && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < len && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A space after the sign also ends here: "- 5" gives -1 with *used still 0.
    if (i >= len || text[i] < '0' || text[i] > '9') return -1;
    // The magnitude is followed exactly modulo 2^32 for wrapping and held
    // just past every 32-bit limit otherwise, so no digit run can overflow.
    constexpr uint64_t HELD = UINT64_C(1) << 33;
    uint64_t wrapped = 0, held = 0;
    for (; i < len && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned d = static_cast<unsigned>(text[i] - '0');
        wrapped = (wrapped * 10u + d) & UINT64_C(0xFFFFFFFF);
        // Stops growing at 2^33 or above, at most 85899345919, so the signed copy fits and still
        // fails every range test.
        if (held < HELD) held = held * 10u + d;
    }
    // Set before the policy is applied, so a refused number still reports its length.
    if (used) *used = i;
    const int64_t v = negative ? -static_cast<int64_t>(held) : static_cast<int64_t>(held);
    int64_t result = 0;
    switch (policy) {
    case DEC_WRAP32:
        // "-1" gives 4294967295; the mask turns the 2^32 that "-0" yields back into 0.
        result = static_cast<int64_t>(negative ? (UINT64_C(0x100000000) - wrapped) & 0xFFFFFFFFu
                                               : wrapped);
        break;
    case DEC_CLAMP32:
        result = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v;
        break;
    case DEC_REFUSEINT32:
        if (v > INT32_MAX || v < INT32_MIN) return -1;
        result = v;
        break;
    case DEC_REFUSEUINT32:
        // "-0" passes, since v is then 0.
        if (v > static_cast<int64_t>(UINT32_MAX) || v < 0) return -1;
        result = v;
        break;
    }
    if (value) *value = result;
    return 0;
}

int64_t DecimalValue(const char* text, DecimalOverflow policy) {
    int64_t v = 0;
    // With SIZE_MAX only the text's own characters stop the scan; the status can be dropped
    // because failure leaves v at 0.
    ReadDecimal(text, SIZE_MAX, policy, &v);
    return v;
}
