// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli encode: writes a CD-i picture file in any of the codings the
// loader decodes, from a picture Qt can read.
#include "cli/cli.h"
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

static int RunEncode(const QStringList& args) {
    QCommandLineOption coding("coding", "", "CODING");
    QCommandLineOption output(QStringList{"o", "output"}, "", "OUT");
    QCommandLineOption layoutopt("layout", "", "LAYOUT");
    CliArgs cli{"encode", ENCODEHELP};
    if (int rc = CliParse(cli, args, {coding, output, layoutopt}, 1); rc >= 0) return rc;
    PicEncoding enc{};
    if (!cli.parser.isSet(coding) || cli.parser.value(output).isEmpty() ||
        !ParsePicEncoding(cli.parser.value(coding).toStdString(), &enc))
        return CliUsage(cli);
    PicLayout layout = PicLayout::Loader;
    if (cli.parser.isSet(layoutopt)) {
        const QString value = cli.parser.value(layoutopt);
        if (value == "standard") {
            layout = PicLayout::Standard;
        } else if (value != "program") {
            const QByteArray problem = "unknown layout '" + value.toLocal8Bit() + "'";
            return CliUsage(cli, problem.constData());
        }
    }

    QByteArray input = CliPositional(cli, 0);
    unsigned char* data = nullptr;
    long size = 0;
    bool toolarge = false;
    if (PlatReadWholeFile(input.constData(), MAXINPUT, &data, &size, &toolarge) != 0) {
        std::fprintf(stderr, "quorvane-cli encode: cannot read %s\n", input.constData());
        return 1;
    }
    RgbImage rgb;
    // PNG through libspng; anything else, or a PNG it refuses, through Qt.
    if (CliReadPng(data, size, PLANEWIDTH, PLANEHEIGHT, &rgb) != 1) {
        QImage img = QImage::fromData(data, static_cast<int>(size));
        if (img.isNull()) {
            PlatFreeBlock(data);
            std::fprintf(stderr, "quorvane-cli encode: %s is not a picture Qt reads\n",
                         input.constData());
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
    PlatFreeBlock(data);
    std::vector<uint8_t> file;
    std::string error;
    if (!EncodePicture(rgb, enc, &file, &error, layout)) {
        std::fprintf(stderr, "quorvane-cli encode: %s: %s (it is %d x %d)\n", input.constData(),
                     error.c_str(), rgb.width, rgb.height);
        return 1;
    }
    QByteArray out = CliOutput(cli, output);
    if (PlatSaveFile(out.constData(), file.data(), static_cast<long>(file.size())) != 0) {
        std::fprintf(stderr, "quorvane-cli encode: cannot write %s\n", out.constData());
        return 1;
    }
    return 0;
}

static CliRegistrar encodecommand({"encode", "write a CD-i picture file from a PNG", RunEncode});
