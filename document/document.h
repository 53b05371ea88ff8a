// SPDX-License-Identifier: GPL-3.0-or-later
// The record of a document the user edits (the Script Creator's script, the
// Menu Creator's menu): its edit history, its altered flag and the hook told
// when Undo or Redo would do something else. The document that owns a record
// hands it three callbacks over its content and keeps only those and its file
// commands; every change goes Begin, the change, Commit.
//
// One rule says whether a document holds work that would be lost: its flag
// was raised by an edit since it was last made fresh or saved, or its content
// is not what was last opened or saved, however it got there. The flag is the
// program's (scriptaltered, menualtered) and only a record writes it.
#pragma once

#include "document/history.h"
#include "platform/platform.h"

#include <cstddef>
#include <string>

class DocRecord {
  public:
    struct Callbacks {
        // The content as bytes, equal bytes for equal content (history.h).
        std::string (*snapshot)();
        // Puts a state back with the view to show it in, and refreshes
        // whatever shows the document.
        void (*restore)(const std::string& state, const DocHistory::View& view);
        // The selection and scroll position to keep with a state.
        DocHistory::View (*view)();
    };

    DocRecord(int* altered, Callbacks callbacks) : flag(altered), cb(callbacks) {}

    // Called whenever what Undo and Redo would do has changed.
    void SetHook(void (*hook)()) { notify = hook; }

    // An edit: name it, change the content, commit. always raises the flag
    // even when nothing changed (some editors' rules want that); an edit that
    // changed nothing is no step to undo. Commit says whether it was one.
    void Begin(const char* label);
    bool Commit(bool always);
    // Raises the flag where no edit was made.
    void Touch() { *flag = 1; }

    // Undo (back) or Redo: the state restored, the flag lowered when it is
    // the one last opened or saved and raised otherwise. 0, or -1 when there
    // was nothing to undo or redo.
    int Walk(bool back);
    bool CanUndo() const { return history.CanUndo(); }
    bool CanRedo() const { return history.CanRedo(); }
    // The names of the edits ("Cut Line"), "" when there is none.
    const char* UndoLabel() const { return history.UndoLabel().c_str(); }
    const char* RedoLabel() const { return history.RedoLabel().c_str(); }

    // The content was just opened or made new: no history, nothing altered.
    void Fresh();
    // The content was just written to its file.
    void Saved();
    // The rule above.
    bool Unsaved() const { return *flag != 0 || !history.AtSaved(); }

    // Before the document is replaced (New, Open): whether it may go. On
    // unsaved work asks question (Yes, No, Cancel, with icon); Yes calls
    // saveas, and only a document that was written, or given up with No,
    // may go.
    bool MayReplace(WindowHandle hwnd, const char* question, unsigned icon,
                    bool (*saveas)(WindowHandle hwnd)) const;

  private:
    void Notify() const {
        if (notify) notify();
    }

    DocHistory history;
    int* flag;
    Callbacks cb;
    void (*notify)() = nullptr;
};

// The questions every document's file commands ask alike.
// Save needs a name: without one it shows the note noname ("No name for
// script, use 'Save As'") and says false.
bool DocHasName(const char* name, const char* noname);
// "OK to overwrite NAME?": true for OK.
bool DocMayOverwrite(const char* name);
// A name kept for Save fits its slot whole, or the box saying so is shown
// and it is refused: cut, it would save over some other file.
bool DocNameFits(const char* name, size_t slotsize);
