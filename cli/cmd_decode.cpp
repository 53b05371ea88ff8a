// quorvane-cli decode: draws a CD-i picture into a 384 x 280 plane with the
// program's own loader and writes the plane as raw bytes or as a PNG.
#include "cli/cli.h"
#include "cli/png.h"

#include "picture/display.h"
#include "platform/platform.h"

#include <QCommandLineParser>
#include <cstdio>
#include <vector>

static const char DECODEHELP[] =
    "usage: quorvane-cli decode PICTURE [--style normal|greyscale|light|dark] [--at X,Y]\n"
    "                           [--onto PLANE] [--raw OUT] [--png OUT]\n"
    "\n"
    "Draws the CD-i picture file PICTURE into a 384 x 280 plane at plane pixel\n"
    "X,Y (default 0,0). The plane starts all zero, or as the 322560 bytes of the\n"
    "file PLANE. --style picks the DYUV style (default normal). --raw writes the\n"
    "plane's bytes as held (blue, green, red, rows top to bottom); --png writes\n"
    "it as an RGB PNG. Exit status 0 when the picture loaded, 1 when it did not\n"
    "(then nothing is written) or an output could not be written, 2 on wrong usage.\n"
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
    QCommandLineParser parser;
    QCommandLineOption help(QStringList{"h", "help"});
    QCommandLineOption style("style", "", "STYLE");
    QCommandLineOption at("at", "", "X,Y");
    QCommandLineOption onto("onto", "", "PLANE");
    QCommandLineOption raw("raw", "", "OUT");
    QCommandLineOption png("png", "", "OUT");
    parser.addOptions({help, style, at, onto, raw, png});
    parser.addPositionalArgument("PICTURE", "");
    if (!parser.parse(args)) {
        std::fprintf(stderr, "quorvane-cli decode: %s\n%s",
                     parser.errorText().toLocal8Bit().constData(), DECODEHELP);
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(DECODEHELP, stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        std::fputs(DECODEHELP, stderr);
        return 2;
    }
    int stylevalue = 0;
    if (parser.isSet(style)) {
        const QStringList names{"normal", "greyscale", "light", "dark"};
        stylevalue = static_cast<int>(names.indexOf(parser.value(style)));
        if (stylevalue < 0) {
            std::fprintf(stderr, "quorvane-cli decode: unknown style '%s'\n%s",
                         parser.value(style).toLocal8Bit().constData(), DECODEHELP);
            return 2;
        }
    }
    int x = 0, y = 0;
    if (parser.isSet(at) && !ParseAt(parser.value(at), &x, &y)) {
        std::fprintf(stderr, "quorvane-cli decode: --at wants X,Y, got '%s'\n",
                     parser.value(at).toLocal8Bit().constData());
        return 2;
    }
    if ((parser.isSet(raw) && parser.value(raw).isEmpty()) ||
        (parser.isSet(png) && parser.value(png).isEmpty()) ||
        (parser.isSet(onto) && parser.value(onto).isEmpty())) {
        std::fputs(DECODEHELP, stderr);
        return 2;
    }

    std::vector<unsigned char> plane(PLANESIZE, 0);
    if (parser.isSet(onto)) {
        QByteArray path = parser.value(onto).toLocal8Bit();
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

    QByteArray picture = parser.positionalArguments()[0].toLocal8Bit();
    dyuvstyle = stylevalue;
    int rc = DisplayLoad(picture.constData(), plane.data(), x, y);
    dyuvstyle = 0;
    if (rc != 0) {
        std::fprintf(stderr, "quorvane-cli decode: cannot load picture %s\n", picture.constData());
        return 1;
    }

    int status = 0;
    if (parser.isSet(raw)) {
        QByteArray out = parser.value(raw).toLocal8Bit();
        if (PlatSaveFile(out.constData(), plane.data(), PLANESIZE) != 0) {
            std::fprintf(stderr, "quorvane-cli decode: cannot write %s\n", out.constData());
            status = 1;
        }
    }
    if (parser.isSet(png)) {
        QByteArray out = parser.value(png).toLocal8Bit();
        std::string why;
        if (!CliWritePlanePng(out.constData(), plane.data(), &why)) {
            std::fprintf(stderr, "quorvane-cli decode: cannot write %s (%s)\n", out.constData(),
                         why.c_str());
            status = 1;
        }
    }
    return status;
}

static CliRegistrar decodecommand({"decode", "decode a CD-i picture into a plane (raw or PNG)",
                                   RunDecode});
