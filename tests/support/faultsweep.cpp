// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/faultsweep.h"
#include "platform/fault.h"

#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>

// Takes a body through its failure points one run at a time and looks for what a failure leaves
// behind. FaultSweep arms the n-th fault, runs the body and compares descriptor counts from before
// and after; StrayFiles lists leftover directory entries for use in the check callback.
int OpenDescriptorCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        // The directory stream's own descriptor is listed too; it is in both counts, so comparing
        // them still works.
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

int FaultSweep(PlatFault kind, bool persistent, const std::function<void()>& body,
               const std::function<void(int n)>& check) {
    // Far more than any body here has; a body that never runs out of
    // failure points would otherwise hold the suite forever.
    constexpr int Limit = 100000;
    for (int n = 1; n <= Limit; ++n) {
        PlatClearFaults();
        const int fds = OpenDescriptorCount();
        PlatInjectFault(kind, n, persistent);
        body();
        const bool hit = PlatFaultCount() > 0;
        // Disarmed only after the hit was read, and before the counting and check, which must not
        // run into a persistent fault. With three failure points, run 4 hits nothing and 3 is
        // returned.
        PlatClearFaults();
        if (!hit) return n - 1;
        SCOPED_TRACE("fault " + std::to_string(n));
        EXPECT_EQ(OpenDescriptorCount(), fds) << "a descriptor was left open";
        check(n);
    }
    ADD_FAILURE() << "the sweep did not end after " << Limit << " faults";
    return Limit;
}

std::string StrayFiles(const std::string& dir, std::initializer_list<const char*> keep) {
    std::string stray;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            bool kept = false;
            for (const char* k : keep)
                kept = kept || std::strcmp(e->d_name, k) == 0;
            if (!kept) stray += std::string(stray.empty() ? "" : " ") + e->d_name;
        }
        closedir(d);
    }
    return stray;
}
