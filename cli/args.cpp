// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands' shared parsing and file handling (cli/cli.h). No Qt: the
// small front program links this as the engine does.
#include "cli/cli.h"
#include "platform/files.h"

#include "picture/display.h"
#include "picture/picinfo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <getopt.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// Splits a subcommand's words into options and operands, and moves its data between files, the
// standard streams and temporary files. CliParse must run first: it fills values_ and positional,
// which Value, Values and the subcommand read afterwards. Names that CliIsStdio accepts go to
// standard input or output, and others go to the platform's file calls. Where a real path is
// needed, CliInputPath spools standard input into a CliTempFile, which unlinks its file when
// destroyed. Failures come back as text for the caller to print, as a bare false, or as a message
// on stderr.
std::string CliArgs::Value(const char* option) const {
    auto it = values_.find(option);
    return it == values_.end() || it->second.empty() ? std::string() : it->second.back();
}

// Keeps repeats in the order they were given, where Value takes the last one. A flag given twice
// yields two empty strings.
std::vector<std::string> CliArgs::Values(const char* option) const {
    auto it = values_.find(option);
    return it == values_.end() ? std::vector<std::string>() : it->second;
}

// Returns -1 when the subcommand should go on, otherwise the exit status to end with: 0 after the
// help text, 2 after a usage problem. A negative most means no upper limit on operands.
int CliParse(CliArgs& cli, const CliArgv& args, std::initializer_list<CliOption> options,
             int fewest, int most, const char* countproblem) {
    // Help sits at index 0, so the caller's own options start at index 1.
    std::vector<CliOption> all{{"help", 'h', false}};
    all.insert(all.end(), options.begin(), options.end());
    std::vector<option> longs;
    // A leading ':' makes a missing value its own answer, apart from an
    // unknown option.
    std::string shorts = ":";
    for (size_t i = 0; i < all.size(); ++i) {
        // Codes from 256 up cannot collide with a short option's letter, and taking 256 off gives
        // back the index into all: the caller's first option has code 257.
        longs.push_back({all[i].name, all[i].value ? required_argument : no_argument, nullptr,
                         static_cast<int>(256 + i)});
        if (all[i].shortname) {
            shorts += all[i].shortname;
            if (all[i].value) shorts += ':';
        }
    }
    longs.push_back({nullptr, 0, nullptr, 0});

    // getopt_long wants writable strings and reorders the pointers, so it works on a copy. The
    // pointers lead into words, which must not grow or shrink from here on. The first word stands
    // where a program name would and is never read as an option.
    std::vector<std::string> words(args);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    // Silences getopt's own messages; problems are worded by CliUsage instead.
    opterr = 0;
    optind = 0; // a fresh scan (GNU), also when another subcommand parsed before
    cli.values_.clear();
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), &index);
        if (c == -1) break;
        // The word that held the option just read.
        const std::string word = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
        // A long option reports its own value in optopt, a short one its
        // letter, an unknown long one 0.
        const bool islong = word.rfind("--", 0) == 0;
        if (c == '?') {
            // A known long option lands here when a flag was given a value, as in --help=x.
            if (optopt >= 256)
                return CliUsage(cli, "'--" + std::string(all[size_t(optopt - 256)].name) +
                                         "' takes no value");
            if (optopt && !islong)
                return CliUsage(cli, std::string("unknown option '-") + char(optopt) + "'");
            // Cuts at the equals sign, so --foo=3 is reported as --foo.
            return CliUsage(cli, "unknown option '" + word.substr(0, word.find('=')) + "'");
        }
        if (c == ':') {
            if (optopt >= 256)
                return CliUsage(cli, "'--" + std::string(all[size_t(optopt - 256)].name) +
                                         "' needs a value");
            return CliUsage(cli, std::string("'-") + char(optopt) + "' needs a value");
        }
        const CliOption* o = nullptr;
        if (c >= 256) {
            o = &all[static_cast<size_t>(c - 256)];
        } else {
            for (const CliOption& s : all)
                if (s.shortname == c) o = &s;
        }
        if (!o) return CliUsage(cli, "unknown option");
        // Stored under the full name, whichever form was typed: the letter, the long name or an
        // unambiguous GNU abbreviation of it. A flag stores an empty string, so its entry exists
        // all the same.
        cli.values_[o->name].push_back(o->value && optarg ? optarg : "");
    }
    // Tested before the operands are counted, so --help works without the operands a command
    // needs. A bad option anywhere has already returned 2 by now.
    if (cli.IsSet("help")) {
        std::fputs(cli.help, stdout);
        return 0;
    }
    // getopt_long moved the operands behind the options in argv, not in words.
    cli.positional.clear();
    for (int i = optind; i < argc; ++i)
        cli.positional.emplace_back(argv[static_cast<size_t>(i)]);
    const int n = static_cast<int>(cli.positional.size());
    // With fewest 1 and most 1 exactly one operand passes; with most -1 any number from fewest up
    // does. A countproblem text replaces both standard messages.
    if (n < fewest || (most >= 0 && n > most)) {
        if (countproblem) return CliUsage(cli, countproblem);
        return CliUsage(cli, n < fewest ? "too few arguments" : "too many arguments");
    }
    return -1;
}

