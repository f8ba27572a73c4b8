// Enhanced-metafile records of bitmaps: device-independent bitmaps drawn by
// raster operation, blended, keyed by a transparent colour, masked or
// placed on a parallelogram; raster operations without a source; gradients;
// and pattern brushes. The bitmaps go through the shared DIB path; a dry run
// only checks that they lie within the record.
#include "picture/metafile/EmfRecords.h"

#include "picture/metafile/MetafileDib.h"

#include <QPainterPath>
#include <QRegion>

#include <array>
#include <cmath>

namespace picture::metafile::emf {

namespace {

constexpr std::uint32_t dibPalColors = 1;
constexpr std::uint32_t dibPalIndices = 2;
constexpr std::uint8_t acSrcAlpha = 1; // the source carries per-pixel alpha
enum GradientMode : std::uint32_t { RectH = 0, RectV = 1, Triangle = 2 };

// The source bitmap of a record: usage, then header offset and size, bits
// offset and size from `at`. Null (after the checks) without a bitmap.
struct Source {
    std::optional<Dib> dib;
    QImage image;
};
Source source(Playback& p, const RecordReader& r, std::size_t usageAt, std::size_t at,
              bool alpha = false) {
    Source s;
    if (r.u32(at + 4) == 0)
        return s;
    s.dib = readDib(r, r.u32(at), r.u32(at + 4), r.u32(at + 8), r.u32(at + 12),
                    r.u32(usageAt) == dibPalColors, r.u32(usageAt) == dibPalIndices);
    // Each record decodes its bitmap anew, and a compressed one (RLE, JPEG,
    // PNG) can claim many pixels in few bytes: a unit a pixel, in a dry run
    // as in painting.
    p.spend(double(s.dib->width) * std::abs(double(s.dib->height)));
    if (!p.painter.isDryRun())
        s.image = alpha ? decodeDibWithAlpha(*s.dib, p.decodeBitmap)
                        : decodeDib(*s.dib, p.decodeBitmap, p.decodeRaster);
    return s;
}

// A destination with negative extents draws the source mirrored.
void draw(Playback& p, QImage image, QRectF from, QRectF to, std::uint32_t rop) {
    if (image.isNull())
        return;
    if (to.width() < 0 || to.height() < 0) {
        // Only the part of the source inside the bitmap is copied, with the
        // destination cut to match, as Qt cuts an unmirrored source: a copy
        // of the whole source rectangle, which a file may make far larger
        // than its bitmap, would be an image of that size.
        const QRectF inside = from.normalized().intersected(QRectF(image.rect()));
        if (inside.isEmpty() || from.width() == 0 || from.height() == 0)
            return;
        const double sx = to.width() / from.width(), sy = to.height() / from.height();
        const QRectF cut(to.x() + (inside.x() - from.x()) * sx,
                         to.y() + (inside.y() - from.y()) * sy, inside.width() * sx,
                         inside.height() * sy);
        image = image.copy(inside.toAlignedRect()).mirrored(cut.width() < 0, cut.height() < 0);
        from = QRectF(QPointF(0, 0), image.size());
        to = cut.normalized();
    }
    p.painter.drawBitmap(image, from, to, rop, p.dc.state, p.toDevice());
}

// The transform from `from`'s pixels (its top-left at 0,0) onto `to`,
// mirrored by negative extents.
QTransform placing(const QRectF& from, const QRectF& to) {
    if (from.width() == 0 || from.height() == 0)
        return QTransform::fromScale(0, 0);
    return QTransform::fromScale(to.width() / from.width(), to.height() / from.height()) *
           QTransform::fromTranslate(to.x(), to.y());
}

// Destination, source position and size, bitmap parts, usage, raster
// operation, destination size. The source counts rows as the bitmap stores
// them.
void stretchDiBits(Playback& p, const RecordReader& r) {
    const QRectF to(r.i32(24), r.i32(28), r.i32(72), r.i32(76));
    const std::uint32_t rop = r.u32(68);
    const Source s = source(p, r, 64, 48);
    if (!s.dib) {
        p.painter.fillByRop(to, rop, p.dc.state, p.toDevice());
        return;
    }
    draw(p, s.image, dibSourceRect(*s.dib, r.i32(32), r.i32(36), r.i32(40), r.i32(44)), to, rop);
}

void setDiBitsToDevice(Playback& p, const RecordReader& r) {
    const Source s = source(p, r, 64, 48);
    if (!s.dib)
        return;
    const double w = r.i32(40), h = r.i32(44);
    draw(p, s.image, dibSourceRect(*s.dib, r.i32(32), r.i32(36), w, h),
         QRectF(r.i32(24), r.i32(28), w, h), gdi::srcCopy);
}

// BitBlt and StretchBlt: destination, raster operation, source position,
// source transform and colour, usage, then the bitmap's parts; StretchBlt
// adds the source size. The source is a device holding the bitmap, so its
// rows count from the top. Without a bitmap the operation uses only the brush.
void blt(Playback& p, const RecordReader& r, bool stretch) {
    const QRectF to(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    const std::uint32_t rop = r.u32(40);
    const Source s = source(p, r, 80, 84);
    if (!s.dib) {
        p.painter.fillByRop(to, rop, p.dc.state, p.toDevice());
        return;
    }
    const QSizeF size = stretch ? QSizeF(r.i32(100), r.i32(104)) : to.size();
    draw(p, s.image, QRectF(QPointF(r.i32(44), r.i32(48)), size), to, rop);
}

// AlphaBlend: as StretchBlt with the blend function in place of the raster
// operation: a constant alpha, and whether the source's own (premultiplied)
// alpha counts.
void alphaBlend(Playback& p, const RecordReader& r) {
    const QRectF to(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    const std::uint8_t constant = r.u8(42), format = r.u8(43);
    const Source s = source(p, r, 80, 84, format & acSrcAlpha);
    if (s.image.isNull())
        return;
    QImage image = s.image;
    if (!(format & acSrcAlpha))
        image = image.convertToFormat(QImage::Format_RGB32);
    const QRectF from(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
    p.painter.blendBitmap(image, from, placing(from, to), constant / 255.0, p.dc.state,
                          p.toDevice());
}

// TransparentBlt: as StretchBlt with the colour to leave out in place of
// the raster operation.
void transparentBlt(Playback& p, const RecordReader& r) {
    const QRectF to(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    const QRgb key = fromColorRef(r.u32(40)) & 0xFFFFFF;
    const Source s = source(p, r, 80, 84);
    if (s.image.isNull())
        return;
    QImage image = s.image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    const QRectF from(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
    p.painter.blendBitmap(image, from, placing(from, to), 1, p.dc.state, p.toDevice());
}

// The part `from` of `image` keeping only the pixels where the monochrome
// `mask`'s part from `maskAt` is set (white), or clear when `set` is false;
// the rest turns transparent.
QImage masked(const QImage& image, const QRectF& from, const QImage& mask, QPoint maskAt,
              bool set = true) {
    const QRect area = from.toAlignedRect();
    QImage result = image.copy(area).convertToFormat(QImage::Format_ARGB32);
    const QImage bits = mask.copy(QRect(maskAt, area.size())).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(bits.constScanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (((m[x] & 0xFFFFFF) != 0) != set)
                line[x] = 0;
    }
    return result;
}

// Where `mask`'s part from `maskAt` is set (white), or clear when `set` is
// false, placed as the source part `from` is onto `to`.
QPainterPath maskArea(const QImage& mask, QPoint maskAt, const QRectF& from, const QRectF& to,
                      bool set) {
    const QRect area = from.toAlignedRect();
    const QImage bits = mask.copy(QRect(maskAt, area.size())).convertToFormat(QImage::Format_RGB32);
    QList<QRect> runs; // row by row, left to right, as QRegion::setRects wants them
    for (int y = 0; y < bits.height(); ++y) {
        const auto* m = reinterpret_cast<const QRgb*>(bits.constScanLine(y));
        for (int x = 0; x < bits.width();) {
            const int start = x;
            while (x < bits.width() && ((m[x] & 0xFFFFFF) != 0) == set)
                ++x;
            if (x > start)
                runs.append(QRect(start, y, x - start, 1));
            else
                ++x;
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    QPainterPath path;
    path.addRegion(region);
    return placing(QRectF(QPointF(0, 0), area.size()), to).map(path);
}

// MaskBlt: destination, a quaternary raster operation, the source as
// BitBlt, then the mask's position, usage and parts. The source draws by
// the foreground operation where the mask is set and by the background one
// where it is clear; without a mask, by the foreground one throughout.
void maskBlt(Playback& p, const RecordReader& r) {
    const QRectF to(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    const std::uint32_t rop4 = r.u32(40);
    const Source s = source(p, r, 80, 84);
    const Source m = source(p, r, 108, 112);
    if (!s.dib) {
        p.painter.fillByRop(to, gdi::rop4Foreground(rop4), p.dc.state, p.toDevice());
        return;
    }
    const QRectF from(QPointF(r.i32(44), r.i32(48)), to.size());
    if (m.image.isNull()) {
        draw(p, s.image, from, to, gdi::rop4Foreground(rop4));
        return;
    }
    if (s.image.isNull())
        return;
    const QPoint maskAt(r.i32(100), r.i32(104));
    for (const bool set : {true, false}) {
        const std::uint32_t rop = set ? gdi::rop4Foreground(rop4) : gdi::rop4Background(rop4);
        if (!gdi::usesSource(rop)) { // the brush, or none, within the mask's part
            const QPainterPath within = maskArea(m.image, maskAt, from, to, set);
            p.painter.fillByRop(to, rop, p.dc.state, p.toDevice(), &within);
            continue;
        }
        const QImage part = masked(s.image, from, m.image, maskAt, set);
        draw(p, part, QRectF(QPointF(0, 0), part.size()), to, rop);
    }
}

// PlgBlt: the destination's upper-left, upper-right and lower-left corners,
// the source rectangle, its transform, colour, usage and parts, then an
// optional mask as MaskBlt's.
void plgBlt(Playback& p, const RecordReader& r) {
    const QPointF a = r.point32(24), b = r.point32(32), c = r.point32(40);
    const QRectF from(r.i32(48), r.i32(52), r.i32(56), r.i32(60));
    const Source s = source(p, r, 92, 96);
    const Source m = source(p, r, 120, 124);
    if (s.image.isNull() || from.width() == 0 || from.height() == 0)
        return;
    QImage image = s.image;
    QRectF part = from;
    if (!m.image.isNull()) {
        image = masked(s.image, from, m.image, QPoint(r.i32(112), r.i32(116)));
        part = QRectF(QPointF(0, 0), image.size());
    }
    const QTransform place((b.x() - a.x()) / from.width(), (b.y() - a.y()) / from.width(),
                           (c.x() - a.x()) / from.height(), (c.y() - a.y()) / from.height(), a.x(),
                           a.y());
    p.painter.blendBitmap(image, part, place, 1, p.dc.state, p.toDevice());
}

// GradientFill: bounds, vertex count, shape count, mode, the vertices (x, y
// and 16-bit red, green, blue, alpha), then rectangles (two vertex indexes)
// or triangles (three).
void gradientFill(Playback& p, const RecordReader& r) {
    const std::size_t vertices = r.count(r.u32(24), 16, 36);
    const std::uint32_t mode = r.u32(32);
    const std::size_t shapesAt = 36 + 16 * vertices;
    const std::size_t shapeSize = mode == Triangle ? 12 : 8;
    const std::size_t shapes = r.count(r.u32(28), shapeSize, shapesAt);
    if (mode > Triangle)
        return;
    auto point = [&](std::uint32_t i) { return r.point32(36 + 16 * std::size_t(i)); };
    auto colour = [&](std::uint32_t i) {
        const std::size_t at = 36 + 16 * std::size_t(i) + 8;
        return QColor::fromRgb(r.u16(at) >> 8, r.u16(at + 2) >> 8, r.u16(at + 4) >> 8);
    };
    for (std::size_t k = 0; k < shapes; ++k) {
        const std::size_t at = shapesAt + shapeSize * k;
        std::array<std::uint32_t, 3> index{r.u32(at), r.u32(at + 4),
                                           mode == Triangle ? r.u32(at + 8) : 0};
        if (index[0] >= vertices || index[1] >= vertices || index[2] >= vertices)
            failMetafile();
        if (mode == Triangle) {
            p.painter.fillTriangle({point(index[0]), point(index[1]), point(index[2])},
                                   {colour(index[0]), colour(index[1]), colour(index[2])},
                                   p.dc.state, p.toDevice());
            continue;
        }
        const QPointF from = point(index[0]), to = point(index[1]);
        QLinearGradient gradient(from, mode == RectH ? QPointF(to.x(), from.y())
                                                     : QPointF(from.x(), to.y()));
        gradient.setColorAt(0, colour(index[0]));
        gradient.setColorAt(1, colour(index[1]));
        QPainterPath area;
        area.addRect(QRectF(from, to).normalized());
        p.painter.fillWith(area, gradient, p.dc.state, p.toDevice());
    }
}

// CreateDibPatternBrushPt and CreateMonoBrush: slot, usage, bitmap parts.
// A monochrome brush's one-bit bitmap is a mask coloured when it fills.
void patternBrush(Playback& p, const RecordReader& r, bool monochrome) {
    LogBrush brush{LogBrush::DibPattern, qRgb(0, 0, 0), 0, {}, 0};
    Source s = source(p, r, 12, 16);
    if (monochrome && s.dib && s.dib->bitCount == 1) {
        // Decoded in a dry run too: its size is the work of colouring it.
        brush.monochrome = p.newMaskName();
        s.image = decodeMonoMask(*s.dib, p.decodeBitmap);
    }
    brush.pattern = std::move(s.image);
    p.dc.put(r.u32(8), std::move(brush));
}

} // namespace

void addBitmapHandlers(HandlerTable& t) {
    t[StretchDiBits] = stretchDiBits;
    t[SetDiBitsToDevice] = setDiBitsToDevice;
    t[BitBlt] = [](Playback& p, const RecordReader& r) { blt(p, r, false); };
    t[StretchBlt] = [](Playback& p, const RecordReader& r) { blt(p, r, true); };
    t[AlphaBlend] = alphaBlend;
    t[TransparentBlt] = transparentBlt;
    t[MaskBlt] = maskBlt;
    t[PlgBlt] = plgBlt;
    t[GradientFill] = gradientFill;
    t[CreateDibPatternBrushPt] = [](Playback& p, const RecordReader& r) {
        patternBrush(p, r, false);
    };
    t[CreateMonoBrush] = [](Playback& p, const RecordReader& r) { patternBrush(p, r, true); };
}

} // namespace picture::metafile::emf
