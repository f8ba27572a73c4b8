// The pure mathematics of EMF+ playback: units, the page transform, arcs by
// their true angles, parallelograms, clip combination, GDI+ paths and
// cardinal splines, so tables of cases check them without a painter.
#pragma once

#include "picture/metafile/EmfPlusState.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace picture::metafile::emfplus {

// Device pixels per `unit` on a device of `dpi` dots per inch. World and
// Display count as pixels (the reference device is a display).
double devicePerUnit(Unit unit, double dpi) noexcept;

// World units after the world transform to device pixels: the page unit
// times the page scale. An unknown unit or a scale that is not a positive
// finite number counts as pixels at scale 1.
QTransform pageTransform(Unit unit, double scale, QSizeF dpi) noexcept;

// World to device units in `g`.
QTransform toDevice(const Graphics& g, QSizeF dpi) noexcept;

// `length` in `unit` as world units under `g`'s page transform: World as it
// is, other units by their size on the device undone by the page transform.
double toWorld(double length, Unit unit, const Graphics& g, QSizeF dpi) noexcept;

enum class ArcShape { Arc, Pie };
// The arc of the ellipse in `box` from `startDegrees` over `sweepDegrees`,
// both measured clockwise on the device from three o'clock to the point on
// the ellipse (true angles, not the ellipse's parameter). A sweep of 360 or
// more draws the whole ellipse; a pie is closed through the centre.
QPainterPath arcPath(const QRectF& box, double startDegrees, double sweepDegrees, ArcShape shape);

// The transform that takes `from`'s corners to the parallelogram whose
// top-left, top-right and bottom-left corners are `ul`, `ur` and `ll`. An
// empty `from` gives a singular transform.
QTransform parallelogram(const QRectF& from, QPointF ul, QPointF ur, QPointF ll) noexcept;

// The clip after combining `current` with `area` by `mode` (0 replace,
// 1 intersect, 2 union, 3 xor, 4 exclude, 5 complement); none stands for
// the infinite area. An unknown mode replaces.
std::optional<QPainterPath> combineClip(const std::optional<QPainterPath>& current,
                                        const std::optional<QPainterPath>& area,
                                        std::uint32_t mode);

// The path of GDI+ points and their types: the low three bits 0 start,
// 1 line, 3 Bézier (three points a curve), 0x80 closes the figure. A curve
// missing points, or an unknown type, continues as a line.
QPainterPath gdiPath(const QPolygonF& points, std::span<const std::uint8_t> types);

// The adjustable arrow cap `width` wide and `height` long, in cap units:
// its vertex on the end point, its base `height` back along the line and
// the line stopped there. Filled: a triangle whose base's midpoint moves
// `middleInset` towards the vertex (nothing at all once it reaches the
// vertex); else the two sides alone, stroked.
LineCap arrowCap(double width, double height, double middleInset, bool filled);

// GDI+'s standard line cap of `type` as a custom cap drawn over a flat
// end: the square, round and triangle caps, and the square, round, diamond
// and arrow anchors; none for flat ends, no anchor and unknown types.
const LineCap* standardCap(std::int32_t type);

// `line` with custom caps at the start and end of each open figure (a
// closed one has none), for a pen `penWidth` world units wide: the figures
// shortened by each cap's base inset (a figure shorter than that loses its
// line), and each cap's shapes in world units, with the standard base cap
// of each where its line now ends. An end whose direction
// cannot be told (all its points at one place) gets no cap.
struct CapShape {
    QPainterPath fill, line;
    const LineCap* cap;
};
struct CappedLine {
    QPainterPath line;
    std::vector<CapShape> caps;
};
CappedLine capLine(const QPainterPath& line, const LineCap* start, const LineCap* end,
                   double penWidth);

// The cardinal spline through `points` with `tension` (0 straight lines,
// 0.5 the usual curve), closed when `closed`.
QPainterPath cardinalSpline(const QPolygonF& points, double tension, bool closed);

} // namespace picture::metafile::emfplus
