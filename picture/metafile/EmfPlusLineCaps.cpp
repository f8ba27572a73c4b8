// Custom line caps at the ends of EMF+ lines: each cap's shapes turned to
// the line's direction at its end and scaled by the pen, and the line cut
// short there by the cap's base inset, a Bézier split where it is cut.
//
// Settled where the documentation is silent: the cap's y axis points out
// of the line along its direction at the end (the tangent there), its x
// axis a quarter turn clockwise from it; the inset is measured as the
// straight distance from the end point, and a figure wholly within it loses
// its line but keeps its cap; an adjustable arrow, which stores no inset,
// stops the line at its base, filled or not; a closed figure has no caps.
//
// The standard caps are built-in custom caps, so each end gets its own,
// drawn over the line's flat end: the square and circle the width across,
// centred on the end point as documented, and the triangle with a square
// half behind its base, so that no seam shows where they meet the line (a
// translucent pen shows the overlap instead). The documentation gives the
// anchors no sizes that agree with what GDI+ draws (wider than the line):
// settled here at twice the pen's width, the square, circle and diamond
// 2 across about the end point (the diamond as LibreOffice draws it), and the
// arrow an equilateral triangle 2 long, its vertex on the end point. The
// line runs on under an anchor, to its end, or halfway into the arrow,
// whose corners would else show beside its vertex.
#include "picture/metafile/EmfPlusMaths.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace picture::metafile::emfplus {

namespace {

// GDI+ line cap types.
constexpr std::int32_t squareType = 1, roundType = 2, triangleType = 3, squareAnchor = 0x11,
                       roundAnchor = 0x12, diamondAnchor = 0x13, arrowAnchor = 0x14;

LineCap filledCap(const QPolygonF& corners) {
    LineCap cap;
    cap.fill.addPolygon(corners);
    cap.fill.closeSubpath();
    cap.fill.setFillRule(Qt::WindingFill);
    return cap;
}

// A disc of `radius` about the end point.
LineCap roundCap(double radius) {
    LineCap cap;
    cap.fill.addEllipse(QPointF(0, 0), radius, radius);
    cap.fill.setFillRule(Qt::WindingFill);
    return cap;
}

// A piece of a figure: a line from p[0] to p[1], or a cubic Bézier from
// p[0] through p[1] and p[2] to p[3].
struct Segment {
    bool cubic = false;
    QPointF p[4];

    QPointF end() const { return cubic ? p[3] : p[1]; }
    QPointF at(double t) const {
        if (!cubic)
            return p[0] + (p[1] - p[0]) * t;
        const double u = 1 - t;
        return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) +
               p[3] * (t * t * t);
    }
    // The part from 0 to `t` (de Casteljau).
    Segment upTo(double t) const {
        Segment s = *this;
        if (!cubic) {
            s.p[1] = at(t);
            return s;
        }
        const QPointF a = p[0] + (p[1] - p[0]) * t, b = p[1] + (p[2] - p[1]) * t,
                      c = p[2] + (p[3] - p[2]) * t;
        const QPointF ab = a + (b - a) * t, bc = b + (c - b) * t;
        s.p[1] = a;
        s.p[2] = ab;
        s.p[3] = ab + (bc - ab) * t;
        return s;
    }
    Segment reversed() const {
        Segment s = *this;
        if (cubic)
            std::reverse(s.p, s.p + 4);
        else
            std::swap(s.p[0], s.p[1]);
        return s;
    }
};
using Figure = std::vector<Segment>;

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

std::vector<Figure> figuresOf(const QPainterPath& path) {
    std::vector<Figure> figures;
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || figures.empty()) {
            figures.emplace_back();
            current = e;
            if (e.isMoveTo())
                continue;
        }
        Segment s;
        s.p[0] = current;
        if (e.isCurveTo() && i + 2 < path.elementCount()) {
            s.cubic = true;
            s.p[1] = e;
            s.p[2] = path.elementAt(i + 1);
            s.p[3] = path.elementAt(i + 2);
            i += 2;
        } else {
            s.p[1] = e;
        }
        current = s.end();
        figures.back().push_back(s);
    }
    return figures;
}

// Cuts the figure's end back to where it comes `inset` from its end point.
void trimEnd(Figure& f, double inset) {
    if (!(inset > 0) || f.empty())
        return;
    const QPointF end = f.back().end();
    while (!f.empty()) {
        Segment& s = f.back();
        if (distance(s.p[0], end) <= inset) {
            f.pop_back();
            continue;
        }
        // The start lies past the inset and the segment's end within it.
        double far = 0, near = 1;
        for (int i = 0; i < 48; ++i) {
            const double mid = (far + near) / 2;
            (distance(s.at(mid), end) > inset ? far : near) = mid;
        }
        s = s.upTo(far);
        return;
    }
}

