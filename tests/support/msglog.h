// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure the platform tests give their windows: it keeps every
// message it gets and hands it to what the test wants done with it.
#pragma once

#include "platform/platform.h"

#include <functional>
#include <utility>
#include <vector>

struct LoggedMsg {
    WindowHandle w;
    unsigned msg;
    WParam wp;
    LParam lp;
};
// Every message LogProc got, oldest first, until the test clears it.
extern std::vector<LoggedMsg> loggedmsgs;
// Called with each message after it was logged; may be empty.
extern std::function<void(WindowHandle, unsigned, WParam, LParam)> onloggedmsg;

// Logs the message; WM_PAINT and WM_CLOSE then get the default handling
// (the paint is validated, the window closed), every other message 0.
LResult LogProc(WindowHandle w, unsigned msg, WParam wp, LParam lp);

// The WM_COMMAND notifications logged, as (id, code) pairs.
std::vector<std::pair<unsigned, unsigned>> LoggedCommands();
