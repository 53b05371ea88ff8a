// SPDX-License-Identifier: GPL-3.0-or-later
// A document's file, watched (diskwatch.h).
#include "document/diskwatch.h"

void (*DocDiskWatch::notify)() = nullptr;

void DocDiskWatch::Follow(const char* name) {
    PlatUnwatchFile(watch);
    watch = 0;
    path = name ? name : "";
    if (!path.empty()) watch = PlatWatchFile(path.c_str(), Told, this);
    Set(Pending::None);
}

void DocDiskWatch::Saved() {
    PlatWatchFileSeen(watch);
    Set(Pending::None);
}

void DocDiskWatch::Told(int, const char*, PlatFileEvent event, void* context) {
    static_cast<DocDiskWatch*>(context)->Heard(event);
}

void DocDiskWatch::Heard(PlatFileEvent event) {
    if (event == PlatFileEvent::Deleted) {
        // What is on screen is now the only copy: Exit and New must ask.
        doc.Touch();
        Set(Pending::Deleted);
        return;
    }
    if (!doc.Unsaved() && read(path.c_str(), true) == 0) {
        doc.Saved();
        Set(Pending::None);
        return;
    }
    Set(Pending::Changed);
}

int DocDiskWatch::Reload() {
    if (pending != Pending::Changed) return -1;
    if (read(path.c_str(), false) != 0) return -1;
    doc.Saved();
    PlatWatchFileSeen(watch);
    Set(Pending::None);
    return 0;
}

void DocDiskWatch::KeepMine() {
    if (pending == Pending::None) return;
    // The file is not what the document holds, whatever Undo comes back to.
    doc.Touch();
    Set(Pending::None);
}

void DocDiskWatch::Set(Pending p) {
    if (p == pending) return;
    pending = p;
    if (notify) notify();
}
