// Picture kinds from content, decoding of each kind, and the errors of
// damaged or unknown content.
#include "EmfDrawingTest.h"
#include "EmfPlusTest.h"
#include "Fixtures.h"
#include "GifLzwTest.h"
#include "HostileFiles.h"
#include "MetafileTest.h"
#include "PaletteTest.h"
#include "WmfTest.h"

#include "picture/Detect.h"
#include "picture/LoadPicture.h"
#include "rtl/Exception.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

using picture::Kind;

Q_DECLARE_METATYPE(picture::Kind)

namespace {

std::span<const std::byte> span(const QByteArray& b) {
    return {reinterpret_cast<const std::byte*>(b.constData()), std::size_t(b.size())};
}

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A PNG signature, IHDR chunk (with a correct CRC) for any size, and the
// start of an image data chunk, where header reading stops.
QByteArray pngHeader(quint32 width, quint32 height) {
    QByteArray chunk("IHDR");
    char raw[4];
    qToBigEndian(width, raw);
    chunk.append(raw, 4);
    qToBigEndian(height, raw);
    chunk.append(raw, 4);
    chunk.append(hex("0806000000"));
    QByteArray b = hex("89504E470D0A1A0A0000000D") + chunk;
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))),
        raw);
    return b.append(raw, 4).append(hex("0000000049444154"));
}

QByteArray emfPrefix(qsizetype size, quint32 type, const char* signature) {
    QByteArray b(size, '\0');
    qToLittleEndian(type, b.data());
    memcpy(b.data() + 40, signature, 4);
    return b;
}