Figure reversed(const Figure& f) {
    Figure r;
    for (auto it = f.rbegin(); it != f.rend(); ++it)
        r.push_back(it->reversed());
    return r;
}

// The unit vector out of the figure at its end, from the last point before
// the end that lies elsewhere; none when every point is the end.
std::optional<QPointF> outward(const Figure& f) {
    const QPointF end = f.back().end();
    for (auto it = f.rbegin(); it != f.rend(); ++it)
        for (int k = it->cubic ? 2 : 0; k >= 0; --k) {
            const QPointF d = end - it->p[k];
            const double length = std::hypot(d.x(), d.y());
            if (length > 0)
                return d / length;
        }
    return std::nullopt;
}

// `cap` at the end of `f` for a pen `penWidth` wide.
std::optional<CapShape> capAt(const Figure& f, const LineCap& cap, double penWidth) {
    const std::optional<QPointF> u = outward(f);
    if (!u)
        return std::nullopt;
    const double s = penWidth * cap.widthScale;
    const QPointF end = f.back().end(), n(u->y(), -u->x());
    const QTransform place(s * n.x(), s * n.y(), s * u->x(), s * u->y(), end.x(), end.y());
    CapShape shape{{}, {}, &cap};
    if (!cap.line.isEmpty()) {
        shape.line = place.map(cap.line);
    } else {
        shape.fill = place.map(cap.fill);
        shape.fill.setFillRule(Qt::WindingFill);
    }
    return shape;
}

bool closed(const Figure& f) {
    return f.size() >= 2 && f.front().p[0] == f.back().end();
}

} // namespace

const LineCap* standardCap(std::int32_t type) {
    static const LineCap square = filledCap({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}),
                         round = roundCap(0.5),
                         triangle =
                             filledCap({{-0.5, -0.5}, {-0.5, 0}, {0, 0.5}, {0.5, 0}, {0.5, -0.5}}),
                         squareAnchored = filledCap({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}),
                         roundAnchored = roundCap(1),
                         diamond = filledCap({{0, -1}, {1, 0}, {0, 1}, {-1, 0}}), arrow = [] {
                             const double half = 2 / std::sqrt(3.0);
                             LineCap cap = filledCap({{-half, -2}, {0, 0}, {half, -2}});
                             cap.baseInset = 1;
                             return cap;
                         }();
    switch (type) {
    case squareType:
        return &square;
    case roundType:
        return &round;
    case triangleType:
        return &triangle;
    case squareAnchor:
        return &squareAnchored;
    case roundAnchor:
        return &roundAnchored;
    case diamondAnchor:
        return &diamond;
    case arrowAnchor:
        return &arrow;
    default:
        return nullptr;
    }
}

LineCap arrowCap(double width, double height, double middleInset, bool filled) {
    LineCap cap;
    cap.baseInset = height;
    const QPointF left(-width / 2, -height), tip(0, 0), right(width / 2, -height);
    if (!filled) {
        cap.line.moveTo(left);
        cap.line.lineTo(tip);
        cap.line.lineTo(right);
    } else if (middleInset < height) {
        cap.fill.moveTo(left);
        cap.fill.lineTo(tip);
        cap.fill.lineTo(right);
        cap.fill.lineTo(0, -height + middleInset);
        cap.fill.closeSubpath();
    }
    cap.fill.setFillRule(Qt::WindingFill);
    return cap;
}

CappedLine capLine(const QPainterPath& line, const LineCap* start, const LineCap* end,
                   double penWidth) {
    CappedLine result;
    for (Figure& f : figuresOf(line)) {
        if (!f.empty() && !closed(f)) {
            if (end)
                if (std::optional<CapShape> shape = capAt(f, *end, penWidth))
                    result.caps.push_back(*shape);
            if (start)
                if (std::optional<CapShape> shape = capAt(reversed(f), *start, penWidth))
                    result.caps.push_back(*shape);
            // Each end cut back by its cap's inset gets the cap's base cap.
            auto cut = [&](Figure& g, const LineCap* cap) {
                if (!cap)
                    return;
                trimEnd(g, cap->baseInset * penWidth * cap->widthScale);
                if (const LineCap* base = standardCap(cap->baseCap); base && !g.empty())
                    if (std::optional<CapShape> shape = capAt(g, *base, penWidth))
                        result.caps.push_back(*shape);
            };
            cut(f, end);
            f = reversed(f);
            cut(f, start);
            f = reversed(f);
        }
        if (f.empty())
            continue;
        result.line.moveTo(f.front().p[0]);
        for (const Segment& s : f) {
            if (s.cubic)
                result.line.cubicTo(s.p[1], s.p[2], s.p[3]);
            else
                result.line.lineTo(s.p[1]);
        }
    }
    result.line.setFillRule(line.fillRule());
    return result;
}

} // namespace picture::metafile::emfplus
