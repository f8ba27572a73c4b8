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

// Header fields, and the size of header and masks and of the colour table
// the header implies (none for DIB_PAL_INDICES), which the record may cut
// short.
struct Layout {
    std::size_t fixed = 0; // header and masks
    std::size_t entry = 4; // bytes of one colour table entry
    std::uint64_t colours = 0;
};
Layout readHeader(const RecordReader& r, bool paletteIndices, Dib& dib) {
    const auto tableColours = [&](std::uint64_t stated) -> std::uint64_t {
        if (dib.noColourTable)
            return 0;
        return stated != 0 ? stated : dib.bitCount <= 8 ? std::uint64_t(1) << dib.bitCount : 0;
    };
    Layout l;
    const std::uint32_t headerSize = r.u32(0);
    if (headerSize == coreHeader) {
        dib.width = r.u16(4);
        dib.height = r.i16(6);
        dib.bitCount = r.u16(10);
        l.fixed = coreHeader;
        l.entry = paletteIndices ? 2 : 3;
        l.colours = tableColours(0);
        return l;
    }
    if (headerSize < 40)
        failMetafile();
    dib.width = r.i32(4);
    dib.height = r.i32(8);
    dib.bitCount = r.u16(14);
    dib.compression = r.u32(16);
    l.colours = tableColours(r.u32(32));
    std::size_t masks = 0;
    if (headerSize == 40 && dib.compression == biBitfields)
        masks = 12;
    else if (headerSize == 40 && dib.compression == biAlphaBitfields)
        masks = 16;
    l.fixed = std::size_t(headerSize) + masks;
    l.entry = paletteIndices ? 2 : 4;
    return l;
}

// The header's bytes in `r`: header and masks whole, the colour table as
// far as `r` holds it. Returns its end.
std::size_t takeHeader(const RecordReader& r, const Layout& l, Dib& dib) {
    r.need(0, l.fixed);
    const std::uint64_t present =
        std::min<std::uint64_t>(l.colours, (r.size() - l.fixed) / l.entry);
    dib.missingColours = std::size_t(std::min<std::uint64_t>(l.colours - present, 256));
    const std::size_t end = l.fixed + std::size_t(present) * l.entry;
    dib.header = r.bytes().first(end);
    return end;
}

bool tooLarge(const Dib& dib) {
    return std::uint64_t(dib.width) * std::uint64_t(std::abs(std::int64_t(dib.height))) >
           maxBitmapPixels;
}

bool uncompressed(const Dib& dib) {
    return dib.compression == biRgb || dib.compression == biBitfields ||
           dib.compression == biAlphaBitfields;
}

std::uint64_t strideOf(const Dib& dib) {
    return (std::uint64_t(dib.width) * dib.bitCount + 31) / 32 * 4;
}

void checkBits(Dib& dib) {
    if (dib.width <= 0 || dib.height == 0 || dib.height == INT32_MIN)
        failMetafile();
    const std::uint64_t rows = std::uint64_t(std::abs(std::int64_t(dib.height)));
    const std::uint64_t data = dib.bits.size();
    // A few bytes cannot spread over a huge picture: such a bitmap is not
    // drawn (compressed images excepted, which their decoder bounds).
    const bool spread = std::uint64_t(dib.width) * rows > maxPixelsPerByte * (data + 1024);
    if (uncompressed(dib)) {
        if (dib.bitCount == 0)
            failMetafile();
        // Rows are padded to four bytes; those the bits hold are drawn.
        const std::uint64_t held = std::min(rows, data / strideOf(dib));
        dib.storedRows = held < rows && spread ? 0 : int(held);
    } else {
        const bool image = dib.compression == biJpeg || dib.compression == biPng;
        dib.storedRows = !image && spread ? 0 : int(rows);
    }
}

} // namespace

Dib readDib(const RecordReader& record, std::size_t at, std::size_t size, bool paletteIndices) {
    const RecordReader r =
        record.sub(at, std::min(size, record.size() - std::min(at, record.size())));
    Dib dib;
    const std::size_t end = takeHeader(r, readHeader(r, paletteIndices, dib), dib);
    dib.bits = r.bytes().subspan(end);
    checkBits(dib);
    return dib;
}

Dib readDib(const RecordReader& record, std::size_t headerAt, std::size_t headerSize,
            std::size_t bitsAt, std::size_t bitsSize, bool paletteIndices, bool noColourTable) {
    // Parts that run past the record are cut at its end.
    const auto within = [&](std::size_t from, std::size_t n) {
        return std::min(n, record.size() - std::min(from, record.size()));
    };
    const RecordReader r = record.sub(headerAt, within(headerAt, headerSize));
    Dib dib;
    dib.noColourTable = noColourTable;
    takeHeader(r, readHeader(r, paletteIndices, dib), dib);
    dib.bits = bitsAt >= record.size() ? std::span<const std::byte>()
                                       : record.slice(bitsAt, within(bitsAt, bitsSize));
    checkBits(dib);
    return dib;
}

