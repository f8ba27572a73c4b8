// Clipping areas: regions of upright rectangles combined by Qt's banded
// region arithmetic, paths where the shapes are not upright.
#include "picture/metafile/MetafileClip.h"

#include "picture/metafile/MetafileRaster.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace picture::metafile {

namespace {

// Region units per device unit, so that areas keep their fractions.
constexpr double unitsPerDevice = 16;
// Further than any coordinate reaches, in device units; scaled, it stays
// well within int.
constexpr double reach = 1 << 22;
// A region of more rectangles is simplified to its bounds.
constexpr int maxRects = 4096;

int regionCoordinate(double deviceValue) {
    return int(std::lround(std::clamp(deviceValue, -reach, reach) * unitsPerDevice));
}

QRect regionRect(const QRectF& device) {
    const QRectF r = device.normalized();
    const int left = regionCoordinate(r.left()), top = regionCoordinate(r.top());
    const int right = regionCoordinate(r.right()), bottom = regionCoordinate(r.bottom());
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool upright(const QTransform& t) {
    return t.m12() == 0 && t.m21() == 0 && t.type() <= QTransform::TxScale;
}

// Work units of the combinations of paths: a pair of edges tested, and a
// crossing, which costs the path arithmetic a split of both and every later
// operation on the result its extra edges, so that n crossings cost about
// n times (3000 + 1.5 n): Qt 6's exclusive or of crossing zigzags measured,
// for every play of the picture (the dry run combines too).
constexpr double pairUnits = 0.25, crossingUnits = 3000, crowdedCrossingUnits = 1.5;
// Past this many pairs, counting the crossings costs more than it saves:
// every pair is charged as a crossing.
constexpr double mostPairs = 1e7;

// Past this coordinate, in any unit, a path is refused for combining: Qt's
// path clipper splits edges far longer than the shapes they cross at points
// its precision cannot place, and takes seconds on a few hundred edges. No
// picture reaches there (its fills fail past the same reach).
constexpr double farthest = rasterReach;

bool reachesFar(const QPainterPath& path) {
    const QRectF r = path.controlPointRect();
    return !(std::max({std::abs(r.left()), std::abs(r.right()), std::abs(r.top()),
                       std::abs(r.bottom())}) <= farthest);
}

// Whether `a` and `b` share a point, edges included (an edge's bounds may
// have no width or height).
bool overlap(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

struct Edge {
    QPointF a, b;
    QRectF bounds;
};

std::vector<Edge> edgesOf(const QPainterPath& path, const QRectF& near) {
    std::vector<Edge> edges;
    for (const QPolygonF& polygon : controlPolygons(path, QTransform())) {
        QPointF previous = polygon.isEmpty() ? QPointF() : polygon.back();
        for (const QPointF& p : polygon) {
            const QRectF bounds = QRectF(previous, p).normalized();
            if (overlap(bounds, near))
                edges.push_back({previous, p, bounds});
            previous = p;
        }
    }
    return edges;
}

bool cross(const Edge& e, const Edge& f) {
    if (!overlap(e.bounds, f.bounds))
        return false;
    auto side = [](QPointF o, QPointF a, QPointF b) {
        const double c = (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
        return (c > 0) - (c < 0);
    };
    return side(e.a, e.b, f.a) * side(e.a, e.b, f.b) <= 0 &&
           side(f.a, f.b, e.a) * side(f.a, f.b, e.b) <= 0;
}

} // namespace

QRegion regionOf(const std::vector<QRect>& rects) {
    std::vector<QRegion> parts(rects.begin(), rects.end());
    while (parts.size() > 1) {
        std::vector<QRegion> merged;
        merged.reserve(parts.size() / 2 + 1);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            QRegion both = parts[i].united(parts[i + 1]);
            if (both.rectCount() > maxRects)
                both = both.boundingRect();
            merged.push_back(std::move(both));
        }
        if (parts.size() % 2 != 0)
            merged.push_back(std::move(parts.back()));
        parts = std::move(merged);
    }
    return parts.empty() ? QRegion() : parts.front();
}

QRegion frameOf(const QRegion& region, int w, int h) {
    QRegion inner = region;
    for (const QPoint shift : {QPoint(w, 0), QPoint(-w, 0), QPoint(0, h), QPoint(0, -h)})
        inner &= region.translated(shift);
    return region.subtracted(inner);
}

QPainterPath pathOf(const QRegion& region) {
    QPainterPath path;
    path.addRegion(region);
    return path;
}

ClipArea::ClipArea(const QRectF& rect) : region_(QRegion(regionRect(rect))) {}

ClipArea::ClipArea(const QRegion& deviceRegion) {
    std::vector<QRect> rects;
    rects.reserve(std::size_t(deviceRegion.rectCount()));
    for (const QRect& r : deviceRegion)
        rects.push_back(regionRect(QRectF(r)));
    region_ = regionOf(rects);
}

ClipArea::ClipArea(const QPainterPath& path) : path_(path) {}

ClipArea ClipArea::mapped(const QRegion& region, const QTransform& toDevice) {
    if (upright(toDevice)) {
        std::vector<QRect> rects;
        rects.reserve(std::size_t(region.rectCount()));
        for (const QRect& r : region)
            rects.push_back(regionRect(toDevice.mapRect(QRectF(r))));
        ClipArea area;
        area.region_ = regionOf(rects);
        return area;
    }
    return ClipArea(toDevice.map(pathOf(region)));
}

ClipArea ClipArea::mappedRect(const QRectF& box, const QTransform& toDevice) {
    if (toDevice.m12() == 0 && toDevice.m21() == 0)
        return ClipArea(toDevice.mapRect(box.normalized()));
    QPainterPath path;
    path.addPolygon(toDevice.map(QPolygonF(box.normalized())));
    path.closeSubpath();
    return ClipArea(path);
}

double ClipArea::combineCost(const ClipArea& other) const {
    if (region_ && other.region_)
        return rectCount() + other.rectCount();
    const QPainterPath a = toPath(), b = other.toPath();
    if (reachesFar(a) || reachesFar(b))
        return std::numeric_limits<double>::infinity();
    // Only edges near the other area can cross it.
    const std::vector<Edge> near = edgesOf(a, b.controlPointRect()),
                            far = edgesOf(b, a.controlPointRect());
    const double pairs = double(near.size()) * double(far.size());
    double cost = a.elementCount() + b.elementCount();
    double crossings = pairs;
    if (pairs <= mostPairs) {
        crossings = 0;
        for (const Edge& e : near)
            for (const Edge& f : far)
                crossings += cross(e, f);
        cost += pairs * pairUnits;
    }
    return cost + crossings * (crossingUnits + crowdedCrossingUnits * crossings);
}

ClipArea ClipArea::fromRegion(QRegion region) {
    if (region.rectCount() > maxRects)
        region = region.boundingRect();
    ClipArea area;
    area.region_ = std::move(region);
    return area;
}

ClipArea ClipArea::everywhere() {
    return ClipArea(QRectF(-reach, -reach, 2 * reach, 2 * reach));
}

QPainterPath ClipArea::toPath() const {
    if (!region_)
        return path_;
    return QTransform::fromScale(1 / unitsPerDevice, 1 / unitsPerDevice).map(pathOf(*region_));
}

ClipArea ClipArea::combined(const ClipArea& other, ClipOp op) const {
    if (op == ClipOp::Copy)
        return other;
    if (region_ && other.region_) {
        const QRegion& a = *region_;
        const QRegion& b = *other.region_;
        switch (op) {
        case ClipOp::And:
            return fromRegion(a.intersected(b));
        case ClipOp::Or:
            return fromRegion(a.united(b));
        case ClipOp::Xor:
            return fromRegion(a.xored(b));
        case ClipOp::Diff:
            return fromRegion(a.subtracted(b));
        case ClipOp::Copy:
            break;
        }
    }
    const QPainterPath a = toPath(), b = other.toPath();
    switch (op) {
    case ClipOp::And:
        return ClipArea(a.intersected(b));
    case ClipOp::Or:
        return ClipArea(a.united(b));
    case ClipOp::Xor:
        return ClipArea(a.subtracted(b).united(b.subtracted(a)));
    case ClipOp::Diff:
        return ClipArea(a.subtracted(b));
    case ClipOp::Copy:
        break;
    }
    return other;
}

ClipArea ClipArea::translated(QPointF shift) const {
    if (!region_)
        return ClipArea(path_.translated(shift));
    return fromRegion(
        region_->translated(regionCoordinate(shift.x()), regionCoordinate(shift.y())));
}

bool ClipArea::applyRegionTo(QPainter& painter, const QTransform& deviceToImage,
                             Qt::ClipOperation op) const {
    if (!region_)
        return false;
    const QTransform toImage =
        QTransform::fromScale(1 / unitsPerDevice, 1 / unitsPerDevice) * deviceToImage;
    if (upright(toImage)) {
        // Rectangles of whole image pixels under no transform: the painter's
        // fast path, where a transformed region would become a path.
        auto pixel = [](double v) { return int(std::lround(std::clamp(v, -reach, reach))); };
        // Only the image's own pixels: the painter's clip data grows with
        // the area the region spans.
        const QRect image(0, 0, painter.device()->width(), painter.device()->height());
        std::vector<QRect> rects;
        rects.reserve(std::size_t(region_->rectCount()));
        for (const QRect& r : *region_) {
            const QRectF m = toImage.mapRect(QRectF(r));
            const QRect p = QRect(QPoint(pixel(m.left()), pixel(m.top())),
                                  QPoint(pixel(m.right()) - 1, pixel(m.bottom()) - 1))
                                .intersected(image);
            if (p.isValid())
                rects.push_back(p);
        }
        // An unflipped map keeps the region's bands in order, so the
        // rectangles need no merging.
        QRegion pixels;
        if (toImage.m11() > 0 && toImage.m22() > 0)
            pixels.setRects(rects.data(), int(rects.size()));
        else
            pixels = regionOf(rects);
        painter.setTransform(QTransform());
        painter.setClipRegion(pixels, op);
    } else {
        painter.setTransform(toImage);
        painter.setClipRegion(*region_, op);
    }
    return true;
}

} // namespace picture::metafile
