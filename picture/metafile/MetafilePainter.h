// The one place where metafile playback touches QPainter: shapes, regions,
// text and bitmaps in logical units, drawn with the device context's state
// turned into Qt's pens, brushes and fonts. A painter made without a target
// is a dry run that draws nothing, so loading can check every record by
// playing it exactly as painting later will.
#pragma once

#include "picture/metafile/EmfPlusState.h"
#include "picture/metafile/MetafileState.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace picture::metafile {

// The mean scale of `t`: image pixels per unit, for widths and heights.
inline double scaleOf(const QTransform& t) {
    return std::sqrt(std::abs(t.determinant()));
}

class MetafilePainter {
public:
    // A dry run.
    MetafilePainter() = default;
    // Paints on `image` (which must outlive the painter); `deviceToImage`
    // places the player's device units on it.
    MetafilePainter(QImage& image, const QTransform& deviceToImage);
    MetafilePainter(const MetafilePainter&) = delete;
    MetafilePainter& operator=(const MetafilePainter&) = delete;

    bool isDryRun() const noexcept { return !painter_; }
    // Where the picture lies in device units, and its natural size in
    // pixels, for measuring the work of shapes; without it shapes cost
    // nothing.
    void setWorkArea(const QRectF& deviceArea, QSizeF natural) {
        workArea_ = deviceArea.normalized();
        natural_ = natural;
    }
    // The work done since the last call beyond what the records count, the
    // same in a dry run as in painting. It follows what the raster engine
    // pays, which is what is drawn, not what is recorded: pixels covered
    // and edges crossing rows, counted only near the picture, since the
    // painter hands Qt only the part of a shape that lies there. A unit
    // for each pixel of a monochrome pattern coloured; `wholePictureUnits`
    // for a fill, bitmap or text run as large as the picture (its share of
    // that for a smaller one), since it paints that share of whatever size
    // the picture is drawn at; for the edges of a fill what rasterizing
    // them over the rows of the natural size costs (rasterWork); a stroke
    // its length near the picture times its width in natural pixels, at
    // most the picture's pixels, and a wide one its outline's edges. A
    // shape reaching past `rasterReach` fails the picture.
    double takeWork() noexcept { return std::exchange(work_, 0.0); }
    static constexpr double wholePictureUnits = 5e4;

    // Draws a picture nested in this one (a metafile drawn as an image):
    // while the Nesting lives, device units are the nested picture's,
    // `nestedToDevice` places them in this picture's device units, and all
    // drawing is clipped to `frame` (nested device units) within `clip`
    // (this picture's device units; null: none), whatever clip the nested
    // picture sets. Its work counts about this picture, as this picture's
    // own drawing does, and each clip it sets counts setting those clips
    // again. Fails the picture when `frame` reaches past rasterReach.
    class Nesting {
    public:
        Nesting(MetafilePainter& painter, const QTransform& nestedToDevice, const QRectF& frame,
                const std::shared_ptr<const ClipArea>& clip);
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        ~Nesting();

    private:
        void restore() noexcept;
        MetafilePainter& painter_;
        QTransform deviceToImage_, nestedToDevice_;
        std::size_t baseClips_;
        double baseClipWork_;
    };

    // Natural pixels per logical unit of `toDevice`, however large the
    // picture is painted, so a dry run measures what painting draws.
    double naturalScale(const QTransform& toDevice) const {
        return scaleOf(toDevice * toNatural());
    }

    // Counts setting `clip` (device units) on the painter, which rasterizes
    // a path as it does a fill; regions cost what combining them counted.
    void chargeClip(const ClipArea& clip);

    // Strokes `shape` with the state's pen and/or fills it with its brush.
    // `toDevice` maps `shape`'s logical units to device units.
    void drawShape(const QPainterPath& shape, const DcState& dc, const QTransform& toDevice,
                   bool stroke, bool fill);
    // Fills `shape` with `brush` instead of the state's.
    void fillShape(const QPainterPath& shape, const LogBrush& brush, const DcState& dc,
                   const QTransform& toDevice);
    // Inverts the colours under `shape`.
    void invertShape(const QPainterPath& shape, const DcState& dc, const QTransform& toDevice);
    // Fills with the state's brush the pixels joined to `start` (logical
    // units) side by side, as drawn so far and within the clip: those not
    // of `colour` (the border) or, for `surface`, those of `colour`.
    // Nothing when `start` lies outside the clip or fails that test.
    void floodFill(QPointF start, QRgb colour, bool surface, const DcState& dc,
                   const QTransform& toDevice);
    // What a flood fill costs, whatever it turns out to cover: it may read
    // the whole picture a few times over, draw the clip's mask and the brush
    // over it, and draw that through the mask: measured, ten fills of the
    // whole picture.
    static constexpr double floodFillUnits = 10 * wholePictureUnits;
    // Whether anything drawn so far read back what was drawn before it.
    bool readsBack() const noexcept { return readsBack_; }

