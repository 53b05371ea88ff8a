// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the program's SVG icon into the PNG sizes of the hicolor theme.
// Build-time tool; never installed.
#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

// Paints one SVG at each requested pixel size and saves every result as its own PNG. Sizes are
// checked and written one by one in argument order, so a bad size or failed write ends the run
// with the earlier files already in place.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: render_icon SVG OUTDIR NAME SIZE...\n"
                             "writes OUTDIR/SIZExSIZE/apps/NAME.png for each SIZE\n");
        return 2;
    }
    // No display is needed to paint into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable must be set before it runs.
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_icon: %s is not an SVG picture\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        // Trailing text as in "48px" leaves *end nonzero; an empty argument parses as 0 and fails
        // the lower bound.
        if (!end || *end || size < 1 || size > 1024) {
            std::fprintf(stderr, "render_icon: bad size '%s'\n", argv[i]);
            return 2;
        }
        QImage img(static_cast<int>(size), static_cast<int>(size),
                   QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the SVG paints
        // nothing.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        svg.render(&p);
        p.end();
        // With OUTDIR "out" and size 48 this gives "out/48x48/apps", since one arg() fills both %2
        // places.
        QString dir =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        QString out = QStringLiteral("%1/%2.png").arg(dir, QString::fromLocal8Bit(argv[3]));
        if (!QDir().mkpath(dir) || !img.save(out, "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", out.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
