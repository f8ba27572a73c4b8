// Shapes and bitmaps of metafile playback on QPainter: the state's pen and
// brush as Qt's, the mapping and clip as the painter's transform and clip,
// and raster operations as composition modes over the transparent ground
// (which acts as the white page the operations were written for).
#include "picture/metafile/MetafilePainter.h"

#include "picture/metafile/MetafileRaster.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace picture::metafile {

namespace {

Qt::PenStyle penStyle(std::uint32_t style) {
    switch (style & gdi::penStyleMask) {
    case gdi::penDash:
        return Qt::DashLine;
    case gdi::penDot:
    case gdi::penAlternate:
        return Qt::DotLine;
    case gdi::penDashDot:
        return Qt::DashDotLine;
    case gdi::penDashDotDot:
        return Qt::DashDotDotLine;
    case gdi::penNull:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

Qt::BrushStyle hatchStyle(std::uint32_t hatch) {
    switch (hatch) {
    case gdi::hatchHorizontal:
        return Qt::HorPattern;
    case gdi::hatchVertical:
        return Qt::VerPattern;
    case gdi::hatchFDiagonal: // falling from left to right, as Qt's forward diagonal
        return Qt::FDiagPattern;
    case gdi::hatchBDiagonal:
        return Qt::BDiagPattern;
    case gdi::hatchCross:
        return Qt::CrossPattern;
    case gdi::hatchDiagCross:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

// `image` with its black pixels transparent.
QImage withoutBlack(const QImage& image) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0)
                line[x] = 0;
    }
    return result;
}

} // namespace

MetafilePainter::MetafilePainter(QImage& image, const QTransform& deviceToImage)
    : painter_(std::make_unique<QPainter>(&image)), image_(&image), deviceToImage_(deviceToImage) {
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
}

// The clip is set only when it changes: a region of many rectangles or a
// path costs the painter work each time.
void MetafilePainter::applyClip(const std::shared_ptr<const ClipArea>& clip) {
    if (!clipStale_ && clip == appliedClip_)
        return;
    if (clip)
        clipOn(*painter_, *clip);
    else if (!baseClips_.empty())
        clipOn(*painter_, ClipArea::everywhere());
    else
        painter_->setClipping(false);
    appliedClip_ = clip;
    clipStale_ = false;
}

void MetafilePainter::clipOn(QPainter& on, const ClipArea& clip) {
    Qt::ClipOperation op = Qt::ReplaceClip;
    for (const BaseClip& base : baseClips_) {
        setClip(on, *base.area, base.deviceToImage, op);
        op = Qt::IntersectClip;
    }
    setClip(on, clip, deviceToImage_, op);
}

void MetafilePainter::setClip(QPainter& on, const ClipArea& area, const QTransform& deviceToImage,
                              Qt::ClipOperation op) {
    if (area.applyRegionTo(on, deviceToImage, op))
        return;
    // Only the part near the image: the rasterizer walks every row an edge
    // spans, however far outside the image.
    painter_->setTransform(deviceToImage);
    on.setTransform(deviceToImage);
    on.setClipPath(visibleFill(area.toPath()), op);
}

MetafilePainter::Nesting::Nesting(MetafilePainter& painter, const QTransform& nestedToDevice,
                                  const QRectF& frame, const std::shared_ptr<const ClipArea>& clip)
    : painter_(painter), deviceToImage_(painter.deviceToImage_),
      nestedToDevice_(painter.nestedToDevice_), baseClips_(painter.baseClips_.size()),
      baseClipWork_(painter.baseClipWork_) {
    try {
        if (clip)
            painter.addBaseClip(clip);
        painter.nestedToDevice_ = nestedToDevice * painter.nestedToDevice_;
        painter.deviceToImage_ = nestedToDevice * painter.deviceToImage_;
        QPainterPath box;
        box.addRect(frame.normalized());
        painter.addBaseClip(std::make_shared<const ClipArea>(box));
    } catch (...) {
        restore();
        throw;
    }
    painter.work_ += painter.baseClipWork_;
    painter.clipStale_ = true;
}

MetafilePainter::Nesting::~Nesting() {
    restore();
}

void MetafilePainter::Nesting::restore() noexcept {
    painter_.deviceToImage_ = deviceToImage_;
    painter_.nestedToDevice_ = nestedToDevice_;
    painter_.baseClips_.resize(baseClips_);
    painter_.baseClipWork_ = baseClipWork_;
    painter_.clipStale_ = true;
}

void MetafilePainter::addBaseClip(const std::shared_ptr<const ClipArea>& area) {
    if (!area->isRegion())
        baseClipWork_ +=
            rasterWork(naturalPolygons(area->toPath(), QTransform()), 0, natural_.height());
    baseClips_.push_back({area, deviceToImage_});
}

void MetafilePainter::prepare(const DcState& dc, const QTransform& toDevice) {
    applyClip(dc.drawnClip());
    painter_->setTransform(toDevice * deviceToImage_);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    hint(QPainter::Antialiasing, true);
}

// Changing a hint makes the painter redo its clip, which costs much under a
// clip of many rectangles: hints change only when they must.
void MetafilePainter::hint(QPainter::RenderHint which, bool on) {
    if (painter_->testRenderHint(which) != on)
        painter_->setRenderHint(which, on);
}

// Pens are never thinner than one pixel of the image: a narrower geometric
// pen, and width 0, draw as a one-pixel cosmetic pen.
QPen MetafilePainter::pen(const DcState& dc, const QTransform& toImage) const {
    const LogPen& p = dc.pen;
    if ((p.style & gdi::penStyleMask) == gdi::penNull)
        return Qt::NoPen;
    QPen pen(QColor::fromRgb(p.colour));
    pen.setStyle(penStyle(p.style));
    const bool thin = p.width <= 0 || p.width * scaleOf(toImage) < 1;
    if (thin) {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    } else {
        pen.setWidthF(p.width);
    }
    // User styles give dash and gap lengths in logical units; Qt counts
    // them in pen widths.
    if ((p.style & gdi::penStyleMask) == gdi::penUserStyle && !p.dashes.empty()) {
        const double unit = thin ? 1 / std::max(scaleOf(toImage), 1e-9) : p.width;
        QList<qreal> pattern;
        for (double d : p.dashes)
            pattern.append(std::max(d / unit, 0.1));
        if (pattern.size() % 2 != 0)
            pattern.append(pattern); // an odd list repeats with dashes and gaps swapped
        pen.setDashPattern(pattern);
    }
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    if ((p.style & gdi::penTypeMask) == gdi::penGeometric) {
        const std::uint32_t c = p.style & gdi::penEndCapMask, j = p.style & gdi::penJoinMask;
        cap = c == gdi::penEndCapSquare ? Qt::SquareCap
              : c == gdi::penEndCapFlat ? Qt::FlatCap
                                        : Qt::RoundCap;
        join = j == gdi::penJoinBevel   ? Qt::BevelJoin
               : j == gdi::penJoinMiter ? Qt::MiterJoin
                                        : Qt::RoundJoin;
    }
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    pen.setMiterLimit(dc.miterLimit);
    return pen;
}

// Hatches and patterns keep their pixel size whatever the mapping, and
// start at the brush origin.
QBrush MetafilePainter::brush(const LogBrush& b, const DcState& dc, const QTransform& toImage) {
    QBrush brush;
    switch (b.style) {
    case LogBrush::Null:
        return Qt::NoBrush;
    case LogBrush::Hatched:
        brush = QBrush(QColor::fromRgb(b.colour), hatchStyle(b.hatch));
        break;
    case LogBrush::Pattern:
    case LogBrush::DibPattern:
        if (b.pattern.isNull())
            return QBrush(QColor::fromRgb(b.colour));
        brush = QBrush(b.monochrome ? monochrome(b, dc) : b.pattern);
        break;
    default:
        return QBrush(QColor::fromRgb(b.colour));
    }
    brush.setTransform(QTransform::fromTranslate(dc.brushOrigin.x(), dc.brushOrigin.y()) *
                       toImage.inverted());
    return brush;
}

// Files fill with one brush many times over: the coloured pattern is kept
// until the mask or a colour changes, and each change counts as work, since
// a file could otherwise change colours between fills with a huge mask.
void MetafilePainter::chargeColouring(const LogBrush& b, const DcState& dc) {
    const MonoKey key{b.monochrome, dc.textColour, dc.backgroundColour};
    if (b.style == LogBrush::Null || b.monochrome == 0 || key == monoKey_)
        return;
    monoKey_ = key;
    work_ += double(b.pattern.width()) * b.pattern.height();
    if (!painter_ || b.pattern.isNull())
        return;
    QImage coloured = b.pattern;
    coloured.setColorTable({dc.textColour, dc.backgroundColour});
    monoPattern_ = coloured.convertToFormat(QImage::Format_RGB32);
}

const QImage& MetafilePainter::monochrome(const LogBrush& b, const DcState& dc) {
    chargeColouring(b, dc);
    return monoPattern_;
}

void MetafilePainter::drawShape(const QPainterPath& shape, const DcState& dc,
                                const QTransform& toDevice, bool stroke, bool fill) {
    if (fill) {
        chargeColouring(dc.brush, dc);
        chargeFill(shape, toDevice);
    }
    if (stroke && (dc.pen.style & gdi::penStyleMask) != gdi::penNull)
        chargeStroke(shape, toDevice, dc.pen.width * scaleOf(toDevice));
    if (!painter_ || dc.rop2 == gdi::r2Nop)
        return;
    prepare(dc, toDevice);
    QPainterPath path = shape;
    path.setFillRule(dc.polyFillMode == gdi::winding ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill)
        this->fill(path, dc.brush, dc, toDevice);
    const QPen pen = this->pen(dc, toDevice * deviceToImage_);
    if (stroke && pen.style() != Qt::NoPen) {
        // One-pixel lines stay crisp and full, as the format draws them.
        hint(QPainter::Antialiasing, !pen.isCosmetic());
        strokeVisible(path, pen);
    }
}

void MetafilePainter::fillShape(const QPainterPath& shape, const LogBrush& b, const DcState& dc,
                                const QTransform& toDevice) {
    chargeColouring(b, dc);
    chargeFill(shape, toDevice);
    fill(shape, b, dc, toDevice);
}

void MetafilePainter::fill(const QPainterPath& shape, const LogBrush& b, const DcState& dc,
                           const QTransform& toDevice) {
    if (!painter_ || b.style == LogBrush::Null)
        return;
    prepare(dc, toDevice);
    const QPainterPath visible = visibleFill(shape);
    // An opaque background shows between the lines of a hatch.
    if (b.style == LogBrush::Hatched && dc.backgroundMode == gdi::opaque)
        painter_->fillPath(visible, QColor::fromRgb(dc.backgroundColour));
    painter_->fillPath(visible, brush(b, dc, toDevice * deviceToImage_));
}

void MetafilePainter::invertShape(const QPainterPath& shape, const DcState& dc,
                                  const QTransform& toDevice) {
    chargeFill(shape, toDevice);
    invert(shape, dc, toDevice);
}

void MetafilePainter::invert(const QPainterPath& shape, const DcState& dc,
                             const QTransform& toDevice) {
    if (!painter_)
        return;
    prepare(dc, toDevice);
    painter_->setCompositionMode(QPainter::CompositionMode_Difference);
    painter_->fillPath(visibleFill(shape), Qt::white);
}

void MetafilePainter::drawBitmap(const QImage& source, const QRectF& from, const QRectF& to,
                                 std::uint32_t rop, const DcState& dc, const QTransform& toDevice) {
    chargeArea(to, toDevice);
    if (!painter_ || source.isNull())
        return;
    prepare(dc, toDevice);
    QImage image = source;
    switch (rop) {
    case gdi::srcAnd:
        painter_->setCompositionMode(QPainter::CompositionMode_Multiply);
        break;
    case gdi::srcPaint:
        // Black ORs to no change: left out, so that a mask's black part
        // keeps the transparent ground instead of painting black on it.
        image = withoutBlack(image);
        painter_->setCompositionMode(QPainter::CompositionMode_Lighten);
        break;
    case gdi::srcInvert:
        painter_->setCompositionMode(QPainter::CompositionMode_Difference);
        break;
    case gdi::notSrcCopy:
        image.invertPixels();
        break;
    case gdi::dstCopy:
        return;
    default: // SRCCOPY and the rarer ones
        break;
    }
    // Stretching smooths only in halftone mode; the others pick pixels.
    // Masks combined by the other operations keep hard edges whatever the mode.
    const bool combines = painter_->compositionMode() != QPainter::CompositionMode_SourceOver;
    hint(QPainter::SmoothPixmapTransform, dc.stretchMode == gdi::halftone && !combines);
    painter_->setTransform(bitmapToDevice(to, dc, toDevice) * deviceToImage_);
    painter_->drawImage(to, image, from);
}

// Two mirrors across vertical lines make a shift: the bitmap lands on the
// box the layout mirrored it to, the right way round. The flag names only
// the bitmap records ([MS-EMF] 2.3.11.17, [MS-WMF] 2.1.1.13): pattern
// brushes and gradients stay mirrored.
QTransform MetafilePainter::bitmapToDevice(const QRectF& box, const DcState& dc,
                                           const QTransform& toDevice) {
    const std::uint32_t preserved = gdi::layoutRtl | gdi::layoutBitmapOrientationPreserved;
    if ((dc.layout & preserved) != preserved)
        return toDevice;
    const QRectF onDevice = toDevice.mapRect(box);
    return toDevice * QTransform(-1, 0, 0, 1, onDevice.left() + onDevice.right(), 0);
}

void MetafilePainter::blendBitmap(const QImage& source, const QRectF& from, const QTransform& place,
                                  double opacity, const DcState& dc, const QTransform& toDevice) {
    chargeArea(place.mapRect(QRectF(QPointF(0, 0), from.size())), toDevice);
    if (!painter_ || source.isNull() || opacity <= 0)
        return;
    prepare(dc, toDevice);
    painter_->setTransform(
        bitmapToDevice(QRectF(QPointF(0, 0), from.size()), dc, place * toDevice) * deviceToImage_);
    painter_->setOpacity(opacity);
    hint(QPainter::SmoothPixmapTransform, dc.stretchMode == gdi::halftone);
    painter_->drawImage(QRectF(QPointF(0, 0), from.size()), source, from);
    painter_->setOpacity(1);
}

void MetafilePainter::fillWith(const QPainterPath& shape, const QBrush& brush, const DcState& dc,
                               const QTransform& toDevice) {
    chargeFill(shape, toDevice);
    if (!painter_)
        return;
    prepare(dc, toDevice);
    painter_->fillPath(visibleFill(shape), brush);
}

// Each image pixel whose centre lies in the triangle takes its corners'
// colours weighted by its barycentric coordinates, over the triangle's
// bounds on the image only.
void MetafilePainter::fillTriangle(const std::array<QPointF, 3>& points,
                                   const std::array<QColor, 3>& colours, const DcState& dc,
                                   const QTransform& toDevice) {
    chargeArea(QPolygonF({points[0], points[1], points[2]}).boundingRect(), toDevice);
    if (!painter_)
        return;
    const QTransform toImage = toDevice * deviceToImage_;
    const QPointF a = toImage.map(points[0]), b = toImage.map(points[1]),
                  c = toImage.map(points[2]);
    const double area = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
    if (!std::isfinite(area) || std::abs(area) < 1e-9)
        return;
    const QRectF bounds = QPolygonF({a, b, c}).boundingRect();
    const QRect box = bounds.toAlignedRect().intersected(
        QRect(0, 0, painter_->device()->width(), painter_->device()->height()));
    if (box.isEmpty())
        return;
    QImage patch(box.size(), QImage::Format_ARGB32_Premultiplied);
    patch.fill(Qt::transparent);
    for (int y = 0; y < box.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(patch.scanLine(y));
        const double py = box.top() + y + 0.5;
        for (int x = 0; x < box.width(); ++x) {
            const double px = box.left() + x + 0.5;
            const double wa = ((b.x() - px) * (c.y() - py) - (c.x() - px) * (b.y() - py)) / area;
            const double wb = ((c.x() - px) * (a.y() - py) - (a.x() - px) * (c.y() - py)) / area;
            const double wc = 1 - wa - wb;
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            auto mix = [&](int (QColor::*channel)() const) {
                return std::clamp(
                    int(std::lround(wa * (colours[0].*channel)() + wb * (colours[1].*channel)() +
                                    wc * (colours[2].*channel)())),
                    0, 255);
            };
            line[x] = qRgb(mix(&QColor::red), mix(&QColor::green), mix(&QColor::blue));
        }
    }
    prepare(dc, toDevice);
    painter_->setTransform(QTransform());
    painter_->drawImage(box.topLeft(), patch);
}

void MetafilePainter::fillByRop(const QRectF& to, std::uint32_t rop, const DcState& dc,
                                const QTransform& toDevice, const QPainterPath* within) {
    chargeColouring(dc.brush, dc);
    chargeArea(to, toDevice);
    if (!painter_)
        return;
    prepare(dc, toDevice);
    QPainterPath area;
    area.addRect(to.normalized());
    if (within)
        area = area.intersected(*within);
    area = visibleFill(area);
    switch (rop) {
    case gdi::blackness:
        painter_->fillPath(area, Qt::black);
        break;
    case gdi::whiteness:
        painter_->fillPath(area, Qt::white);
        break;
    case gdi::dstInvert:
        invert(area, dc, toDevice);
        break;
    case gdi::patInvert:
        painter_->setCompositionMode(QPainter::CompositionMode_Difference);
        painter_->fillPath(area, brush(dc.brush, dc, toDevice * deviceToImage_));
        break;
    case gdi::dstCopy:
        break;
    default: // PATCOPY and the rest
        fill(area, dc.brush, dc, toDevice);
        break;
    }
}

} // namespace picture::metafile
