// Bitmaps of metafile records: bounds from their header, pixels from the
// bitmap decoder, or read here where the decoder cannot help (alpha kept,
// device-dependent rows).
#include "picture/metafile/MetafileDib.h"

#include "rtl/Exception.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace picture::metafile {

namespace {

constexpr std::uint32_t biRgb = 0, biBitfields = 3, biJpeg = 4, biPng = 5, biAlphaBitfields = 6;
constexpr std::uint32_t coreHeader = 12;
// The most pixels one byte of run-length data can paint (a run of 255 in two
// bytes, rounded up).
constexpr std::uint64_t maxPixelsPerByte = 128;
// Bitmaps larger than this are not drawn: the record's bytes are checked,
// but a few bytes of run-length data could otherwise claim gigabytes.
constexpr std::uint64_t maxBitmapPixels = 1ULL << 24;

// Header fields and the size of header, masks and colour table (none for
// DIB_PAL_INDICES).
std::size_t readHeader(const RecordReader& r, bool paletteIndices, Dib& dib) {
    const auto tableColours = [&](std::size_t stated) -> std::size_t {
        if (dib.noColourTable)
            return 0;
        return stated != 0 ? stated : dib.bitCount <= 8 ? std::size_t(1) << dib.bitCount : 0;
    };
    const std::uint32_t headerSize = r.u32(0);
    if (headerSize == coreHeader) {
        dib.width = r.u16(4);
        dib.height = r.i16(6);
        dib.bitCount = r.u16(10);
        return coreHeader + tableColours(0) * (paletteIndices ? 2 : 3);
    }
    if (headerSize < 40)
        failMetafile();
    dib.width = r.i32(4);
    dib.height = r.i32(8);
    dib.bitCount = r.u16(14);
    dib.compression = r.u32(16);
    const std::size_t colours = tableColours(r.u32(32));
    std::size_t masks = 0;
    if (headerSize == 40 && dib.compression == biBitfields)
        masks = 12;
    else if (headerSize == 40 && dib.compression == biAlphaBitfields)
        masks = 16;
    const std::size_t entry = paletteIndices ? 2 : 4;
    return headerSize + masks + r.count(colours, entry, headerSize) * entry;
}

void checkBits(const Dib& dib) {
    if (dib.width <= 0 || dib.height == 0 || dib.height == INT32_MIN)
        failMetafile();
    const std::uint64_t rows = std::uint64_t(std::abs(std::int64_t(dib.height)));
    const std::uint64_t data = dib.bits.size();
    if (dib.compression == biRgb || dib.compression == biBitfields ||
        dib.compression == biAlphaBitfields) {
        // Uncompressed rows are padded to four bytes; they must all be there.
        const std::uint64_t stride = (std::uint64_t(dib.width) * dib.bitCount + 31) / 32 * 4;
        if (dib.bitCount == 0 || stride * rows > data)
            failMetafile();
    } else if (std::uint64_t(dib.width) * rows > maxPixelsPerByte * (data + 1024)) {
        // Run-length data cannot spread a few bytes over a huge picture.
        failMetafile();
    }
}

bool tooLarge(const Dib& dib) {
    return std::uint64_t(dib.width) * std::uint64_t(std::abs(std::int64_t(dib.height))) >
           maxBitmapPixels;
}

} // namespace

Dib readDib(const RecordReader& record, std::size_t at, std::size_t size, bool paletteIndices) {
    const RecordReader r = record.sub(at, size);
    Dib dib;
    const std::size_t bitsOffset = readHeader(r, paletteIndices, dib);
    r.need(0, bitsOffset);
    dib.header = r.bytes().first(bitsOffset);
    dib.bits = r.bytes().subspan(bitsOffset);
    checkBits(dib);
    return dib;
}

Dib readDib(const RecordReader& record, std::size_t headerAt, std::size_t headerSize,
            std::size_t bitsAt, std::size_t bitsSize, bool paletteIndices, bool noColourTable) {
    const RecordReader r = record.sub(headerAt, headerSize);
    Dib dib;
    dib.noColourTable = noColourTable;
    const std::size_t tableEnd = readHeader(r, paletteIndices, dib);
    r.need(0, tableEnd);
    dib.header = r.bytes().first(tableEnd);
    dib.bits = record.slice(bitsAt, bitsSize);
    checkBits(dib);
    return dib;
}

