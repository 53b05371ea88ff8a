// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli encode: writes a CD-i picture file in any of the codings the
// loader decodes, from a picture Qt can read.
#include "cli/commands.h"
#include "cli/png.h"
#include "picture/display.h"

#include "picture/encode.h"

#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

// Converts ordinary pictures to CD-i picture files. CliEncode checks the coding, layout, output
// and worker count once, then passes CliEncodeInputs a callback that calls EncodeOne for an input
// with those fixed settings. EncodeOne works in memory from start to end: it reads the bytes,
// turns them into RGB pixels, encodes them, and only then opens the way to an output. A failure at
// an earlier step therefore leaves OUT unwritten.
static const char ENCODEHELP[] =
    "usage: quorvane-cli encode INPUT... --coding clut8|clut7|clut4|rl7|rl3|dyuv\n"
    "                           [--layout program|standard] -o OUT [-j N]\n"
    "\n"
    "Reads the picture INPUT (PNG or any format Qt reads; at most 384 x 280\n"
    "pixels) and writes OUT (-o, --output) as a CD-i picture file in the given\n"
    "coding. A picture with no more colours than the coding holds comes back\n"
    "exactly; otherwise a palette is chosen for it. DYUV colours never leave\n"
    "0..255, so decoders that clamp show the same picture as this program (a\n"
    "player's own colour matrix still differs a little: see the accurate style\n"
    "of decode). A PNG whose chunks fail their CRC is refused.\n"
    "\n"
    "--layout matters for CLUT4 and RL3 only. 'program' (the default) writes one\n"
    "pixel a byte, in the upper bits, which is how this program draws them: use it\n"
    "for pictures previewed here. 'standard' packs two pixels into each byte (and\n"
    "gives an RL3 run its length in a byte of its own), as the format, CD-i\n"
    "players and other tools read them: use it for a disc.\n"
    "\n"
    "INPUT and OUT may be - for standard input and output. Several inputs are\n"
    "encoded in one call, N at a time (-j, --jobs; default one per core), into\n"
    "the directory DIR/ (a name ending in /, made when missing), each as\n"
    "NAME.cl8, .cl7, .cl4, .rl7, .img (RL3) or .dyv after its input NAME.EXT;\n"
    "the exit status is then the worst of them.\n"
    "\n"
    "Exit status 0 on success, 1 when the input cannot be read or does not fit\n"
    "or OUT cannot be written, 2 on wrong usage.\n";

// Larger than any picture that could fit a plane, in any format.
static constexpr long MAXINPUT = 64L * 1024 * 1024;

