// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/msglog.h"

// Keeps window messages in one global list, shared by the windows that use LogProc; LoggedCommands
// filters it.
std::vector<LoggedMsg> loggedmsgs;
std::function<void(WindowHandle, unsigned, WParam, LParam)> onloggedmsg;

LResult LogProc(WindowHandle w, unsigned msg, WParam wp, LParam lp) {
    // Logged before the hook runs, so the hook finds its message already in the list.
    loggedmsgs.push_back(LoggedMsg{w, msg, wp, lp});
    if (onloggedmsg) onloggedmsg(w, msg, wp, lp);
    if (msg == WM_PAINT || msg == WM_CLOSE) return PlatDefWindowProc(w, msg, wp, lp);
    return 0;
}

std::vector<std::pair<unsigned, unsigned>> LoggedCommands() {
    std::vector<std::pair<unsigned, unsigned>> v;
    // A wp of 0x00010005 gives the pair (5, 1).
    for (const LoggedMsg& m : loggedmsgs)
        if (m.msg == WM_COMMAND) v.emplace_back(LoWord(m.wp), HiWord(m.wp));
    return v;
}
