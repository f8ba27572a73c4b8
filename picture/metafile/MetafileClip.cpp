// Clipping areas: regions of upright rectangles combined by Qt's banded
// region arithmetic, paths where the shapes are not upright.
#include "picture/metafile/MetafileClip.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace picture::metafile {

namespace {

// Region units per device unit, so that areas keep their fractions.
constexpr double unitsPerDevice = 16;
// Further than any coordinate reaches, in device units; scaled, it stays
// well within int.
constexpr double reach = 1 << 22;
// A region of more rectangles is simplified to its bounds.
constexpr int maxRects = 4096;

int regionCoordinate(double deviceValue) {
    return int(std::lround(std::clamp(deviceValue, -reach, reach) * unitsPerDevice));
}

QRect regionRect(const QRectF& device) {
    const QRectF r = device.normalized();
    const int left = regionCoordinate(r.left()), top = regionCoordinate(r.top());
    const int right = regionCoordinate(r.right()), bottom = regionCoordinate(r.bottom());
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool upright(const QTransform& t) {
    return t.m12() == 0 && t.m21() == 0 && t.type() <= QTransform::TxScale;
}

} // namespace

QRegion regionOf(const std::vector<QRect>& rects) {
    std::vector<QRegion> parts(rects.begin(), rects.end());
    while (parts.size() > 1) {
        std::vector<QRegion> merged;
        merged.reserve(parts.size() / 2 + 1);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            QRegion both = parts[i].united(parts[i + 1]);
            if (both.rectCount() > maxRects)
                both = both.boundingRect();
            merged.push_back(std::move(both));
        }
        if (parts.size() % 2 != 0)
            merged.push_back(std::move(parts.back()));
        parts = std::move(merged);
    }
    return parts.empty() ? QRegion() : parts.front();
}

QRegion frameOf(const QRegion& region, int w, int h) {
    QRegion inner = region;
    for (const QPoint shift : {QPoint(w, 0), QPoint(-w, 0), QPoint(0, h), QPoint(0, -h)})
        inner &= region.translated(shift);
    return region.subtracted(inner);
}

QPainterPath pathOf(const QRegion& region) {
    QPainterPath path;
    path.addRegion(region);
    return path;
}

ClipArea::ClipArea(const QRectF& rect) : region_(QRegion(regionRect(rect))) {}

ClipArea::ClipArea(const QRegion& deviceRegion) {
    std::vector<QRect> rects;
    rects.reserve(std::size_t(deviceRegion.rectCount()));
    for (const QRect& r : deviceRegion)
        rects.push_back(regionRect(QRectF(r)));
    region_ = regionOf(rects);
}

ClipArea::ClipArea(const QPainterPath& path) : path_(path) {}

ClipArea ClipArea::mapped(const QRegion& region, const QTransform& toDevice) {
    if (upright(toDevice)) {
        std::vector<QRect> rects;
        rects.reserve(std::size_t(region.rectCount()));
        for (const QRect& r : region)
            rects.push_back(regionRect(toDevice.mapRect(QRectF(r))));
        ClipArea area;
        area.region_ = regionOf(rects);
        return area;
    }
    return ClipArea(toDevice.map(pathOf(region)));
}

ClipArea ClipArea::fromRegion(QRegion region) {
    if (region.rectCount() > maxRects)
        region = region.boundingRect();
    ClipArea area;
    area.region_ = std::move(region);
    return area;
}

ClipArea ClipArea::everywhere() {
    return ClipArea(QRectF(-reach, -reach, 2 * reach, 2 * reach));
}

QPainterPath ClipArea::toPath() const {
    if (!region_)
        return path_;
    return QTransform::fromScale(1 / unitsPerDevice, 1 / unitsPerDevice).map(pathOf(*region_));
}

ClipArea ClipArea::combined(const ClipArea& other, ClipOp op) const {
    if (op == ClipOp::Copy)
        return other;
    if (region_ && other.region_) {
        const QRegion& a = *region_;
        const QRegion& b = *other.region_;
        switch (op) {
        case ClipOp::And:
            return fromRegion(a.intersected(b));
        case ClipOp::Or:
            return fromRegion(a.united(b));
        case ClipOp::Xor:
            return fromRegion(a.xored(b));
        case ClipOp::Diff:
            return fromRegion(a.subtracted(b));
        case ClipOp::Copy:
            break;
        }
    }
    const QPainterPath a = toPath(), b = other.toPath();
    switch (op) {
    case ClipOp::And:
        return ClipArea(a.intersected(b));
    case ClipOp::Or:
        return ClipArea(a.united(b));
    case ClipOp::Xor:
        return ClipArea(a.subtracted(b).united(b.subtracted(a)));
    case ClipOp::Diff:
        return ClipArea(a.subtracted(b));
    case ClipOp::Copy:
        break;
    }
    return other;
}

ClipArea ClipArea::translated(QPointF shift) const {
    if (!region_)
        return ClipArea(path_.translated(shift));
    return fromRegion(
        region_->translated(regionCoordinate(shift.x()), regionCoordinate(shift.y())));
}

void ClipArea::applyTo(QPainter& painter, const QTransform& deviceToImage) const {
    const QTransform toImage =
        QTransform::fromScale(1 / unitsPerDevice, 1 / unitsPerDevice) * deviceToImage;
    if (region_ && upright(toImage)) {
        // Rectangles of whole image pixels under no transform: the painter's
        // fast path, where a transformed region would become a path.
        auto pixel = [](double v) { return int(std::lround(std::clamp(v, -reach, reach))); };
        // Only the image's own pixels: the painter's clip data grows with
        // the area the region spans.
        const QRect image(0, 0, painter.device()->width(), painter.device()->height());
        std::vector<QRect> rects;
        rects.reserve(std::size_t(region_->rectCount()));
        for (const QRect& r : *region_) {
            const QRectF m = toImage.mapRect(QRectF(r));
            const QRect p = QRect(QPoint(pixel(m.left()), pixel(m.top())),
                                  QPoint(pixel(m.right()) - 1, pixel(m.bottom()) - 1))
                                .intersected(image);
            if (p.isValid())
                rects.push_back(p);
        }
        // An unflipped map keeps the region's bands in order, so the
        // rectangles need no merging.
        QRegion pixels;
        if (toImage.m11() > 0 && toImage.m22() > 0)
            pixels.setRects(rects.data(), int(rects.size()));
        else
            pixels = regionOf(rects);
        painter.setTransform(QTransform());
        painter.setClipRegion(pixels);
    } else if (region_) {
        painter.setTransform(toImage);
        painter.setClipRegion(*region_);
    } else {
        painter.setTransform(deviceToImage);
        painter.setClipPath(path_);
    }
}

} // namespace picture::metafile
