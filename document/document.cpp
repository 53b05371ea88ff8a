// SPDX-License-Identifier: GPL-3.0-or-later
// The record of an edited document (document.h).
#include "document/document.h"

#include "platform/files.h"

#include <cstring>

void DocRecord::Begin(const char* label) {
    history.Begin(label, cb.snapshot(), cb.view());
}

bool DocRecord::Commit(bool always) {
    // The history compares this snapshot with the state Begin took in, so a change made without
    // Begin is measured against an older state.
    const bool step = history.Commit(cb.snapshot(), cb.view());
    if (step || always) *flag = 1;
    if (step) Notify();
    return step;
}

int DocRecord::Walk(bool back) {
    DocHistory::View view;
    const std::string* state = history.Walk(back, &view);
    if (!state) return -1;
    // The flag is written after restore, so whatever the callback does to it is overwritten; the
    // hook runs last and finds content and flag in step.
    cb.restore(*state, view);
    *flag = history.AtSaved() ? 0 : 1;
    Notify();
    return 0;
}

void DocRecord::Fresh() {
    history.Reset(cb.snapshot());
    *flag = 0;
    Notify();
}

void DocRecord::Saved() {
    // Content changed where no edit saw it is what was written all the same.
    history.Begin(nullptr, cb.snapshot(), cb.view());
    // Copies the history's current state, which Begin has just brought level with the content;
    // marked first, outdated bytes could be stored and Unsaved() would stay true.
    history.MarkSaved();
    *flag = 0;
    Notify();
}

bool DocRecord::MayReplace(WindowHandle hwnd, const char* question, unsigned icon,
                           bool (*saveas)(WindowHandle hwnd)) const {
    if (!Unsaved()) return true;
    const int answer = PlatMessageBox(nullptr, question, "Warning", MB_YESNOCANCEL | icon);
    if (answer == IDNO) return true;
    // Cancel, or a saveas that returns false, keeps the document.
    return answer == IDYES && saveas(hwnd);
}

bool DocHasName(const char* name, const char* noname) {
    if (name && name[0]) return true;
    PlatMessageBox(nullptr, noname, "Note", MB_OK);
    return false;
}

bool DocMayOverwrite(const char* name) {
    const std::string ask = std::string("OK to overwrite ") + name + "?";
    return PlatMessageBox(nullptr, ask.c_str(), "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) ==
           IDOK;
}

bool DocNameFits(const char* name, size_t slotsize) {
    // The terminator needs a byte too: a slot of 16 takes 15 characters and refuses 16.
    if (std::strlen(name) < slotsize) return true;
    PlatPathTooLong(name, slotsize - 1);
    return false;
}
