// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer: names resolved without regard to case, listing passes,
// opens, whole-file reads, the safe save, the directory lock and directory
// listings. Apart from the boxes it shows on a failure (through the windowing
// layer's message box), it needs nothing of the windows, so a library that
// only reads and writes files includes this and not platform/platform.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Opening for reading resolves the name without regard to case, component by
// component, when the exact path does not exist: titles copied from discs have
// upper-case names while scripts name them in lower case.

// When only other spellings exist and there are several, none is guessed at:
// an open for reading fails with the box "Several files match PATH", and a
// save writes the name as given. Every open checks that it has a regular file
// before reading or writing (a pipe or a device fails at once, without
// blocking); a save follows symbolic links and replaces the file they name.

struct PlatFile;
// Resolves an existing file's real name into out. 0, or -1 when none exists
// (or several spellings do).
int PlatResolvePath(const char* path, char* out, size_t outsize);
bool PlatFileExists(const char* path); // with the case rule; not a directory
bool PlatDirExists(const char* path);  // with the case rule

// A listing pass: until it ends, each directory is read once and its listing
// used for every name looked up in it, without another look at the
// directory, so a missing name costs no system call. For work that reads a
// whole title and writes nothing into it (the analysis). Passes nest. Outside
// a pass a listing is used again only while its directory is unchanged.
void PlatBeginListingPass();
void PlatEndListingPass();
long PlatDirectoryListings(); // directories read so far, for tests and diagnostics

PlatFile* PlatOpenRead(const char* path); // null on failure
// A regular file that would open for reading (asked without opening it);
// counts as an open for the fault switch.
bool PlatCanRead(const char* path);
PlatFile* PlatOpenWrite(const char* path);            // create or truncate; null on failure
long PlatFileSize(PlatFile* f);                       // -1 on failure
long PlatRead(PlatFile* f, void* buf, long n);        // bytes read
long PlatWrite(PlatFile* f, const void* buf, long n); // bytes written
int PlatFlush(PlatFile* f);                           // 0 or -1
int PlatClose(PlatFile* f);                           // 0 or -1

// Reads a whole file of at most maxsize bytes into a new block (free it with
// PlatFreeBlock; a NUL follows the data). Returns 0; -1 when it cannot be opened (*toolarge false)
// or is larger than maxsize (*toolarge true), or the read fell short.
int PlatReadWholeFile(const char* path, long maxsize, unsigned char** data, long* size,
                      bool* toolarge);
void PlatFreeBlock(unsigned char* data);

// Safe save of a document: written to a temporary file beside the target
// (".qvXXXXXX", so any name the file system takes saves), flushed and synced,
// then renamed over it. A failed save never touches the previous file. The
// new file keeps the old one's owner and group where the process may set them
// and its permissions less set-uid and set-gid. A file with more than one
// hard link is written in place, after its content was copied aside, so every
// name sees the new text; a failure puts the old text back. A save
// interrupted by SIGINT, SIGTERM or SIGHUP removes its temporary file (see
// PlatRemoveTempFiles).
struct PlatSave;
PlatSave* PlatSaveBegin(const char* path);                // null when it cannot be created
long PlatSaveWrite(PlatSave* s, const void* buf, long n); // bytes written
// For writers that go back (a video's header): the new offset, or -1 when the
// output cannot seek (a pipe) or the offset is bad.
long long PlatSaveSeek(PlatSave* s, long long offset, int whence);
// A name the bytes written so far can be read back by (the temporary file,
// or the file written in place), or "" for a pipe or a device.
const char* PlatSaveReadBackPath(const PlatSave* s);
int PlatSaveCommit(PlatSave* s); // 0, or -1 (then the old file stays and s is freed)
void PlatSaveAbort(PlatSave* s); // drop the temporary file
// Why the last PlatSaveBegin or PlatSaveCommit failed, in a few words
// ("it is read-only", "it is a directory", "No space left on device", ...).
const char* PlatSaveFailure();
// The box of a failed save: text ("Error Saving script!"), and on the line
// below it the reason (PlatSaveFailure) where there is one.
void PlatSaveFailedBox(const char* text);
// Whole-buffer convenience: 0, or -1 with the old file untouched.
int PlatSaveFile(const char* path, const void* data, long size);
// The same for an output the program makes again whenever asked (a decoded
// picture, a snapshot): whole or absent, the old file untouched on failure,
// but not synced to the disk, which would cost more than making it.
int PlatExportFile(const char* path, const void* data, long size);
// Removes the temporary file of every save under way (and puts back the old
// text of a file being written in place). Async-signal-safe: for signal
// handlers. A save installs its own handler for SIGINT, SIGTERM and SIGHUP
// where the program left them at their defaults; a program with handlers of
// its own calls this before it ends on a signal.
void PlatRemoveTempFiles();

