// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of menu files, for the Menu Creator, playback and the
// Analysis. A menu file is words separated by spaces and lines ended by
// carriage returns: "VIDEO picture", one hotspot a line ("REGION" or
// "TREGION", the branch target, "RETURN" or "NO_RETURN", "D_RECT" and five
// numbers), then "TIMEOUT script RETURN|NO_RETURN".
//
// The readers agree on the words and their order; where they differ, the
// difference is a field of MENUREADRULES, and each caller's rules are the
// constants below. tests/menus_test.cpp pins them in one table and
// fuzz/fuzz_menurules.cpp shows the readers differ nowhere else.
#pragma once

#include "hotspot/mmenu.h"
#include "platform/decimal.h"

struct MENUREADRULES {
    // How a coordinate or activator too large for 32 bits is held before the
    // record keeps its low 16 (or 8) bits.
    DecimalOverflow numbers;
    // Nonzero: a file without a single carriage return is no menu.
    int needlineend;
    // Nonzero: a hotspot cut off by the end of the data is still taken, with
    // the numbers it lacks as 0, when it had its "REGION"/"TREGION" word and
    // its branch target. Zero: such a hotspot is dropped.
    int keepcut;
};

// The Menu Creator: numbers wrap as 32-bit arithmetic does.
constexpr MENUREADRULES MENURULES_CREATOR = {DEC_WRAP32, 0, 0};
// Playback: numbers are held at the 32-bit limits.
constexpr MENUREADRULES MENURULES_PLAYBACK = {DEC_CLAMP32, 0, 0};
// The Analysis checks every branch a file names, so a cut-off last hotspot
// still counts; its numbers are never looked at.
constexpr MENUREADRULES MENURULES_ANALYSIS = {DEC_WRAP32, 1, 1};

// Where a word lies in the data; len 0 for a word that is not there.
struct MENUWORD {
    long at;
    long len;
};

// Why the reader stopped.
enum MenuReadEnd {
    MRE_TIMEOUT, // at the "TIMEOUT" line
    MRE_DATAEND, // the data ended first
    MRE_NOTAMENU // refused: the data does not begin with "VIDEO" (or has no line end)
};

struct MENUREAD {
    int novideo;     // the first line is "VIDEO /", or names no picture
    char video[128]; // the picture's target path otherwise, cut to the slot
    MENUWORD videoword;
    int videocut; // video is not the file's: too long, or a NUL split the line

    int count;                        // hotspots read into the records
    int passedover;                   // hotspot lines passed over because the table was full
    int cut;                          // the last record taken was cut off by the end (keepcut)
    MENUWORD branchword[MAXHOTSPOTS]; // each record's branch target, uncut
    int hastimeout;                   // a word beginning "TIMEOUT" was found
    char timeout[256];                // the timeout script cut to the slot, "" for "/" or none
    MENUWORD timeoutword;             // as written ("/" included)
    int timeoutret;
    MenuReadEnd end;
    long stoppedat; // offset of the data where reading stopped
    int stop;       // MenuReadStop: whether that was the whole file
    int lines;      // lines of the file read: the picture, the hotspots, the timeout
    int fileline;   // TOOLONG, NUL: the line of the file (from 1) of the first one
    // Nonzero for a record whose branch target is not the file's: too long
    // for its slot, or its line holds a NUL byte. Such a target is never
    // opened, since it could name some other script.
    unsigned char branchcut[MAXHOTSPOTS];
};

// How much of a file a read that worked took. The records keep what was
// read either way.
enum MenuReadStop {
    MENUREAD_WHOLE,
    MENUREAD_LF,        // a line feed in the file: its lines end with LF
    MENUREAD_CRLF,      // its lines end with CR LF
    MENUREAD_TOOMANY,   // hotspot lines beyond the table
    MENUREAD_NOTIMEOUT, // the data ended before a "TIMEOUT" line
    // Every line was read, but not every word whole (fileline):
    MENUREAD_TOOLONG, // a picture, branch or timeout longer than its slot
    MENUREAD_NUL,     // a NUL byte, which splits a word in two
};
// "Only 257 of the lines of NAME were read: it has more than 256 hotspots",
// "Not all of NAME was read: line 3: field too long"; empty for a whole read.
void MenuReadNote(const MENUREAD* read, const char* name, char* out, size_t outsize);

// Reads size bytes at data (not changed; no terminator needed) into at most
// maxrecords records and *out. Returns 0, or -1 when it is not a menu.
int MenuRead(const char* data, long size, const MENUREADRULES* rules, MENUREAD* out, MMENU* records,
             int maxrecords);
// Whether the read took every line but not every word whole (TOOLONG, NUL).
bool MenuReadCutFields(const MENUREAD* read);
