// Shapes as paths in logical units, drawn or recorded into the path bracket.
#include "picture/metafile/MetafilePlayback.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace picture::metafile {

namespace {

// Qt's angle, in degrees, of the point where the radial through `p` meets
// the ellipse in `box` (0 at three o'clock, growing anticlockwise on screen).
double radialAngle(const QRectF& box, QPointF p) {
    const QPointF c = box.center();
    const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
}

} // namespace

void Playback::shape(const QPainterPath& shape, bool stroke, bool fill) {
    spend(shape.elementCount());
    if (recording_) {
        path_.addPath(shape);
        return;
    }
    painter.drawShape(shape, dc.state, toDevice(), stroke, fill);
}

void Playback::continueFigure() {
    if (path_.elementCount() == 0 || path_.currentPosition() != dc.state.position)
        path_.moveTo(dc.state.position);
}

void Playback::lineTo(QPointF point) {
    polylineTo(QPolygonF{point});
}

void Playback::polyline(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    QPainterPath path;
    path.addPolygon(points);
    shape(path, true, false);
}

// Continues the current figure when recording, so that a filled path built
// from line segments is one closed outline.
void Playback::polylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    if (recording_) {
        continueFigure();
        for (const QPointF& p : points)
            path_.lineTo(p);
    } else {
        QPainterPath path(dc.state.position);
        for (const QPointF& p : points)
            path.lineTo(p);
        shape(path, true, false);
    }
    dc.state.position = points.back();
}

void Playback::polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    shape(path, true, true);
}

void Playback::polyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& points : polygons) {
        path.addPolygon(points);
        path.closeSubpath();
    }
    shape(path, true, true);
}

void Playback::bezier(const QPolygonF& points, bool fromCurrent) {
    QPainterPath path;
    qsizetype i = 0;
    if (fromCurrent) {
        path.moveTo(dc.state.position);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (!fromCurrent) {
        shape(path, true, false);
        return;
    }
    if (recording_) {
        continueFigure();
        path_.connectPath(path);
    } else {
        shape(path, true, false);
    }
    dc.state.position = path.currentPosition();
}

void Playback::rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    shape(path, true, true);
}

void Playback::roundRectangle(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(box.normalized(), corner.width() / 2, corner.height() / 2);
    shape(path, true, true);
}

void Playback::ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    shape(path, true, true);
}

void Playback::arc(const QRectF& rawBox, QPointF start, QPointF end, ArcKind kind) {
    const QRectF box = rawBox.normalized();
    const double from = radialAngle(box, start), to = radialAngle(box, end);
    double sweep = std::fmod(to - from + 720, 360);
    if (sweep <= 1e-9)
        sweep = 360;
    // The direction is the one seen on the device: a mapping that turns y
    // upwards turns it round.
    const bool clockwise = dc.state.arcClockwise != (toDevice().determinant() < 0);
    if (clockwise)
        sweep -= 360;
    QPainterPath path;
    if (kind == ArcKind::Pie)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, from);
    if (kind == ArcKind::ArcTo) {
        path = QPainterPath(dc.state.position);
        QPainterPath arcStart;
        arcStart.arcMoveTo(box, from);
        path.lineTo(arcStart.currentPosition());
    }
    path.arcTo(box, from, sweep);
    if (kind == ArcKind::Chord || kind == ArcKind::Pie)
        path.closeSubpath();
    if (kind == ArcKind::ArcTo) {
        dc.state.position = path.currentPosition();
        if (recording_) {
            continueFigure();
            path_.connectPath(path);
            return;
        }
    }
    const bool filled = kind == ArcKind::Chord || kind == ArcKind::Pie;
    shape(path, true, filled);
}

void Playback::beginPath() {
    path_ = QPainterPath();
    recording_ = true;
}

void Playback::abortPath() {
    path_ = QPainterPath();
    recording_ = false;
}

void Playback::closeFigure() {
    if (recording_)
        path_.closeSubpath();
}

QPainterPath Playback::takePath() {
    recording_ = false;
    return std::exchange(path_, QPainterPath());
}

void Playback::strokePath() {
    shape(takePath(), true, false);
}

void Playback::fillPath() {
    shape(takePath(), false, true);
}

void Playback::strokeAndFillPath() {
    shape(takePath(), true, true);
}

QPainterPath Playback::takePathInDevice() {
    QPainterPath path = toDevice().map(takePath());
    path.setFillRule(dc.state.polyFillMode == gdi::winding ? Qt::WindingFill : Qt::OddEvenFill);
    return path;
}

} // namespace picture::metafile