QImage filled(int w, int h, QImage::Format format, QRgb colour) {
    QImage image(w, h, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// A 9x9 picture whose every pixel differs, so misplaced rows show.
QImage gradient() {
    QImage image(9, 9, QImage::Format_RGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, y, qRgb(x * 28, y * 28, 100));
    return image;
}

// The pixel at `at` as painted; a picture on a canvas is painted through a
// one-pixel window, so a huge canvas costs nothing.
QRgb pixelAt(const picture::TPicture& picture, QPoint at) {
    if (picture.metafile())
        return picture.rendered().pixel(at);
    if (!picture.hasCanvas())
        return picture.image().pixel(at);
    QImage pixel(1, 1, QImage::Format_RGB32);
    QPainter painter(&pixel);
    painter.translate(-at);
    picture.paint(painter, QRect(QPoint(0, 0), picture.size()));
    painter.end();
    return pixel.pixel(0, 0);
}

} // namespace

class PictureTest : public QObject {
    Q_OBJECT
private slots:
    void kind_is_recognised_from_content_data();
    void kind_is_recognised_from_content();
    void decoding_gives_size_and_pixels_data();
    void decoding_gives_size_and_pixels();
    void empty_content_is_an_empty_bitmap();
    void bad_content_raises_invalid_graphic_data();
    void bad_content_raises_invalid_graphic();
    void damaged_copies_decode_or_raise_invalid_graphic_data();
    void damaged_copies_decode_or_raise_invalid_graphic();
};

void PictureTest::kind_is_recognised_from_content_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    const QByteArray png = hex("89504E470D0A1A0A");
    QTest::newRow("png signature") << png << Kind::Png;
    QTest::newRow("png signature cut to 7 bytes") << png.left(7) << Kind::None;
    QTest::newRow("gif upper case") << QByteArray("GIF89a") << Kind::Gif;
    QTest::newRow("gif mixed case") << QByteArray("gIf87a") << Kind::Gif;
    QTest::newRow("gif of 5 bytes") << QByteArray("GIF89") << Kind::None;
    QTest::newRow("jpeg app0") << hex("FFD8FFE0") << Kind::Jpeg;
    QTest::newRow("jpeg exif") << hex("FFD8FFE1") << Kind::Jpeg;
    QTest::newRow("jpeg marker FF") << hex("FFD8FFFF") << Kind::Jpeg;
    QTest::newRow("jpeg quantisation table first") << hex("FFD8FFDB0043") << Kind::None;
    QTest::newRow("jpeg of 3 bytes") << hex("FFD8FF") << Kind::None;
    QTest::newRow("bitmap of 14 bytes") << QByteArray("BM").append(12, '\0') << Kind::Bitmap;
    QTest::newRow("bitmap of 13 bytes") << QByteArray("BM").append(11, '\0') << Kind::None;
    QTest::newRow("no bytes") << QByteArray() << Kind::Bitmap;
    QTest::newRow("icon type 1") << hex("000001000100") << Kind::Icon;
    QTest::newRow("icon type 0") << hex("000000000100") << Kind::Icon;
    QTest::newRow("cursor type 2") << hex("000002000100") << Kind::None;
    QTest::newRow("icon of 5 bytes") << hex("0000010001") << Kind::None;
    QTest::newRow("emf of 109 bytes") << emfPrefix(109, 1, " EMF") << Kind::Emf;
    QTest::newRow("emf of 108 bytes") << emfPrefix(108, 1, " EMF") << Kind::None;
    QTest::newRow("emf of record type 2") << emfPrefix(109, 2, " EMF") << Kind::None;
    QTest::newRow("emf without signature") << emfPrefix(109, 1, "EMF ") << Kind::None;
    const QByteArray wmf = fixtures::wmfWithGreenTopHalf();
    QTest::newRow("placeable metafile") << wmf.left(22) << Kind::Wmf;
    QTest::newRow("placeable metafile of 21 bytes") << wmf.left(21) << Kind::None;
    QByteArray badSum = wmf.left(22);
    badSum[20] = char(badSum[20] ^ 1);
    QTest::newRow("placeable metafile with bad checksum") << badSum << Kind::None;
    QTest::newRow("tiff little-endian") << hex("49492A0008000000") << Kind::None;
    QTest::newRow("tiff big-endian") << hex("4D4D002A00000008") << Kind::None;
    QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xE2\xE3") << Kind::None;
    QTest::newRow("field header before png") << fixtures::withFieldHeader(png) << Kind::Png;
    QTest::newRow("field header before nothing") << fixtures::withFieldHeader({}) << Kind::Bitmap;
    QByteArray wrongLength = fixtures::withFieldHeader(png);
    wrongLength[4] = 9;
    QTest::newRow("field header with wrong length is content") << wrongLength << Kind::None;
}

void PictureTest::kind_is_recognised_from_content() {
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QCOMPARE(picture::detectKind(picture::pictureContent(span(bytes))), kind);
}