bool CliNumber(const std::string& text, long long lo, long long hi, long long* out) {
    const bool negative = !text.empty() && text[0] == '-';
    size_t i = negative ? 1 : 0;
    if (i == text.size()) return false;
    // The magnitude, stopped before it could pass what a long long holds.
    constexpr unsigned long long most = static_cast<unsigned long long>(LLONG_MAX) + 1;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (v > (most - d) / 10) return false;
        v = v * 10 + d;
    }
    long long value = 0;
    if (negative)
        value = v == most ? LLONG_MIN : -static_cast<long long>(v);
    else if (v < most)
        value = static_cast<long long>(v);
    else
        return false;
    if (value < lo || value > hi) return false;
    *out = value;
    return true;
}

bool CliNumberPair(const std::string& text, long long lo, long long hi, long long* a,
                   long long* b) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    long long x = 0, y = 0;
    if (!CliNumber(text.substr(0, comma), lo, hi, &x) ||
        !CliNumber(text.substr(comma + 1), lo, hi, &y))
        return false;
    *a = x;
    *b = y;
    return true;
}

// Returns the status 2 itself, so a caller can print and leave in one statement.
int CliUsage(const CliArgs& cli, const std::string& problem) {
    std::fprintf(stderr, "quorvane-cli %s: %s\nTry 'quorvane-cli %s --help'\n", cli.name,
                 problem.c_str(), cli.name);
    return 2;
}

int CliRefuseInterrupted(const CliArgs& cli, const std::string& file) {
    std::string backup;
    if (file.empty() || CliIsStdio(file) || cli.IsSet(CLIIGNOREINTERRUPTED.name) ||
        !PlatInterruptedSave(file.c_str(), &backup))
        return -1;
    CliFail(file, "a save of it was interrupted; the earlier text is in " + backup +
                      " (--ignore-interrupted-save opens it as it is)");
    return 1;
}

// Only joins the names: "../a" in /home/x becomes /home/x/../a, with no dots or links resolved. If
// the working directory cannot be had, the path comes back as it was.
std::string CliAbsolute(const std::string& path) {
    if (path.empty() || path[0] == '/' || CliIsStdio(path)) return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    std::string abs(cwd);
    // The root directory already ends in a slash.
    if (abs.back() != '/') abs += '/';
    return abs + path;
}

// On failure data may hold what had arrived so far, so use it only after true.
bool CliReadStdin(long maxsize, std::string* data, std::string* why) {
    data->clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            // A signal interrupted the read before any data came; try again.
            if (errno == EINTR) continue;
            *why = std::strerror(errno);
            return false;
        }
        data->append(buf, static_cast<size_t>(n));
        // Checked after each block, so exactly maxsize bytes pass, and memory use goes at most one
        // buffer beyond the limit.
        if (static_cast<long>(data->size()) > maxsize) {
            *why = "standard input is larger than any input this command takes";
            return false;
        }
    }
}

