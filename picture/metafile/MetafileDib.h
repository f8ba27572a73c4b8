// Bitmaps inside metafile records, checked by the bounded reader: device-
// independent bitmaps decoded through the bitmap path (as a BMP file with its
// header put in front), so records of both kinds and files share one decoder,
// and the device-dependent bitmaps of the oldest placeable files.
#pragma once

#include "picture/metafile/LoadMetafile.h"
#include "picture/metafile/MetafileReader.h"

#include <QImage>
#include <QRectF>

namespace picture::metafile {

struct Dib {
    int width = 0, height = 0; // pixels; height as stored (< 0: top-down)
    // The header with its colour table, and the bits, checked to lie in
    // the record.
    std::span<const std::byte> header;
    std::span<const std::byte> bits;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    // DIB_PAL_INDICES: the header has no colour table; the pixels index the
    // device's palette, which a metafile does not carry.
    bool noColourTable = false;
    // Entries the header implies past the end of the record's table: GDI
    // reads them as black.
    std::size_t missingColours = 0;
    // Rows of uncompressed bits the record holds, from the first stored;
    // the rest are not drawn. 0 draws nothing.
    int storedRows = 0;
};

// The bitmap of `size` bytes at `at` in `record` (BITMAPCOREHEADER or
// BITMAPINFOHEADER and later) with its bits right after the colour table.
// Fails with the metafile error when its header does not fit or makes no
// sense; a colour table or bits shorter than the header says are drawn as
// far as they go, as GDI does. `paletteIndices` (DIB_PAL_COLORS) makes the
// colour table 16-bit indexes.
Dib readDib(const RecordReader& record, std::size_t at, std::size_t size, bool paletteIndices);
// The same with the header (and colour table) and the bits apart, as
// enhanced metafiles store them; `noColourTable` (DIB_PAL_INDICES, as
// CreateMonoBrush records write) means the header holds no colour table.
Dib readDib(const RecordReader& record, std::size_t headerAt, std::size_t headerSize,
            std::size_t bitsAt, std::size_t bitsSize, bool paletteIndices,
            bool noColourTable = false);

// Decodes `dib`; a null image for a kind the bitmap path does not read,
// which the caller skips. Opaque, but for rows the record does not hold,
// which are transparent. A bitmap without colour table is read through a
// grey ramp (black and white for one bit). An embedded JPEG or PNG goes
// through `decodeRaster`, and is null without one or when its size is not
// the header's.
QImage decodeDib(const Dib& dib, BitmapDecoder decodeBitmap, RasterDecoder decodeRaster = nullptr);
// Decodes `dib` keeping a 32-bit bitmap's fourth byte as premultiplied alpha,
// as blending records use it; other bitmaps as decodeDib.
QImage decodeDibWithAlpha(const Dib& dib, BitmapDecoder decodeBitmap);

// The bits of a one-bit bitmap as the mask of a monochrome pattern brush: an
// indexed image whose pixel is its bit (0 or 1), whatever colours the
// bitmap's table gives them, since such a brush takes its colours from the
// device context. Null for other depths and kinds the decoder does not read.
QImage decodeMonoMask(const Dib& dib, BitmapDecoder decodeBitmap);
// The same from a bitmap decoded black for 0 bits and white for 1 bits (as
// readBitmap16 and a one-bit bitmap without colour table decode).
QImage monoMask(const QImage& blackAndWhite);

// The source rectangle `x, y, w, h` of a bitmap stored bottom-up or
// top-down, in the rows of the decoded (top-down) image.
QRectF dibSourceRect(const Dib& dib, double x, double y, double w, double h);

// A device-dependent bitmap (Bitmap16: type, width, height, bytes per row,
// planes, bits per pixel, then the rows from the top) at `at` in `record`,
// or its header there and its rows from `bitsAt`. One-bit rows draw 0 as
// black and 1 as white; 24 and 32 bits are blue, green, red. Rows the
// record does not hold are transparent (none at all: null). Fails with the
// metafile error when the header makes no sense; null for other depths, and
// on a dry run (`decode` false) after the checks.
QImage readBitmap16(const RecordReader& record, std::size_t at, std::size_t bitsAt, bool decode);

// Whether a ternary raster operation reads its source.
constexpr bool ropUsesSource(std::uint32_t rop) {
    return ((rop >> 2) & 0x330000u) != (rop & 0x330000u);
}

} // namespace picture::metafile
