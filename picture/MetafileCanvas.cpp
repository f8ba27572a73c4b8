// Pens, brushes, mapping and shapes of the metafile players on QPainter.
#include "picture/MetafileCanvas.h"

#include <utility>

namespace picture::detail {

namespace {

QColor fromColorRef(std::uint32_t ref) {
    return QColor(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
}

constexpr std::uint32_t mapIsotropic = 7;
constexpr std::uint32_t mapAnisotropic = 8;

} // namespace

MetafileCanvas::MetafileCanvas(QImage& image, const QTransform& deviceToImage)
    : painter_(&image), deviceToImage_(deviceToImage), pen_(Qt::black, 0), brush_(Qt::white) {
    painter_.setRenderHint(QPainter::Antialiasing);
    applyTransform();
}

void MetafileCanvas::applyTransform() {
    QTransform window;
    if (mapMode_ == mapIsotropic || mapMode_ == mapAnisotropic) {
        const double sx = windowExt_.width() ? viewportExt_.width() / windowExt_.width() : 1;
        const double sy = windowExt_.height() ? viewportExt_.height() / windowExt_.height() : 1;
        window = QTransform::fromTranslate(-windowOrg_.x(), -windowOrg_.y()) *
                 QTransform::fromScale(sx, sy) *
                 QTransform::fromTranslate(viewportOrg_.x(), viewportOrg_.y());
    } else {
        window = QTransform::fromTranslate(viewportOrg_.x() - windowOrg_.x(),
                                           viewportOrg_.y() - windowOrg_.y());
    }
    painter_.setTransform(world_ * window * deviceToImage_);
}

void MetafileCanvas::setMapMode(std::uint32_t mode) {
    mapMode_ = mode;
    applyTransform();
}
void MetafileCanvas::setWindowOrg(QPointF origin) {
    windowOrg_ = origin;
    applyTransform();
}
void MetafileCanvas::setWindowExt(QSizeF extent) {
    windowExt_ = extent;
    applyTransform();
}
void MetafileCanvas::setViewportOrg(QPointF origin) {
    viewportOrg_ = origin;
    applyTransform();
}
void MetafileCanvas::setViewportExt(QSizeF extent) {
    viewportExt_ = extent;
    applyTransform();
}
void MetafileCanvas::setWorldTransform(const QTransform& world) {
    world_ = world;
    applyTransform();
}

void MetafileCanvas::createPen(std::size_t index, std::uint32_t style, double width,
                               std::uint32_t colorRef) {
    QPen pen(fromColorRef(colorRef));
    // Widths up to one unit draw one pixel wide whatever the scale.
    pen.setWidthF(width > 1 ? width : 0);
    pen.setCosmetic(width <= 1);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (style & 0xF) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        break;
    }
    if (objects_.size() <= index)
        objects_.resize(index + 1);
    objects_[index] = pen;
}

void MetafileCanvas::createBrush(std::size_t index, std::uint32_t style, std::uint32_t colorRef,
                                 std::uint32_t hatch) {
    QBrush brush(fromColorRef(colorRef));
    if (style == 1) {
        brush = QBrush(Qt::NoBrush);
    } else if (style == 2) {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        brush.setStyle(hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    }
    if (objects_.size() <= index)
        objects_.resize(index + 1);
    objects_[index] = brush;
}

void MetafileCanvas::createPlaceholder(std::size_t index) {
    if (objects_.size() <= index)
        objects_.resize(index + 1);
    // A slot that is taken but paints nothing (fonts, palettes, regions).
    objects_[index] = QBrush(Qt::NoBrush);
}

std::size_t MetafileCanvas::firstFreeSlot() const {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (std::holds_alternative<std::monostate>(objects_[i]))
            return i;
    return objects_.size();
}

void MetafileCanvas::selectObject(std::size_t index) {
    if (index >= objects_.size())
        return;
    if (const auto* pen = std::get_if<QPen>(&objects_[index]))
        pen_ = *pen;
    else if (const auto* brush = std::get_if<QBrush>(&objects_[index]))
        brush_ = *brush;
}

void MetafileCanvas::selectStockObject(std::uint32_t stock) {
    switch (stock) {
    case 0:
        brush_ = QBrush(Qt::white);
        break;
    case 1:
        brush_ = QBrush(QColor(192, 192, 192));
        break;
    case 2:
        brush_ = QBrush(QColor(128, 128, 128));
        break;
    case 3:
        brush_ = QBrush(QColor(64, 64, 64));
        break;
    case 4:
        brush_ = QBrush(Qt::black);
        break;
    case 5:
        brush_ = QBrush(Qt::NoBrush);
        break;
    case 6:
        pen_ = QPen(Qt::white, 0);
        break;
    case 7:
        pen_ = QPen(Qt::black, 0);
        break;
    case 8:
        pen_ = QPen(Qt::NoPen);
        break;
    default:
        break; // fonts, palettes: nothing to draw with
    }
}

void MetafileCanvas::deleteObject(std::size_t index) {
    if (index < objects_.size())
        objects_[index] = std::monostate();
}

MetafileCanvas::State MetafileCanvas::state() const {
    return {pen_,         brush_,     winding_,     mapMode_, windowOrg_,
            viewportOrg_, windowExt_, viewportExt_, world_};
}

void MetafileCanvas::setState(const State& s) {
    pen_ = s.pen;
    brush_ = s.brush;
    winding_ = s.winding;
    mapMode_ = s.mapMode;
    windowOrg_ = s.windowOrg;
    viewportOrg_ = s.viewportOrg;
    windowExt_ = s.windowExt;
    viewportExt_ = s.viewportExt;
    world_ = s.world;
    applyTransform();
}

void MetafileCanvas::saveState() {
    saved_.push_back(state());
}

void MetafileCanvas::restoreState(int relative) {
    const long long target =
        relative < 0 ? static_cast<long long>(saved_.size()) + relative : relative - 1;
    if (target < 0 || target >= static_cast<long long>(saved_.size()))
        return;
    setState(saved_[std::size_t(target)]);
    saved_.resize(std::size_t(target));
}

void MetafileCanvas::draw(const QPainterPath& shape, bool stroke, bool fill) {
    if (recording_) {
        path_.addPath(shape);
        return;
    }
    QPainterPath path = shape;
    path.setFillRule(winding_ ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill && brush_.style() != Qt::NoBrush)
        painter_.fillPath(path, brush_);
    if (stroke && pen_.style() != Qt::NoPen)
        painter_.strokePath(path, pen_);
}

void MetafileCanvas::lineTo(QPointF point) {
    polylineTo(QPolygonF{point});
}

void MetafileCanvas::polyline(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    QPainterPath path;
    path.addPolygon(points);
    draw(path, true, false);
}

// Continues the current figure when recording a path, so that a filled path
// built from line segments is one closed outline.
void MetafileCanvas::polylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    if (recording_) {
        if (path_.elementCount() == 0 || path_.currentPosition() != position_)
            path_.moveTo(position_);
        for (const QPointF& p : points)
            path_.lineTo(p);
    } else {
        QPainterPath path(position_);
        for (const QPointF& p : points)
            path.lineTo(p);
        draw(path, true, false);
    }
    position_ = points.back();
}

void MetafileCanvas::polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    draw(path, true, true);
}

