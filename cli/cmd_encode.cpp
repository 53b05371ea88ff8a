// quorvane-cli encode: writes a CD-i picture file in any of the codings the
// loader decodes, from a picture Qt can read.
#include "cli/cli.h"
#include "cli/png.h"
#include "picture/display.h"

#include "picture/encode.h"
#include "platform/platform.h"

#include <QCommandLineParser>
#include <QImage>
#include <cstdio>

static const char ENCODEHELP[] =
    "usage: quorvane-cli encode INPUT --coding clut8|clut7|clut4|rl7|rl3|dyuv -o OUT\n"
    "\n"
    "Reads the picture INPUT (PNG or any format Qt reads; at most 384 x 280\n"
    "pixels) and writes OUT as a CD-i picture file in the given coding. A picture\n"
    "with no more colours than the coding holds comes back exactly; otherwise a\n"
    "palette is chosen for it. Exit status 0 on success, 1 when the input cannot\n"
    "be read or does not fit or OUT cannot be written, 2 on wrong usage.\n";

// Larger than any picture that could fit a plane, in any format.
static constexpr long MAXINPUT = 64L * 1024 * 1024;

static int RunEncode(const QStringList& args) {
    QCommandLineParser parser;
    QCommandLineOption help(QStringList{"h", "help"});
    QCommandLineOption coding("coding", "", "CODING");
    QCommandLineOption output(QStringList{"o", "output"}, "", "OUT");
    parser.addOptions({help, coding, output});
    parser.addPositionalArgument("INPUT", "");
    if (!parser.parse(args)) {
        std::fprintf(stderr, "quorvane-cli encode: %s\n%s",
                     parser.errorText().toLocal8Bit().constData(), ENCODEHELP);
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(ENCODEHELP, stdout);
        return 0;
    }
    PicEncoding enc{};
    if (parser.positionalArguments().size() != 1 || !parser.isSet(coding) ||
        parser.value(output).isEmpty() ||
        !ParsePicEncoding(parser.value(coding).toStdString(), &enc)) {
        std::fputs(ENCODEHELP, stderr);
        return 2;
    }

    QByteArray input = parser.positionalArguments()[0].toLocal8Bit();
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
    if (!EncodePicture(rgb, enc, &file, &error)) {
        std::fprintf(stderr, "quorvane-cli encode: %s: %s (it is %d x %d)\n", input.constData(),
                     error.c_str(), rgb.width, rgb.height);
        return 1;
    }
    QByteArray out = parser.value(output).toLocal8Bit();
    if (PlatSaveFile(out.constData(), file.data(), static_cast<long>(file.size())) != 0) {
        std::fprintf(stderr, "quorvane-cli encode: cannot write %s\n", out.constData());
        return 1;
    }
    return 0;
}

static CliRegistrar encodecommand({"encode", "write a CD-i picture file from a PNG", RunEncode});