namespace {

// The bitmap as a BMP file: the colour table filled out (with the grey ramp
// without one, with black for entries the record lacks) and the height cut
// to the rows the bits hold.
QByteArray asBmpFile(const Dib& dib) {
    QByteArray header(reinterpret_cast<const char*>(dib.header.data()),
                      qsizetype(dib.header.size()));
    const bool core = header.size() == qsizetype(coreHeader);
    if (dib.noColourTable && dib.bitCount <= 8 && dib.bitCount > 0) {
        if (header.size() >= 36)
            qToLittleEndian(quint32(0), header.data() + 32); // the whole table follows
        const int colours = 1 << dib.bitCount;
        for (int i = 0; i < colours; ++i) {
            const char grey = char(i * 255 / (colours - 1));
            header.append(grey).append(grey).append(grey);
            if (!core)
                header.append('\0');
        }
    } else if (dib.missingColours > 0) {
        const std::size_t entry = core ? 3 : 4;
        header.append(qsizetype(dib.missingColours * entry), '\0');
    }
    std::span<const std::byte> bits = dib.bits;
    const int rows = std::abs(dib.height);
    if (dib.storedRows < rows) {
        const int height = dib.height > 0 ? dib.storedRows : -dib.storedRows;
        if (core)
            qToLittleEndian(qint16(height), header.data() + 6);
        else
            qToLittleEndian(qint32(height), header.data() + 8);
        bits = bits.first(std::size_t(strideOf(dib)) * std::size_t(dib.storedRows));
    }
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian(quint32(14 + header.size() + bits.size()), file.data() + 2);
    qToLittleEndian(quint32(14 + header.size()), file.data() + 10);
    file.append(header);
    file.append(reinterpret_cast<const char*>(bits.data()), qsizetype(bits.size()));
    return file;
}

// The rows of `held` (the first stored rows) in a bitmap of the full
// height, the rest transparent.
QImage withMissingRows(const Dib& dib, const QImage& held) {
    const int rows = std::abs(dib.height);
    if (held.isNull() || held.height() >= rows)
        return held;
    QImage full(held.width(), rows, QImage::Format_ARGB32_Premultiplied);
    if (full.isNull())
        return QImage();
    full.fill(Qt::transparent);
    // Bottom-up bits hold the bottom rows first.
    const int top = dib.height > 0 ? rows - held.height() : 0;
    const QImage from = held.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < from.height(); ++y)
        std::copy_n(from.constScanLine(y), from.bytesPerLine(), full.scanLine(top + y));
    return full;
}

// A BI_JPEG or BI_PNG bitmap: its bits are a whole JPEG or PNG file of the
// header's size. One of another size is left out, rather than scaled: a
// header could otherwise blow a tiny image up to the largest bitmap.
QImage embeddedImage(const Dib& dib, RasterDecoder decodeRaster) {
    if (!decodeRaster)
        return QImage();
    QImage image;
    try {
        image = decodeRaster(dib.bits);
    } catch (const rtl::EInvalidGraphic&) {
        return QImage(); // damaged: that bitmap alone is left out
    }
    return image.size() == QSize(dib.width, std::abs(dib.height)) ? image : QImage();
}

} // namespace

QImage decodeDib(const Dib& dib, BitmapDecoder decodeBitmap, RasterDecoder decodeRaster) {
    if (dib.storedRows == 0 || tooLarge(dib))
        return QImage();
    if (dib.compression == biJpeg || dib.compression == biPng)
        return embeddedImage(dib, decodeRaster);
    const QByteArray file = asBmpFile(dib);
    try {
        return withMissingRows(
            dib, decodeBitmap(Content(reinterpret_cast<const std::byte*>(file.constData()),
                                      std::size_t(file.size()))));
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
    if (dib.storedRows == 0)
        return QImage();
    QImage image(dib.width, rows, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent); // rows the bits do not hold
    const std::size_t stride = std::size_t(dib.width) * 4;
    for (int y = 0; y < rows; ++y) {
        const int from = dib.height > 0 ? rows - 1 - y : y;
        if (from >= dib.storedRows)
            continue;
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
    // Rows past the record's end are not drawn, as GDI leaves them.
    const std::size_t available = record.size() - std::min(bitsAt, record.size());
    const int held =
        int(std::min<std::size_t>(std::size_t(height), available / std::size_t(rowBytes)));
    const auto bits =
        record.slice(std::min(bitsAt, record.size()), std::size_t(held) * std::size_t(rowBytes));
    if (!decode || held == 0 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) ||
        std::uint64_t(width) * std::uint64_t(height) > maxBitmapPixels ||
        (held < height &&
         std::uint64_t(width) * std::uint64_t(height) > maxPixelsPerByte * (bits.size() + 1024)))
        return QImage();
    QImage image(width, height,
                 held < height ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    for (int y = 0; y < held; ++y) {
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
