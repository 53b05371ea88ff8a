// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli: what every subcommand shares. The subcommands themselves are
// the rows of cli/commands.h; their arguments are the bytes given, whatever
// the locale, so every name the file system holds comes back exactly.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// args[0] is "quorvane-cli NAME"; the rest are the subcommand's own.
using CliArgv = std::vector<std::string>;

// One option of a subcommand: --name (and -s when shortname is set), with a
// value (--name VALUE, --name=VALUE, -sVALUE, -s VALUE) or without. A value
// given more than once keeps every value; Value gives the last.
struct CliOption {
    const char* name;
    char shortname = 0;
    bool value = false;
};

// The arguments of one subcommand after CliParse.
class CliArgs {
  public:
    CliArgs(const char* cmdname, const char* helptext) : name(cmdname), help(helptext) {}
    const char* name; // "play"
    const char* help; // printed by --help
    std::vector<std::string> positional;
    bool IsSet(const char* option) const { return values_.count(option) != 0; }
    std::string Value(const char* option) const;
    std::vector<std::string> Values(const char* option) const;
    std::string Positional(size_t i) const { return i < positional.size() ? positional[i] : ""; }

  private:
    friend int CliParse(CliArgs&, const CliArgv&, std::initializer_list<CliOption>, int, int,
                        const char*);
    std::map<std::string, std::vector<std::string>> values_;
};

// Parses args with getopt_long: long options, --opt=value, "--" ends the
// options, -h and --help print the help and give 0. Returns -1 when the
// subcommand goes on; otherwise the status to exit with: 0 after --help, 2
// after wrong usage (CliUsage), also when there are fewer than `fewest` or
// more than `most` positional arguments (most < 0: no limit); countproblem
// then says what was expected.
int CliParse(CliArgs& cli, const CliArgv& args, std::initializer_list<CliOption> options,
             int fewest, int most, const char* countproblem = nullptr);
// A decimal number that is the whole of text (an optional '-', digits; no
// spaces, no '+'), from lo to hi. Read digit by digit in a wider type than
// any limit, so no value typed can overflow on the way. False for anything
// else, *out then untouched.
bool CliNumber(const std::string& text, long long lo, long long hi, long long* out);
// "A,B": two numbers, each from lo to hi.
bool CliNumberPair(const std::string& text, long long lo, long long hi, long long* a, long long* b);

// Wrong usage: "quorvane-cli NAME: PROBLEM" and "Try 'quorvane-cli NAME
// --help'" on standard error. Returns 2.
int CliUsage(const CliArgs& cli, const std::string& problem);

// Message boxes of the engine go to this stream as "TITLE: TEXT" and are
// answered with OK (or Cancel where there is no OK). Returns the driver so a
// subcommand can look at what was shown.
class ScriptedDriver;
enum class CliBoxStream { Stdout, Stderr };
ScriptedDriver* CliInstallDriver(CliBoxStream stream);

// defpname from --home, with a trailing '/'. The program directory found at
// start-up stays when home is empty.
void CliSetHome(const std::string& home);

// Loads the path table: the project file named (--project), else, when
// named is empty, PROJECTS/DEFAULT.PRJ of the program directory when there
// is one. Returns 0 (also when there was nothing to load), or -1 when
// loading showed a box, with the project's path in *path.
int CliLoadProject(const std::string& named, ScriptedDriver* driver, std::string* path);

// A file named as play names its SCRIPT: a target path (/h0/...) is taken
// through the path table when it maps to a file that exists; any other name
// is returned as it is (engine only).
std::string CliTitleFile(const std::string& name);

// Without a project named on the command line: a file that lies outside
// every directory the loaded table maps is seen through its title's
// project (FindTitleProject), said on standard error. 0, or -1 when that
// project did not load.
int CliTitleProject(const char* cmdname, bool projectnamed, const std::string& file,
                    ScriptedDriver* driver);