namespace {

int stdouterrno = 0;     // why the last write to standard output failed
bool stdouttold = false; // a failure of standard output was told

} // namespace

bool CliWriteStdout(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0) return true;
    stdouterrno = errno;
    return false;
}

bool CliStdoutFailureTold() {
    return stdouttold;
}

CliTempFile::~CliTempFile() {
    if (!path_.empty()) unlink(path_.c_str());
}

// Call it once per object, since path_ remembers a single file to remove.
bool CliTempFile::Create(std::string* why) {
    const char* dir = std::getenv("TMPDIR");
    std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/quorvane-cli-XXXXXX";
    // Replaces the X's in templ in place and creates the file, so the name is taken from here on.
    const int fd = mkstemp(templ.data());
    if (fd < 0) {
        *why = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return false;
    }
    close(fd);
    // Set only after success, so the destructor never unlinks a name that was not created here.
    path_ = templ;
    return true;
}

bool CliTempFile::CreateWith(const std::string& data, std::string* why) {
    if (!Create(why)) return false;
    FILE* f = std::fopen(path_.c_str(), "wb");
    bool ok = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Buffered bytes may be written only at the close, so its result counts too. After a failure
    // the file stays until the destructor removes it.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) *why = std::string("cannot write a temporary file: ") + std::strerror(errno);
    return ok;
}

