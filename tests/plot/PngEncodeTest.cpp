// The PNG encoder: what it writes decodes to the picture's pixels.
#include "plot/PngEncode.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Decoding failure is reported without stopping the test; converting to RGB32 lets == compare
// pixel by pixel with the drawn picture.
QImage Decoded(const std::string& png) {
    QImage image;
    EXPECT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                   static_cast<int>(png.size()), "PNG"));
    return image.convertToFormat(QImage::Format_RGB32);
}

// An antialiased diagonal gives many blended colours, the filled corner gives a flat area, and
// every 7th pixel of the middle row gets its own colour, so the rows differ in content.
QImage Drawn(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 30, 90), 1.5));
    painter.drawLine(0, height - 1, width - 1, 0);
    painter.fillRect(0, 0, width / 3 + 1, height / 2 + 1, QColor(10, 120, 250));
    for (int x = 0; x < width; x += 7)
        image.setPixel(x, height / 2, qRgb(x % 256, (x * 3) % 256, (x * 7) % 256));
    return image;
}

TEST(PngEncode, DecodesToThePicturesPixels) {
    // The smallest picture, odd small sizes, a wide one and a tall one.
    const QSize sizes[] = {{1, 1}, {3, 2}, {1200, 400}, {17, 333}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const QImage picture = Drawn(size.width(), size.height());
        const std::optional<std::string> png = plot::EncodePng(picture);
        ASSERT_TRUE(png.has_value());
        const QImage back = Decoded(*png);
        EXPECT_EQ(back.size(), picture.size());
        EXPECT_TRUE(back == picture);
    }
}

TEST(PngEncode, KeepsTheResolutionAndDropsAlpha) {
    // Non-premultiplied ARGB with alpha 40; the decoded pixel keeps the colour values 10, 20, 30
    // with no alpha, and both resolutions, which differ, come back unchanged.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 40));
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(7560);
    const std::optional<std::string> png = plot::EncodePng(picture);
    ASSERT_TRUE(png.has_value());
    QImage back;
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(png->data()),
                                  static_cast<int>(png->size()), "PNG"));
    EXPECT_FALSE(back.hasAlphaChannel());
    EXPECT_EQ(back.pixel(2, 2), qRgb(10, 20, 30));
    EXPECT_EQ(back.dotsPerMeterX(), 3780);
    EXPECT_EQ(back.dotsPerMeterY(), 7560);
}

TEST(PngEncode, RefusesANullPicture) {
    // A null image gives no bytes at all.
    EXPECT_FALSE(plot::EncodePng(QImage()).has_value());
}

} // namespace
