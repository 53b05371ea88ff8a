// SPDX-License-Identifier: GPL-3.0-or-later
// Script line records, the script buffer, timecodes and the state of the
// script being edited in the Script Creator.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One script line: seven NUL-terminated text slots at fixed offsets. Every
// module addresses lines through this layout, and script buffers are arrays
// of it, so it must stay exactly 700 bytes.
struct SCRIPTLINE {
    char start[20];     // offset 0
    char duration[20];  // offset 20
    char command[20];   // offset 40
    char filepath[200]; // offset 60
    char filename[40];  // offset 260
    char param1[200];   // offset 300
    char param2[200];   // offset 500
};
static_assert(sizeof(SCRIPTLINE) == 700, "line record layout");

constexpr int SCRIPTLINESIZE = 700;
constexpr int SCRIPTMAXLINES = 200;    // lines a script may use
constexpr int SCRIPTRECORDS = 201;     // the 201st record always stays empty
constexpr long SCRIPTBUFSIZE = 140700; // SCRIPTRECORDS * SCRIPTLINESIZE

// Script Creator state (shared with the main window and the script editor).
extern SCRIPTLINE* scriptlinept[SCRIPTMAXLINES];
extern int scriptlinemax;
extern int scriptlinenum;
extern int scriptlinecur;
extern int scriptaltered;
extern int iscompressed;
extern char scriptname[128];
extern SCRIPTLINE scriptcopyline;
extern SCRIPTLINE scripteditline;

// Timecodes: whole frames at 30 frames per second.
long ParseTime(const char* timept);
void RenderTime(char* destpt, long timeinframes); // destpt holds at least 20 bytes

void ClearScript(void* scrpt, size_t bytestoclear);
int CountScriptLines(const char* scrpt);
void CorrectTimesByDuration();
void CorrectTimesByStart(int startline);

// Hook the script editor installs so CountScriptLines can update its scroll
// bar; null until the editor exists.
extern void (*scriptcountlineshook)(int count);

// Script files.
// Set by the last read when the file held more lines than the buffer takes
// (the lines past them were dropped).
extern int scriptcut;
int LoadScript(const char* namept, char* destpt, long scrsize);
int ParseLoadScript(char* loadpt, char* destpt, long scrsize);
int SaveScript(const char* namept, const char* srcpt, int lines);

// How much of a file a load that worked took. The reader keeps what it
// read; this says whether that was all, so nothing is saved over the file
// without the user knowing.
enum ScriptReadStop {
    SCRIPTREAD_WHOLE,   // the whole file
    SCRIPTREAD_NOTTIME, // a line (fileline, from 1) does not begin with a timecode
    SCRIPTREAD_LF,      // lines end with LF: the file reads as one line
    SCRIPTREAD_CRLF,    // lines end with CR LF: the reading ends at line 2
    SCRIPTREAD_TOOMANY, // lines beyond SCRIPTMAXLINES
    SCRIPTREAD_BLANK,   // a blank line (fileline) with script lines after it
    SCRIPTREAD_NOLINE,  // not even the first line is a script line
    // Every line was read, but fields of some lost text (cut): the first
    // such line is fileline, and cut says which fields of each record.
    SCRIPTREAD_TOOLONG, // a field longer than its slot
    SCRIPTREAD_NUL,     // a NUL byte in a field, which ends its text there
    // The file was refused (the load returned -1):
    SCRIPTREAD_NOFILE,    // it could not be opened ("Unable to open script" was shown)
    SCRIPTREAD_TOOBIG,    // larger than the buffer
    SCRIPTREAD_FAILED,    // no memory, or a short read
    SCRIPTREAD_BACKWARDS, // line fileline starts before line prevline
};
// The fields of a record a read cut.
constexpr unsigned char SCRIPTCUT_COMMAND = 1;
constexpr unsigned char SCRIPTCUT_FILEPATH = 2;
constexpr unsigned char SCRIPTCUT_FILENAME = 4;
constexpr unsigned char SCRIPTCUT_PARAM1 = 8;
constexpr unsigned char SCRIPTCUT_PARAM2 = 16;
constexpr unsigned char SCRIPTCUT_NAME = SCRIPTCUT_FILEPATH | SCRIPTCUT_FILENAME;
struct SCRIPTREAD {
    int stop;  // ScriptReadStop
    int lines; // lines of the script read (up to the first empty record)
    // NOTTIME, NOLINE, BLANK, TOOLONG, NUL, BACKWARDS: the line of the file (from 1)
    int fileline;
    int prevline; // BACKWARDS: the script line before it in the file
    // SCRIPTCUT_* of each record, whatever stop says: a cut name names some
    // other file, and is never opened.
    unsigned char cut[SCRIPTMAXLINES];
};
// LoadScript, telling how far it got (read may be null).
int LoadScriptRead(const char* namept, char* destpt, long scrsize, SCRIPTREAD* read);
// "Only 2 of the lines of NAME were read: line 3 does not begin with a
// timecode", "Not all of NAME was read: line 4: field too long", or for a
// refused file "NAME was not opened: line 2 starts before line 1"; empty
// when the whole file was read.
void ScriptReadNote(const SCRIPTREAD* read, const char* name, char* out, size_t outsize);
// The Script Creator's Open after LoadScriptRead: a file read in part shows
// its note (title "Warning") and is remembered, so that the first SaveScript
// over it asks "Only N of the lines of NAME were read. Overwrite it with
// them?" (OK and Cancel; Cancel saves nothing and returns -1). A whole read
// forgets any earlier one.
// For a read that cut fields the question is "Not all of NAME was read.
// Overwrite it with what was?".
void ScriptOpenedInPart(const char* namept, const SCRIPTREAD* read);
// Whether the read took every line but cut fields (TOOLONG, NUL).
bool ScriptReadCutFields(const SCRIPTREAD* read);
// One record as the writer puts it in a file, its CR included, into out of
// outsize bytes (716 always do). Returns the length, or -1 when it does not fit.
long FormatScriptLine(const SCRIPTLINE* rec, char* out, long outsize);

// Comment lines of a script file (those beginning with ';', other than the
// compressed mark), which the records cannot hold. Entry i holds the comment
// lines that stood before line i, each with its CR; the entry after the last
// line's holds those after it. Playback and the Analysis never see them.
using ScriptComments = std::vector<std::string>;
// LoadScriptRead that also keeps the comment lines (comments may be null):
// comments gets one entry per line read and one more. quiet: a file that
// cannot be opened shows no box (read->stop says so), for a read nobody
// asked for (the file changed on disk).
int LoadScriptKeep(const char* namept, char* destpt, long scrsize, SCRIPTREAD* read,
                   ScriptComments* comments, bool quiet = false);
// SaveScript that writes the comment lines back where they stood; entries
// missing from comments count as none.
int SaveScriptKept(const char* namept, const char* srcpt, int lines,
                   const ScriptComments* comments);
