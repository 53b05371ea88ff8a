// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli encode: writes a CD-i picture file in any of the codings the
// loader decodes, from a picture Qt can read.
#include "cli/commands.h"
#include "cli/png.h"
#include "picture/display.h"

#include "picture/encode.h"
#include "platform/platform.h"

#include <QImage>
#include <cstdio>

static const char ENCODEHELP[] =
    "usage: quorvane-cli encode INPUT --coding clut8|clut7|clut4|rl7|rl3|dyuv\n"
    "                           [--layout program|standard] -o OUT\n"
    "\n"
    "Reads the picture INPUT (PNG or any format Qt reads; at most 384 x 280\n"
    "pixels) and writes OUT as a CD-i picture file in the given coding. A picture\n"
    "with no more colours than the coding holds comes back exactly; otherwise a\n"
    "palette is chosen for it. DYUV colours never leave 0..255, so decoders that\n"
    "clamp show the same picture as this program (a player's own colour matrix\n"
    "still differs a little: see decode --style accurate).\n"
    "\n"
    "--layout matters for CLUT4 and RL3 only. 'program' (the default) writes one\n"
    "pixel a byte, in the upper bits, which is how this program draws them: use it\n"
    "for pictures previewed here. 'standard' packs two pixels into each byte (and\n"
    "gives an RL3 run its length in a byte of its own), as the format, CD-i\n"
    "players and other tools read them: use it for a disc.\n"
    "\n"
    "Exit status 0 on success, 1 when the input cannot be read or does not fit\n"
    "or OUT cannot be written, 2 on wrong usage.\n";

// Larger than any picture that could fit a plane, in any format.
static constexpr long MAXINPUT = 64L * 1024 * 1024;

int CliEncode(const CliArgv& args) {
    CliArgs cli("encode", ENCODEHELP);
    if (int rc =
            CliParse(cli, args, {{"coding", 0, true}, {"output", 'o', true}, {"layout", 0, true}},
                     1, 1, "one INPUT expected");
        rc >= 0)
        return rc;
    PicEncoding enc{};
    if (!cli.IsSet("coding")) return CliUsage(cli, "--coding is needed");
    if (!ParsePicEncoding(cli.Value("coding"), &enc))
        return CliUsage(cli, "unknown coding '" + cli.Value("coding") + "'");
    if (cli.Value("output").empty()) return CliUsage(cli, "-o OUT is needed");
    PicLayout layout = PicLayout::Loader;
    if (cli.IsSet("layout")) {
        const std::string value = cli.Value("layout");
        if (value == "standard")
            layout = PicLayout::Standard;
        else if (value != "program")
            return CliUsage(cli, "unknown layout '" + value + "'");
    }

    const std::string inputname = cli.Positional(0);
    const char* input = inputname.c_str();
    std::string bytes, why;
    if (!CliReadInput(inputname, MAXINPUT, &bytes, &why)) {
        std::fprintf(stderr, "quorvane-cli encode: cannot read %s: %s\n", input, why.c_str());
        return 1;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const long size = static_cast<long>(bytes.size());
    RgbImage rgb;
    // PNG through libspng; anything else, or a PNG it refuses, through Qt.
    if (CliReadPng(data, size, PLANEWIDTH, PLANEHEIGHT, &rgb) != 1) {
        QImage img = QImage::fromData(data, static_cast<int>(size));
        if (img.isNull()) {
            std::fprintf(stderr, "quorvane-cli encode: %s is not a picture Qt reads\n", input);
            return 1;
        }
        img = img.convertToFormat(QImage::Format_RGB888);
        rgb = RgbImage();
        rgb.width = img.width();
        rgb.height = img.height();
        if (rgb.width <= PLANEWIDTH && rgb.height <= PLANEHEIGHT) {
            for (int y = 0; y < rgb.height; ++y) {
                const uchar* line = img.constScanLine(y);
                rgb.rgb.insert(rgb.rgb.end(), line, line + rgb.width * 3);
            }
        }
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!EncodePicture(rgb, enc, &file, &error, layout)) {
        std::fprintf(stderr, "quorvane-cli encode: %s: %s (it is %d x %d)\n", input, error.c_str(),
                     rgb.width, rgb.height);
        return 1;
    }
    const std::string out = cli.Value("output");
    if (!CliSaveOutput(out, file.data(), static_cast<long>(file.size()))) {
        std::fprintf(stderr, "quorvane-cli encode: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
