// SPDX-License-Identifier: GPL-3.0-or-later
// The one switch through which tests make a call fail: the n-th open, read or
// write of a file, allocation, timer or font, once or from then on, counted
// so a test can tell whether its fault was reached at all.
#include "platform/fault.h"

namespace {

constexpr int KINDS = static_cast<int>(PlatFault::Any) + 1;

struct FaultPlan {
    int countdown = 0; // 0: none armed
    bool persistent = false;
    bool tripped = false;
};
FaultPlan faults[KINDS];
int faultshit = 0;

bool Hits(FaultPlan& p) {
    if (p.tripped) return true;
    if (p.countdown <= 0) return false;
    if (--p.countdown > 0) return false;
    if (p.persistent) p.tripped = true;
    return true;
}

} // namespace

void PlatInjectFault(PlatFault kind, int nth, bool persistent) {
    FaultPlan& p = faults[static_cast<int>(kind)];
    p.countdown = nth < 1 ? 1 : nth;
    p.persistent = persistent;
    p.tripped = false;
}

void PlatClearFaults() {
    for (FaultPlan& p : faults)
        p = FaultPlan{};
    faultshit = 0;
}

bool PlatFaultShouldFail(PlatFault kind) {
    // Both plans count this call, so an Any sweep and a plan of the kind
    // stay in step with what they were told.
    const bool own = kind != PlatFault::Any && Hits(faults[static_cast<int>(kind)]);
    const bool any = Hits(faults[static_cast<int>(PlatFault::Any)]);
    if (!own && !any) return false;
    PlatFaultFired(kind, ++faultshit);
    return true;
}

int PlatFaultCount() {
    return faultshit;
}

// Kept out of line and not folded away, so a breakpoint on it always stops.
__attribute__((noinline)) void PlatFaultFired(PlatFault kind, int count) {
    asm volatile("" : : "r"(static_cast<int>(kind)), "r"(count) : "memory");
}
