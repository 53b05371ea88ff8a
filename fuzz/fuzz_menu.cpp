// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the menu file parser: no read or write outside the data and the
// records it was given, every text terminated inside its slot, and a menu
// written out and read again gives the same menu.
#include "hotspot/menuread.h"
#include "menus/menued.h"

#include "platform/textutil.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kGuard = 0xCD;

bool Terminated(const char* slot, size_t size) {
    return std::memchr(slot, '\0', size) != nullptr;
}

bool Untouched(const MMENU& r) {
    static MMENU guard;
    static bool made = false;
    if (!made) {
        std::memset(&guard, kGuard, sizeof guard);
        made = true;
    }
    return std::memcmp(&r, &guard, sizeof r) == 0;
}

// What survives a save: a branch or timeout that is empty or ends in '/'
// comes back as "/" and "" respectively.
std::string SavedBranch(const char* b) {
    size_t n = std::strlen(b);
    return (n == 0 || b[n - 1] == '/') ? "/" : std::string(b);
}
std::string SavedTimeout(const char* t) {
    size_t n = std::strlen(t);
    return (n == 0 || t[n - 1] == '/') ? "" : std::string(t);
}

int Parse(const uint8_t* data, size_t size, int maxrecords, MENUREAD* out,
          std::vector<MMENU>* recs) {
    // Exactly the data, so ASan sees a step past it.
    std::vector<char> buf(data, data + size);
    // Guard records on both sides of the ones the parser may fill.
    std::vector<MMENU> slots(static_cast<size_t>(maxrecords) + 2);
    std::memset(slots.data(), kGuard, slots.size() * sizeof(MMENU));
    int rc = MenuRead(buf.empty() ? nullptr : buf.data(), static_cast<long>(size),
                      &MENURULES_CREATOR, out, slots.data() + 1, maxrecords);
    if (!Untouched(slots.front()) || !Untouched(slots.back())) std::abort();
    if (rc != 0) return rc;
    if (out->count < 0 || out->count > maxrecords) std::abort();
    if (!Terminated(out->video, sizeof out->video) ||
        !Terminated(out->timeout, sizeof out->timeout))
        std::abort();
    // Records past the count are untouched.
    for (int i = out->count; i < maxrecords; ++i)
        if (!Untouched(slots[static_cast<size_t>(i) + 1])) std::abort();
    recs->assign(slots.begin() + 1, slots.begin() + 1 + out->count);
    for (const MMENU& r : *recs) {
        if (!Terminated(r.menubranchto, sizeof r.menubranchto)) std::abort();
        if (r.transparent > 1 || r.returner > 1) std::abort();
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(MENUFILEMAX)) return 0;
    static bool started = false;
    if (!started) {
        if (StartMMenu() != 0) std::abort();
        started = true;
    }

    // A small table too, so the full-table path is taken often.
    MENUREAD small;
    std::vector<MMENU> smallrecs;
    Parse(data, size, 3, &small, &smallrecs);

    MENUREAD parsed;
    std::vector<MMENU> recs;
    if (Parse(data, size, MAXHOTSPOTS, &parsed, &recs) != 0) return 0;

    // Put the parse into the menu in memory, write it as a file and read
    // that back.
    for (size_t i = 0; i < recs.size(); ++i)
        std::memcpy(mmenulinept[i], &recs[i], sizeof(MMENU));
    numhotspots = parsed.count;
    CopyField(menuvideo, sizeof menuvideo, parsed.novideo ? "" : parsed.video);
    CopyField(timeoutname, sizeof timeoutname, parsed.timeout);
    timeoutreturn = parsed.timeoutret;
    std::string text;
    char line[MENULINEMAX];
    for (int n = 0;; ++n) {
        int len = MEFormatLine(n, line, sizeof line);
        if (len < 0) break;
        if (len >= MENULINEMAX - 1) std::abort(); // a line was cut
        text.append(line, static_cast<size_t>(len));
    }

    MENUREAD again;
    std::vector<MMENU> recs2;
    if (Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), MAXHOTSPOTS, &again,
              &recs2) != 0)
        std::abort();
    if (again.count != parsed.count || again.novideo != (parsed.novideo || parsed.video[0] == '\0'))
        std::abort();
    if (!again.novideo && std::strcmp(again.video, parsed.video) != 0) std::abort();
    if (again.timeout != SavedTimeout(parsed.timeout) || again.timeoutret != parsed.timeoutret)
        std::abort();
    for (size_t i = 0; i < recs.size(); ++i) {
        const MMENU& a = recs[i];
        const MMENU& b = recs2[i];
        if (a.xpos1 != b.xpos1 || a.ypos1 != b.ypos1 || a.xpos2 != b.xpos2 || a.ypos2 != b.ypos2 ||
            a.activator != b.activator || a.transparent != b.transparent ||
            a.returner != b.returner || SavedBranch(a.menubranchto) != b.menubranchto)
            std::abort();
    }
    return 0;
}