    // One run of text. `origin` is the reference point the alignment flags
    // refer to; `advances`, when not empty, gives each character's advance in
    // logical units; `opaque`, when set, is filled with the background
    // colour first; `clipRect` clips the text. Returns the end of the run
    // along the baseline, for the current-position mode. `advanced` is the
    // text record's graphics mode: its glyphs follow the whole mapping, or
    // (compatible) stay upright on the device.
    QPointF drawText(const QString& text, QPointF origin, const std::vector<double>& advances,
                     const DcState& dc, const QTransform& toDevice,
                     const std::optional<QRectF>& opaque, const std::optional<QRectF>& clipRect,
                     bool advanced = false);

    // Draws `source`'s part `from` into `to` (logical units) combining
    // with what lies below by the ternary raster operation `rop`.
    void drawBitmap(const QImage& source, const QRectF& from, const QRectF& to, std::uint32_t rop,
                    const DcState& dc, const QTransform& toDevice);
    // Draws `source`'s part `from` over what lies below, blending by its
    // alpha and `opacity`; `place` maps the part's pixels (its top-left at
    // 0,0) to logical units.
    void blendBitmap(const QImage& source, const QRectF& from, const QTransform& place,
                     double opacity, const DcState& dc, const QTransform& toDevice);
    // Fills `shape` (logical units) with `brush`, whose coordinates are
    // logical units too.
    void fillWith(const QPainterPath& shape, const QBrush& brush, const DcState& dc,
                  const QTransform& toDevice);
    // Fills the triangle `points` with colours blended from its corners'.
    void fillTriangle(const std::array<QPointF, 3>& points, const std::array<QColor, 3>& colours,
                      const DcState& dc, const QTransform& toDevice);
    // Fills `to` by a raster operation without source (PATCOPY, BLACKNESS,
    // WHITENESS, DSTINVERT, ...); only within `within` (logical units) when given.
    void fillByRop(const QRectF& to, std::uint32_t rop, const DcState& dc,
                   const QTransform& toDevice, const QPainterPath* within = nullptr);