namespace {

// The extension a directory of outputs gives each coding. RL3 pictures get
// no .rl3: the loader opens NAME.cl4 for that name.
const char* CodingExtension(PicEncoding coding) {
    // Covers each listed coding without a default label, so a compiler can warn when a new
    // enumerator is not handled. The return after the switch serves a value outside the list.
    switch (coding) {
    case PicEncoding::Clut8:
        return "cl8";
    case PicEncoding::Clut7:
        return "cl7";
    case PicEncoding::Clut4:
        return "cl4";
    case PicEncoding::Rl7:
        return "rl7";
    case PicEncoding::Rl3:
        return "img";
    case PicEncoding::Dyuv:
        return "dyv";
    }
    return "img";
}

// One input to one CD-i picture file; 0, or 1 after its message.
int EncodeOne(const std::string& inputname, const std::string& out, PicEncoding enc,
              PicLayout layout, bool named) {
    std::string bytes, why;
    if (!CliReadInput(inputname, MAXINPUT, &bytes, &why)) {
        CliFail(inputname, why);
        return 1;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const long size = static_cast<long>(bytes.size());
    // The check has to come before both readers. A PNG that CliReadPng refuses is offered to Qt
    // next, so a damaged file could otherwise still be accepted by that second route.
    if (CliIsPng(data, size) && !CliCheckPngChunks(data, size, &why)) {
        CliFail(inputname, "a damaged PNG: " + why);
        return 1;
    }
    RgbImage rgb;
    // PNG through libspng; anything else, or a PNG it refuses, through Qt.
    if (CliReadPng(data, size, PLANEWIDTH, PLANEHEIGHT, &rgb) != 1) {
        // The cast to int cannot overflow, because the read above was limited to 64 MiB.
        QImage img = QImage::fromData(data, static_cast<int>(size));
        if (img.isNull()) {
            CliFail(inputname, "not a picture Qt reads");
            return 1;
        }
        img = img.convertToFormat(QImage::Format_RGB888);
        // Starts from an empty picture, because the rows below are appended and anything left by
        // the first reader would stay in front of them.
        rgb = RgbImage();
        rgb.width = img.width();
        rgb.height = img.height();
        // A picture that is too large keeps its real width and height but gets no pixels.
        // EncodePicture then sees the excess size, and the message after a refusal can name it,
        // for instance 800 x 600.
        if (rgb.width <= PLANEWIDTH && rgb.height <= PLANEHEIGHT) {
            for (int y = 0; y < rgb.height; ++y) {
                // Rows are copied one at a time because QImage pads each scan line to a multiple
                // of 4 bytes. At a width of 5 a row holds 15 bytes of pixels in a line of 16, and
                // the last byte must not be taken along.
                const uchar* line = img.constScanLine(y);
                rgb.rgb.insert(rgb.rgb.end(), line, line + rgb.width * 3);
            }
        }
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!EncodePicture(rgb, enc, &file, &error, layout)) {
        CliFail(inputname, error + " (it is " + std::to_string(rgb.width) + " x " +
                               std::to_string(rgb.height) + ")");
        return 1;
    }
    // Passed as a callback because CliWriteNamed may choose the path for a file in a directory; a
    // plain OUT uses the same writer directly.
    auto save = [&](const std::string& path) {
        return CliSaveOutput(path, file.data(), static_cast<long>(file.size()));
    };
    if (!(named ? CliWriteNamed(out, save) : save(out))) {
        CliFailWrite(out, CliWriteProblem(out));
        return 1;
    }
    return 0;
}

} // namespace

int CliEncode(const CliArgv& args) {
    CliArgs cli("encode", ENCODEHELP);
    if (int rc = CliParse(
            cli, args,
            {{"coding", 0, true}, {"output", 'o', true}, {"layout", 0, true}, {"jobs", 'j', true}},
            1, -1, "an INPUT expected");
        rc >= 0)
        return rc;
    PicEncoding enc{};
    if (!cli.IsSet("coding")) return CliUsage(cli, "--coding is needed");
    // Fills enc or refuses the word. The test for a missing --coding comes first so that it gets a
    // message of its own.
    if (!ParsePicEncoding(cli.Value("coding"), &enc))
        return CliUsage(cli, "unknown coding '" + cli.Value("coding") + "'");
    const std::string out = cli.Value("output");
    // Catches both a missing -o and one with an empty value.
    if (out.empty()) return CliUsage(cli, "-o OUT is needed");
    PicLayout layout = PicLayout::Loader;
    if (cli.IsSet("layout")) {
        const std::string value = cli.Value("layout");
        // "program" is the word for PicLayout::Loader, which is already set, so it is accepted
        // without changing anything. Words other than the two are refused.
        if (value == "standard")
            layout = PicLayout::Standard;
        else if (value != "program")
            return CliUsage(cli, "unknown layout '" + value + "'");
    }
    const int workers = CliWorkers(cli.Value("jobs"));
    if (workers < 0) return CliUsage(cli, "-j wants a number of workers from 1 to 256");
    // The settings are captured by reference and only read, so the inputs of a batch can share
    // them. The batch flag becomes EncodeOne's named and decides whether the output goes through
    // CliWriteNamed.
    return CliEncodeInputs(cli, out, workers, CodingExtension(enc),
                           [&](const std::string& in, const std::string& to, bool batch) {
                               return EncodeOne(in, to, enc, layout, batch);
                           });
}
