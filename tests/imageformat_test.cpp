// SPDX-License-Identifier: GPL-3.0-or-later
// The image-format plugin, loaded by Qt from the build's plugin directory
// (QT_PLUGIN_PATH): every coding reads with the picture's own size and the
// pixels our loader draws in the normal style.
#include "picture/display.h"
#include "picture/picinfo.h"
#include "support/picfile.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What our loader draws, cut to the picture's size, as 0xRRGGBB.
std::vector<uint32_t> OurPixels(const std::string& bytes, int* width, int* height) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const long size = static_cast<long>(bytes.size());
    std::vector<unsigned char> plane(PLANESIZE, 0);
    EXPECT_TRUE(PictureDrawnSize(data, size, width, height));
    EXPECT_EQ(DisplayDecode(data, size, plane.data(), 0, 0), 0);
    std::vector<uint32_t> out;
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x)
            out.push_back(PlanePixel(plane.data(), x, y));
    return out;
}

std::vector<uint32_t> ImagePixels(const QImage& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(image.pixel(x, y) & 0xFFFFFFu);
    return out;
}

} // namespace

TEST(ImageFormatPlugin, ReadsEveryCodingAsOurLoaderDraws) {
    ASSERT_NE(qgetenv("QT_PLUGIN_PATH"), QByteArray());
    const std::string pics = std::string(QUORVANE_SOURCE_DIR) + "/data/demo/cd/PICS/";
    for (const char* name : {"GDYUV.DYV", "GCLUT4.CL4", "GCLUT7.CL7", "GCLUT8.CL8", "GRL3.RL",
                             "GRL7.RL7", "GALLERY.CL8"}) {
        SCOPED_TRACE(name);
        int width = 0, height = 0;
        const std::vector<uint32_t> want = OurPixels(ReadFileBytes(pics + name), &width, &height);
        // By the name, as an image viewer opens a file.
        QImageReader reader(QString::fromStdString(pics + name));
        EXPECT_EQ(reader.size(), QSize(width, height));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(width, height));
        EXPECT_EQ(ImagePixels(image), want);
    }
}

// Whatever the name, the content tells; a picture smaller than the plane
// keeps its own size; what is no picture, or is cut before its header, fails.
TEST(ImageFormatPlugin, FindsPicturesByTheirContentAndRefusesOthers) {
    TempDir dir;
    PicSpec small = PicSolid(8, 4, 10, 200, 30);
    WritePicFile(dir.file("card.dat"), small);
    QImageReader reader(QString::fromStdString(dir.file("card.dat")));
    EXPECT_EQ(reader.format(), QByteArray("cdi"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(8, 4));
    EXPECT_EQ(image.pixel(7, 3) & 0xFFFFFFu, 0x0AC81Eu);

    QByteArray bytes = QByteArray::fromStdString(PicFileBytes(small));
    for (const QByteArray& bad :
         {QByteArray("FORM\0\0\0\4IMAG", 12), QByteArray("hello world!"), bytes.left(16)}) {
        QBuffer buffer;
        buffer.setData(bad);
        buffer.open(QIODevice::ReadOnly);
        QImageReader r(&buffer, "cdi");
        EXPECT_TRUE(r.read().isNull());
    }
    WriteFileBytes(dir.file("x.dyv"), "not a picture at all");
    EXPECT_TRUE(QImage(QString::fromStdString(dir.file("x.dyv"))).isNull());
}
