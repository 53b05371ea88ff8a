// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli decode: draws a CD-i picture into a 384 x 280 plane with the
// program's own loader and writes the plane as raw bytes or as a PNG.
#include "cli/commands.h"
#include "cli/png.h"

#include "picture/display.h"
#include "picture/picinfo.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <strings.h>

static const char DECODEHELP[] =
    "usage: quorvane-cli decode PICTURE [--style normal|greyscale|light|dark|accurate]\n"
    "                           [--at X,Y] [--onto PLANE] [--raw OUT] [--png OUT]\n"
    "                           [-o OUT.png|OUT.raw] [--crop]\n"
    "\n"
    "Draws the CD-i picture file PICTURE into a 384 x 280 plane at plane pixel\n"
    "X,Y (default 0,0). The plane starts all zero, or as the 322560 bytes of the\n"
    "file PLANE. --style picks the DYUV style (default normal; accurate shows a\n"
    "DYUV picture as a CD-i player does). --raw writes the plane's bytes as held\n"
    "(blue, green, red, rows top to bottom); --png writes it as an RGB PNG; -o\n"
    "(--output) writes the one its extension names. --crop writes only the\n"
    "picture's own rectangle (its width and height at X,Y, as far as it lies on\n"
    "the plane) instead of the plane. PICTURE, OUT and PLANE may\n"
    "be - for standard input or output. Exit status 0 when the picture loaded,\n"
    "1 when it did not (then nothing is written, and the reason is told) or an\n"
    "output could not be written, 2 on wrong usage.\n"
    "\n"
    "Names are substituted as in playback: one ending in .mmm or .qhy (either case)\n"
    "opens the .d file of that name, one ending in .rl3 the .cl4 file; keep RL3\n"
    "pictures under another extension.\n";

// A decimal int, with the surrounding spaces QString::trimmed would drop.
namespace {

bool ParseInt(std::string text, int* out) {
    const size_t a = text.find_first_not_of(" \t\n\r\f\v");
    const size_t b = text.find_last_not_of(" \t\n\r\f\v");
    if (a == std::string::npos) return false;
    text = text.substr(a, b - a + 1);
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX ||
        std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseAt(const std::string& text, int* x, int* y) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return false;
    return ParseInt(text.substr(0, comma), x) && ParseInt(text.substr(comma + 1), y);
}

// Uses no Qt: quorvane-cli runs it without loading any Qt library.
// Larger than any picture the loader reads.
constexpr long MAXPICTURE = 64L * 1024 * 1024;

enum class PlaneFormat { Raw, Png };

struct DecodeOutput {
    PlaneFormat format;
    std::string path;
};

// The format an output name asks for by its extension, in any case.
bool FormatOfName(const std::string& path, PlaneFormat* format) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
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

int WritePlane(const DecodeOutput& out, const unsigned char* plane, const PlaneRect& r) {
    const unsigned char* first = plane + size_t(r.y) * PLANEROWBYTES + size_t(r.x) * 3;
    std::string why;
    if (out.format == PlaneFormat::Raw) {
        bool ok;
        if (r.width == PLANEWIDTH && r.height == PLANEHEIGHT) {
            ok = CliWriteOutput(out.path, plane, PLANESIZE);
        } else {
            std::vector<unsigned char> rows;
            for (int y = 0; y < r.height; ++y) {
                const unsigned char* row = first + size_t(y) * PLANEROWBYTES;
                rows.insert(rows.end(), row, row + size_t(r.width) * 3);
            }
            ok = CliWriteOutput(out.path, rows.data(), static_cast<long>(rows.size()));
        }
        if (ok) return 0;
        std::fprintf(stderr, "quorvane-cli decode: cannot write %s\n", out.path.c_str());
    } else {
        if (CliWritePng(out.path.c_str(), first, r.width, r.height, PLANEROWBYTES, &why)) return 0;
        std::fprintf(stderr, "quorvane-cli decode: cannot write %s (%s)\n", out.path.c_str(),
                     why.c_str());
    }
    return 1;
}

} // namespace