QImage decodeDib(const Dib& dib, BitmapDecoder decodeBitmap) {
    if (dib.compression == biJpeg || dib.compression == biPng || tooLarge(dib))
        return QImage();
    QByteArray header(reinterpret_cast<const char*>(dib.header.data()),
                      qsizetype(dib.header.size()));
    if (dib.noColourTable && dib.bitCount <= 8 && dib.bitCount > 0) {
        if (header.size() >= 36)
            qToLittleEndian(quint32(0), header.data() + 32); // the whole table follows
        const int colours = 1 << dib.bitCount;
        const bool core = header.size() == qsizetype(coreHeader);
        for (int i = 0; i < colours; ++i) {
            const char grey = char(i * 255 / (colours - 1));
            header.append(grey).append(grey).append(grey);
            if (!core)
                header.append('\0');
        }
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian(quint32(14 + header.size() + dib.bits.size()), file.data() + 2);
    qToLittleEndian(quint32(14 + header.size()), file.data() + 10);
    file.append(header);
    file.append(reinterpret_cast<const char*>(dib.bits.data()), qsizetype(dib.bits.size()));
    try {
        return decodeBitmap(Content(reinterpret_cast<const std::byte*>(file.constData()),
                                    std::size_t(file.size())));
    } catch (const rtl::EInvalidGraphic&) {
        return QImage(); // a kind of bitmap the decoder does not read
    }
}

QImage decodeMonoMask(const Dib& dib, BitmapDecoder decodeBitmap) {
    if (dib.bitCount != 1 || dib.header.size() < 4)
        return QImage();
    // Without its colour table the bits decode through the black-and-white
    // ramp.
    Dib bits = dib;
    bits.header = dib.header.first(
        std::min<std::size_t>(dib.header.size(), qFromLittleEndian<quint32>(dib.header.data())));
    bits.noColourTable = true;
    return monoMask(decodeDib(bits, decodeBitmap));
}

QImage monoMask(const QImage& blackAndWhite) {
    if (blackAndWhite.isNull())
        return QImage();
    return blackAndWhite.convertToFormat(QImage::Format_Indexed8,
                                         {qRgb(0, 0, 0), qRgb(255, 255, 255)});
}

QImage decodeDibWithAlpha(const Dib& dib, BitmapDecoder decodeBitmap) {
    if (dib.bitCount != 32 || dib.compression != biRgb || tooLarge(dib))
        return decodeDib(dib, decodeBitmap);
    const int rows = std::abs(dib.height);
    QImage image(dib.width, rows, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    const std::size_t stride = std::size_t(dib.width) * 4;
    for (int y = 0; y < rows; ++y) {
        const int from = dib.height > 0 ? rows - 1 - y : y;
        const std::byte* in = dib.bits.data() + std::size_t(from) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.width; ++x, in += 4) {
            const int a = std::to_integer<int>(in[3]);
            // Premultiplied: no channel above alpha, whatever the file says.
            out[x] = qRgba(std::min(std::to_integer<int>(in[2]), a),
                           std::min(std::to_integer<int>(in[1]), a),
                           std::min(std::to_integer<int>(in[0]), a), a);
        }
    }
    return image;
}

QRectF dibSourceRect(const Dib& dib, double x, double y, double w, double h) {
    if (dib.height > 0) // bottom-up: y counts from the last row
        y = dib.height - y - h;
    return QRectF(x, y, w, h);
}

QImage readBitmap16(const RecordReader& record, std::size_t at, std::size_t bitsAt, bool decode) {
    const int width = record.i16(at + 2), height = record.i16(at + 4);
    const int rowBytes = record.i16(at + 6);
    const int bitsPerPixel = record.u8(at + 9);
    if (width <= 0 || height <= 0 || rowBytes <= 0 ||
        std::int64_t(rowBytes) * 8 < std::int64_t(width) * bitsPerPixel)
        failMetafile();
    const auto bits = record.slice(bitsAt, std::size_t(rowBytes) * std::size_t(height));
    if (!decode || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) ||
        std::uint64_t(width) * std::uint64_t(height) > maxBitmapPixels)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    for (int y = 0; y < height; ++y) {
        const std::byte* row = bits.data() + std::size_t(y) * std::size_t(rowBytes);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel == 1) {
                const int bit = std::to_integer<int>(row[x / 8]) >> (7 - x % 8) & 1;
                out[x] = bit ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else {
                const std::byte* p = row + std::size_t(x) * std::size_t(bitsPerPixel / 8);
                out[x] = qRgb(std::to_integer<int>(p[2]), std::to_integer<int>(p[1]),
                              std::to_integer<int>(p[0]));
            }
        }
    }
    return image;
}

} // namespace picture::metafile
