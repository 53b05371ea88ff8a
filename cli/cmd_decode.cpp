// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli decode: draws a CD-i picture into a 384 x 280 plane with the
// program's own loader and writes the plane as raw bytes or as a PNG.
#include "cli/commands.h"
#include "cli/png.h"

#include "picture/display.h"
#include "picture/picinfo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

// Draws pictures into planes in memory and writes each plane, or a rectangle of it, to one or more
// outputs. CliDecode first settles the options, the outputs and the starting plane, refusing
// combinations that cannot work before it loads a picture. It then builds a list of outputs for
// each picture and hands a job to CliRunBatch, which runs it for the pictures with the chosen
// number of workers. Each job draws on its own copy of the starting plane, while the DYUV style is
// a global shared by the whole batch. WritePlane and WritePlaneTo do the writing, and the worst
// status wins.
static const char DECODEHELP[] =
    "usage: quorvane-cli decode PICTURE... [--style normal|greyscale|light|dark|accurate]\n"
    "                           [--at X,Y] [--onto PLANE] [--raw OUT] [--png OUT]\n"
    "                           [-o OUT] [--crop] [-j N]\n"
    "\n"
    "Draws the CD-i picture file PICTURE into a 384 x 280 plane at plane pixel\n"
    "X,Y (default 0,0; each from -32768 to 32767). The plane starts all zero, or\n"
    "as the 322560 bytes of the file PLANE. --style picks the DYUV style (default normal; accurate "
    "shows a\n"
    "DYUV picture as a CD-i player does). --raw writes the plane's bytes as held\n"
    "(blue, green, red, rows top to bottom); --png writes it as an RGB PNG; -o\n"
    "(--output) writes the one its extension names. --crop writes only the\n"
    "picture's own rectangle (its width and height at X,Y, as far as it lies on\n"
    "the plane) instead of the plane. PICTURE, OUT and PLANE may\n"
    "be - for standard input or output. Exit status 0 when the picture loaded,\n"
    "1 when it did not (then nothing is written, and the reason is told) or an\n"
    "output could not be written, 2 on wrong usage.\n"
    "\n"
    "Several pictures are decoded in one call, N at a time (-j, --jobs; default\n"
    "one per core), each output then a directory: DIR/ (a name ending in /,\n"
    "made when missing) gets NAME.png (-o, --png) or NAME.raw (--raw) for the\n"
    "picture NAME.EXT. Each failure is told with its picture; the exit status\n"
    "is the worst of them.\n"
    "\n"
    "Names are substituted as in playback: one ending in .mmm or .qhy (either case)\n"
    "opens the .d file of that name. A picture whose name has no extension, or\n"
    "ends in .rl3 (when that file exists; else its .cl4, as in playback), is read\n"
    "as the file itself, its coding taken from its header.\n";

