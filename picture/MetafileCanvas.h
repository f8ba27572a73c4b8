// The drawing state that both metafile players share: the graphics objects
// (pens, brushes) in their table, the logical-to-picture mapping, the current
// position and an optional path being recorded. Players parse records and
// call it; it paints with QPainter onto a transparent ARGB image.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "picture/MetafileReader.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace picture::detail {

class MetafileCanvas {
public:
    // `deviceToImage` places the player's device units on `image`, which must
    // outlive the canvas and starts fully transparent.
    MetafileCanvas(QImage& image, const QTransform& deviceToImage);

    // Mapping between logical and device units; map modes other than the
    // isotropic and anisotropic ones map one unit to one device unit.
    void setMapMode(std::uint32_t mode);
    void setWindowOrg(QPointF origin);
    void setWindowExt(QSizeF extent);
    void setViewportOrg(QPointF origin);
    void setViewportExt(QSizeF extent);
    // Applied before the window mapping (enhanced metafiles only).
    void setWorldTransform(const QTransform& world);
    const QTransform& worldTransform() const noexcept { return world_; }

    // Object table. An index without an object is ignored when selected.
    void createPen(std::size_t index, std::uint32_t style, double width, std::uint32_t colorRef);
    void createBrush(std::size_t index, std::uint32_t style, std::uint32_t colorRef,
                     std::uint32_t hatch);
    void createPlaceholder(std::size_t index);
    // The lowest free slot, where a placeable metafile puts its next object.
    std::size_t firstFreeSlot() const;
    void selectObject(std::size_t index);
    void selectStockObject(std::uint32_t stock);
    void deleteObject(std::size_t index);

    void setWindingFill(bool winding) noexcept { winding_ = winding; }
    void saveState();
    // `relative` < 0 pops that many saved states; > 0 returns to that level.
    void restoreState(int relative);

    void moveTo(QPointF point) noexcept { position_ = point; }
    void lineTo(QPointF point);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polygon(const QPolygonF& points);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void bezier(const QPolygonF& points, bool fromCurrent);
    void rectangle(const QRectF& box);
    void roundRectangle(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);

    // Path bracket: between begin and end, drawing calls record into a path.
    void beginPath();
    void endPath() noexcept { recording_ = false; }
    void closeFigure();
    void strokePath();
    void fillPath();
    void strokeAndFillPath();

private:
    using Object = std::variant<std::monostate, QPen, QBrush>;
    struct State {
        QPen pen;
        QBrush brush;
        bool winding;
        std::uint32_t mapMode;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt, viewportExt;
        QTransform world;
    };

    void applyTransform();
    // Draws `path` with the selected pen and/or brush, or records it.
    void draw(const QPainterPath& path, bool stroke, bool fill);
    State state() const;
    void setState(const State& state);

    QPainter painter_;
    QTransform deviceToImage_;
    std::vector<Object> objects_;
    std::vector<State> saved_;
    QPen pen_;
    QBrush brush_;
    bool winding_ = false;
    std::uint32_t mapMode_ = 1;
    QPointF windowOrg_, viewportOrg_;
    QSizeF windowExt_{1, 1}, viewportExt_{1, 1};
    QTransform world_;
    QPointF position_;
    QPainterPath path_;
    bool recording_ = false;
};

} // namespace picture::detail
