// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli decode: draws a CD-i picture into a 384 x 280 plane with the
// program's own loader and writes the plane as raw bytes or as a PNG.
#include "cli/commands.h"
#include "cli/png.h"

#include "picture/display.h"
#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static const char DECODEHELP[] =
    "usage: quorvane-cli decode PICTURE [--style normal|greyscale|light|dark|accurate]\n"
    "                           [--at X,Y] [--onto PLANE] [--raw OUT] [--png OUT]\n"
    "\n"
    "Draws the CD-i picture file PICTURE into a 384 x 280 plane at plane pixel\n"
    "X,Y (default 0,0). The plane starts all zero, or as the 322560 bytes of the\n"
    "file PLANE. --style picks the DYUV style (default normal; accurate shows a\n"
    "DYUV picture as a CD-i player does). --raw writes the plane's bytes as held\n"
    "(blue, green, red, rows top to bottom); --png writes it as an RGB PNG. Exit\n"
    "status 0 when the picture loaded, 1 when it did not (then nothing is\n"
    "written) or an output could not be written, 2 on wrong usage.\n"
    "\n"
    "Names are substituted as in playback: one ending in .mmm or .qhy (either case)\n"
    "opens the .d file of that name, one ending in .rl3 the .cl4 file; keep RL3\n"
    "pictures under another extension.\n";

// A decimal int, with the surrounding spaces QString::trimmed would drop.
static bool ParseInt(std::string text, int* out) {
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

static bool ParseAt(const std::string& text, int* x, int* y) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return false;
    return ParseInt(text.substr(0, comma), x) && ParseInt(text.substr(comma + 1), y);
}

// Uses no Qt: quorvane-cli runs it without loading any Qt library.
int CliDecode(const CliArgv& args) {
    CliArgs parser("decode", DECODEHELP);
    if (int rc = CliParse(parser, args,
                          {{"style", 0, true},
                           {"at", 0, true},
                           {"onto", 0, true},
                           {"raw", 0, true},
                           {"png", 0, true}},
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
    for (const char* o : {"raw", "png", "onto"})
        if (parser.IsSet(o) && parser.Value(o).empty())
            return CliUsage(parser, std::string("--") + o + " is empty");
    std::vector<unsigned char> plane(PLANESIZE, 0);
    if (parser.IsSet("onto")) {
        const std::string path = parser.Value("onto");
        unsigned char* data = nullptr;
        long size = 0;
        bool toolarge = false;
        if (PlatReadWholeFile(path.c_str(), PLANESIZE, &data, &size, &toolarge) != 0 ||
            size != PLANESIZE) {
            if (data) PlatFreeBlock(data);
            std::fprintf(stderr, "quorvane-cli decode: %s is not a plane of %ld bytes\n",
                         path.c_str(), PLANESIZE);
            return 1;
        }
        std::copy(data, data + PLANESIZE, plane.begin());
        PlatFreeBlock(data);
    }
    const std::string picture = parser.positional[0];
    dyuvstyle = stylevalue;
    int rc = DisplayLoad(picture.c_str(), plane.data(), x, y);
    dyuvstyle = 0;
    // The loader takes names of up to 255 characters; it refuses a longer
    // one rather than open what a cut name would name.
    if (rc != 0 && picture.size() > 255) {
        std::fprintf(stderr,
                     "quorvane-cli decode: path too long: %lld characters, at most 255: %s\n",
                     static_cast<long long>(picture.size()), picture.c_str());
        return 1;
    }
    if (rc != 0) {
        std::fprintf(stderr, "quorvane-cli decode: cannot load picture %s\n", picture.c_str());
        return 1;
    }
    int status = 0;
    if (parser.IsSet("raw")) {
        const std::string out = parser.Value("raw");
        PlatAllowDirectOutput(out.c_str());
        if (PlatExportFile(out.c_str(), plane.data(), PLANESIZE) != 0) {
            std::fprintf(stderr, "quorvane-cli decode: cannot write %s\n", out.c_str());
            status = 1;
        }
    }
    if (parser.IsSet("png")) {
        const std::string out = parser.Value("png");
        PlatAllowDirectOutput(out.c_str());
        std::string why;
        if (!CliWritePlanePng(out.c_str(), plane.data(), &why)) {
            std::fprintf(stderr, "quorvane-cli decode: cannot write %s (%s)\n", out.c_str(),
                         why.c_str());
            status = 1;
        }
    }
    return status;
}