    // EMF+ drawing, in world units placed by `target`: fills `shape` with
    // `brush`; strokes it with `pen` `width` world units wide (0: one
    // pixel); draws a run of text; draws the part `from` of `image` where
    // `fromToWorld` puts it; fills everything within the clip with
    // `colour`, transparency included.
    void plusFill(const QPainterPath& shape, const emfplus::Brush& brush,
                  const emfplus::Target& target);
    void plusStroke(const QPainterPath& shape, const emfplus::Pen& pen, double width,
                    const emfplus::Target& target);
    void plusText(const emfplus::Text& text, const emfplus::Brush& brush,
                  const emfplus::Target& target);
    void plusImage(const QImage& image, const QRectF& from, const QTransform& fromToWorld,
                   const emfplus::Target& target);
    void plusClear(QColor colour, const emfplus::Target& target);

private:
    // Counts the area `bounds` (logical units) covers within the picture.
    void chargeArea(const QRectF& bounds, const QTransform& toDevice);
    double areaWork(const QRectF& bounds, const QTransform& toDevice) const;
    // Counts an EMF+ run of text: each character laid out and drawn, and
    // the area its glyphs cover.
    void chargePlusText(const emfplus::Text& text, const QTransform& toDevice);
    // Counts `count` characters of an EMF or WMF run, each laid out and
    // drawn on its own, `height` logical units high; `shown`: whether the
    // run reaches the picture.
    void chargeCharacters(double count, double height, const QTransform& toDevice, bool shown);
    // Counts filling `shape`: its area and its edges' rows.
    void chargeFill(const QPainterPath& shape, const QTransform& toDevice);
    // Counts stroking `shape` with a pen `width` device units wide.
    void chargeStroke(const QPainterPath& shape, const QTransform& toDevice, double width);
    // `shape`'s control polygons in natural pixels about the picture;
    // fails the picture when they reach past rasterReach.
    std::vector<QPolygonF> naturalPolygons(const QPainterPath& shape,
                                           const QTransform& toDevice) const;
    // What Qt is given to fill or stroke `shape` under the painter's
    // transform: the shape itself when it lies near the image, else only
    // its part there, so that the rasterizer never walks the rows of a
    // shape reaching far past the picture.
    QPainterPath visibleFill(const QPainterPath& shape) const;
    void strokeVisible(const QPainterPath& shape, const QPen& pen);
    // fillShape and invertShape without counting their work.
    void fill(const QPainterPath& shape, const LogBrush& brush, const DcState& dc,
              const QTransform& toDevice);
    void invert(const QPainterPath& shape, const DcState& dc, const QTransform& toDevice);
    // Sets the painter's clip to `clip` (device units; null: none), within
    // the clips of the pictures this one is nested in.
    void applyClip(const std::shared_ptr<const ClipArea>& clip);
    // Sets `clip` on `on`, a painter on an image of the target's size,
    // within the clips of the pictures this one is nested in.
    void clipOn(QPainter& on, const ClipArea& clip);
    // `toDevice` for a bitmap drawn into `box` (its logical units): in a
    // right-to-left layout that preserves bitmaps, undoes the layout's
    // mirror about the box's place on the device.
    static QTransform bitmapToDevice(const QRectF& box, const DcState& dc,
                                     const QTransform& toDevice);
    // Sets `area` (device units under `deviceToImage`) on `on` by `op`.
    void setClip(QPainter& on, const ClipArea& area, const QTransform& deviceToImage,
                 Qt::ClipOperation op);
    // Sets transform and clip for EMF+ drawing.
    void preparePlus(const emfplus::Target& target);
    // The target's device units to the image, with its pixel model.
    QTransform plusToImage(const emfplus::Target& target) const;
    // Sets transform and clip for drawing in `toDevice`'s logical units.
    void prepare(const DcState& dc, const QTransform& toDevice);
    QPen pen(const DcState& dc, const QTransform& toImage) const;
    QBrush brush(const LogBrush& brush, const DcState& dc, const QTransform& toImage);
    // Counts the work of colouring `brush`'s mask for `dc`'s colours, in a
    // dry run as in painting, when they differ from the last ones coloured.
    void chargeColouring(const LogBrush& brush, const DcState& dc);
    // A monochrome brush's mask in the state's text and background colours.
    const QImage& monochrome(const LogBrush& brush, const DcState& dc);
    QFont font(const LogFont& font) const;
    void hint(QPainter::RenderHint which, bool on);

    // floodFill's search on the image drawn so far: the pixels it fills,
    // marked 1 in `area`, which holds on entry 128 or more where the clip
    // lets the fill go; their bounds, empty when the start fails.
    QRect floodArea(QPoint start, QRgb colour, bool surface, QImage& area) const;

    std::unique_ptr<QPainter> painter_;
    QImage* image_ = nullptr;
    QTransform deviceToImage_;
    // The state's clip last set on the painter; stale after a text clip.
    std::shared_ptr<const ClipArea> appliedClip_;
    bool clipStale_ = true;
    // The monochrome brush and colours last coloured (or charged, in a dry run).
    struct MonoKey {
        std::uint32_t mask = 0;
        QRgb text = 0, background = 0;
        bool operator==(const MonoKey&) const = default;
    };
    MonoKey monoKey_;
    QImage monoPattern_;
    double work_ = 0;
    bool readsBack_ = false;
    QRectF workArea_;
    QSizeF natural_;
    // Device units to natural pixels about the picture's corner.
    QTransform toNatural() const;
    // The device units of a nested picture to the outermost one's.
    QTransform nestedToDevice_;
    // The clips of the pictures this one is nested in, each with its
    // device units' placing; and the work of setting them again.
    struct BaseClip {
        std::shared_ptr<const ClipArea> area;
        QTransform deviceToImage;
    };
    std::vector<BaseClip> baseClips_;
    double baseClipWork_ = 0;
    // Counts setting `area` (device units) as a clip again and again.
    void addBaseClip(const std::shared_ptr<const ClipArea>& area);
};

} // namespace picture::metafile
