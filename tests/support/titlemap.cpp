// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/titlemap.h"

#include "platform/textutil.h"
#include "project/prefs.h"

// Overwrites the path table in theprefs: the named pairs first, in order, then the remaining
// entries as others asks. At most PREFNUMPATHS pairs fit.
void MapTitle(std::initializer_list<std::pair<const char*, std::string>> entries,
              OtherEntries others) {
    int i = 0;
    for (const auto& [target, pc] : entries) {
        CopyField(theprefs.quopaths[i], PREFTEXTSIZE, target);
        CopyField(theprefs.pcpaths[i], PREFTEXTSIZE, pc.c_str());
        ++i;
    }
    for (; i < PREFNUMPATHS; ++i) {
        theprefs.quopaths[i][0] = theprefs.pcpaths[i][0] = '\0';
        if (others == OtherEntries::Unreachable) {
            // With one named pair, entry 1 becomes /x1/ standing for /nonexistent/x1/.
            FormatField(theprefs.quopaths[i], PREFTEXTSIZE, "/x%d/", i);
            FormatField(theprefs.pcpaths[i], PREFTEXTSIZE, "/nonexistent/x%d/", i);
        }
    }
}
