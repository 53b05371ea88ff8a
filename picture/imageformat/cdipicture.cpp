// SPDX-License-Identifier: GPL-3.0-or-later
// A Qt image-format plugin for CD-i pictures: any Qt program (an image
// viewer, QImage("x.dyv")) reads every coding our loader decodes, in the
// normal DYUV style, at the size the picture draws on the plane.
#include "picture/display.h"
#include "picture/picinfo.h"

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace {

// The loader keeps its palette and header in module state, and image
// readers may run in several threads.
QMutex decodelock;

bool LooksLikePicture(QIODevice* device) {
    if (!device) return false;
    const QByteArray head = device->peek(12);
    return head.size() == 12 && (head.startsWith("FORM") || head.startsWith("CAT ")) &&
           head.mid(8, 4) == "IMAG";
}

class CdiPictureHandler : public QImageIOHandler {
  public:
    bool canRead() const override {
        if (!LooksLikePicture(device())) return false;
        setFormat("cdi");
        return true;
    }

    bool read(QImage* image) override {
        QIODevice* d = device();
        if (!LooksLikePicture(d)) return false;
        const QByteArray bytes = d->read(MAXPICTUREFILE + 1);
        if (bytes.size() > MAXPICTUREFILE) return false;
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const long size = static_cast<long>(bytes.size());
        int width = 0, height = 0;
        if (!PictureDrawnSize(data, size, &width, &height)) return false;
        std::vector<unsigned char> plane(PLANESIZE, 0);
        {
            QMutexLocker locked(&decodelock);
            const int style = dyuvstyle;
            dyuvstyle = DYUVSTYLE_NORMAL;
            const int rc = DisplayDecode(data, size, plane.data(), 0, 0);
            dyuvstyle = style;
            if (rc != 0) return false;
        }
        QImage out(width, height, QImage::Format_RGB888);
        if (out.isNull()) return false;
        for (int y = 0; y < height; ++y) {
            const unsigned char* src = plane.data() + static_cast<long>(y) * PLANEROWBYTES;
            unsigned char* dst = out.scanLine(y);
            for (int x = 0; x < width; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        }
        *image = out;
        return true;
    }

    bool supportsOption(ImageOption option) const override { return option == Size; }

    QVariant option(ImageOption option) const override {
        if (option != Size || !LooksLikePicture(device())) return {};
        // The headers come first in the files we know; a peek of a good part
        // of the file finds them without reading it all.
        const QByteArray head = device()->peek(1 << 20);
        int width = 0, height = 0;
        if (!PictureDrawnSize(reinterpret_cast<const unsigned char*>(head.constData()),
                              static_cast<long>(head.size()), &width, &height))
            return {};
        return QSize(width, height);
    }
};

} // namespace

class CdiPicturePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "cdipicture.json")
  public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        // The keys of cdipicture.json.
        static const char* const keys[] = {"cdi", "dyv", "cl4", "cl7", "cl8", "rl", "rl3", "rl7"};
        for (const char* k : keys)
            if (format == k) return CanRead;
        if (!format.isEmpty()) return {};
        return device && device->isReadable() && LooksLikePicture(device) ? CanRead
                                                                          : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* handler = new CdiPictureHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("cdi") : format);
        return handler;
    }
};

#include "cdipicture.moc"
