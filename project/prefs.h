// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences record, conversion between target (OS-9) paths and PC
// paths, and the file dialogs behind BrowseforFile.
#pragma once

#include "platform/platform.h"
#include "project/defaultkinds.h"

#include <cstddef>

constexpr int PREFTEXTSIZE = 128;   // every text of the record
constexpr int PREFBLOCKSIZE = 4096; // one zero-filled block holds all 27 texts
constexpr int PREFNUMPATHS = 8;
constexpr int PREFSLICES = 27;

// Paths handled by the conversions are at most 255 characters; their
// destinations hold PATHBUFSIZE bytes. Longer results are refused with -1.
constexpr int PATHMAXCHARS = 255;
constexpr int PATHBUFSIZE = 256;

// A field for each default-directory kind of QV_DEFAULT_KINDS: videopath,
// audiopath, scrptpath, menuspath, ..., the kind's key and "path" (every one:
// docs/generated-names.txt).
struct PREFSTR {
    char* quopaths[PREFNUMPATHS];
    char* pcpaths[PREFNUMPATHS];
#define QV_KIND_FIELD(key, ...) char* key##path;
    QV_DEFAULT_KINDS(QV_KIND_FIELD)
#undef QV_KIND_FIELD
    int mpegplay;
};

// The default-directory kinds in table order, for code that walks them.
struct PREFKIND {
    const char* key;       // the project file's word
    char* PREFSTR::*field; // the record's text
    int control;           // the Preferences dialog's box
};
constexpr int PREFKINDS = 11;
extern const PREFKIND prefkinds[PREFKINDS];
static_assert(2 * PREFNUMPATHS + PREFKINDS == PREFSLICES, "the record's 27 texts");

extern PREFSTR theprefs;
extern PREFSTR* qvioprefpt;
extern char* theprefsblock; // the 4096-byte block behind theprefs' texts

// Allocates and zero-fills the block, points the 27 texts at its slices and
// sets mpegplay to 1. Returns 0, or -1 when the block cannot be had.
int InitPrefs();
void FreePrefs();
// Points the 27 texts of a record at consecutive 128-byte slices of block
// (PREFBLOCKSIZE bytes), in field order; a null block leaves them null.
void PointPrefs(PREFSTR* prefpt, char* block);

int ParsePathToPC(const char* srcpt, char* destpt, char** qvpaths, char** pcpaths);
int ParsePathToOS9(const char* srcpt, char* destpt, char** qvpaths, char** pcpaths);
void MakeItLower(char* tolowerpt);
void MakeFilenameLower(char* filename);
// The PC directory a file dialog starts in for the default target directory
// targetdir, without its trailing '/'; defpname when no mapping covers it.
void BrowseStartDir(const char* targetdir, char* out, size_t outsize);
int BrowseforFile(WindowHandle hwnd, void* hinst, const char* dirname, char* filterstr,
                  char* savename, int savesize, int loadorsave);
// The Open (or Save As) dialog started in BrowseStartDir(targetdir), showing
// every file under the filter's name kind ("Scripts"). name gets the chosen
// path; false when cancelled.
bool BrowseFromTarget(WindowHandle hwnd, const char* targetdir, const char* kind, bool save,
                      char* name, int namesize);

// Project files.
extern int scriptdefdur;
void SaveProject(const char* prjname, PREFSTR* prefpt);
void LoadProject(const char* prjname, PREFSTR* prefpt);
// The program's project (projectname) is watched once read or written: a
// change on disk reads it again into theprefs, then calls this hook (the
// shell shows the new paths).
extern void (*projectreloadhook)();
// The reader and writer behind them, on text in memory. ParseLoadProject
// returns null, or the warning LoadProject shows (the record then unchanged).
// FormatProject returns the text's length, or -1 when it would not fit in
// outsize bytes with its terminator.
const char* ParseLoadProject(const char* data, long size, PREFSTR* prefpt);
long FormatProject(const PREFSTR* prefpt, int defdur, char* out, long outsize);
constexpr long PROJECTMAXFILE = 2048;  // the largest project file the reader takes
constexpr long PROJECTTEXTSIZE = 4096; // the writer's buffer

// The project file theprefs was last loaded from or saved as with success;
// empty before any. Preferences' Load and Save as start in its directory.
extern char projectname[PATHBUFSIZE];

// The program's own directory with a trailing '/'.
extern char defpname[256];