// The options of a subcommand that walks a title from one SCRIPT (analyse,
// check): SCRIPT, --project and --home must not be empty, and neither
// SCRIPT nor the project may be a file whose last save was interrupted.
// -1 to go on, else the status to exit with.
int CliTitleArgs(const CliArgs& cli);

// The title a subcommand reads from its SCRIPT (cli.Positional(0)): the home
// from --home, message boxes to standard error, the project named
// (--project) or the default one, SCRIPT through the path table and made
// absolute, and without --project its own title's project
// (CliTitleProject). A default project that does not load leaves the table
// empty; one named on the command line must load. False when the project
// named or the title's project did not load; else true with the script's
// path in *script.
bool CliOpenTitle(const CliArgs& cli, std::string* script);

// A path made absolute against the current directory, bytes kept. The
// picture loader looks for the extension's dot from index 2 on (as titles'
// paths need), so a bare "a.dyv" must reach it as "/cwd/a.dyv".
std::string CliAbsolute(const std::string& path);

// A file a subcommand opens whose last save was interrupted (the save's
// backup is beside it, cli's option --ignore-interrupted-save not given):
// says so, and where the earlier text is, and gives 1; else -1 to go on.
// The option belongs to every subcommand that opens a document.
constexpr CliOption CLIIGNOREINTERRUPTED{"ignore-interrupted-save"};
int CliRefuseInterrupted(const CliArgs& cli, const std::string& file);

// "-" names standard input or output wherever a subcommand reads or writes
// a file.
inline bool CliIsStdio(const std::string& name) {
    return name == "-";
}
// Reads all of standard input (at most maxsize bytes). False with the
// reason in *why.
bool CliReadStdin(long maxsize, std::string* data, std::string* why);
// Writes data to standard output and flushes it. False on a write error.
bool CliWriteStdout(const void* data, size_t size);

// A private temporary file, removed when the object goes: how standard input
// reaches a reader that takes a file name, and how a writer that takes a
// file name reaches standard output.
class CliTempFile {
  public:
    CliTempFile() = default;
    ~CliTempFile();
    CliTempFile(const CliTempFile&) = delete;
    CliTempFile& operator=(const CliTempFile&) = delete;
    // Makes the file (empty). False with the reason in *why.
    bool Create(std::string* why);
    // Makes the file holding data.
    bool CreateWith(const std::string& data, std::string* why);
    const std::string& path() const { return path_; }
    // The whole file's bytes to standard output.
    bool CopyToStdout(std::string* why) const;

  private:
    std::string path_;
};

// The whole of the file `name`, or of standard input for "-" (at most
// maxsize bytes). False with the reason in *why.
bool CliReadInput(const std::string& name, long maxsize, std::string* data, std::string* why);
// A reader that takes a file name gets *path: name itself, or for "-" a
// temporary file holding standard input. False after telling why.
bool CliInputPath(const std::string& name, CliTempFile* temp, std::string* path);

// Writes data to the file named `name` through the file layer (whole or not
// at all), or to standard output for "-". A device or a pipe named there
// (/dev/null, /dev/stdout) is written in place. False on failure.
bool CliWriteOutput(const std::string& name, const void* data, long size);
// As CliWriteOutput for a document the user keeps (PlatSaveFile: a file
// replaced keeps its permissions).
bool CliSaveOutput(const std::string& name, const void* data, long size);

// Every failure quorvane-cli tells has one form: "quorvane-cli: FILE: REASON"
// on standard error, with the system's reason where there is one ("-" is
// told as standard input); with an empty file, "quorvane-cli: REASON".
// Wrong usage has its own (CliUsage).
void CliFail(const std::string& file, const std::string& reason);
// The same for a file written: "-" is told as standard output.
void CliFailWrite(const std::string& file, const std::string& reason);
// Why the file at path cannot be read ("No such file or directory", "Is a
// directory", "not a regular file"), or "" when it can.
std::string CliReadProblem(const std::string& path);
// Why loading the file at path failed: CliReadProblem's reason when there
// is one, else the text of the last message box shown since `shown` boxes,
// else fallback.
std::string CliLoadProblem(const std::string& path, const ScriptedDriver* driver, size_t shown,
                           const char* fallback);
