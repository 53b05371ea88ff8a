// SPDX-License-Identifier: GPL-3.0-or-later
// Differential fuzz target for the menu file reader: the Menu Creator's,
// playback's and the Analysis's rules read every input alike except where
// MENUREADRULES says they differ: numbers beyond 32 bits (wrapped or held),
// a file without a line end (refused by the Analysis) and a cut-off last
// hotspot (kept by the Analysis).
#include "hotspot/menuread.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Result {
    int rc;
    MENUREAD out;
    std::vector<MMENU> recs;
};

void ReadAs(const std::vector<char>& in, const MENUREADRULES& rules, Result* r) {
    r->recs.assign(MAXHOTSPOTS, MMENU{});
    r->rc = MenuRead(in.empty() ? nullptr : in.data(), static_cast<long>(in.size()), &rules,
                     &r->out, r->recs.data(), MAXHOTSPOTS);
}

// A run of ten digits or more among the words hotspot i was read from (up to
// the next hotspot's branch): a number that may not fit 32 bits, where
// wrapping and holding part ways. A line without its keywords makes a hotspot
// take its numbers from the next line, so the line end is no bound.
bool LongNumberIn(const std::vector<char>& in, const MENUREAD& r, int i) {
    const size_t from = static_cast<size_t>(r.branchword[i].at);
    const size_t to = i + 1 < r.count ? static_cast<size_t>(r.branchword[i + 1].at) : in.size();
    int run = 0;
    for (size_t k = from; k < to; ++k) {
        run = (in[k] >= '0' && in[k] <= '9') ? run + 1 : 0;
        if (run >= 10) return true;
    }
    return false;
}

bool SameShape(const MMENU& a, const MMENU& b) {
    return std::strcmp(a.menubranchto, b.menubranchto) == 0 && a.transparent == b.transparent &&
           a.returner == b.returner;
}

bool SameNumbers(const MMENU& a, const MMENU& b) {
    return a.xpos1 == b.xpos1 && a.ypos1 == b.ypos1 && a.xpos2 == b.xpos2 && a.ypos2 == b.ypos2 &&
           a.activator == b.activator;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 140700) return 0;
    const std::vector<char> in(data, data + size); // exact size: ASan sees a step past it
    static Result creator, playback, analysis;
    ReadAs(in, MENURULES_CREATOR, &creator);
    ReadAs(in, MENURULES_PLAYBACK, &playback);
    ReadAs(in, MENURULES_ANALYSIS, &analysis);

    if (creator.rc != playback.rc) std::abort();
    if (creator.rc != 0) {
        if (analysis.rc == 0) std::abort();
        return 0;
    }
    const bool hascr = std::memchr(in.data(), '\r', in.size()) != nullptr;
    if ((analysis.rc == 0) != hascr) std::abort();

    const MENUREAD& c = creator.out;
    const MENUREAD& p = playback.out;
    if (p.count != c.count || p.passedover != c.passedover || p.hastimeout != c.hastimeout ||
        std::strcmp(p.timeout, c.timeout) != 0 || p.timeoutret != c.timeoutret ||
        p.novideo != c.novideo || std::strcmp(p.video, c.video) != 0 || c.cut || p.cut)
        std::abort();
    for (int i = 0; i < c.count; ++i) {
        if (!SameShape(creator.recs[i], playback.recs[i])) std::abort();
        if (!SameNumbers(creator.recs[i], playback.recs[i]) && !LongNumberIn(in, c, i))
            std::abort();
    }

    if (analysis.rc != 0) return 0;
    const MENUREAD& a = analysis.out;
    // The Analysis may hold one more record: the cut-off last hotspot.
    const int extra = a.count - c.count;
    if (extra < 0 || extra > 1 || (extra == 1) != (a.cut == 1)) std::abort();
    if (extra == 0 && (a.hastimeout != c.hastimeout || std::strcmp(a.timeout, c.timeout) != 0))
        std::abort();
    for (int i = 0; i < c.count; ++i)
        if (!SameShape(creator.recs[i], analysis.recs[i]) ||
            !SameNumbers(creator.recs[i], analysis.recs[i]))
            std::abort();
    return 0;
}