void PictureTest::decoding_gives_size_and_pixels_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("tolerance");
    using fixtures::encodeWithQt;
    const QRgb orange = qRgb(250, 120, 20);
    QTest::newRow("opaque png") << encodeWithQt(filled(5, 4, QImage::Format_RGB32, orange), "PNG")
                                << Kind::Png << QSize(5, 4) << QPoint(4, 3) << orange << 0;
    // Over 8 MiB of pixels: decoded into a buffer mapped for huge pages.
    QTest::newRow("large png") << encodeWithQt(filled(2048, 1100, QImage::Format_RGB32, orange),
                                               "PNG")
                               << Kind::Png << QSize(2048, 1100) << QPoint(2047, 1099) << orange
                               << 0;
    QImage alpha = filled(5, 4, QImage::Format_ARGB32, qRgba(200, 100, 50, 128));
    alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QTest::newRow("png half alpha kept") << encodeWithQt(alpha, "PNG") << Kind::Png << QSize(5, 4)
                                         << QPoint(2, 2) << qRgba(200, 100, 50, 128) << 0;
    QTest::newRow("png transparent pixel kept")
        << encodeWithQt(alpha, "PNG") << Kind::Png << QSize(5, 4) << QPoint(0, 0)
        << qRgba(0, 0, 0, 0) << 0;
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(1);
    indexed.setPixel(2, 1, 0);
    QTest::newRow("palette png with transparent entry")
        << encodeWithQt(indexed, "PNG") << Kind::Png << QSize(3, 2) << QPoint(2, 1)
        << qRgba(0, 0, 0, 0) << 0;
    QTest::newRow("grey png") << encodeWithQt(
                                     filled(3, 3, QImage::Format_Grayscale8, qRgb(90, 90, 90)),
                                     "PNG")
                              << Kind::Png << QSize(3, 3) << QPoint(1, 1) << qRgb(90, 90, 90) << 0;
    QTest::newRow("16-bit png")
        << encodeWithQt(filled(3, 3, QImage::Format_RGBA64, qRgba(10, 200, 30, 255)), "PNG")
        << Kind::Png << QSize(3, 3) << QPoint(1, 1) << qRgb(10, 200, 30) << 0;
    QTest::newRow("interlaced png") << fixtures::interlacedPng(gradient()) << Kind::Png
                                    << QSize(9, 9) << QPoint(5, 3) << gradient().pixel(5, 3) << 0;
    QTest::newRow("png behind field header")
        << fixtures::withFieldHeader(
               encodeWithQt(filled(2, 7, QImage::Format_RGB32, orange), "PNG"))
        << Kind::Png << QSize(2, 7) << QPoint(1, 6) << orange << 0;
    QTest::newRow("jpeg") << encodeWithQt(filled(16, 8, QImage::Format_RGB32, orange), "JPG")
                          << Kind::Jpeg << QSize(16, 8) << QPoint(9, 5) << orange << 4;
    QTest::newRow("progressive jpeg") << fixtures::progressiveJpegClaiming(8, 8) << Kind::Jpeg
                                      << QSize(8, 8) << QPoint(4, 4) << qRgb(0, 0, 0) << 4;
    QTest::newRow("cmyk jpeg") << fixtures::cmykJpeg(16, 8, orange) << Kind::Jpeg << QSize(16, 8)
                               << QPoint(9, 5) << orange << 4;

    using fixtures::gif;
    using fixtures::gifPaletteColour;
    QTest::newRow("gif corner") << gif({}) << Kind::Gif << QSize(4, 3) << QPoint(0, 0)
                                << gifPaletteColour(2) << 0;
    QTest::newRow("gif fill") << gif({}) << Kind::Gif << QSize(4, 3) << QPoint(3, 2)
                              << gifPaletteColour(1) << 0;
    QTest::newRow("gif transparent index takes background")
        << gif({.transparent = 1, .background = 3}) << Kind::Gif << QSize(4, 3) << QPoint(3, 2)
        << gifPaletteColour(3) << 0;
    QTest::newRow("gif frame inside larger screen, outside")
        << gif({.background = 3, .screenWidth = 6, .screenHeight = 5, .left = 1, .top = 1})
        << Kind::Gif << QSize(6, 5) << QPoint(0, 0) << gifPaletteColour(3) << 0;
    QTest::newRow("gif frame inside larger screen, corner")
        << gif({.background = 3, .screenWidth = 6, .screenHeight = 5, .left = 1, .top = 1})
        << Kind::Gif << QSize(6, 5) << QPoint(1, 1) << gifPaletteColour(2) << 0;
    QTest::newRow("gif frame inside larger screen, beyond the frame")
        << gif({.background = 3, .screenWidth = 6, .screenHeight = 5, .left = 1, .top = 1})
        << Kind::Gif << QSize(6, 5) << QPoint(5, 4) << gifPaletteColour(3) << 0;
    QTest::newRow("gif frame partly off screen, clipped")
        << gif({.background = 3, .screenWidth = 6, .screenHeight = 5, .left = 4, .top = 3})
        << Kind::Gif << QSize(6, 5) << QPoint(5, 4) << gifPaletteColour(1) << 0;
    QTest::newRow("gif frame wholly off screen")
        << gif({.background = 3, .screenWidth = 6, .screenHeight = 5, .left = 7, .top = 0})
        << Kind::Gif << QSize(6, 5) << QPoint(5, 0) << gifPaletteColour(3) << 0;
    QTest::newRow("gif 1x1 frame on huge screen, frame")
        << fixtures::gifWithHugeScreen() << Kind::Gif << QSize(16384, 16384) << QPoint(0, 0)
        << gifPaletteColour(1) << 0;
    QTest::newRow("gif 1x1 frame on huge screen, background")
        << fixtures::gifWithHugeScreen() << Kind::Gif << QSize(16384, 16384) << QPoint(16383, 16383)
        << gifPaletteColour(3) << 0;
    QTest::newRow("gif rows in order") << gif({.height = 8, .stripes = true}) << Kind::Gif
                                       << QSize(4, 8) << QPoint(0, 6) << gifPaletteColour(2) << 0;
    // Stored lines 0..7 of an interlaced picture are rows 0, 4, 2, 6, 1, 3, 5, 7.
    QTest::newRow("gif interlaced row 4")
        << gif({.height = 8, .interlaced = true, .stripes = true}) << Kind::Gif << QSize(4, 8)
        << QPoint(0, 4) << gifPaletteColour(1) << 0;
    QTest::newRow("gif interlaced row 6")
        << gif({.height = 8, .interlaced = true, .stripes = true}) << Kind::Gif << QSize(4, 8)
        << QPoint(0, 6) << gifPaletteColour(3) << 0;
    QTest::newRow("gif interlaced row 1")
        << gif({.height = 8, .interlaced = true, .stripes = true}) << Kind::Gif << QSize(4, 8)
        << QPoint(0, 1) << gifPaletteColour(0) << 0;

    // 8 MiB of pixels and more are decoded into a mapping of their own.
    const QImage large = filled(2048, 1024, QImage::Format_RGB32, orange);
    QTest::newRow("large png") << encodeWithQt(large, "PNG") << Kind::Png << QSize(2048, 1024)
                               << QPoint(2047, 1023) << orange << 0;
    QTest::newRow("large bitmap") << encodeWithQt(large, "BMP") << Kind::Bitmap << QSize(2048, 1024)
                                  << QPoint(2047, 0) << orange << 0;
    QTest::newRow("bitmap") << encodeWithQt(gradient(), "BMP") << Kind::Bitmap << QSize(9, 9)
                            << QPoint(7, 2) << gradient().pixel(7, 2) << 0;
    QImage icon = filled(16, 16, QImage::Format_ARGB32, qRgb(0, 128, 0));
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QTest::newRow("icon keeps transparency")
        << encodeWithQt(icon, "ICO") << Kind::Icon << QSize(16, 16) << QPoint(0, 0)
        << qRgba(0, 0, 0, 0) << 0;
    QTest::newRow("icon opaque part") << encodeWithQt(icon, "ICO") << Kind::Icon << QSize(16, 16)
                                      << QPoint(8, 8) << qRgb(0, 128, 0) << 0;
    QTest::newRow("emf drawn part") << fixtures::emfWithRedLeftHalf() << Kind::Emf << QSize(76, 38)
                                    << QPoint(10, 19) << qRgb(255, 0, 0) << 0;
    QTest::newRow("emf transparent ground")
        << fixtures::emfWithRedLeftHalf() << Kind::Emf << QSize(76, 38) << QPoint(60, 19)
        << qRgba(0, 0, 0, 0) << 0;
    QTest::newRow("wmf drawn part") << fixtures::wmfWithGreenTopHalf() << Kind::Wmf << QSize(96, 48)
                                    << QPoint(48, 5) << qRgb(0, 255, 0) << 0;
    QTest::newRow("wmf transparent ground")
        << fixtures::wmfWithGreenTopHalf() << Kind::Wmf << QSize(96, 48) << QPoint(48, 40)
        << qRgba(0, 0, 0, 0) << 0;
}

