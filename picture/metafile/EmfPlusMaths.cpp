// Units, transforms, arcs, clips and curves of EMF+ playback.
#include "picture/metafile/EmfPlusMaths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace picture::metafile::emfplus {

namespace {

constexpr double degrees = 180 / std::numbers::pi;

// Stands in for the infinite area where a combination needs its outline.
QPainterPath everything() {
    QPainterPath path;
    path.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
    return path;
}

// The ellipse's parameter, in degrees, of the point at true angle `a`.
double parameter(const QRectF& box, double a) {
    const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
    const double r = a / degrees;
    return std::atan2(rx * std::sin(r), ry * std::cos(r)) * degrees;
}

} // namespace

double devicePerUnit(Unit unit, double dpi) noexcept {
    switch (unit) {
    case Point:
        return dpi / 72;
    case Inch:
        return dpi;
    case Document:
        return dpi / 300;
    case Millimeter:
        return dpi / 25.4;
    default:
        return 1;
    }
}

QTransform pageTransform(Unit unit, double scale, QSizeF dpi) noexcept {
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    return QTransform::fromScale(scale * devicePerUnit(unit, dpi.width()),
                                 scale * devicePerUnit(unit, dpi.height()));
}

QTransform toDevice(const Graphics& g, QSizeF dpi) noexcept {
    return g.world * pageTransform(g.pageUnit, g.pageScale, dpi);
}

double toWorld(double length, Unit unit, const Graphics& g, QSizeF dpi) noexcept {
    if (unit == World)
        return length;
    const QTransform page = pageTransform(g.pageUnit, g.pageScale, dpi);
    const double pagePerDevice = 1 / std::sqrt(std::abs(page.determinant()));
    return length * devicePerUnit(unit, (dpi.width() + dpi.height()) / 2) * pagePerDevice;
}

QPainterPath arcPath(const QRectF& rawBox, double start, double sweep, ArcShape shape) {
    const QRectF box = rawBox.normalized();
    QPainterPath path;
    if (!std::isfinite(start) || !std::isfinite(sweep))
        return path;
    if (std::abs(sweep) >= 360) {
        if (shape == ArcShape::Arc) {
            path.addEllipse(box);
            return path;
        }
        sweep = std::copysign(360, sweep);
    }
    // Qt counts angles anticlockwise on the device, by the parameter.
    const double from = parameter(box, std::fmod(start, 360));
    double span = 0;
    if (std::abs(sweep) >= 360) {
        span = sweep;
    } else if (sweep != 0) {
        span = parameter(box, std::fmod(start + sweep, 360)) - from;
        if (sweep > 0 && span < 0)
            span += 360;
        if (sweep < 0 && span > 0)
            span -= 360;
    }
    if (shape == ArcShape::Pie)
        path.moveTo(box.center());
    else
        path.arcMoveTo(box, -from);
    path.arcTo(box, -from, -span);
    if (shape == ArcShape::Pie)
        path.closeSubpath();
    return path;
}

QTransform parallelogram(const QRectF& from, QPointF ul, QPointF ur, QPointF ll) noexcept {
    const double w = from.width(), h = from.height();
    if (w == 0 || h == 0)
        return QTransform(0, 0, 0, 0, 0, 0);
    const double m11 = (ur.x() - ul.x()) / w, m12 = (ur.y() - ul.y()) / w;
    const double m21 = (ll.x() - ul.x()) / h, m22 = (ll.y() - ul.y()) / h;
    const double fx = from.left(), fy = from.top();
    return QTransform(m11, m12, m21, m22, ul.x() - (fx * m11 + fy * m21),
                      ul.y() - (fx * m12 + fy * m22));
}

std::optional<QPainterPath> combineClip(const std::optional<QPainterPath>& current,
                                        const std::optional<QPainterPath>& area,
                                        std::uint32_t mode) {
    const QPainterPath a = current.value_or(everything()), b = area.value_or(everything());
    switch (mode) {
    case 1: // intersect
        if (!current || !area)
            return current ? current : area;
        return a.intersected(b);
    case 2: // union
        if (!current || !area)
            return std::nullopt;
        return a.united(b);
    case 3: // xor
        return a.united(b).subtracted(a.intersected(b));
    case 4: // exclude
        return a.subtracted(b);
    case 5: // complement
        return b.subtracted(a);
    default:
        return area;
    }
}

QPainterPath gdiPath(const QPolygonF& points, std::span<const std::uint8_t> types) {
    QPainterPath path;
    const qsizetype n = std::min(points.size(), qsizetype(types.size()));
    constexpr std::uint8_t start = 0, bezier = 3, close = 0x80;
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint8_t type = types[std::size_t(i)] & 7;
        qsizetype last = i;
        if (type == start || path.elementCount() == 0) {
            path.moveTo(points[i]);
        } else if (type == bezier && i + 2 < n) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            last = i + 2;
        } else {
            path.lineTo(points[i]);
        }
        if (types[std::size_t(last)] & close)
            path.closeSubpath();
        i = last;
    }
    return path;
}

QPainterPath cardinalSpline(const QPolygonF& points, double tension, bool closed) {
    QPainterPath path;
    const qsizetype n = points.size();
    if (n < 2)
        return path;
    auto at = [&](qsizetype i) {
        if (closed)
            return points[(i % n + n) % n];
        return points[std::clamp<qsizetype>(i, 0, n - 1)];
    };
    const double k = tension / 3;
    path.moveTo(points[0]);
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        path.cubicTo(p1 + (p2 - p0) * k, p2 - (p3 - p1) * k, p2);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

} // namespace picture::metafile::emfplus
