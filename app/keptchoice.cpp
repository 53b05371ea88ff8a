// SPDX-License-Identifier: GPL-3.0-or-later
// Kept menu choices (keptchoice.h).
#include "app/keptchoice.h"

// Keeps an on or off choice as 1 or 0 under its key and sets the menu item's check mark to the
// value it returns.
bool KeptChoiceRead(WindowHandle hwnd, const char* key, bool first, int item) {
    const bool on = PlatGetSetting(key, first ? 1 : 0) != 0;
    PlatCheckMenuItem(hwnd, item, on);
    return on;
}

bool KeptChoiceFlip(WindowHandle hwnd, const char* key, int item, bool was) {
    const bool on = !was;
    PlatSetSetting(key, on ? 1 : 0);
    PlatCheckMenuItem(hwnd, item, on);
    return on;
}
