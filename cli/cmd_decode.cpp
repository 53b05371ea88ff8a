// quorvane-cli decode: draws a CD-i picture into a 384 x 280 plane with the
// program's own loader and writes the plane as raw bytes or as a PNG.
#include "cli/cli.h"

#include "picture/display.h"
#include "platform/platform.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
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

static bool ParseAt(const QString& text, int* x, int* y) {
    QStringList parts = text.split(',');
    if (parts.size() != 2) return false;
    bool okx = false, oky = false;
    *x = parts[0].trimmed().toInt(&okx);
    *y = parts[1].trimmed().toInt(&oky);
    return okx && oky;
}

static int RunDecode(const QStringList& args) {
    QCommandLineOption style("style", "", "STYLE");
    QCommandLineOption at("at", "", "X,Y");
    QCommandLineOption onto("onto", "", "PLANE");
    QCommandLineOption raw("raw", "", "OUT");
    QCommandLineOption png("png", "", "OUT");
    CliArgs cli{"decode", DECODEHELP};
    if (int rc = CliParse(cli, args, {style, at, onto, raw, png}, 1); rc >= 0) return rc;
    int stylevalue = 0;
    if (cli.parser.isSet(style)) {
        // Indexed by the DYUVSTYLE_* values.
        const QStringList names{"normal", "greyscale", "light", "dark", "accurate"};
        stylevalue = static_cast<int>(names.indexOf(cli.parser.value(style)));
        if (stylevalue < 0) {
            std::fprintf(stderr, "quorvane-cli decode: unknown style '%s'\n%s",
                         CliValue(cli, style).constData(), DECODEHELP);
            return 2;
        }
    }
    int x = 0, y = 0;
    if (cli.parser.isSet(at) && !ParseAt(cli.parser.value(at), &x, &y)) {
        std::fprintf(stderr, "quorvane-cli decode: --at wants X,Y, got '%s'\n",
                     CliValue(cli, at).constData());
        return 2;
    }
    if ((cli.parser.isSet(raw) && cli.parser.value(raw).isEmpty()) ||
        (cli.parser.isSet(png) && cli.parser.value(png).isEmpty()) ||
        (cli.parser.isSet(onto) && cli.parser.value(onto).isEmpty())) {
        std::fputs(DECODEHELP, stderr);
        return 2;
    }

    std::vector<unsigned char> plane(PLANESIZE, 0);
    if (cli.parser.isSet(onto)) {
        QByteArray path = CliValue(cli, onto);
        unsigned char* data = nullptr;
        long size = 0;
        bool toolarge = false;
        if (PlatReadWholeFile(path.constData(), PLANESIZE, &data, &size, &toolarge) != 0 ||
            size != PLANESIZE) {
            if (data) PlatFreeBlock(data);
            std::fprintf(stderr, "quorvane-cli decode: %s is not a plane of %ld bytes\n",
                         path.constData(), PLANESIZE);
            return 1;
        }
        std::copy(data, data + PLANESIZE, plane.begin());
        PlatFreeBlock(data);
    }

    QByteArray picture = CliPositional(cli, 0);
    dyuvstyle = stylevalue;
    int rc = DisplayLoad(picture.constData(), plane.data(), x, y);
    dyuvstyle = 0;
    // The loader takes names of up to 255 characters; it refuses a longer
    // one rather than open what a cut name would name.
    if (rc != 0 && picture.size() > 255) {
        std::fprintf(stderr,
                     "quorvane-cli decode: path too long: %lld characters, at most 255: %s\n",
                     static_cast<long long>(picture.size()), picture.constData());
        return 1;
    }
    if (rc != 0) {
        std::fprintf(stderr, "quorvane-cli decode: cannot load picture %s\n", picture.constData());
        return 1;
    }

    int status = 0;
    if (cli.parser.isSet(raw)) {
        QByteArray out = CliOutput(cli, raw);
        if (PlatSaveFile(out.constData(), plane.data(), PLANESIZE) != 0) {
            std::fprintf(stderr, "quorvane-cli decode: cannot write %s\n", out.constData());
            status = 1;
        }
    }
    if (cli.parser.isSet(png)) {
        QImage img(PLANEWIDTH, PLANEHEIGHT, QImage::Format_RGB888);
        for (int row = 0; row < PLANEHEIGHT; ++row) {
            uchar* line = img.scanLine(row);
            const unsigned char* src = plane.data() + static_cast<long>(row) * PLANEROWBYTES;
            for (int col = 0; col < PLANEWIDTH; ++col) {
                line[col * 3] = src[col * 3 + 2];
                line[col * 3 + 1] = src[col * 3 + 1];
                line[col * 3 + 2] = src[col * 3];
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QByteArray out = CliOutput(cli, png);
        if (!img.save(&buffer, "PNG") || PlatSaveFile(out.constData(), bytes.constData(),
                                                      static_cast<long>(bytes.size())) != 0) {
            std::fprintf(stderr, "quorvane-cli decode: cannot write %s\n", out.constData());
            status = 1;
        }
    }
    return status;
}

static CliRegistrar decodecommand({"decode", "decode a CD-i picture into a plane (raw or PNG)",
                                   RunDecode});
