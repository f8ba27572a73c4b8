// What both players' record handlers act on: the device context, the painter
// and the path bracket. Shapes arrive in logical units; between BeginPath
// and EndPath they are recorded instead of drawn, as the formats define.
#pragma once

#include "picture/metafile/LoadMetafile.h"
#include "picture/metafile/MetafileContext.h"
#include "picture/metafile/MetafileMapping.h"
#include "picture/metafile/MetafilePainter.h"
#include "picture/metafile/MetafileReader.h"

#include <QPainterPath>
#include <QPolygonF>

#include <vector>

namespace picture::metafile {

enum class ArcKind { Arc, ArcTo, Chord, Pie };

class Playback {
public:
    // `handles`: the header's count of object slots; `pixelsPerMm`: the
    // resolution of the reference device, for the metric map modes;
    // `bitmapDecoder`: the decoder of bitmaps in records.
    // `outer`: the playback of the picture this one is drawn in, as an
    // image, whose budget and mask names it shares; none for a picture
    // of its own.
    Playback(MetafilePainter& target, std::size_t handles, QSizeF pixelsPerMm,
             BitmapDecoder bitmapDecoder, Playback* outer = nullptr)
        : painter(target), dc(handles), decodeBitmap(bitmapDecoder), pixelsPerMm_(pixelsPerMm),
          outer_(outer), depth_(outer ? outer->depth_ + 1 : 0) {}

    MetafilePainter& painter;
    DeviceContext dc;
    const BitmapDecoder decodeBitmap;
    // The decoder of JPEG and PNG bitmaps in records; none in placeable files.
    RasterDecoder decodeRaster = nullptr;

    // Counts `units` of work; past the budget the picture fails as damaged.
    // Work is counted in the same units on every machine and at any drawn
    // size, and the charge follows the cost the raster engine pays (pixels
    // and edges crossed), not what the file records: each record, region
    // rectangle, path element and character is one, a clip combination
    // costs what combining its shapes costs (ClipArea::combineCost), and
    // the painter adds what fills, strokes, images and monochrome patterns
    // cost on the picture (MetafilePainter::takeWork).
    void spend(double units) {
        if (outer_)
            return outer_->spend(units);
        work_ += units;
        if (!(work_ <= workBudget))
            failMetafile();
    }
    // Whether the work spent (by the outermost picture) is past the budget.
    bool overBudget() const noexcept {
        return outer_ ? outer_->overBudget() : !(work_ <= workBudget);
    }
    // How many pictures this one is drawn in: 0 for a picture of its own.
    int depth() const noexcept { return depth_; }
    // The most work a picture may take: far above what real files need,
    // far below what makes a small file take seconds.
    static constexpr double workBudget = 5e7;
    // A new name for a monochrome brush's mask (LogBrush::monochrome).
    std::uint32_t newMaskName() noexcept { return outer_ ? outer_->newMaskName() : ++masks_; }

    // Logical to device units now: the world transform, the mapping, then
    // the mirror of a right-to-left layout.
    QTransform toDevice() const {
        return dc.state.world * logicalToDevice(dc.state.mapping, pixelsPerMm_) * layoutMirror();
    }
    // The device surface a right-to-left layout mirrors across, in device
    // units: the picture's frame.
    void setSurface(const QRectF& deviceArea) { surface_ = deviceArea; }
    // Device units as the layout lays them out: in a right-to-left layout
    // ([MS-EMF] 2.3.11.17) mirrored across the surface, as "Window Layout
    // and Mirroring" describes it (the origin at the right edge, x growing
    // leftwards), else as they are.
    QTransform layoutMirror() const {
        if (!(dc.state.layout & gdi::layoutRtl))
            return {};
        return QTransform(-1, 0, 0, 1, surface_.left() + surface_.right(), 0);
    }

    // Draws (or records) `shape` with the pen, the brush, or both.
    void shape(const QPainterPath& shape, bool stroke, bool fill);
    void lineTo(QPointF point);
    void polyline(const QPolygonF& points);
    // Lines from the current position, which ends at the last point.
    void polylineTo(const QPolygonF& points);
    void polygon(const QPolygonF& points);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    // Cubic Béziers: the first point starts the curve, unless `fromCurrent`.
    void bezier(const QPolygonF& points, bool fromCurrent);
    void rectangle(const QRectF& box);
    void roundRectangle(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    // Arcs of the ellipse in `box` from the radial through `start` to the
    // one through `end`, in the state's arc direction.
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);

    void beginPath();
    void endPath() noexcept { recording_ = false; }
    void abortPath();
    void closeFigure();
    void strokePath();
    void fillPath();
    void strokeAndFillPath();
    // Takes the recorded path in device units (for clipping), emptying it.
    QPainterPath takePathInDevice();

private:
    // Continues the recorded figure at the current position.
    void continueFigure();
    QPainterPath takePath();

    QSizeF pixelsPerMm_;
    QRectF surface_;
    Playback* outer_;
    int depth_;
    double work_ = 0;
    std::uint32_t masks_ = 0;
    QPainterPath path_;
    bool recording_ = false;
};

} // namespace picture::metafile
