// SPDX-License-Identifier: GPL-3.0-or-later
// Fault sweeps: a body run again and again with its first, second, third...
// failure point failing, until a run reaches none, so every failure path of
// the body is taken once.
#pragma once

#include "platform/fault.h"

#include <functional>
#include <string>

// The descriptors this process has open, for a check that a failure path
// closed what it opened.
int OpenDescriptorCount();

// Runs body with the n-th call of kind failing (once, or from then on when
// persistent), for n = 1, 2, ... until a run hits no fault; after each run
// that hit one, checks that no descriptor was left open and calls check(n).
// The final, fault-free run is the body's success path; check is not called
// for it. Returns the number of runs that hit a fault.
int FaultSweep(PlatFault kind, bool persistent, const std::function<void()>& body,
               const std::function<void(int n)>& check);

// The files of dir other than those named in keep (".qv" temporaries and the
// like), for a sweep's check that a failure left nothing behind.
std::string StrayFiles(const std::string& dir, std::initializer_list<const char*> keep);
