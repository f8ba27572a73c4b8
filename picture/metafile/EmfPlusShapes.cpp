// EMF+ records that draw shapes: rectangles, polygons, lines, ellipses,
// arcs and pies, paths, regions, Béziers and cardinal curves, each filled
// with a brush or stroked with a pen.
#include "picture/metafile/EmfPlusMaths.h"
#include "picture/metafile/EmfPlusRecords.h"

#include <algorithm>

namespace picture::metafile::emfplus {

namespace {

constexpr std::uint16_t closeLines = 0x2000; // DrawLines: back to the first point
constexpr std::uint16_t winding = 0x2000;    // FillClosedCurve: the non-zero rule

// Strokes `path` with the pen in slot `penId`, and its caps: the line cut
// short by custom caps, the caps' fills in the pen's brush and their
// outlines with the pen, solid, joined and capped as the cap says. Caps
// scale with the pen as drawn, never thinner than a device pixel. Qt draws
// a line's ends itself only when both are flat, square or round alike;
// otherwise the line ends flat and each end's cap is added as a shape, so
// the dashes within such a line end flat too.
void stroke(Playback& p, std::uint32_t penId, const QPainterPath& path) {
    const Pen& pen = p.object<Pen>(penId);
    const double width = toWorld(pen.width, pen.unit, p.state.graphics, p.state.dpi);
    const Target target = p.target();
    const LineCap* start = pen.customStart ? pen.customStart.get() : standardCap(pen.startCap);
    const LineCap* end = pen.customEnd ? pen.customEnd.get() : standardCap(pen.endCap);
    const bool qtDrawsEnds = !pen.customStart && !pen.customEnd &&
                             ((!start && !end) || (pen.startCap == pen.endCap &&
                                                   (pen.startCap == 1 || pen.startCap == 2)));
    if (qtDrawsEnds) {
        p.painter.plusStroke(path, pen, width, target);
        return;
    }
    // Each cap placed costs its elements, its base cap's with it, charged
    // before any is placed: a cap of many points on a path of many figures
    // would else be built whole.
    auto elements = [](const LineCap* cap) {
        if (!cap)
            return 0.0;
        const LineCap* base = standardCap(cap->baseCap);
        return double(cap->fill.elementCount() + cap->line.elementCount() +
                      (base ? base->fill.elementCount() : 0));
    };
    double figures = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        figures += path.elementAt(i).isMoveTo() ? 1 : 0;
    p.emf.spend(figures * (elements(start) + elements(end)));
    const double drawn = std::max(width, 1 / std::max(scaleOf(target.toDevice), 1e-12));
    const CappedLine capped = capLine(path, start, end, drawn);
    Pen line = pen;
    line.startCap = line.endCap = 0;
    p.painter.plusStroke(capped.line, line, width, target);
    for (const CapShape& shape : capped.caps) {
        if (!shape.fill.isEmpty())
            p.painter.plusFill(shape.fill, pen.brush, target);
        if (shape.line.isEmpty())
            continue;
        Pen outline = pen;
        outline.startCap = shape.cap->strokeStartCap;
        outline.join = shape.cap->strokeJoin;
        outline.miterLimit = shape.cap->strokeMiterLimit;
        outline.dashStyle = 0;
        p.painter.plusStroke(shape.line, outline, width, target);
    }
}

void fill(Playback& p, std::uint16_t flags, std::uint32_t brushValue, const QPainterPath& path) {
    p.painter.plusFill(path, p.brush(flags, brushValue), p.target());
}

// `count` rectangles from `at`.
QPainterPath rects(const RecordReader& r, std::size_t at, std::uint16_t flags) {
    const bool small = flags & compressed;
    const std::size_t n = r.count(r.u32(at - 4), small ? 8 : 16, at);
    QPainterPath path;
    for (std::size_t i = 0; i < n; ++i)
        path.addRect(readRect(r, at + i * (small ? 8 : 16), small).normalized());
    return path;
}

QPainterPath ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    return path;
}

QPainterPath arc(const RecordReader& r, std::size_t at, std::uint16_t flags, ArcShape shape) {
    return arcPath(readRect(r, at + 8, flags & compressed), readFloat(r, at), readFloat(r, at + 4),
                   shape);
}

QPainterPath beziers(const QPolygonF& points) {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points[0]);
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    return path;
}

} // namespace

void addShapeHandlers(HandlerTable& t) {
    auto at = [&t](Type type) -> Handler& { return t[type - FirstType]; };
    at(Clear) = [](Playback& p, std::uint16_t, const RecordReader& r) {
        p.painter.plusClear(argb(r.u32(0)), p.target());
    };
    at(FillRects) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        fill(p, f, r.u32(0), rects(r, 8, f));
    };
    at(DrawRects) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        stroke(p, f & 0xFF, rects(r, 4, f));
    };
    at(FillPolygon) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        QPainterPath path;
        path.addPolygon(readPoints(r, 8, r.u32(4), f));
        path.closeSubpath();
        fill(p, f, r.u32(0), path);
    };
    at(DrawLines) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        QPainterPath path;
        path.addPolygon(readPoints(r, 4, r.u32(0), f));
        if (f & closeLines)
            path.closeSubpath();
        stroke(p, f & 0xFF, path);
    };
    at(FillEllipse) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        fill(p, f, r.u32(0), ellipse(readRect(r, 4, f & compressed)));
    };
    at(DrawEllipse) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        stroke(p, f & 0xFF, ellipse(readRect(r, 0, f & compressed)));
    };
    at(FillPie) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        fill(p, f, r.u32(0), arc(r, 4, f, ArcShape::Pie));
    };
    at(DrawPie) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        stroke(p, f & 0xFF, arc(r, 0, f, ArcShape::Pie));
    };
    at(DrawArc) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        stroke(p, f & 0xFF, arc(r, 0, f, ArcShape::Arc));
    };
    at(FillPath) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        fill(p, f, r.u32(0), p.object<QPainterPath>(f & 0xFF));
    };
    at(DrawPath) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        stroke(p, r.u32(0), p.object<QPainterPath>(f & 0xFF));
    };
    at(FillRegion) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        const Region& region = p.object<Region>(f & 0xFF);
        QPainterPath area;
        if (region.area)
            area = *region.area;
        else // the infinite region: everything the device shows
            area = p.toDevice().inverted().map([] {
                QPainterPath all;
                all.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
                return all;
            }());
        fill(p, f, r.u32(0), area);
    };
    at(DrawBeziers) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        stroke(p, f & 0xFF, beziers(readPoints(r, 4, r.u32(0), f)));
    };
    at(DrawCurve) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        const QPolygonF points = readPoints(r, 16, r.u32(12), f);
        const std::uint32_t offset = r.u32(4), segments = r.u32(8);
        if (offset >= std::uint32_t(points.size()))
            return;
        const qsizetype n = std::min<qsizetype>(points.size() - offset, qsizetype(segments) + 1);
        stroke(p, f & 0xFF, cardinalSpline(points.mid(offset, n), readFloat(r, 0), false));
    };
    at(DrawClosedCurve) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        stroke(p, f & 0xFF, cardinalSpline(readPoints(r, 8, r.u32(4), f), readFloat(r, 0), true));
    };
    at(FillClosedCurve) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        QPainterPath path = cardinalSpline(readPoints(r, 12, r.u32(8), f), readFloat(r, 4), true);
        path.setFillRule((f & winding) ? Qt::WindingFill : Qt::OddEvenFill);
        fill(p, f, r.u32(0), path);
    };
}

} // namespace picture::metafile::emfplus
