// SPDX-License-Identifier: GPL-3.0-or-later
// Author checks: the traps of a title that the Analysis does not look for,
// each told with its file and line, found by walking the title as the
// Analysis of an entire application does (branches, hotspots, timeouts).
// The report is CHECKS.TXT in the program's directory, beside ANALYSIS.TXT.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

// Every check, as X(ID, "tag"): the tag ends each finding's line of the
// report, so a script can pick the ones it cares about.
#define QV_AUTHOR_CHECKS(X)                                                                        \
    X(LASTLINE, "last-line")                                                                       \
    X(MENUNOWAIT, "menu-no-wait")                                                                  \
    X(HOTSPOTOUTSIDE, "hotspot-outside")                                                           \
    X(HOTSPOTCOVERED, "hotspot-covered")                                                           \
    X(MENUPICTURE, "menu-picture")                                                                 \
    X(TIMEOUTNOSCRIPT, "timeout-no-script")                                                        \
    X(SCRIPTNOTIMEOUT, "timeout-script-unused")                                                    \
    X(SOUNDFILE, "sound-file")                                                                     \
    X(SOUNDLONG, "sound-cut")                                                                      \
    X(UNREACHED, "unreached")                                                                      \
    X(BRANCHLOOP, "branch-loop")                                                                   \
    X(TEXTOUTSIDE, "text-outside")                                                                 \
    X(CODING, "picture-coding")

enum AuthorCheck {
#define QV_CHECK_ENUM(id, tag) CHK_##id,
    QV_AUTHOR_CHECKS(QV_CHECK_ENUM)
#undef QV_CHECK_ENUM
        CHK_COUNT
};
const char* AuthorCheckTag(int check);

struct CHECKFINDING {
    int check;        // CHK_*
    std::string file; // target path of the script or menu (the PC path outside the table)
    int line;         // line of the script (as the Script Creator counts) or menu file; 0 none
    std::string text;
};

// Walks the title from script (a PC path or a target path). -1 when script
// itself cannot be read; else 0 with the findings in file order of the walk.
int AuthorChecks(const char* script, std::vector<CHECKFINDING>* findings);

// One finding as a report line: "FILE:LINE: TEXT [tag]" ("FILE: ..." without
// a line).
std::string AuthorCheckLine(const CHECKFINDING& f);

// Runs the checks and writes CHECKS.TXT (CR LF line ends) in the program's
// directory: the number of findings, or -1 (with a message box titled
// "Quorvane: Author Checks") when the script cannot be read or the report
// not written. *reportpath gets the report's name.
int AuthorChecksReport(const char* script, std::string* reportpath);
// Analysis, Author Checks: the report of script, shown in the text viewer.
int AuthorChecksShow(const char* script);
