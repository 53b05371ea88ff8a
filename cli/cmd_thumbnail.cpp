// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli thumbnail: a small PNG of a CD-i picture or a menu, as the
// desktop's file managers ask for one (the .thumbnailer file calls
// "quorvane-cli thumbnail -s %s %i %o").
#include "cli/commands.h"
#include "cli/png.h"
#include "cli/registry.h"

#include "picture/display.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static const char THUMBNAILHELP[] =
    "usage: quorvane-cli thumbnail [-s SIZE] IN OUT\n"
    "\n"
    "Writes OUT, a PNG of the CD-i picture or the menu IN no larger than SIZE\n"
    "(-s, --size) pixels either way (default 128), the aspect kept; a picture\n"
    "smaller than that keeps its size. A picture is shown at its own size, not\n"
    "as the whole plane; a menu is its picture with the outline of each\n"
    "hotspot. IN and OUT may be - for standard input and output (a menu must\n"
    "be a file). A picture whose name has no extension (or .rl3) is read by its\n"
    "header. Exit status 0 when OUT was written, 1 when IN could not be read\n"
    "whole (a menu also when its picture did not load) or OUT written; then\n"
    "OUT is not written. 2 on wrong usage.\n";

namespace {

// Larger than any thumbnail a desktop asks for, and small enough that the
// work stays trivial.
constexpr long MAXSIZE = 4096;

// Shrinks a blue, green, red picture by averaging the source pixels each
// target pixel covers (a box filter: cheap, and no ringing on the flat
// areas CD-i pictures are full of).
std::vector<unsigned char> Shrink(const unsigned char* src, int w, int h, long stride, int tw,
                                  int th) {
    std::vector<unsigned char> out(size_t(tw) * size_t(th) * 3);
    for (int ty = 0; ty < th; ++ty) {
        const int y0 = int(long(ty) * h / th), y1 = std::max(y0 + 1, int(long(ty + 1) * h / th));
        for (int tx = 0; tx < tw; ++tx) {
            const int x0 = int(long(tx) * w / tw),
                      x1 = std::max(x0 + 1, int(long(tx + 1) * w / tw));
            unsigned sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += src[size_t(y) * size_t(stride) + size_t(x) * 3 + size_t(c)];
            const unsigned n = unsigned((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; ++c)
                out[(size_t(ty) * size_t(tw) + size_t(tx)) * 3 + size_t(c)] =
                    static_cast<unsigned char>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

} // namespace

int CliThumbnail(const CliArgv& args) {
    CliArgs cli("thumbnail", THUMBNAILHELP);
    if (int rc = CliParse(cli, args, {{"size", 's', true}}, 2, 2, "IN and OUT expected"); rc >= 0)
        return rc;
    long size = 128;
    if (cli.IsSet("size")) {
        const std::string v = cli.Value("size");
        long long n = 0;
        if (!CliNumber(v, 1, MAXSIZE, &n))
            return CliUsage(cli, "-s wants a size from 1 to " + std::to_string(MAXSIZE) +
                                     ", got '" + v + "'");
        size = static_cast<long>(n);
    }
    const std::string in = cli.Positional(0);
    const std::string out = cli.Positional(1);
    std::vector<unsigned char> plane(PLANESIZE, 0);
    int width = PLANEWIDTH, height = PLANEHEIGHT;
    if (!CliIsStdio(in) && CliIsMenuFile(in)) {
        // Menus need the engine: the menu reader and the path table that
        // finds the menu's picture.
#if QUORVANE_CLI_FRONT
        CliNeedEngine();
#else
        std::string why;
        if (!CliMenuPlane(CliAbsolute(in), &plane, &why)) {
            CliFail(in, why);
            return 1;
        }
#endif
    } else if (CliLoadPicture(in, plane.data(), 0, 0, &width, &height) != 0) {
        return 1;
    }
    // The longer side becomes SIZE; never enlarged.
    int tw = width, th = height;
    if (width > size || height > size) {
        if (width >= height) {
            tw = int(size);
            th = std::max(1, int((long(height) * size + width / 2) / width));
        } else {
            th = int(size);
            tw = std::max(1, int((long(width) * size + height / 2) / height));
        }
    }
    const std::vector<unsigned char> small =
        Shrink(plane.data(), width, height, PLANEROWBYTES, tw, th);
    std::string why;
    if (!CliWritePng(out.c_str(), small.data(), tw, th, long(tw) * 3, &why)) {
        CliFailWrite(out, why);
        return 1;
    }
    return 0;
}