// Why the last write of file failed: through the file layer, or to
// standard output for "-".
std::string CliWriteProblem(const std::string& file);
// Whether a failure of standard output was told already (CliFailWrite).
bool CliStdoutFailureTold();

// Why the picture loader refused the file at path: "No such file or
// directory", "no extension ...", "not a picture file: ...".
std::string CliPictureProblem(const std::string& path);

// Draws a CD-i picture file (or "-") into the plane at x,y, and gives the
// picture's own size (held to the plane's) when width is set; 0, or 1 after
// telling why (CliFail). A relative name is made absolute first. A name
// without an extension the loader can use (none, or .rl3) is read as the
// file itself, its coding taken from its header.
int CliLoadPicture(const std::string& picture, unsigned char* plane, int x, int y, int* width,
                   int* height);
// Whether a file is a menu (its first line begins with VIDEO).
bool CliIsMenuFile(const std::string& path);
// A menu's picture with its hotspots outlined (engine only). False, with
// the reason in *why, when the menu did not load whole or its picture did
// not load: a picture of some other menu is no thumbnail of it.
bool CliMenuPlane(const std::string& path, std::vector<unsigned char>* plane, std::string* why);

// Many files in one call: job(i) for every i below count, spread over
// `workers` processes that each take the next file as they finish one (the
// job prints its own messages). A progress line "VERB N of COUNT" goes to a
// terminal once the work has taken a second. Returns the worst status.
int CliRunBatch(const char* verb, size_t count, int workers, const std::function<int(size_t)>& job);
// -j's value: a number of workers from 1 to 256, or for "" one per core;
// -1 for anything else.
int CliWorkers(const std::string& value);
// Where many inputs go: a directory is a name ending in '/'. A plain name
// that is a directory stays an output the file layer refuses, as every
// writer does.
bool CliIsDirectory(const std::string& name);
// Makes the directory of outputs when it is missing. False with errno set.
bool CliMakeDirectory(const std::string& dir);
// Writes one output of many into a directory: write(name) through the file
// layer, under the exact name (the outputs are named exactly after their
// inputs; looking for a variant in another case would scan the directory for
// each new file, quadratic, holding it against the other workers). As every
// save, under a temporary name renamed when whole: an interrupted batch leaves
// no empty or partial file under an output's name.
bool CliWriteNamed(const std::string& path, const std::function<bool(const std::string&)>& write);
// DIR/BASE.EXT for an input: its last component without its extension.
std::string CliOutputName(const std::string& dir, const std::string& input, const char* ext);
// The names of many outputs in one directory, each held by the first input
// that gets it: a later input of the same name would overwrite that output,
// so Claim tells it ("DIR/NAME.EXT is already written for FIRST", CliFail on
// the later input) and gives false; that input then fails without being read.
class CliOutputClaims {
  public:
    explicit CliOutputClaims(const std::vector<std::string>& inputs) : inputs_(inputs) {}
    bool Claim(const std::string& output, size_t input);

  private:
    const std::vector<std::string>& inputs_;
    std::map<std::string, size_t> claimed_;
};
// The encoders once their options are read: the inputs (cli.positional) to
// OUT, one file, or many into the directory OUT/ under their own names with
// the extension ext, over `workers` processes (CliRunBatch).
// encode(input, output, batch) writes one, batch telling it is one of many
// written into a directory. Returns the status to exit with.
using CliEncodeOne = std::function<int(const std::string&, const std::string&, bool)>;
int CliEncodeInputs(const CliArgs& cli, const std::string& out, int workers, const char* ext,
                    const CliEncodeOne& encode);

// quorvane-cli itself is two programs (cli/commands.h says why). In the
// small one, a subcommand that finds it needs the engine for this input
// hands over the whole command line with this; in the engine it returns.
void CliNeedEngine();
