// SPDX-License-Identifier: GPL-3.0-or-later
// Module ANALYSIS: checks one script, or every script reachable from it, for
// files that do not exist and for picture changes too close together, and
// writes the report ANALYSIS.TXT in the program's directory.
#pragma once

#include "platform/files.h"

constexpr int ANNAMESIZE = 100;        // a listed script name: 99 characters at most
constexpr long ANBUFSIZE = 140700;     // script buffer and menu buffer
constexpr long ANMENUMAXFILE = 140636; // the largest menu file the scan takes
constexpr int ANMINFRAMES = 20;        // picture changes closer than this are flagged

// One script of the list to analyse.
struct tagANITEM {
    tagANITEM* annext;
    char anscriptname[ANNAMESIZE];
};
using ANITEM = tagANITEM;

extern ANITEM* anfirst;
extern char* anscriptdata;
extern char* anmenudata;
extern PlatFile* anfpt;
extern int aniscomp;
// The counts of the last analysis: timing warnings, files not found, other
// warnings and errors.
extern int anwarnt;
extern int anwarne;
extern int anwarno;

// anscript is a PC path; anstyle 1 checks that script only, 0 follows every
// branch, hotspot and timeout. 0 once the report is written and shown, or -1
// (with a message box) when no report could be made.
int Analyse(const char* anscript, int anstyle);
// Appends script to the list at passlistpt (a new one-node list when null).
// Null when the name is already listed, is longer than 99 characters, or no
// memory can be had.
ANITEM* ANAdd(ANITEM* passlistpt, const char* script);
// Frees the list; returns how many nodes it had.
int ANFreeAll(ANITEM* listpt);
void ANCheckExists();
void ANCheckTiming();
// What the Analysis would say of each line of a script, without a report:
// out[i] gets ANLINE_TOOCLOSE when line i changes the picture fewer than
// ANMINFRAMES frames after the line before it did, ANLINE_MISSING when the
// file or script it names by a target path does not exist (or its name was
// cut by the read: cut may be null). recs holds `lines` records.
constexpr unsigned char ANLINE_TOOCLOSE = 1;
constexpr unsigned char ANLINE_MISSING = 2;
struct SCRIPTLINE;
void ANLineWarnings(const SCRIPTLINE* recs, int lines, const unsigned char* cut,
                    unsigned char* out);

// 1 when the command name is one of the picture-changing commands.
int ANCheckMatch(const char* matchpt);
