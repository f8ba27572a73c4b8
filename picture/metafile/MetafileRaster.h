// What the raster engine pays for a shape, and the part of a shape it needs
// to see. Qt's rasterizer works over a shape's whole extent and splits its
// curves to a flatness of its own, so the measures here use each curve's
// control polygon (one point an element, never longer than the curve is
// short) and the clipping keeps only what lies near the picture.
#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <vector>

namespace picture::metafile {

// Farthest a shape may reach from the picture, in pixels of its natural
// size: past this the file is refused, as no drawing needs it and the
// measures below lose their meaning.
inline constexpr double rasterReach = 1 << 24;

// The subpaths of `path` through `t`, each curve by its control points.
std::vector<QPolygonF> controlPolygons(const QPainterPath& path, const QTransform& t);
// Whether every point of `polygons` lies within `rect`.
bool within(const std::vector<QPolygonF>& polygons, const QRectF& rect);

// `polygon`, closed, clipped to `rect` (Sutherland and Hodgman): inside
// `rect` it covers the same points with the same winding.
QPolygonF clippedPolygon(const QPolygonF& polygon, const QRectF& rect);

// A run of a polyline inside a rectangle, and how far along the whole line
// it starts (for dash patterns).
struct LinePiece {
    QPolygonF points;
    double start = 0;
};
// The runs of the polyline `line` that lie within `rect`.
std::vector<LinePiece> clippedPolyline(const QPolygonF& line, const QRectF& rect);
// The summed lengths of `polygons`' edges (open: the last joins no first).
double lengthOf(const std::vector<QPolygonF>& polygons);

// The rasterizer's work, in units of about 10 ns, on the edges of
// `polygons` (closed) over the rows of one unit from `top` to `bottom`.
// An edge costs each row it crosses there, and a row costs more the more
// edges cross it: Qt keeps a row's cells in a list it walks for each cell
// it adds, and splits its work into bands when they outgrow its pool, so
// a row crowded with edges costs up to about 3.5 us an edge.
double rasterWork(const std::vector<QPolygonF>& polygons, double top, double bottom);

} // namespace picture::metafile