// Uses no Qt: quorvane-cli runs it without loading any Qt library.
int CliDecode(const CliArgv& args) {
    CliArgs parser("decode", DECODEHELP);
    if (int rc = CliParse(parser, args,
                          {{"style", 0, true},
                           {"at", 0, true},
                           {"onto", 0, true},
                           {"raw", 0, true},
                           {"png", 0, true},
                           {"output", 'o', true},
                           {"crop"}},
                          1, 1, "one PICTURE expected");
        rc >= 0)
        return rc;
    int stylevalue = 0;
    if (parser.IsSet("style")) {
        // Indexed by the DYUVSTYLE_* values.
        static const char* const names[] = {"normal", "greyscale", "light", "dark", "accurate"};
        stylevalue = -1;
        for (int k = 0; k < 5; ++k)
            if (parser.Value("style") == names[k]) stylevalue = k;
        if (stylevalue < 0)
            return CliUsage(parser, "unknown style '" + parser.Value("style") + "'");
    }
    int x = 0, y = 0;
    if (parser.IsSet("at") && !ParseAt(parser.Value("at"), &x, &y))
        return CliUsage(parser, "--at wants X,Y, got '" + parser.Value("at") + "'");
    for (const char* o : {"raw", "png", "onto", "output"})
        if (parser.IsSet(o) && parser.Value(o).empty())
            return CliUsage(parser, std::string("--") + o + " is empty");
    std::vector<DecodeOutput> outputs;
    if (parser.IsSet("raw")) outputs.push_back({PlaneFormat::Raw, parser.Value("raw")});
    if (parser.IsSet("png")) outputs.push_back({PlaneFormat::Png, parser.Value("png")});
    if (parser.IsSet("output")) {
        DecodeOutput out{PlaneFormat::Png, parser.Value("output")};
        if (!FormatOfName(out.path, &out.format))
            return CliUsage(parser, "-o wants a name ending in .png or .raw (or --png/--raw " +
                                        out.path + ")");
        outputs.push_back(out);
    }
    int tostdout = 0;
    for (const DecodeOutput& o : outputs)
        tostdout += CliIsStdio(o.path);
    if (tostdout > 1) return CliUsage(parser, "only one output can be standard output");
    const std::string picture = parser.Positional(0);
    if (CliIsStdio(picture) && CliIsStdio(parser.Value("onto")))
        return CliUsage(parser, "PICTURE and PLANE cannot both be standard input");

    std::vector<unsigned char> plane(PLANESIZE, 0);
    if (parser.IsSet("onto")) {
        const std::string path = parser.Value("onto");
        std::string data, why;
        bool ok = false;
        if (CliIsStdio(path)) {
            ok = CliReadStdin(PLANESIZE, &data, &why) && data.size() == size_t(PLANESIZE);
        } else {
            unsigned char* bytes = nullptr;
            long size = 0;
            bool toolarge = false;
            ok = PlatReadWholeFile(path.c_str(), PLANESIZE, &bytes, &size, &toolarge) == 0 &&
                 size == PLANESIZE;
            if (ok) data.assign(reinterpret_cast<const char*>(bytes), size_t(size));
            if (bytes) PlatFreeBlock(bytes);
        }
        if (!ok) {
            std::fprintf(stderr, "quorvane-cli decode: %s is not a plane of %ld bytes\n",
                         path.c_str(), PLANESIZE);
            return 1;
        }
        std::copy(data.begin(), data.end(), plane.begin());
    }
    dyuvstyle = stylevalue;
    const bool crop = parser.IsSet("crop");
    int width = 0, height = 0;
    const int rc =
        CliLoadPicture("decode", picture, plane.data(), x, y, crop ? &width : nullptr, &height);
    dyuvstyle = 0;
    if (rc != 0) return rc;
    PlaneRect rect;
    if (crop) {
        // The picture's rectangle, as far as it lies on the plane.
        rect.x = std::clamp(x, 0, PLANEWIDTH);
        rect.y = std::clamp(y, 0, PLANEHEIGHT);
        rect.width = std::max(0, std::min(x + width, PLANEWIDTH) - rect.x);
        rect.height = std::max(0, std::min(y + height, PLANEHEIGHT) - rect.y);
        if (rect.width == 0 || rect.height == 0) {
            std::fprintf(stderr, "quorvane-cli decode: the picture lies off the plane\n");
            return 1;
        }
    }
    int status = 0;
    for (const DecodeOutput& o : outputs)
        status = std::max(status, WritePlane(o, plane.data(), rect));
    return status;
}
