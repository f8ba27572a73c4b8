// The clipping area of metafile playback, in device units. Rectangles that
// stay upright on the device combine as a region of sixteenths of a device
// unit, which stays cheap however many records combine them; any other shape
// turns the area into a path. A region grown past a rectangle count is
// simplified to its bounds, so one record's work stays bounded.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <vector>

class QPainter;

namespace picture::metafile {

enum class ClipOp { And, Or, Xor, Diff, Copy };

// The union of `rects` (whole units), merged pairwise so that many
// rectangles cost n log n; past a rectangle count, its bounds.
QRegion regionOf(const std::vector<QRect>& rects);
// What is left of `region` within `w` and `h` units of its edge.
QRegion frameOf(const QRegion& region, int w, int h);
// `region` as a path of its rectangles.
QPainterPath pathOf(const QRegion& region);

class ClipArea {
public:
    // An upright rectangle, or rectangles, in device units.
    explicit ClipArea(const QRectF& rect);
    explicit ClipArea(const QRegion& deviceRegion);
    // Any shape in device units.
    explicit ClipArea(const QPainterPath& path);
    // `rects` in logical units mapped by `toDevice`: a region when the map
    // keeps them upright, else a path.
    static ClipArea mapped(const QRegion& region, const QTransform& toDevice);
    // The rectangle `box` in logical units mapped by `toDevice`: a region
    // when the map keeps it upright, else a path.
    static ClipArea mappedRect(const QRectF& box, const QTransform& toDevice);

    // The work of combining this area with `other`, charged before it is
    // done: rectangles for two regions, which Qt's banded arithmetic
    // combines in linear time; for a path, its edges, the pairs of edges
    // that may cross, and a large share for each pair that does, growing
    // with their number, since each crossing splits both paths and the
    // result grows by it. A path reaching past any picture costs more than
    // any budget.
    double combineCost(const ClipArea& other) const;

    // This area combined with `other` by `op`; `this` is the current clip.
    ClipArea combined(const ClipArea& other, ClipOp op) const;
    ClipArea translated(QPointF shift) const;
    // Everything the clip can reach, for combining with "no clip".
    static ClipArea everywhere();

    // Sets a region's rectangles as the painter's clip by `op`;
    // `deviceToImage` places device units. Returns false, setting nothing,
    // for a path, which the caller sets cut to the image, as the
    // rasterizer walks every row a path spans.
    bool applyRegionTo(QPainter& painter, const QTransform& deviceToImage,
                       Qt::ClipOperation op = Qt::ReplaceClip) const;
    QPainterPath toPath() const;
    bool isRegion() const noexcept { return region_.has_value(); }
    // Rectangles of a region; 0 for a path.
    int rectCount() const noexcept { return region_ ? region_->rectCount() : 0; }

private:
    ClipArea() = default;
    static ClipArea fromRegion(QRegion region);

    std::optional<QRegion> region_; // sixteenths of a device unit
    QPainterPath path_;
};

} // namespace picture::metafile
