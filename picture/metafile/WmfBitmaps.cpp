// Placeable-metafile records that draw bitmaps or fill by raster operation,
// and the pattern brushes made from bitmaps. A dry run checks each bitmap's
// bounds without decoding it.
#include "picture/metafile/MetafileDib.h"
#include "picture/metafile/WmfRecords.h"

namespace picture::metafile::wmf {

namespace {

constexpr std::uint16_t dibPalColors = 1;

// How a record holds its bitmap.
enum class Holds { Dib, DibPaletteIndices, Bitmap16 };

// A bitmap operation: the bitmap from `bitmapAt` to the record's end, its
// source rectangle and the destination (logical units). Operations that read
// no source fill the destination by the raster operation alone.
void blit(Playback& p, const RecordReader& r, std::uint32_t rop, std::size_t bitmapAt, Holds holds,
          const QRectF& source, const QRectF& to) {
    if (!ropUsesSource(rop)) {
        p.painter.fillByRop(to, rop, p.dc.state, p.toDevice());
        return;
    }
    if (holds == Holds::Bitmap16) {
        const QImage image = readBitmap16(r, bitmapAt, bitmapAt + 10, !p.painter.isDryRun());
        p.painter.drawBitmap(image, source, to, rop, p.dc.state, p.toDevice());
        return;
    }
    const Dib dib = readDib(r, bitmapAt, r.size() - std::min(bitmapAt, r.size()),
                            holds == Holds::DibPaletteIndices);
    if (p.painter.isDryRun())
        return;
    const QImage image = decodeDib(dib, p.decodeBitmap);
    const QRectF from = dibSourceRect(dib, source.x(), source.y(), source.width(), source.height());
    p.painter.drawBitmap(image, from, to, rop, p.dc.state, p.toDevice());
}

// rop (two words), colour use, source h, w, y, x, destination h, w, y, x,
// the DIB.
void stretchDib(Playback& p, const RecordReader& r) {
    const QRectF source(param(r, 6), param(r, 5), param(r, 4), param(r, 3));
    const QRectF to(param(r, 10), param(r, 9), param(r, 8), param(r, 7));
    blit(p, r, r.u32(6), 28, word(r, 2) == dibPalColors ? Holds::DibPaletteIndices : Holds::Dib,
         source, to);
}

// A record without a bitmap (sized by its function's high byte) has a
// reserved word before the destination.
bool holdsBitmap(const RecordReader& r) {
    return r.size() / 2 != std::size_t(r.u16(4) >> 8) + 3;
}

// rop, source h, w, y, x, destination h, w, y, x, the bitmap: a DIB, or a
// device-dependent bitmap in the oldest form of the record.
void stretchBlt(Playback& p, const RecordReader& r, Holds holds) {
    const std::uint32_t rop = r.u32(6);
    if (!holdsBitmap(r)) {
        p.painter.fillByRop(QRectF(param(r, 10), param(r, 9), param(r, 8), param(r, 7)), rop,
                            p.dc.state, p.toDevice());
        return;
    }
    const QRectF source(param(r, 5), param(r, 4), param(r, 3), param(r, 2));
    const QRectF to(param(r, 9), param(r, 8), param(r, 7), param(r, 6));
    blit(p, r, rop, 26, holds, source, to);
}

// rop, source y, x, height, width, destination y, x, the bitmap.
void bitBlt(Playback& p, const RecordReader& r, Holds holds) {
    const std::uint32_t rop = r.u32(6);
    if (!holdsBitmap(r)) {
        p.painter.fillByRop(QRectF(param(r, 8), param(r, 7), param(r, 6), param(r, 5)), rop,
                            p.dc.state, p.toDevice());
        return;
    }
    const double h = param(r, 4), w = param(r, 5);
    blit(p, r, rop, 22, holds, QRectF(param(r, 3), param(r, 2), w, h),
         QRectF(param(r, 7), param(r, 6), w, h));
}

// colour use, scan count, start scan, source y, x, height, width,
// destination y, x, the DIB.
void setDibToDev(Playback& p, const RecordReader& r) {
    const double h = param(r, 5), w = param(r, 6);
    blit(p, r, gdi::srcCopy, 24, word(r, 0) == dibPalColors ? Holds::DibPaletteIndices : Holds::Dib,
         QRectF(param(r, 4), param(r, 3), w, h), QRectF(param(r, 8), param(r, 7), w, h));
}

// style, colour use, the DIB. A BS_PATTERN brush is the recording of a
// brush made from a device-dependent bitmap: its table is always RGB, and a
// one-bit one is monochrome, coloured when it fills.
void dibCreatePatternBrush(Playback& p, const RecordReader& r) {
    const bool ddb = word(r, 0) == gdi::brushPattern;
    const Dib dib = readDib(r, 10, r.size() - std::min<std::size_t>(10, r.size()),
                            !ddb && word(r, 1) == dibPalColors);
    LogBrush brush{LogBrush::DibPattern, qRgb(0, 0, 0), 0, {}, 0};
    // A mask is decoded in a dry run too: its size is the work of colouring it.
    if (ddb && dib.bitCount == 1) {
        brush.monochrome = p.newMaskName();
        brush.pattern = decodeMonoMask(dib, p.decodeBitmap);
    } else if (!p.painter.isDryRun()) {
        brush.pattern = decodeDib(dib, p.decodeBitmap);
    }
    create(p, std::move(brush));
}

// A device-dependent bitmap's header (its bits pointer unused), 18 bytes
// reserved, then the rows; one bit per pixel makes a monochrome brush.
void createPatternBrush(Playback& p, const RecordReader& r) {
    constexpr std::size_t at = 6, bitsPixelAt = at + 9;
    const bool monochrome = r.u8(bitsPixelAt) == 1;
    LogBrush brush{LogBrush::Pattern, qRgb(0, 0, 0), 0, {}, monochrome ? p.newMaskName() : 0};
    brush.pattern = readBitmap16(r, at, 38, monochrome || !p.painter.isDryRun());
    if (monochrome)
        brush.pattern = monoMask(brush.pattern);
    create(p, std::move(brush));
}

} // namespace

void addBitmapHandlers(HandlerTable& t) {
    t[StretchDib] = stretchDib;
    t[DibStretchBlt] = [](Playback& p, const RecordReader& r) { stretchBlt(p, r, Holds::Dib); };
    t[DibBitBlt] = [](Playback& p, const RecordReader& r) { bitBlt(p, r, Holds::Dib); };
    t[StretchBlt] = [](Playback& p, const RecordReader& r) { stretchBlt(p, r, Holds::Bitmap16); };
    t[BitBlt] = [](Playback& p, const RecordReader& r) { bitBlt(p, r, Holds::Bitmap16); };
    t[SetDibToDev] = setDibToDev;
    t[PatBlt] = [](Playback& p, const RecordReader& r) { // rop, height, width, y, x
        p.painter.fillByRop(QRectF(param(r, 5), param(r, 4), param(r, 3), param(r, 2)), r.u32(6),
                            p.dc.state, p.toDevice());
    };
    t[DibCreatePatternBrush] = dibCreatePatternBrush;
    t[CreatePatternBrush] = createPatternBrush;
}

} // namespace picture::metafile::wmf