void PictureTest::decoding_gives_size_and_pixels() {
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    QFETCH(int, tolerance);
    const picture::TPicture picture = picture::loadPicture(span(bytes));
    QCOMPARE(picture.kind(), kind);
    QCOMPARE(picture.size(), size);
    const QRgb got = pixelAt(picture, at);
    const auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (!near(qRed(got), qRed(colour)) || !near(qGreen(got), qGreen(colour)) ||
        !near(qBlue(got), qBlue(colour)) || qAlpha(got) != qAlpha(colour))
        QFAIL(qPrintable(QString("pixel %1 != %2").arg(got, 8, 16).arg(colour, 8, 16)));
    // Only PNG, icons and metafiles may carry alpha.
    if (kind == Kind::Jpeg || kind == Kind::Gif || kind == Kind::Bitmap)
        QVERIFY(!picture.hasAlpha());
}

void PictureTest::empty_content_is_an_empty_bitmap() {
    for (const QByteArray& bytes : {QByteArray(), fixtures::withFieldHeader({})}) {
        const picture::TPicture picture = picture::loadPicture(span(bytes));
        QCOMPARE(picture.kind(), Kind::Bitmap);
        QVERIFY(picture.isEmpty());
        QCOMPARE(picture.size(), QSize(0, 0));
    }
}

