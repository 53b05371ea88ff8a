// SPDX-License-Identifier: GPL-3.0-or-later
// A document's file, watched for what someone else does to it while it is
// open: another editor's save, a copy over it, a deletion. A document with
// no unsaved work takes the disk's version at once, as one step of its
// record, so Undo brings back what was on screen; a document with unsaved
// work keeps it and says so (Pending), and its owner shows the choice:
// Reload (the disk's version, undoable) or Keep mine (the edits stay, and
// the next Save writes them). What the document writes itself is its own.
#pragma once

#include "document/document.h"

#include <string>

class DocDiskWatch {
  public:
    enum class Pending { None, Changed, Deleted };
    // Reads the file at path into the document as one step of its record
    // (Begin, the change, Commit) and keeps the view. quiet: a failure shows
    // no box (a file caught half-written comes again). 0, or -1 with the
    // document as it was.
    using Reader = int (*)(const char* path, bool quiet);

    DocDiskWatch(DocRecord& record, Reader reader) : doc(record), read(reader) {}

    // The document's file is now path (null or "": none), as just opened,
    // made new or saved under a name; nothing is pending.
    void Follow(const char* path);
    // The document has just written its file.
    void Saved();
    // Told when Pending changes, for whatever shows it.
    static void SetHook(void (*hook)()) { notify = hook; }

    Pending State() const { return pending; }
    const std::string& Path() const { return path; }
    // The choice offered while something is pending. Reload: 0, or -1 when
    // the file could not be read (the reason shown, the choice still open).
    int Reload();
    void KeepMine();

  private:
    static void Told(int watch, const char* file, PlatFileEvent event, void* context);
    void Heard(PlatFileEvent event);
    void Set(Pending p);

    DocRecord& doc;
    Reader read;
    std::string path;
    int watch = 0;
    Pending pending = Pending::None;
    static void (*notify)();
};