bool CliTempFile::CopyToStdout(std::string* why) const {
    FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    char buf[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        ok = std::fwrite(buf, 1, n, stdout) == n;
    std::fclose(f);
    if (!ok || std::fflush(stdout) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

bool CliReadInput(const std::string& name, long maxsize, std::string* data, std::string* why) {
    if (CliIsStdio(name)) return CliReadStdin(maxsize, data, why);
    unsigned char* bytes = nullptr;
    long size = 0;
    bool toolarge = false;
    // Cleared so that a failure that sets no errno is not explained by an old one; the text is
    // then "cannot be read".
    errno = 0;
    if (PlatReadWholeFile(name.c_str(), maxsize, &bytes, &size, &toolarge) != 0) {
        *why = toolarge ? "too large" : errno ? std::strerror(errno) : "cannot be read";
        return false;
    }
    data->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    // The bytes are copied into data first, because the block has to be given back here.
    PlatFreeBlock(bytes);
    return true;
}

bool CliInputPath(const std::string& name, CliTempFile* temp, std::string* path) {
    *path = name;
    if (!CliIsStdio(name)) return true;
    // Larger than any script, menu or project.
    constexpr long maxinput = 64L * 1024 * 1024;
    std::string data, why;
    if (!CliReadStdin(maxinput, &data, &why) || !temp->CreateWith(data, &why)) {
        CliFail(name, why);
        return false;
    }
    *path = temp->path();
    return true;
}

bool CliWriteOutput(const std::string& name, const void* data, long size) {
    if (CliIsStdio(name)) return CliWriteStdout(data, static_cast<size_t>(size));
    PlatAllowDirectOutput(name.c_str());
    return PlatExportFile(name.c_str(), data, size) == 0;
}

// Differs from CliWriteOutput only in the platform call that writes a named file.
bool CliSaveOutput(const std::string& name, const void* data, long size) {
    if (CliIsStdio(name)) return CliWriteStdout(data, static_cast<size_t>(size));
    PlatAllowDirectOutput(name.c_str());
    return PlatSaveFile(name.c_str(), data, size) == 0;
}

namespace {

// The file the loader opens for a name: one ending in .mmm or .qhy (either
// case) is the .d file, one ending in .rl3 the .cl4 file.
std::string LoaderFileName(const std::string& path) {
    // For example, pics/a.rl3 becomes pics/a.cl4 and pics/a.qhy becomes pics/a.d. Mixed case such
    // as Rl3 is left alone.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < 2) return path;
    const std::string ext = path.substr(dot + 1);
    if (ext == "mmm" || ext == "MMM" || ext == "qhy" || ext == "QHY")
        return path.substr(0, dot + 1) + "d";
    if (ext == "rl3" || ext == "RL3") return path.substr(0, dot + 1) + "cl4";
    return path;
}

// Whether a picture named on the command line is read as the file itself,
// its coding taken from its header: a name without an extension the loader
// can use (none, or .rl3, which the loader turns into the .cl4 beside it),
// as the desktop's type detection and the image plugin take such files.
// A name with a usable extension keeps the loader's substitutions.
bool ReadByContent(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == base.size()) return true;
    const std::string ext = base.substr(dot + 1);
    return (ext == "rl3" || ext == "RL3") && PlatFileExists(path.c_str());
}

// Why bytes read whole are no picture the loader draws.
std::string DecodeProblem(const unsigned char* data, long size) {
    PicInfo info;
    std::string error;
    if (!ReadPictureInfo(data, size, &info, &error)) return "not a picture file: " + error;
    return "the picture data cannot be decoded";
}

// The size the picture's first header gives, held to the plane's.
void PictureSize(const unsigned char* data, long size, int* width, int* height) {
    PicInfo info;
    std::string error;
    // The whole plane is the answer when no header can be read. Each side is capped separately, so
    // a picture that is too wide keeps its own height.
    int w = PLANEWIDTH, h = PLANEHEIGHT;
    if (ReadPictureInfo(data, size, &info, &error) && !info.headers.empty()) {
        w = static_cast<int>(std::min<unsigned>(info.headers[0].width, PLANEWIDTH));
        h = static_cast<int>(std::min<unsigned>(info.headers[0].height, PLANEHEIGHT));
    }
    *width = w;
    *height = h;
}

// Draws a picture file's bytes; false with the reason in *why.
bool DecodeBytes(const std::string& bytes, unsigned char* plane, int x, int y, int* width,
                 int* height, std::string* why) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const long size = static_cast<long>(bytes.size());
    if (DisplayDecode(data, size, plane, x, y) != 0) {
        *why = DecodeProblem(data, size);
        return false;
    }
    if (width) PictureSize(data, size, width, height);
    return true;
}

} // namespace

std::string CliPictureProblem(const std::string& path) {
    if (path.size() > 255)
        return "path too long: " + std::to_string(path.size()) + " characters, at most 255";
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == base.size())
        return "no extension (a title's pictures need one, as in NAME.CL8)";
    std::string bytes, why;
    if (!CliReadInput(LoaderFileName(path), MAXPICTUREFILE, &bytes, &why)) return why;
    return DecodeProblem(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<long>(bytes.size()));
}

namespace {

void Fail(const std::string& file, const char* stdioname, const std::string& reason) {
    if (file.empty())
        std::fprintf(stderr, "quorvane-cli: %s\n", reason.c_str());
    else
        std::fprintf(stderr, "quorvane-cli: %s: %s\n", CliIsStdio(file) ? stdioname : file.c_str(),
                     reason.c_str());
    std::fflush(stderr);
}

} // namespace

void CliFail(const std::string& file, const std::string& reason) {
    Fail(file, "standard input", reason);
}

void CliFailWrite(const std::string& file, const std::string& reason) {
    Fail(file, "standard output", reason);
    if (CliIsStdio(file)) stdouttold = true;
}

namespace {

// How many entries of path's directory spell its last component in some
// case: how the file layer's lookup of a missing name ends.
int Spellings(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    int n = 0;
    while (const dirent* e = readdir(d))
        n += strcasecmp(e->d_name, leaf.c_str()) == 0;
    closedir(d);
    return n;
}

} // namespace