void PictureTest::bad_content_raises_invalid_graphic_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString unsupported = "サポートされていないストリーム形式です";
    const QString badBitmap = "ビットマップ画像が無効です";
    const QString badIcon = "アイコン画像が無効です";
    const QString badMetafile = "メタファイルが無効です";
    using fixtures::encodeWithQt;
    const QImage picture = filled(40, 30, QImage::Format_RGB32, qRgb(1, 2, 3));
    const QByteArray png = encodeWithQt(gradient(), "PNG");
    const QByteArray jpeg = encodeWithQt(picture, "JPG");
    const QByteArray gif = fixtures::gif({.width = 40, .height = 30});
    const QByteArray bmp = encodeWithQt(picture, "BMP");
    const QByteArray ico = encodeWithQt(filled(16, 16, QImage::Format_ARGB32, 0), "ICO");
    const QByteArray emf = fixtures::emfWithRedLeftHalf();
    const QByteArray wmf = fixtures::wmfWithGreenTopHalf();

    QTest::newRow("pdf") << QByteArray("%PDF-1.4\n1 0 obj") << unsupported;
    QTest::newRow("tiff") << hex("49492A000800000000000000") << unsupported;
    QTest::newRow("jpeg starting FF D8 FF DB") << hex("FFD8FFDB00430001") << unsupported;
    QTest::newRow("truncated.png") << png.left(png.size() - 20) << "Read Error: truncated data";
    QByteArray crc = png;
    crc[16] = char(crc[16] ^ 1); // inside IHDR
    QTest::newRow("png with damaged header checksum") << crc << "IHDR: CRC error";
    QTest::newRow("png too large") << pngHeader(20000, 20000) << "PNG image is too large";
    QTest::newRow("truncated.jpg") << jpeg.left(jpeg.size() / 2) << "Premature end of JPEG file";
    QTest::newRow("progressive jpeg whose coefficients exceed the limit")
        << fixtures::progressiveJpegClaiming(16384, 16384) << "JPEG image is too large";
    QTest::newRow("progressive jpeg too short for the blocks it claims")
        << fixtures::progressiveJpegClaiming(10300, 10300) << "Premature end of JPEG file";
    QTest::newRow("jpeg without frame") << hex("FFD8FFE000104A46494600010100000100010000FFD9")
                                        << "JPEG datastream contains no image";
    QTest::newRow("truncated.gif") << gif.left(gif.size() - 8) << "Failed to read from given file";
    QTest::newRow("gif without picture") << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3B", 14)
                                         << "No Image Descriptor detected";
    QTest::newRow("truncated.bmp") << bmp.left(bmp.size() - 10) << badBitmap;
    QByteArray huge = bmp;
    qToLittleEndian(qint32(30000), huge.data() + 18);
    qToLittleEndian(qint32(30000), huge.data() + 22);
    QTest::newRow("bitmap too large") << huge << badBitmap;
    QByteArray header = bmp;
    qToLittleEndian(quint32(20), header.data() + 14);
    QTest::newRow("bitmap with unknown header size") << header << badBitmap;
    QTest::newRow("truncated.ico") << ico.left(ico.size() - 10) << badIcon;
    QTest::newRow("icon without entries") << hex("000001000000") << badIcon;
    QTest::newRow("truncated.emf") << emf.left(emf.size() - 8) << badMetafile;
    QTest::newRow("truncated.wmf") << wmf.left(wmf.size() - 4) << badMetafile;
}

