// SPDX-License-Identifier: GPL-3.0-or-later
// The script model: Script Creator state, timecodes and the routines that
// keep starts and durations of the edited script consistent.
#include "script/script.h"

#include "platform/textutil.h"

#include <cstdint>
#include <cstring>

// Turns timecode text into frame counts and back, and uses that pair to make the starts and
// durations of the edited script agree. The records are reached through this pointer table, and
// scriptlinemax limits how far the pass over all lines goes. That pass derives starts from
// durations, while the single-line correction derives one duration from two neighbouring starts.
// Both write the result back as text into the records' slots.
SCRIPTLINE* scriptlinept[SCRIPTMAXLINES];
int scriptlinemax = 0;
int scriptlinenum = 0;
int scriptlinecur = 0;
int scriptaltered = 0;
int iscompressed = 0;
int scriptcut = 0;
char scriptname[128];
SCRIPTLINE scriptcopyline;
SCRIPTLINE scripteditline;

void (*scriptcountlineshook)(int count) = nullptr;

// Largest frame count ParseTime accepts; it fits a 32-bit long, so the final cast loses nothing.
static constexpr int64_t TIMEMAX = 2147483647;
static constexpr long FRAMESPERSEC = 30;
static constexpr long FRAMESPERMIN = 1800;
static constexpr long FRAMESPERHOUR = 108000;

static bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Weighs digit groups from the right, so the last is frames however many are given: "1:02:15" is
// 15 + 2*30 + 1*1800 = 1875. Returns -1 for null, a foreign character, no digit or too large a
// value. Groups have no upper range, so "90" is 90 frames.
long ParseTime(const char* timept) {
    if (!timept) return -1;
    size_t len = 0;
    for (; timept[len]; ++len) {
        char c = timept[len];
        if (!IsDigit(c) && c != ':' && c != '.' && c != ' ') return -1;
    }
    static const int64_t weights[4] = {1, FRAMESPERSEC, FRAMESPERMIN, FRAMESPERHOUR};
    int64_t total = 0;
    size_t pos = len; // one past the character looked at next
    for (int group = 0; group < 4; ++group) {
        // A run of separators counts as one, so "1::05" reads like "1:05".
        while (pos > 0 && !IsDigit(timept[pos - 1]))
            --pos;
        if (pos == 0) {
            if (group == 0) return -1; // no digit at all
            break;
        }
        size_t digitsend = pos;
        while (pos > 0 && IsDigit(timept[pos - 1]))
            --pos;
        int64_t value = 0;
        for (size_t i = pos; i < digitsend; ++i) {
            value = value * 10 + (timept[i] - '0');
            // Checking after each digit keeps a long digit run from overflowing value.
            if (value > TIMEMAX) return -1;
        }
        total += value * weights[group];
        if (total > TIMEMAX) return -1;
        if (pos == 0) break;
    }
    return static_cast<long>(total);
}

void RenderTime(char* destpt, long timeinframes) {
    if (!destpt) return;
    // Hours take as many digits as they need; ten digits still fit a slot.
    static constexpr long maxhours = 9999999999L;
    long t = timeinframes < 0 ? 0 : timeinframes;
    long hours = t / FRAMESPERHOUR;
    if (hours > maxhours) {
        hours = maxhours;
        t = maxhours * FRAMESPERHOUR + FRAMESPERHOUR - 1;
    }
    long rest = t % FRAMESPERHOUR;
    long minutes = rest / FRAMESPERMIN;
    rest %= FRAMESPERMIN;
    long seconds = rest / FRAMESPERSEC;
    long frames = rest % FRAMESPERSEC;
    // Leading zero groups are dropped, but seconds stay: 45 frames give "01:15". ParseTime reads
    // the short forms back unchanged.
    if (hours != 0)
        FormatField(destpt, 20, "%02ld:%02ld:%02ld:%02ld", hours, minutes, seconds, frames);
    else if (minutes != 0)
        FormatField(destpt, 20, "%02ld:%02ld:%02ld", minutes, seconds, frames);
    else
        FormatField(destpt, 20, "%02ld:%02ld", seconds, frames);
}

void ClearScript(void* scrpt, size_t bytestoclear) {
    if (scrpt && bytestoclear) std::memset(scrpt, 0, bytestoclear);
}

// A record whose first byte is zero ends the script. The hook is told the count even for a null
// buffer, as 0.
int CountScriptLines(const char* scrpt) {
    int count = 0;
    if (scrpt)
        while (count < SCRIPTMAXLINES && scrpt[static_cast<size_t>(count) * SCRIPTLINESIZE] != 0)
            ++count;
    if (scriptcountlineshook) scriptcountlineshook(count);
    return count;
}

void CorrectTimesByDuration() {
    int lines = scriptlinemax;
    if (lines > SCRIPTMAXLINES) lines = SCRIPTMAXLINES;
    // An empty script stays empty: writing a start into its first record
    // would turn the end mark into a line without a command.
    if (lines <= 0 || !scriptlinept[0]) return;
    RenderTime(scriptlinept[0]->start, 0);
    // Each start is written before its own turn comes, so durations add up: "00:10" then "01:00"
    // put the third line at "01:10".
    for (int i = 0; i < lines; ++i) {
        SCRIPTLINE* line = scriptlinept[i];
        if (!line) return;
        long s = ParseTime(line->start);
        if (s < 0) s = 0;
        long d = ParseTime(line->duration);
        if (d < 0) {
            RenderTime(line->duration, 0);
            d = 0;
        }
        if (i + 1 < lines && scriptlinept[i + 1]) RenderTime(scriptlinept[i + 1]->start, s + d);
    }
}

// Changes only the duration of the line before startline; later lines keep their times.
void CorrectTimesByStart(int startline) {
    if (startline >= SCRIPTMAXLINES) return;
    if (startline <= 0) {
        if (scriptlinept[0]) RenderTime(scriptlinept[0]->start, 0);
        return;
    }
    SCRIPTLINE* prev = scriptlinept[startline - 1];
    SCRIPTLINE* line = scriptlinept[startline];
    if (!prev || !line) return;
    long p = ParseTime(prev->start);
    long s = ParseTime(line->start);
    long d = s - p;
    // A start earlier than the previous one gives duration zero; the start itself stays.
    RenderTime(prev->duration, d < 0 ? 0 : d);
}
