// SPDX-License-Identifier: GPL-3.0-or-later
// The one fault switch for tests: the Nth call of a kind from now on fails,
// once or from then on (nth 1 is the next call). Opens count PlatOpenRead,
// PlatCanRead, PlatOpenWrite, PlatSaveBegin and whole-file reads; writes count
// PlatWrite, PlatFlush of a written file, PlatSaveWrite and PlatSaveCommit's
// rename; Alloc counts the buffers playback takes, the picture planes and
// every PlatNewArray, Timer PlatSetTimer, Font
// PlatCreateFont. Any counts every call of every kind, for a sweep over all of
// a body's failure points.
#pragma once

#include <cstddef>
#include <new>

enum class PlatFault { Open, Read, Write, Alloc, Timer, Font, Any };

void PlatInjectFault(PlatFault kind, int nth, bool persistent);
void PlatClearFaults(); // disarms everything and zeroes the count

// At a site that can fail, asked once per call (it consumes the countdown):
// true when this call is to fail.
bool PlatFaultShouldFail(PlatFault kind);

// How many calls failed by injection since PlatClearFaults.
int PlatFaultCount();

// Called with every injected failure, just before the failing site sees it:
// the place for a debugger's breakpoint ("break PlatFaultFired") when a sweep
// reports a fault number, whose stack is then the failing site's. count is
// the failure's number since PlatClearFaults, from 1.
void PlatFaultFired(PlatFault kind, int count);

// new (std::nothrow) T[n](), zeroed, that the fault switch can fail (Alloc):
// every buffer whose lack the program survives is taken so, and its "Not
// enough memory" path can be tested.
template <typename T> T* PlatNewArray(size_t n) {
    if (PlatFaultShouldFail(PlatFault::Alloc)) return nullptr;
    return new (std::nothrow) T[n]();
}