void PictureTest::bad_content_raises_invalid_graphic() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        picture::loadPicture(span(bytes));
        QFAIL("no error");
    } catch (const rtl::EInvalidGraphic& e) {
        QCOMPARE(QString(e.className()), QString("EInvalidGraphic"));
        QCOMPARE(QString::fromStdString(e.message()), message);
    }
}

// Every truncation and a spread of flipped bytes of a small picture of each
// kind: the loader returns a picture or raises EInvalidGraphic, nothing else
// (under the sanitizers this also finds reads past the end).
void PictureTest::damaged_copies_decode_or_raise_invalid_graphic_data() {
    QTest::addColumn<QByteArray>("bytes");
    using fixtures::encodeWithQt;
    QImage alpha = filled(6, 5, QImage::Format_ARGB32, qRgba(9, 8, 7, 100));
    QTest::newRow("png") << encodeWithQt(alpha, "PNG");
    QTest::newRow("interlaced png") << fixtures::interlacedPng(gradient());
    QTest::newRow("jpeg") << encodeWithQt(gradient(), "JPG");
    QTest::newRow("gif") << fixtures::gif({.transparent = 1, .interlaced = true});
    QTest::newRow("bmp") << encodeWithQt(gradient(), "BMP");
    QTest::newRow("ico") << encodeWithQt(alpha, "ICO");
    QTest::newRow("emf") << fixtures::emfWithRedLeftHalf();
    QTest::newRow("wmf") << fixtures::wmfWithGreenTopHalf();
}

void PictureTest::damaged_copies_decode_or_raise_invalid_graphic() {
    QFETCH(QByteArray, bytes);
    auto survives = [](const QByteArray& damaged) {
        try {
            picture::loadPicture(span(damaged));
        } catch (const rtl::EInvalidGraphic& e) {
            if (e.message().empty())
                return false;
        }
        return true;
    };
    for (qsizetype length = 0; length < bytes.size(); ++length)
        QVERIFY2(survives(bytes.left(length)), qPrintable(QString("length %1").arg(length)));
    for (qsizetype at = 0; at < bytes.size(); at += 1 + at / 16) {
        for (char flip : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray damaged = bytes;
            damaged[at] = char(damaged[at] ^ flip);
            QVERIFY2(survives(damaged), qPrintable(QString("byte %1").arg(at)));
        }
    }
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // metafile text needs fonts
    PictureTest pictures;
    MetafileTest metafiles;
    int failed = QTest::qExec(&pictures, argc, argv);
    failed += QTest::qExec(&metafiles, argc, argv);
    WmfTest placeable;
    failed += QTest::qExec(&placeable, argc, argv);
    EmfDrawingTest drawing;
    failed += QTest::qExec(&drawing, argc, argv);
    PaletteTest palettes;
    failed += QTest::qExec(&palettes, argc, argv);
    EmfPlusTest plus;
    failed += QTest::qExec(&plus, argc, argv);
    GifLzwTest lzw;
    failed += QTest::qExec(&lzw, argc, argv);
    return failed;
}

#include "main.moc"