void MetafileCanvas::polyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& points : polygons) {
        path.addPolygon(points);
        path.closeSubpath();
    }
    draw(path, true, true);
}

void MetafileCanvas::bezier(const QPolygonF& points, bool fromCurrent) {
    QPainterPath path;
    qsizetype i = 0;
    if (fromCurrent) {
        path.moveTo(position_);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (fromCurrent) {
        if (recording_) {
            if (path_.elementCount() == 0 || path_.currentPosition() != position_)
                path_.moveTo(position_);
            path_.connectPath(path);
        } else {
            draw(path, true, false);
        }
        position_ = path.currentPosition();
        return;
    }
    draw(path, true, false);
}

void MetafileCanvas::rectangle(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    draw(path, true, true);
}

void MetafileCanvas::roundRectangle(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(box.normalized(), corner.width() / 2, corner.height() / 2);
    draw(path, true, true);
}

void MetafileCanvas::ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    draw(path, true, true);
}

void MetafileCanvas::beginPath() {
    path_ = QPainterPath();
    recording_ = true;
}

void MetafileCanvas::closeFigure() {
    if (recording_)
        path_.closeSubpath();
}

void MetafileCanvas::strokePath() {
    recording_ = false;
    const QPainterPath path = std::exchange(path_, QPainterPath());
    draw(path, true, false);
}

void MetafileCanvas::fillPath() {
    recording_ = false;
    const QPainterPath path = std::exchange(path_, QPainterPath());
    draw(path, false, true);
}

void MetafileCanvas::strokeAndFillPath() {
    recording_ = false;
    const QPainterPath path = std::exchange(path_, QPainterPath());
    draw(path, true, true);
}

} // namespace picture::detail