// Told without opening through the file layer, which would warn of a name
// several files match a second time.
std::string CliReadProblem(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        const int err = errno;
        const int n = err == ENOENT ? Spellings(path) : 0;
        if (n > 1) return "several files match the name";
        if (n == 0) return std::strerror(err);
        // One spelling in another case: the file layer's lookup finds it.
        PlatFile* f = PlatOpenRead(path.c_str());
        if (!f) return "cannot be read";
        PlatClose(f);
        return std::string();
    }
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return std::string();
}

std::string CliWriteProblem(const std::string& file) {
    if (CliIsStdio(file))
        return stdouterrno ? std::strerror(stdouterrno) : "it could not be written";
    const char* why = PlatSaveFailure();
    return why && *why ? why : "it could not be written";
}

int CliLoadPicture(const std::string& picture, unsigned char* plane, int x, int y, int* width,
                   int* height) {
    std::string bytes, why;
    if (CliIsStdio(picture)) {
        if (CliReadStdin(MAXPICTUREFILE, &bytes, &why) &&
            DecodeBytes(bytes, plane, x, y, width, height, &why))
            return 0;
        CliFail(picture, why);
        return 1;
    }
    const std::string path = CliAbsolute(picture);
    if (ReadByContent(path)) {
        if (CliReadInput(path, MAXPICTUREFILE, &bytes, &why) &&
            DecodeBytes(bytes, plane, x, y, width, height, &why))
            return 0;
        CliFail(picture, why);
        return 1;
    }
    // The title's loader keeps a path in 255 characters, as a disc's are;
    // a longer one here is read as the loader reads, the file system then
    // the judge of what is too long (a name of more than 255, a path of more
    // than 4096).
    if (path.size() > 255) {
        if (CliReadInput(LoaderFileName(path), MAXPICTUREFILE, &bytes, &why) &&
            DecodeBytes(bytes, plane, x, y, width, height, &why))
            return 0;
        CliFail(picture, why);
        return 1;
    }
    if (DisplayLoad(path.c_str(), plane, x, y) != 0) {
        CliFail(picture, CliPictureProblem(path));
        return 1;
    }
    if (width) {
        *width = PLANEWIDTH;
        *height = PLANEHEIGHT;
        if (CliReadInput(LoaderFileName(path), MAXPICTUREFILE, &bytes, &why))
            PictureSize(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<long>(bytes.size()), width, height);
    }
    return 0;
}

bool CliIsMenuFile(const std::string& path) {
    PlatFile* f = PlatOpenRead(path.c_str());
    if (!f) return false;
    char head[5] = {};
    const long n = PlatRead(f, head, 5);
    PlatClose(f);
    // A file shorter than five bytes fails on n. The buffer has no terminator, hence memcmp.
    return n == 5 && std::memcmp(head, "VIDEO", 5) == 0;
}

// Goes by the trailing slash alone: "out/" is a directory even before it exists, while "out" is
// not.
bool CliIsDirectory(const std::string& name) {
    return !name.empty() && name.back() == '/';
}

bool CliWriteNamed(const std::string& path, const std::function<bool(const std::string&)>& write) {
    // Written under a temporary name and renamed, as every save is: the
    // name appears only with its whole content.
    PlatWriteExactNames(true);
    const bool ok = write(path);
    PlatWriteExactNames(false);
    return ok;
}

bool CliMakeDirectory(const std::string& dir) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    // Makes one level only, so a missing parent is a failure. EEXIST covers a directory that
    // appeared after the stat.
    return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

std::string CliOutputName(const std::string& dir, const std::string& input, const char* ext) {
    const size_t slash = input.rfind('/');
    std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // Drops only the last extension: dir "out", input "pics/a.b.rl7" and ext "png" give
    // out/a.b.png. A leading dot is part of the name, so .hidden gives out/.hidden.png.
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + base + "." + ext;
}

bool CliOutputClaims::Claim(const std::string& output, size_t input) {
    auto [it, fresh] = claimed_.emplace(output, input);
    if (!fresh) CliFail(inputs_[input], output + " is already written for " + inputs_[it->second]);
    return fresh;
}
