// SPDX-License-Identifier: GPL-3.0-or-later
// An edit history of whole snapshots, for the documents the user edits (a
// script, a menu). A document hands over its state as bytes in a form where
// equal bytes mean equal content; the history keeps the states one after
// another with the name of the edit between each two, and where the content
// stood when it was last opened or saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A state's bytes, built and read back field by field. A text slot counts up
// to its terminator, so what lies behind it never makes two states differ.
void DocPutNumber(std::string& s, uint32_t v);
void DocPutText(std::string& s, const char* p, size_t n);
void DocPutSlot(std::string& s, const char* slot, size_t size);
struct DocReader {
    const std::string& s;
    size_t pos = 0;
    uint32_t Number();
    std::string Text();
    // Into a slot of size bytes, cut to it, zero behind the text.
    void Slot(char* slot, size_t size);
};

class DocHistory {
  public:
    // The selection and scroll position to show with a state: a few numbers
    // whose meaning is the document's.
    using View = std::vector<int>;

    explicit DocHistory(size_t maxbytes = 32u << 20) : limit(maxbytes) {}

    // Forgets every step; state is the content just opened or made new,
    // which is also the saved one.
    void Reset(std::string state);
    // Before an edit: the content as it stands and what the user sees. A
    // content that differs from the current state (changed where no edit
    // was recorded) becomes the current state.
    void Begin(const char* label, std::string now, View view);
    // After the edit: false, and no step, when the content did not change.
    bool Commit(std::string after, View view);

    bool CanUndo() const { return at > 0; }
    bool CanRedo() const { return at + 1 < states.size(); }
    // The names of the edits Undo and Redo would take back or do again.
    const std::string& UndoLabel() const;
    const std::string& RedoLabel() const;
    // The state to restore, with the view of before the edit (Undo) or after
    // it (Redo); null when there is nothing to undo or redo.
    const std::string* Undo(View* view);
    const std::string* Redo(View* view);
    const std::string* Walk(bool back, View* view) { return back ? Undo(view) : Redo(view); }

    // The current state is what the file holds now.
    void MarkSaved() { saved = states.empty() ? std::string() : states[at]; }
    // Whether the current state is what was last opened or saved, however
    // the history got there. Before anything was opened there is nothing to
    // lose, which counts as saved.
    bool AtSaved() const { return states.empty() || states[at] == saved; }

    size_t Steps() const { return steps.size(); }
    size_t Bytes() const { return bytes; }

  private:
    struct Step {
        std::string label;
        View before, after;
    };
    void Trim();

    std::deque<std::string> states; // states[i + 1] follows states[i] by steps[i]
    std::deque<Step> steps;
    size_t at = 0;     // the current state
    std::string saved; // what the file holds
    size_t bytes = 0;  // of all states
    size_t limit;
    std::string pendinglabel;
    View pendingview;
};
