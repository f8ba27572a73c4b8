// What metafile drawing costs the raster engine, charged in a dry run as in
// painting, and the part of each shape the painter hands Qt: only what lies
// near the image, so that a shape reaching far past the picture costs what
// shows of it.
#include "picture/metafile/MetafilePainter.h"

#include "picture/metafile/MetafileRaster.h"
#include "picture/metafile/MetafileReader.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace picture::metafile {

void MetafilePainter::chargeArea(const QRectF& bounds, const QTransform& toDevice) {
    if (!(workArea_.width() > 0 && workArea_.height() > 0))
        return;
    const QRectF covered = (toDevice * toNatural())
                               .mapRect(bounds.normalized())
                               .intersected(QRectF(QPointF(0, 0), natural_));
    work_ += covered.width() * covered.height() / (natural_.width() * natural_.height()) *
             wholePictureUnits;
}

QTransform MetafilePainter::toNatural() const {
    if (!(workArea_.width() > 0 && workArea_.height() > 0))
        return nestedToDevice_;
    return nestedToDevice_ * QTransform::fromTranslate(-workArea_.left(), -workArea_.top()) *
           QTransform::fromScale(natural_.width() / workArea_.width(),
                                 natural_.height() / workArea_.height());
}

std::vector<QPolygonF> MetafilePainter::naturalPolygons(const QPainterPath& shape,
                                                        const QTransform& toDevice) const {
    std::vector<QPolygonF> polygons = controlPolygons(shape, toDevice * toNatural());
    const QRectF reach = QRectF(QPointF(0, 0), natural_)
                             .adjusted(-rasterReach, -rasterReach, rasterReach, rasterReach);
    if (!within(polygons, reach))
        failMetafile();
    return polygons;
}

void MetafilePainter::chargeFill(const QPainterPath& shape, const QTransform& toDevice) {
    chargeArea(shape.boundingRect(), toDevice);
    work_ += rasterWork(naturalPolygons(shape, toDevice), 0, natural_.height());
}

void MetafilePainter::chargeClip(const ClipArea& clip) {
    work_ += baseClipWork_; // the clips it is set within come again
    if (clip.isRegion())
        return;
    work_ += rasterWork(naturalPolygons(clip.toPath(), QTransform()), 0, natural_.height());
}

void MetafilePainter::chargeStroke(const QPainterPath& shape, const QTransform& toDevice,
                                   double width) {
    const std::vector<QPolygonF> polygons = naturalPolygons(shape, toDevice);
    const double pixels = std::max(1.0, width * scaleOf(toNatural()));
    const QSizeF natural = natural_;
    const double out = pixels / 2 + 1;
    const QRectF near = QRectF(QPointF(0, 0), natural).adjusted(-out, -out, out, out);
    double length = 0;
    for (const QPolygonF& polygon : polygons)
        for (const LinePiece& piece : clippedPolyline(polygon, near))
            length += lengthOf({piece.points});
    work_ += std::min(length * pixels, std::max(1.0, natural.width() * natural.height()));
    // A pen wider than a pixel is drawn as the outline of the stroke, both
    // sides of every edge.
    if (pixels > 1)
        work_ += 2 * rasterWork(polygons, 0, natural.height());
}

QPainterPath MetafilePainter::visibleFill(const QPainterPath& shape) const {
    const QTransform toImage = painter_->transform();
    const QRectF image(0, 0, painter_->device()->width(), painter_->device()->height());
    const double slack = std::max(image.width(), image.height());
    if (within(controlPolygons(shape, toImage), image.adjusted(-slack, -slack, slack, slack)))
        return shape;
    bool invertible = false;
    const QTransform back = toImage.inverted(&invertible);
    QPainterPath visible;
    visible.setFillRule(shape.fillRule());
    if (!invertible)
        return visible;
    const QRectF near = image.adjusted(-2, -2, 2, 2);
    for (const QPolygonF& polygon : shape.toSubpathPolygons(toImage)) {
        const QPolygonF part = clippedPolygon(polygon, near);
        if (part.size() >= 3) {
            visible.addPolygon(part);
            visible.closeSubpath();
        }
    }
    return back.map(visible);
}

void MetafilePainter::strokeVisible(const QPainterPath& shape, const QPen& pen) {
    const QTransform toImage = painter_->transform();
    const QRectF image(0, 0, painter_->device()->width(), painter_->device()->height());
    const double width =
        pen.isCosmetic() ? std::max(1.0, pen.widthF()) : pen.widthF() * scaleOf(toImage);
    const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    // Past this distance nothing of the stroke shows: half the width times
    // a mitre's reach, or a square cap's.
    const double out = width / 2 * (mitred ? std::max(std::sqrt(2.0), pen.miterLimit()) : 1.5) + 2;
    const double slack = std::max(image.width(), image.height()) + out;
    if (within(controlPolygons(shape, toImage), image.adjusted(-slack, -slack, slack, slack))) {
        painter_->strokePath(shape, pen);
        return;
    }
    bool invertible = false;
    const QTransform back = toImage.inverted(&invertible);
    if (!invertible)
        return;
    const QRectF near = image.adjusted(-out, -out, out, out);
    // The runs near the image, in image pixels, each with its dash offset:
    // a dash pattern goes on where the run starts along the whole line.
    const bool dashed = pen.style() != Qt::SolidLine;
    const double dashUnit = pen.isCosmetic() ? std::max(1.0, pen.widthF()) : width;
    std::vector<std::pair<QPainterPath, double>> runs;
    for (const QPolygonF& polygon : shape.toSubpathPolygons(toImage)) {
        QPainterPath run;
        if (within({polygon}, near)) {
            run.addPolygon(polygon);
            if (polygon.size() > 2 && polygon.front() == polygon.back())
                run.closeSubpath();
            runs.emplace_back(run, 0.0);
            continue;
        }
        for (const LinePiece& piece : clippedPolyline(polygon, near)) {
            QPainterPath part;
            part.addPolygon(piece.points);
            runs.emplace_back(part, dashed ? piece.start / dashUnit : 0.0);
        }
    }
    if (pen.isCosmetic()) {
        for (const auto& [run, offset] : runs) {
            QPen shifted = pen;
            shifted.setDashOffset(pen.dashOffset() + offset);
            painter_->strokePath(back.map(run), shifted);
        }
        return;
    }
    // A wide pen reaches far from its runs: its outline is cut to the
    // image too, and filled.
    QPainterPathStroker stroker(pen);
    stroker.setWidth(width);
    QPainterPath outline;
    for (const auto& [run, offset] : runs) {
        stroker.setDashOffset(pen.dashOffset() + offset);
        outline.addPath(stroker.createStroke(run));
    }
    QPainterPath visible;
    visible.setFillRule(Qt::WindingFill);
    for (const QPolygonF& polygon : outline.toSubpathPolygons()) {
        const QPolygonF part = clippedPolygon(polygon, image.adjusted(-2, -2, 2, 2));
        if (part.size() >= 3) {
            visible.addPolygon(part);
            visible.closeSubpath();
        }
    }
    painter_->fillPath(back.map(visible), pen.brush());
}

} // namespace picture::metafile
