// SPDX-License-Identifier: GPL-3.0-or-later
// The edit history of whole snapshots (history.h).
#include "document/history.h"

#include "platform/textutil.h"

#include <cstring>
#include <utility>

namespace {
const std::string nolabel;
}

void DocPutNumber(std::string& s, uint32_t v) {
    // Low byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0.
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    s.append(b, 4);
}

void DocPutText(std::string& s, const char* p, size_t n) {
    DocPutNumber(s, static_cast<uint32_t>(n));
    s.append(p, n);
}

void DocPutSlot(std::string& s, const char* slot, size_t size) {
    const void* z = size ? std::memchr(slot, 0, size) : nullptr;
    // Without a terminator the last byte is left out, as a slot of 8 holds at most 7 characters of
    // text.
    const size_t n =
        z ? static_cast<size_t>(static_cast<const char*>(z) - slot) : (size ? size - 1 : 0);
    DocPutText(s, slot, n);
}

uint32_t DocReader::Number() {
    uint32_t v = 0;
    // Data that ends early leaves the missing high bytes zero.
    for (int i = 0; i < 4 && pos < s.size(); ++i, ++pos)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[pos])) << (8 * i);
    return v;
}

std::string DocReader::Text() {
    size_t n = Number();
    // A count larger than what is left is cut to the rest, so damaged data gives a short text and
    // pos stays within s.
    if (n > s.size() - pos) n = s.size() - pos;
    std::string t = s.substr(pos, n);
    pos += n;
    return t;
}

void DocReader::Slot(char* slot, size_t size) {
    // Read before the slot is checked, so the reader moves past the field even when there is
    // nowhere to put it.
    const std::string t = Text();
    if (!slot || size == 0) return;
    std::memset(slot, 0, size);
    CopyFieldN(slot, size, t.data(), t.size());
}

void DocHistory::Reset(std::string state) {
    states.clear();
    steps.clear();
    bytes = state.size();
    saved = state;
    states.push_back(std::move(state));
    at = 0;
}

void DocHistory::Begin(const char* label, std::string now, View view) {
    pendinglabel = label ? label : "";
    pendingview = std::move(view);
    if (states.empty()) {
        Reset(std::move(now));
        return;
    }
    if (states[at] != now) {
        // The state is replaced in place, so the steps on both sides of it stay and only the byte
        // total moves.
        bytes = bytes - states[at].size() + now.size();
        states[at] = std::move(now);
    }
}

bool DocHistory::Commit(std::string after, View view) {
    if (states.empty() || states[at] == after) return false;
    // A new edit ends every redo after the current state.
    while (states.size() > at + 1) {
        bytes -= states.back().size();
        states.pop_back();
    }
    // There is one step fewer than states. With 5 states and at = 2, states 3 and 4 go and 2 steps
    // stay; the pushes below then make 4 states and 3 steps.
    steps.resize(at);
    bytes += after.size();
    states.push_back(std::move(after));
    steps.push_back(Step{pendinglabel, pendingview, std::move(view)});
    ++at;
    Trim();
    return true;
}

// The oldest states go first; the current one always stays.
void DocHistory::Trim() {
    // With a limit of 100 and states of 40, 50 and 30 bytes, the first goes, leaving 80 and at =
    // 1. A single state over the limit stays.
    while (bytes > limit && at > 0) {
        bytes -= states.front().size();
        states.pop_front();
        steps.pop_front();
        --at;
    }
}

const std::string& DocHistory::UndoLabel() const {
    return CanUndo() ? steps[at - 1].label : nolabel;
}

const std::string& DocHistory::RedoLabel() const {
    return CanRedo() ? steps[at].label : nolabel;
}

const std::string* DocHistory::Undo(View* view) {
    if (!CanUndo()) return nullptr;
    if (view) *view = steps[at - 1].before;
    --at;
    // Points into the history's own storage, so it must be used before the history changes again.
    return &states[at];
}

const std::string* DocHistory::Redo(View* view) {
    if (!CanRedo()) return nullptr;
    // steps[at] leads from the current state to the next, so its view is taken before at moves.
    if (view) *view = steps[at].after;
    ++at;
    return &states[at];
}
