// SPDX-License-Identifier: GPL-3.0-or-later
// PlatMessageBox on its own, apart from the windowing core: the file layer
// warns through it, and a program that links the file layer without the
// core still gets its warnings shown (platform.h, PlatSetMessageSink).
#include "platform/platform.h"

static PlatMessageSink boxsink = nullptr;

void PlatSetMessageSink(PlatMessageSink sink) {
    boxsink = sink;
}

int PlatMessageBox(WindowHandle owner, const char* text, const char* title, unsigned flags) {
    return boxsink ? boxsink(owner, text, title, flags) : PlatClosedBoxAnswer(flags);
}
