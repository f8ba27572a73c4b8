// Measures and clipping for the raster engine: control polygons, Sutherland
// and Hodgman for fills, Liang and Barsky for the runs of lines.
#include "picture/metafile/MetafileRaster.h"

#include <algorithm>
#include <cmath>

namespace picture::metafile {

std::vector<QPolygonF> controlPolygons(const QPainterPath& path, const QTransform& t) {
    std::vector<QPolygonF> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || result.empty())
            result.emplace_back();
        result.back().append(t.map(QPointF(e.x, e.y)));
    }
    return result;
}

bool within(const std::vector<QPolygonF>& polygons, const QRectF& rect) {
    for (const QPolygonF& polygon : polygons)
        for (const QPointF& p : polygon)
            if (!(p.x() >= rect.left() && p.x() <= rect.right() && p.y() >= rect.top() &&
                  p.y() <= rect.bottom()))
                return false;
    return true;
}

QPolygonF clippedPolygon(const QPolygonF& polygon, const QRectF& rect) {
    // Each side keeps the points on its inner side, with the crossings.
    struct Side {
        bool vertical;
        double at;
        bool keepsBelow; // keeps coordinates below `at`
    };
    const Side sides[] = {{true, rect.left(), false},
                          {true, rect.right(), true},
                          {false, rect.top(), false},
                          {false, rect.bottom(), true}};
    QPolygonF points = polygon;
    for (const Side& side : sides) {
        if (points.isEmpty())
            break;
        auto value = [&](QPointF p) { return side.vertical ? p.x() : p.y(); };
        auto inside = [&](QPointF p) {
            return side.keepsBelow ? value(p) <= side.at : value(p) >= side.at;
        };
        QPolygonF kept;
        kept.reserve(points.size() + 4);
        QPointF previous = points.back();
        for (const QPointF& p : points) {
            if (inside(p) != inside(previous)) {
                const double k = (side.at - value(previous)) / (value(p) - value(previous));
                kept.append(previous + (p - previous) * k);
            }
            if (inside(p))
                kept.append(p);
            previous = p;
        }
        points = std::move(kept);
    }
    return points;
}

std::vector<LinePiece> clippedPolyline(const QPolygonF& line, const QRectF& rect) {
    std::vector<LinePiece> pieces;
    double along = 0;
    bool open = false; // the last piece ends where this edge starts
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], d = line[i + 1] - a;
        const double length = std::hypot(d.x(), d.y());
        // Liang and Barsky: the part t0 .. t1 of the edge within `rect`.
        double t0 = 0, t1 = 1;
        const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
        const double q[] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                            rect.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            if (p[k] == 0) {
                visible = q[k] >= 0;
            } else {
                const double r = q[k] / p[k];
                if (p[k] < 0)
                    t0 = std::max(t0, r);
                else
                    t1 = std::min(t1, r);
                visible = t0 <= t1;
            }
        }
        if (visible) {
            if (!(open && t0 == 0))
                pieces.push_back({QPolygonF{a + d * t0}, along + length * t0});
            pieces.back().points.append(a + d * t1);
        }
        open = visible && t1 == 1;
        along += length;
    }
    return pieces;
}

double lengthOf(const std::vector<QPolygonF>& polygons) {
    double length = 0;
    for (const QPolygonF& polygon : polygons)
        for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
            const QPointF d = polygon[i + 1] - polygon[i];
            length += std::hypot(d.x(), d.y());
        }
    return length;
}

double rasterWork(const std::vector<QPolygonF>& polygons, double top, double bottom) {
    // An edge in a row costs 20 units, and 2.6 more for each other edge
    // there, up to 350: Qt 6's rasterizer measured on rows of 4 to 2000
    // edges.
    constexpr double edgeUnits = 20, crowdUnits = 2.6, mostUnits = 350;
    if (!(bottom > top))
        return 0;
    // The rows the polygons span, and a count of edges entering and leaving each.
    double low = bottom, high = top;
    for (const QPolygonF& polygon : polygons)
        for (const QPointF& p : polygon) {
            low = std::min(low, std::max(p.y(), top));
            high = std::max(high, std::min(p.y(), bottom));
        }
    if (!(high >= low))
        return 0;
    const auto rows = std::size_t(high - low) + 1;
    std::vector<double> starts(rows + 1, 0.0);
    double edges = 0;
    for (const QPolygonF& polygon : polygons) {
        QPointF previous = polygon.isEmpty() ? QPointF() : polygon.back();
        for (const QPointF& p : polygon) {
            ++edges;
            const double y0 = std::clamp(std::min(previous.y(), p.y()), low, high),
                         y1 = std::clamp(std::max(previous.y(), p.y()), low, high);
            previous = p;
            const auto first = std::size_t(y0 - low), last = std::size_t(y1 - low);
            starts[first] += 1;
            starts[last + 1] -= 1;
        }
    }
    double work = edges, crossing = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        crossing += starts[row];
        work += crossing * std::min(mostUnits, edgeUnits + crowdUnits * crossing);
    }
    return work;
}

} // namespace picture::metafile