// The backup an in-place save keeps of the old text while it writes:
// ".NAME.qvsave" beside the file (a name too long for that is cut, with a
// hash of the whole name). It appears whole and synced before the first byte
// of the file changes and goes once the new text is synced; a save that
// finds it already there refuses rather than write over it.
std::string PlatSaveBackupName(const char* path);
// Whether a save of path was interrupted (killed, or the machine stopped):
// its backup is there, its name in *backup. The file may hold the earlier
// text, the new one, or part of the new one.
bool PlatInterruptedSave(const char* path, std::string* backup);
// Puts the earlier text back from the backup, written in place so every hard
// link sees it, after keeping what the file held as "NAME.damaged"; then
// removes the backup. 0, or -1 with the reason in PlatSaveFailure.
int PlatRestoreInterruptedSave(const char* path);

// Before the desktop opens a document: when a save of it was interrupted,
// says so and where the earlier text is, and offers to restore it (Yes), to
// open the file as it is (No) or not to open it (Cancel). False when it is
// not to be opened (Cancel, or a restore that failed, with its box).
bool PlatOfferInterruptedSave(const char* path);

struct stat;
// The permissions a file written under a name gets: those of the file it
// replaces (old, from stat) less set-uid and set-gid, or those of any new
// file (0666 less the umask) when old is null.
unsigned PlatWrittenFileMode(const struct stat* old);
// A save refuses a directory and a file without write permission (with a box
// saying so) and, unless allowed here, any existing file that is not a
// regular one. An output named on a command line that is a device or a pipe
// (/dev/null, /dev/stdout) is allowed: it is then written in place.
void PlatAllowDirectOutput(const char* path);

// While on, a save writes the name exactly as given, and looks for no other
// spelling of a name that does not exist yet: for many new outputs named
// after their inputs, where a search of the directory for each would be
// quadratic.
void PlatWriteExactNames(bool on);

// The box for a path that does not fit the buffer it must go into: its length
// and the limit. Paths are refused, never cut, since a cut path names some
// other file.
void PlatPathTooLong(const char* path, size_t limit);

// Takes the advisory lock of a program directory (dir ends with '/') for the
// rest of the process, in its file "quorvane.lock": 0 when held, 1 when
// another process holds it (wait false), -1 when the lock file cannot be
// made. A lock on another directory is let go first.
int PlatLockDirectory(const char* dir, bool wait);

// A directory's entries as the file dialogs list them: every name the file
// system holds, as its bytes, with a name to show (bytes that are not UTF-8
// shown as U+FFFD). Without "." and ".."; directories first, then by shown
// name without regard to case. -1 when dir cannot be read.
struct PlatDirEntry {
    std::string name;    // the bytes, to open it by
    std::string display; // UTF-8
    bool isdir;
};
int PlatListDirectory(const char* dir, std::vector<PlatDirEntry>* out);
// Whether name matches one of the ';'-separated wildcard patterns, without
// regard to case; "*.*" matches every name.
bool PlatNameMatches(const std::string& name, const std::string& patterns);

// The directory of the running executable, with a trailing '/'.
void PlatExecutableDir(char* out, size_t outsize);
// Where a helper program installed apart from the programs (in libexec)
// says it belongs: PlatExecutableDir gives dir from then on, so the data and
// modules found relative to the programs are found from it too.
void PlatSetExecutableDir(const char* dir);
