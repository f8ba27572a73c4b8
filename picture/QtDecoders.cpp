// Bitmaps and icons through Qt's own readers. Qt's readers fill a short file
// with whatever they reach, so the headers are checked here first: the size
// before any allocation, and that uncompressed pixel rows are all present.
#include "picture/Decoders.h"
#include "picture/PixelBuffer.h"

#include "picture/ByteReader.h"
#include "rtl/Exception.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace picture::detail {

namespace {

using bytes::i32;
using bytes::u16;
using bytes::u32;

constexpr const char* badBitmap = "ビットマップ画像が無効です";
constexpr const char* badIcon = "アイコン画像が無効です";

// Qt reads from the caller's bytes without copying them. Qt's reader decodes
// into `image` when its size and format are what the file needs, and
// replaces it otherwise.
QImage readWithQt(Content content, const char* format, QImage image = QImage()) {
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(content.data()),
                                           qsizetype(content.size())));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    if (!reader.read(&image))
        return QImage();
    return image;
}

// File header (14 bytes) then an information header of 12 (OS/2 core) or at
// least 40 bytes. Compression 0 (none) and 3/6 (bit fields) store rows whose
// total size is known, so a file cut short is refused here.
struct BitmapHeader {
    long long width, height;
    unsigned bitCount;
};
BitmapHeader checkBitmapHeader(Content c) {
    if (c.size() < 14 + 4)
        throw rtl::EInvalidGraphic(badBitmap);
    const std::uint32_t infoSize = u32(c, 14);
    long long width = 0, height = 0;
    unsigned bitCount = 0, compression = 0;
    if (infoSize == 12 && c.size() >= 26) {
        width = u16(c, 18);
        height = u16(c, 20);
        bitCount = u16(c, 24);
    } else if (infoSize >= 40 && c.size() >= 14 + 40) {
        width = i32(c, 18);
        height = i32(c, 22); // negative: rows stored top-down
        bitCount = u16(c, 28);
        compression = u32(c, 30);
    } else {
        throw rtl::EInvalidGraphic(badBitmap);
    }
    if (height < 0)
        height = -height;
    checkSize(width, height, badBitmap);
    if (compression == 0 || compression == 3 || compression == 6) {
        if (bitCount == 0 || bitCount > 32)
            throw rtl::EInvalidGraphic(badBitmap);
        const long long stride = (width * bitCount + 31) / 32 * 4;
        const long long offset = u32(c, 10);
        if (offset + stride * height > static_cast<long long>(c.size()))
            throw rtl::EInvalidGraphic(badBitmap);
    }
    return {width, height, bitCount};
}

// Icon directory: reserved 0, type, count, then 16 bytes per entry whose
// image data (size at +8, offset at +12) lies within the file.
void checkIconHeader(Content c) {
    const std::size_t count = u16(c, 4);
    if (count == 0 || c.size() < 6 + 16 * count)
        throw rtl::EInvalidGraphic(badIcon);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const unsigned long long size = u32(c, entry + 8), offset = u32(c, entry + 12);
        if (size == 0 || offset + size > c.size())
            throw rtl::EInvalidGraphic(badIcon);
    }
}

} // namespace

QImage decodeBitmap(Content content) {
    const BitmapHeader header = checkBitmapHeader(content);
    // True-colour rows land in a buffer of our own (huge pages when large).
    // Palette rows land in indexes set to 0 first: Qt's run-length reader
    // writes only the pixels the runs reach and leaves the rest as it found
    // them.
    QImage buffer;
    if (header.bitCount == 24) {
        buffer = newPixelBuffer(int(header.width), int(header.height), QImage::Format_RGB32);
    } else if (header.bitCount == 4 || header.bitCount == 8 || header.bitCount == 1) {
        buffer = newPixelBuffer(
            int(header.width), int(header.height),
            header.bitCount == 1 ? QImage::Format_Mono : QImage::Format_Indexed8, true);
    }
    QImage image = readWithQt(content, "BMP", std::move(buffer));
    if (image.isNull())
        throw rtl::EInvalidGraphic(badBitmap);
    // Bitmaps are drawn opaque even when their fourth byte holds alpha.
    // Palette bitmaps stay indexes (coloured only where drawn), their
    // palette made opaque.
    if (image.hasAlphaChannel() && image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table)
            c = c | 0xFF000000u;
        image.setColorTable(table);
    } else if (image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_RGB32);
    }
    return image;
}

QImage decodeIcon(Content content) {
    checkIconHeader(content);
    QImage image = readWithQt(content, "ICO");
    if (image.isNull())
        throw rtl::EInvalidGraphic(badIcon);
    return image;
}

} // namespace picture::detail
