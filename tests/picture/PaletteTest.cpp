// GIF and palette bitmaps stay at one byte a pixel or less once decoded; the
// colouring of a drawn part is a pure function checked by a table, and
// painting through a small window gives the colours of the whole picture.
#include "PaletteTest.h"

#include "Fixtures.h"
#include "HostileFiles.h"

#include "picture/LoadPicture.h"
#include "picture/PalettePixels.h"

#include <QPainter>
#include <QTest>

namespace {

picture::TPicture load(const QByteArray& bytes) {
    return picture::loadPicture(reinterpret_cast<const std::byte*>(bytes.constData()),
                                std::size_t(bytes.size()));
}

// A width x 1 Indexed8 picture of the given indexes over red, blue, white,
// black.
QImage indexes(std::initializer_list<int> row, int height = 1) {
    QImage image(int(row.size()), height, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height; ++y) {
        int x = 0;
        for (int index : row)
            image.setPixel(x++, y, uint(index));
    }
    return image;
}

} // namespace

void PaletteTest::palette_pictures_keep_their_indexes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("corner");
    QTest::newRow("gif") << fixtures::gif({.width = 40, .height = 30}) << QSize(40, 30)
                         << fixtures::gifPaletteColour(2);
    QTest::newRow("gif of one colour")
        << fixtures::gifOfOneColour(300) << QSize(300, 300) << fixtures::gifPaletteColour(1);
    QTest::newRow("rle8 bitmap claiming more than it holds")
        << fixtures::rle8BitmapClaiming(500, 400) << QSize(500, 400) << qRgb(255, 0, 0);
    QImage palette(20, 10, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 0)});
    palette.fill(1);
    QTest::newRow("palette bitmap")
        << fixtures::encodeWithQt(palette, "BMP") << QSize(20, 10) << qRgb(200, 100, 0);
}

void PaletteTest::palette_pictures_keep_their_indexes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QRgb, corner);
    const picture::TPicture picture = load(bytes);
    QCOMPARE(picture.size(), size);
    QVERIFY2(picture.image().depth() <= 8, qPrintable(QString::number(picture.image().depth())));
    QVERIFY(picture::detail::hasPalette(picture.image()));
    QCOMPARE(picture.image().pixel(0, 0), corner);
    // Shrunk, the picture is coloured at the shrunk size only.
    const QImage shrunk = picture.render(size / 4);
    QCOMPARE(shrunk.size(), size / 4);
    QCOMPARE(shrunk.depth(), 32);
}

void PaletteTest::colour_part_averages_what_each_pixel_covers_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QRect>("part");
    QTest::addColumn<QList<QRgb>>("expected"); // the part's pixels, row by row
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    QTest::newRow("natural size") << indexes({0, 1, 2}) << QSize(3, 1) << QRect(0, 0, 3, 1)
                                  << QList<QRgb>{red, blue, white};
    QTest::newRow("part at natural size")
        << indexes({0, 1, 2}) << QSize(3, 1) << QRect(1, 0, 2, 1) << QList<QRgb>{blue, white};
    QTest::newRow("halved: pairs averaged, rounded")
        << indexes({0, 0, 0, 1}) << QSize(2, 1) << QRect(0, 0, 2, 1)
        << QList<QRgb>{red, qRgb(128, 0, 128)};
    QTest::newRow("rows averaged too")
        << indexes({0, 3}, 2) << QSize(1, 1) << QRect(0, 0, 1, 1) << QList<QRgb>{qRgb(128, 0, 0)};
    QTest::newRow("enlarged: nearest pixel")
        << indexes({0, 1}) << QSize(4, 1) << QRect(1, 0, 2, 1) << QList<QRgb>{red, blue};
    QTest::newRow("part clipped to the drawn picture")
        << indexes({0, 1}) << QSize(2, 1) << QRect(1, 0, 5, 5) << QList<QRgb>{blue};
    QImage mono(9, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), white});
    mono.fill(0);
    mono.setPixel(8, 0, 1);
    QTest::newRow("1-bit rows unpacked")
        << mono << QSize(9, 1) << QRect(7, 0, 2, 1) << QList<QRgb>{qRgb(0, 0, 0), white};
    QTest::newRow("index beyond the table is black")
        << indexes({7}) << QSize(1, 1) << QRect(0, 0, 1, 1) << QList<QRgb>{qRgb(0, 0, 0)};
    // 900 white and 300 red pixels under one: more than a 16-bit lane holds.
    QImage wide(600, 2, QImage::Format_Indexed8);
    wide.setColorTable({red, white});
    wide.fill(1);
    for (int x = 0; x < 300; ++x)
        wide.setPixel(x, 1, 0);
    QTest::newRow("1200 pixels under one")
        << wide << QSize(1, 1) << QRect(0, 0, 1, 1) << QList<QRgb>{qRgb(255, 191, 191)};
}

void PaletteTest::colour_part_averages_what_each_pixel_covers() {
    QFETCH(QImage, image);
    QFETCH(QSize, drawn);
    QFETCH(QRect, part);
    QFETCH(QList<QRgb>, expected);
    const QImage out = picture::detail::colourPart(image, drawn, part);
    QList<QRgb> got;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            got.append(out.pixel(x, y));
    QCOMPARE(got, expected);
}

// A window onto a large picture, as the viewer paints it: the colours match
// the indexes, on a canvas and off it.
void PaletteTest::painting_colours_only_the_part_that_shows() {
    const picture::TPicture framed = load(fixtures::gif({.width = 300,
                                                         .height = 200,
                                                         .fill = 1,
                                                         .corner = 2,
                                                         .background = 3,
                                                         .screenWidth = 400,
                                                         .screenHeight = 300,
                                                         .left = 50,
                                                         .top = 40}));
    QImage window(20, 20, QImage::Format_RGB32);
    window.fill(Qt::black);
    QPainter painter(&window);
    painter.translate(-40, -30); // (40, 30)..(59, 49) of the picture
    framed.paint(painter, QRect(QPoint(0, 0), framed.size()));
    painter.end();
    QCOMPARE(window.pixel(0, 0), fixtures::gifPaletteColour(3));   // background
    QCOMPARE(window.pixel(10, 10), fixtures::gifPaletteColour(2)); // the frame's corner
    QCOMPARE(window.pixel(19, 19), fixtures::gifPaletteColour(1)); // its fill

    const picture::TPicture rle = load(fixtures::rle8BitmapClaiming(600, 500));
    QImage shrunk(60, 50, QImage::Format_RGB32);
    shrunk.fill(Qt::black);
    QPainter scaled(&shrunk);
    rle.paint(scaled, QRect(0, 0, 60, 50));
    scaled.end();
    QCOMPARE(shrunk.pixel(0, 0), qRgb(255, 0, 0)); // index 0 where the runs left nothing
}
