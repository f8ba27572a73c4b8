// Enhanced-metafile records that draw lines, curves, shapes and paths.
#include "picture/metafile/EmfRecords.h"

#include <algorithm>
#include <cmath>

namespace picture::metafile::emf {

namespace {

// The points of a poly record: bounds, count at 24, points from 28.
QPolygonF polyPoints(const RecordReader& r, bool wide) {
    return r.points(28, r.u32(24), wide);
}

// Bounds, polygon count at 24, total points at 28, the counts from 32, then
// all the points.
std::vector<QPolygonF> polyPolygons(const RecordReader& r, bool wide) {
    const std::size_t polys = r.count(r.u32(24), 4, 32);
    std::vector<QPolygonF> result;
    result.reserve(polys);
    std::size_t at = 32 + 4 * polys;
    for (std::size_t i = 0; i < polys; ++i) {
        result.push_back(r.points(at, r.u32(32 + 4 * i), wide));
        at += std::size_t(result.back().size()) * (wide ? 8 : 4);
    }
    return result;
}

// Box at 8, start and end radials' points at 24 and 32.
void arc(Playback& p, const RecordReader& r, ArcKind kind) {
    p.arc(r.rect32(8), r.point32(24), r.point32(32), kind);
}

// Points with a type byte each: move, line, Bézier, optionally closing.
void polyDraw(Playback& p, const RecordReader& r, bool wide) {
    const QPolygonF points = polyPoints(r, wide);
    const std::size_t types = 28 + std::size_t(points.size()) * (wide ? 8 : 4);
    r.need(types, std::size_t(points.size()));
    QPainterPath path(p.dc.state.position);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const std::uint8_t type = r.u8(types + std::size_t(i));
        if ((type & 6) == 6) {
            path.moveTo(points[i]);
        } else if ((type & 6) == 4 && i + 2 < points.size()) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            path.lineTo(points[i]);
        }
        if (type & 1)
            path.closeSubpath();
    }
    p.dc.state.position = path.currentPosition();
    p.shape(path, true, false);
}

} // namespace

void addShapeHandlers(HandlerTable& t) {
    t[PolyBezier] = [](Playback& p, const RecordReader& r) {
        p.bezier(polyPoints(r, true), false);
    };
    t[PolyBezier16] = [](Playback& p, const RecordReader& r) {
        p.bezier(polyPoints(r, false), false);
    };
    t[PolyBezierTo] = [](Playback& p, const RecordReader& r) {
        p.bezier(polyPoints(r, true), true);
    };
    t[PolyBezierTo16] = [](Playback& p, const RecordReader& r) {
        p.bezier(polyPoints(r, false), true);
    };
    t[Polygon] = [](Playback& p, const RecordReader& r) { p.polygon(polyPoints(r, true)); };
    t[Polygon16] = [](Playback& p, const RecordReader& r) { p.polygon(polyPoints(r, false)); };
    t[Polyline] = [](Playback& p, const RecordReader& r) { p.polyline(polyPoints(r, true)); };
    t[Polyline16] = [](Playback& p, const RecordReader& r) { p.polyline(polyPoints(r, false)); };
    t[PolylineTo] = [](Playback& p, const RecordReader& r) { p.polylineTo(polyPoints(r, true)); };
    t[PolylineTo16] = [](Playback& p, const RecordReader& r) {
        p.polylineTo(polyPoints(r, false));
    };
    t[PolyPolyline] = [](Playback& p, const RecordReader& r) {
        for (const QPolygonF& line : polyPolygons(r, true))
            p.polyline(line);
    };
    t[PolyPolyline16] = [](Playback& p, const RecordReader& r) {
        for (const QPolygonF& line : polyPolygons(r, false))
            p.polyline(line);
    };
    t[PolyPolygon] = [](Playback& p, const RecordReader& r) {
        p.polyPolygon(polyPolygons(r, true));
    };
    t[PolyPolygon16] = [](Playback& p, const RecordReader& r) {
        p.polyPolygon(polyPolygons(r, false));
    };
    t[PolyDraw] = [](Playback& p, const RecordReader& r) { polyDraw(p, r, true); };
    t[PolyDraw16] = [](Playback& p, const RecordReader& r) { polyDraw(p, r, false); };
    t[MoveToEx] = [](Playback& p, const RecordReader& r) { p.dc.state.position = r.point32(8); };
    t[LineTo] = [](Playback& p, const RecordReader& r) { p.lineTo(r.point32(8)); };
    t[Rectangle] = [](Playback& p, const RecordReader& r) { p.rectangle(r.rect32(8)); };
    t[Ellipse] = [](Playback& p, const RecordReader& r) { p.ellipse(r.rect32(8)); };
    t[RoundRect] = [](Playback& p, const RecordReader& r) {
        p.roundRectangle(r.rect32(8), QSizeF(r.i32(24), r.i32(28)));
    };
    t[Arc] = [](Playback& p, const RecordReader& r) { arc(p, r, ArcKind::Arc); };
    t[ArcTo] = [](Playback& p, const RecordReader& r) { arc(p, r, ArcKind::ArcTo); };
    t[Chord] = [](Playback& p, const RecordReader& r) { arc(p, r, ArcKind::Chord); };
    t[Pie] = [](Playback& p, const RecordReader& r) { arc(p, r, ArcKind::Pie); };
    // Centre, radius, start and sweep in degrees; a line joins it from the
    // current position, which ends at the arc's end.
    t[AngleArc] = [](Playback& p, const RecordReader& r) {
        const QPointF centre = r.point32(8);
        const double radius = r.u32(16), start = r.f32(20), sweep = r.f32(24);
        if (!std::isfinite(start) || !std::isfinite(sweep))
            return;
        const QRectF box(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        QPainterPath path(p.dc.state.position);
        QPainterPath begin;
        begin.arcMoveTo(box, start);
        path.lineTo(begin.currentPosition());
        path.arcTo(box, start, std::clamp(sweep, -360.0, 360.0));
        p.dc.state.position = path.currentPosition();
        p.shape(path, true, false);
    };
    t[SetPixelV] = [](Playback& p, const RecordReader& r) {
        QPainterPath dot;
        dot.addRect(QRectF(r.point32(8), QSizeF(1, 1)));
        p.painter.fillShape(dot, LogBrush{LogBrush::Solid, fromColorRef(r.u32(16)), 0, {}, 0},
                            p.dc.state, p.toDevice());
    };
    // Start at 8, colour at 16, kind at 20.
    t[ExtFloodFill] = [](Playback& p, const RecordReader& r) {
        p.painter.floodFill(r.point32(8), fromColorRef(r.u32(16)),
                            r.u32(20) == gdi::floodFillSurface, p.dc.state, p.toDevice());
    };
    t[BeginPath] = [](Playback& p, const RecordReader&) { p.beginPath(); };
    t[EndPath] = [](Playback& p, const RecordReader&) { p.endPath(); };
    t[AbortPath] = [](Playback& p, const RecordReader&) { p.abortPath(); };
    t[CloseFigure] = [](Playback& p, const RecordReader&) { p.closeFigure(); };
    t[FillPath] = [](Playback& p, const RecordReader&) { p.fillPath(); };
    t[StrokeAndFillPath] = [](Playback& p, const RecordReader&) { p.strokeAndFillPath(); };
    t[StrokePath] = [](Playback& p, const RecordReader&) { p.strokePath(); };
}

} // namespace picture::metafile::emf
