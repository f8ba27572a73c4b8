// Placeable-metafile records that draw lines, shapes, arcs and regions.
#include "picture/metafile/WmfRecords.h"

#include <algorithm>

namespace picture::metafile::wmf {

namespace {

// A count at parameter 0, then that many points x, y.
QPolygonF polyPoints(const RecordReader& r) {
    return r.points(8, word(r, 0), false);
}

// A polygon count, the points of each, then all the points.
void polyPolygon(Playback& p, const RecordReader& r) {
    const std::size_t polys = r.count(word(r, 0), 2, 8);
    std::vector<QPolygonF> polygons;
    polygons.reserve(polys);
    std::size_t at = 8 + 2 * polys;
    for (std::size_t i = 0; i < polys; ++i) {
        polygons.push_back(r.points(at, word(r, 1 + i), false));
        at += std::size_t(polygons.back().size()) * 4;
    }
    p.polyPolygon(polygons);
}

// End and start radials' points (y, x each), then the box.
void arc(Playback& p, const RecordReader& r, ArcKind kind) {
    p.arc(boxBRTL(r, 4), pointYX(r, 2), pointYX(r, 0), kind);
}

void fillRegion(Playback& p, const RecordReader& r) {
    const Region* region = regionAt(p, word(r, 0));
    const GdiObject* brush = p.dc.object(word(r, 1));
    const auto* logBrush = brush ? std::get_if<LogBrush>(brush) : nullptr;
    if (region && logBrush)
        p.painter.fillShape(pathOf(region->rects), *logBrush, p.dc.state, p.toDevice());
    if (region)
        p.spend(region->rects.rectCount());
}

// Region, brush, then the frame's height and width.
void frameRegion(Playback& p, const RecordReader& r) {
    const Region* region = regionAt(p, word(r, 0));
    const GdiObject* brush = p.dc.object(word(r, 1));
    const auto* logBrush = brush ? std::get_if<LogBrush>(brush) : nullptr;
    const int h = std::abs(param(r, 2)), w = std::abs(param(r, 3));
    if (!region || !logBrush)
        return;
    std::vector<Region::Frame>& frames = *region->frames;
    auto frame = std::find_if(frames.begin(), frames.end(), [&](const Region::Frame& f) {
        return f.width == w && f.height == h;
    });
    if (frame == frames.end()) {
        p.spend(5.0 * region->rects.rectCount());
        constexpr std::size_t kept = 4; // frames of other sizes are rare: a few are kept
        if (frames.size() == kept)
            frames.erase(frames.begin());
        frames.push_back({w, h, pathOf(frameOf(region->rects, w, h))});
        frame = std::prev(frames.end());
    }
    p.painter.fillShape(frame->area, *logBrush, p.dc.state, p.toDevice());
}

} // namespace

void addShapeHandlers(HandlerTable& t) {
    t[MoveTo] = [](Playback& p, const RecordReader& r) { p.dc.state.position = pointYX(r, 0); };
    t[LineTo] = [](Playback& p, const RecordReader& r) { p.lineTo(pointYX(r, 0)); };
    t[Polygon] = [](Playback& p, const RecordReader& r) { p.polygon(polyPoints(r)); };
    t[Polyline] = [](Playback& p, const RecordReader& r) { p.polyline(polyPoints(r)); };
    t[PolyPolygon] = polyPolygon;
    t[Rectangle] = [](Playback& p, const RecordReader& r) { p.rectangle(boxBRTL(r, 0)); };
    t[Ellipse] = [](Playback& p, const RecordReader& r) { p.ellipse(boxBRTL(r, 0)); };
    t[RoundRect] = [](Playback& p, const RecordReader& r) { // corner height, width, box
        p.roundRectangle(boxBRTL(r, 2), QSizeF(param(r, 1), param(r, 0)));
    };
    t[Arc] = [](Playback& p, const RecordReader& r) { arc(p, r, ArcKind::Arc); };
    t[Pie] = [](Playback& p, const RecordReader& r) { arc(p, r, ArcKind::Pie); };
    t[Chord] = [](Playback& p, const RecordReader& r) { arc(p, r, ArcKind::Chord); };
    t[SetPixel] = [](Playback& p, const RecordReader& r) { // colour, y, x
        QPainterPath dot;
        dot.addRect(QRectF(pointYX(r, 2), QSizeF(1, 1)));
        p.painter.fillShape(dot, LogBrush{LogBrush::Solid, fromColorRef(r.u32(6)), 0, {}, 0},
                            p.dc.state, p.toDevice());
    };
    // Colour, then the start y, x; the extended record has its kind first.
    t[FloodFill] = [](Playback& p, const RecordReader& r) {
        p.painter.floodFill(pointYX(r, 2), fromColorRef(r.u32(6)), false, p.dc.state, p.toDevice());
    };
    t[ExtFloodFill] = [](Playback& p, const RecordReader& r) {
        p.painter.floodFill(pointYX(r, 3), fromColorRef(r.u32(8)),
                            word(r, 0) == gdi::floodFillSurface, p.dc.state, p.toDevice());
    };
    t[FillRegion] = fillRegion;
    t[FrameRegion] = frameRegion;
    t[PaintRegion] = [](Playback& p, const RecordReader& r) {
        if (const Region* region = regionAt(p, word(r, 0))) {
            p.spend(region->rects.rectCount());
            p.painter.fillShape(pathOf(region->rects), p.dc.state.brush, p.dc.state, p.toDevice());
        }
    };
    t[InvertRegion] = [](Playback& p, const RecordReader& r) {
        if (const Region* region = regionAt(p, word(r, 0))) {
            p.spend(region->rects.rectCount());
            p.painter.invertShape(pathOf(region->rects), p.dc.state, p.toDevice());
        }
    };
}

} // namespace picture::metafile::wmf