namespace {

// Plane coordinates of a picture: 16 bits, as window coordinates travel,
// far past the plane either way and far from overflowing with a picture's
// size added.
constexpr long long MINAT = -32768, MAXAT = 32767;

// A coordinate, with the surrounding spaces QString::trimmed would drop.
bool ParseCoordinate(const std::string& text, int* out) {
    const size_t a = text.find_first_not_of(" \t\n\r\f\v");
    const size_t b = text.find_last_not_of(" \t\n\r\f\v");
    long long v = 0;
    // The npos test has to come first, because substr throws when its start lies past the end, as
    // it would for empty or blank text. For " 12 " a is 1 and b is 2, so CliNumber gets the two
    // characters "12".
    if (a == std::string::npos || !CliNumber(text.substr(a, b - a + 1), MINAT, MAXAT, &v))
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseAt(const std::string& text, int* x, int* y) {
    const size_t comma = text.find(',');
    // Exactly one comma is accepted: "10,-4" gives x = 10 and y = -4, and "1,2,3" is refused. For
    // "10," the second part is empty and ParseCoordinate refuses it, but x has been set by then,
    // so the results count only when true is returned.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return false;
    return ParseCoordinate(text.substr(0, comma), x) && ParseCoordinate(text.substr(comma + 1), y);
}

// Uses no Qt: quorvane-cli runs it without loading any Qt library.

enum class PlaneFormat { Raw, Png };

// One place to write a plane to. In the list made from the options, path may be a directory; in
// the list for each picture such an entry is replaced by one whose path is a file in that
// directory and whose named is true.
struct DecodeOutput {
    PlaneFormat format;
    std::string path;
    bool named = false; // one of many in a directory (CliWriteNamed)
};

// The format an output name asks for by its extension, in any case.
bool FormatOfName(const std::string& path, PlaneFormat* format) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: in "out.d/plane" the dot is at 3 and the
    // slash at 5, so the name has no extension. *format is left untouched whenever false is
    // returned.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot + 1);
    if (strcasecmp(ext.c_str(), "png") == 0)
        *format = PlaneFormat::Png;
    else if (strcasecmp(ext.c_str(), "raw") == 0)
        *format = PlaneFormat::Raw;
    else
        return false;
    return true;
}

// The part of the plane an output holds: all of it, or with --crop the
// picture's own rectangle.
struct PlaneRect {
    int x = 0, y = 0, width = PLANEWIDTH, height = PLANEHEIGHT;
};

bool WritePlaneTo(const std::string& path, PlaneFormat format, const unsigned char* plane,
                  const PlaneRect& r, std::string* why) {
    // Address of the rectangle's top left pixel, at 3 bytes a pixel. With rows of 384 x 3 = 1152
    // bytes, x = 10 and y = 2 give an offset of 2 x 1152 + 30 = 2334. The rectangle must lie
    // inside the plane, as nothing is checked here.
    const unsigned char* first = plane + size_t(r.y) * PLANEROWBYTES + size_t(r.x) * 3;
    // The PNG writer is given the plane's row length as well as the rectangle's width, so it can
    // step over the pixels beside a cropped rectangle without a copy.
    if (format == PlaneFormat::Png)
        return CliWritePng(path.c_str(), first, r.width, r.height, PLANEROWBYTES, why);
    // A rectangle of full size can only start at 0,0, so the plane goes out as one block.
    if (r.width == PLANEWIDTH && r.height == PLANEHEIGHT)
        return CliWriteOutput(path, plane, PLANESIZE);
    // Rows of a narrower rectangle are not adjacent in the plane, so they are first gathered
    // without gaps: 10 x 4 pixels become 4 x 30 = 120 bytes.
    std::vector<unsigned char> rows;
    for (int y = 0; y < r.height; ++y) {
        const unsigned char* row = first + size_t(y) * PLANEROWBYTES;
        rows.insert(rows.end(), row, row + size_t(r.width) * 3);
    }
    return CliWriteOutput(path, rows.data(), static_cast<long>(rows.size()));
}

int WritePlane(const DecodeOutput& out, const unsigned char* plane, const PlaneRect& r) {
    std::string why;
    auto write = [&](const std::string& path) {
        return WritePlaneTo(path, out.format, plane, r, &why);
    };
    // Outputs in a directory go through CliWriteNamed, which calls the writer with the path to
    // use; others are written directly. Only the PNG writer is given why to fill, so for a failed
    // raw write it is still empty and CliWriteProblem supplies the reason.
    if (out.named ? CliWriteNamed(out.path, write) : write(out.path)) return 0;
    CliFailWrite(out.path, why.empty() ? CliWriteProblem(out.path) : why);
    return 1;
}

} // namespace

// Uses no Qt: quorvane-cli runs it without loading any Qt library.
int CliDecode(const CliArgv& args) {
    CliArgs parser("decode", DECODEHELP);
    // The limits 1, -1 ask for at least one picture and set no upper bound.
    if (int rc = CliParse(parser, args,
                          {{"style", 0, true},
                           {"at", 0, true},
                           {"onto", 0, true},
                           {"raw", 0, true},
                           {"png", 0, true},
                           {"output", 'o', true},
                           {"crop"},
                           {"jobs", 'j', true}},
                          1, -1, "a PICTURE expected");
        rc >= 0)
        return rc;
    int stylevalue = 0;
    if (parser.IsSet("style")) {
        // Indexed by the DYUVSTYLE_* values.
        static const char* const names[] = {"normal", "greyscale", "light", "dark", "accurate"};
        // The -1 stays unless a name matches, which is how an unknown word is noticed. The
        // position found is the style value, so "light" gives 2. Case matters.
        stylevalue = -1;
        for (int k = 0; k < 5; ++k)
            if (parser.Value("style") == names[k]) stylevalue = k;
        if (stylevalue < 0)
            return CliUsage(parser, "unknown style '" + parser.Value("style") + "'");
    }
    int x = 0, y = 0;
    if (parser.IsSet("at") && !ParseAt(parser.Value("at"), &x, &y))
        return CliUsage(parser, "--at wants X,Y from " + std::to_string(MINAT) + " to " +
                                    std::to_string(MAXAT) + ", got '" + parser.Value("at") + "'");
    for (const char* o : {"raw", "png", "onto", "output"})
        if (parser.IsSet(o) && parser.Value(o).empty())
            return CliUsage(parser, std::string("--") + o + " is empty");
    std::vector<DecodeOutput> outputs;
    if (parser.IsSet("raw")) outputs.push_back({PlaneFormat::Raw, parser.Value("raw")});
    if (parser.IsSet("png")) outputs.push_back({PlaneFormat::Png, parser.Value("png")});
    if (parser.IsSet("output")) {
        // PNG is only the starting value. For a file name FormatOfName replaces it or the option
        // is refused; for a directory there is no extension to go by, so -o DIR/ keeps PNG.
        DecodeOutput out{PlaneFormat::Png, parser.Value("output")};
        if (!CliIsDirectory(out.path) && !FormatOfName(out.path, &out.format))
            return CliUsage(parser, "-o wants a name ending in .png or .raw (or --png/--raw " +
                                        out.path + ")");
        outputs.push_back(out);
    }
    const int workers = CliWorkers(parser.Value("jobs"));
    if (workers < 0) return CliUsage(parser, "-j wants a number of workers from 1 to 256");
    const std::vector<std::string>& pictures = parser.positional;
    int tostdout = 0, todir = 0;
    // Counts the outputs by kind for the tests that follow. Standard output is excluded from the
    // directories, so no output is counted twice.
    for (const DecodeOutput& o : outputs) {
        tostdout += CliIsStdio(o.path);
        todir += !CliIsStdio(o.path) && CliIsDirectory(o.path);
    }
    if (tostdout > 1) return CliUsage(parser, "only one output can be standard output");
    // Every output must be a directory here, or several pictures would be written to the same
    // file. Two pictures with -o out/ and --raw x.raw give todir = 1 against 2 outputs and are
    // refused. With no outputs at all the test passes, and the pictures are loaded but not
    // written.
    if (pictures.size() > 1 && todir < int(outputs.size()))
        return CliUsage(parser, "with several pictures every output must be a directory (DIR/)");
    int fromstdin = 0;
    for (const std::string& p : pictures)
        fromstdin += CliIsStdio(p);
    // The starting plane counts as a reader of standard input too: one picture from - together
    // with --onto - makes 2.
    if (fromstdin + CliIsStdio(parser.Value("onto")) > 1)
        return CliUsage(parser, "standard input can be read once only");
    if (fromstdin && todir) return CliUsage(parser, "a picture from - has no name to write under");

    // The starting plane, all zero unless --onto replaces it. It is not changed once the jobs run;
    // each of them copies it.
    std::vector<unsigned char> onto(PLANESIZE, 0);
    if (parser.IsSet("onto")) {
        const std::string path = parser.Value("onto");
        std::string data, why;
        // The limit stops files that are too long, and the size test catches those that are too
        // short. A short file is read without an error, so why is empty; both cases then get the
        // same message. This relies on CliReadInput saying exactly "too large".
        if (!CliReadInput(path, PLANESIZE, &data, &why) || data.size() != size_t(PLANESIZE)) {
            CliFail(path, why.empty() || why == "too large"
                              ? "not a plane of " + std::to_string(PLANESIZE) + " bytes"
                              : why);
            return 1;
        }
        std::copy(data.begin(), data.end(), onto.begin());
    }

    // Each picture's own outputs: a directory gets NAME.png or NAME.raw.
    std::vector<std::vector<DecodeOutput>> jobs(pictures.size());
    CliOutputClaims claims(pictures);
    std::vector<int> early(pictures.size(), 0);
    // Settles all output names before work starts, in the order the pictures were given. Standard
    // output and plain files are taken over as they are; only names made up inside a directory
    // have to be claimed.
    for (size_t k = 0; k < pictures.size(); ++k) {
        for (const DecodeOutput& o : outputs) {
            if (CliIsStdio(o.path) || !CliIsDirectory(o.path)) {
                jobs[k].push_back(o);
                continue;
            }
            const char* ext = o.format == PlaneFormat::Png ? "png" : "raw";
            DecodeOutput named{o.format, CliOutputName(o.path, pictures[k], ext), true};
            // A refused claim marks just this picture. Its job then returns 1 before loading
            // anything, while the other pictures are still decoded.
            if (!claims.Claim(named.path, k)) early[k] = 1;
            jobs[k].push_back(named);
        }
    }
    // Directories are made before the batch starts, so no job has to create its own. The first one
    // that cannot be made ends the command with status 1.
    for (const DecodeOutput& o : outputs)
        if (!CliIsStdio(o.path) && CliIsDirectory(o.path) && !CliMakeDirectory(o.path)) {
            CliFail(o.path, std::strerror(errno));
            return 1;
        }

    const bool crop = parser.IsSet("crop");
    // A global read by the drawing code, so it is set before a worker starts and put back to 0
    // only after CliRunBatch has returned. Changing it in a job would affect pictures being drawn
    // by other workers.
    dyuvstyle = stylevalue;
    auto job = [&](size_t k) -> int {
        if (early[k]) return early[k];
        // A private copy, since the loader draws into it. With a shared plane, one picture would
        // show through in the next and workers would write over each other.
        std::vector<unsigned char> plane(onto);
        int width = 0, height = 0;
        // The width is asked for only with --crop, where the rectangle needs the picture's size. A
        // nonzero result returns before any output is touched, so a picture that fails to load
        // writes no file.
        const int rc =
            CliLoadPicture(pictures[k], plane.data(), x, y, crop ? &width : nullptr, &height);
        if (rc != 0) return rc;
        PlaneRect rect;
        if (crop) {
            // The picture's rectangle, as far as it lies on the plane.
            rect.x = std::clamp(x, 0, PLANEWIDTH);
            rect.y = std::clamp(y, 0, PLANEHEIGHT);
            rect.width = static_cast<int>(std::max(
                0LL, std::min(static_cast<long long>(x) + width, 0LL + PLANEWIDTH) - rect.x));
            rect.height = static_cast<int>(std::max(
                0LL, std::min(static_cast<long long>(y) + height, 0LL + PLANEHEIGHT) - rect.y));
            // At x = 400 the left edge clamps to 384 and the width is 0. For a picture 100 wide at
            // x = -200 the right edge is -100, and max turns the negative width into 0 as well.
            if (rect.width == 0 || rect.height == 0) {
                CliFail(pictures[k], "lies off the plane");
                return 1;
            }
        }
        // A failed write does not stop the picture's other outputs; the highest status is kept.
        int status = 0;
        for (const DecodeOutput& o : jobs[k])
            status = std::max(status, WritePlane(o, plane.data(), rect));
        return status;
    };
    const int status = CliRunBatch("decoded", pictures.size(), workers, job);
    dyuvstyle = 0;
    return status;
}
