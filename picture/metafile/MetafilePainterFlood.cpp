// Flood fills read back what is drawn: the search runs on the image itself,
// row by row, and the brush is then drawn through the mask of what it found,
// under the painter's clip. Colours compare exactly as the pixels show on
// the white page; an antialiased edge is a blend, so it is neither the
// border's colour (a border fill covers it) nor the surface's (a surface
// fill stops before it).
#include "picture/metafile/MetafilePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace picture::metafile {

namespace {

// A pixel of the target (premultiplied, over the transparent ground that
// stands for white paper) as it shows on white.
QRgb onWhite(QRgb p) noexcept {
    const int lift = 255 - qAlpha(p);
    return qRgb(qRed(p) + lift, qGreen(p) + lift, qBlue(p) + lift);
}

constexpr std::uint8_t filled = 1, allowed = 128;

} // namespace

QRect MetafilePainter::floodArea(QPoint start, QRgb colour, bool surface, QImage& area) const {
    const int w = image_->width(), h = image_->height();
    colour &= RGB_MASK;
    struct Row {
        std::uint8_t* marks;
        const QRgb* pixels;
    };
    auto row = [&](int y) {
        return Row{area.scanLine(y), reinterpret_cast<const QRgb*>(image_->constScanLine(y))};
    };
    auto joins = [&](const Row& r, int x) {
        return r.marks[x] >= allowed && ((onWhite(r.pixels[x]) & RGB_MASK) == colour) == surface;
    };
    if (!joins(row(start.y()), start.x()))
        return {};
    // Scanline fill: each seed grows to its whole run in its row, and the
    // runs it touches above and below seed once each.
    int left = start.x(), right = start.x(), top = start.y(), bottom = start.y();
    std::vector<QPoint> seeds{start};
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        const int y = seed.y();
        const Row here = row(y);
        if (!joins(here, seed.x()))
            continue;
        int l = seed.x(), r = seed.x();
        while (l > 0 && joins(here, l - 1))
            --l;
        while (r + 1 < w && joins(here, r + 1))
            ++r;
        std::fill(here.marks + l, here.marks + r + 1, filled);
        left = std::min(left, l);
        right = std::max(right, r);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const Row next = row(ny);
            for (int x = l; x <= r; ++x) {
                if (!joins(next, x))
                    continue;
                seeds.emplace_back(x, ny);
                while (x + 1 <= r && joins(next, x + 1))
                    ++x;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void MetafilePainter::floodFill(QPointF start, QRgb colour, bool surface, const DcState& dc,
                                const QTransform& toDevice) {
    chargeColouring(dc.brush, dc);
    work_ += floodFillUnits;
    readsBack_ = true;
    if (!painter_ || dc.brush.style == LogBrush::Null)
        return;
    const QPointF at = (toDevice * deviceToImage_).map(start);
    const QRect image = image_->rect();
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    // The pixel the point falls in; QRectF::contains would also take the
    // right and bottom edges, one pixel past the image.
    const double column = std::floor(at.x()), row = std::floor(at.y());
    if (!(column >= 0 && column < image.width() && row >= 0 && row < image.height()))
        return;
    const QPoint seed{int(column), int(row)};

    // Where the clip lets the fill go: the clip drawn as a mask, its
    // antialiased edge counting where it covers half a pixel or more.
    QImage area(image.size(), QImage::Format_Alpha8);
    if (area.isNull())
        return;
    if (const auto& clip = dc.drawnClip()) {
        area.fill(0);
        QPainter mask(&area);
        mask.setRenderHint(QPainter::Antialiasing);
        clipOn(mask, *clip);
        mask.setTransform(QTransform());
        mask.fillRect(image, Qt::white);
    } else {
        area.fill(255);
    }
    const QRect found = floodArea(seed, colour, surface, area);
    if (found.isEmpty())
        return;

    // The brush over the pixels found, its pattern placed as a fill's is.
    QImage patch(found.size(), QImage::Format_ARGB32_Premultiplied);
    if (patch.isNull())
        return;
    patch.fill(Qt::transparent);
    {
        QPainter brushed(&patch);
        brushed.setTransform(QTransform::fromTranslate(-found.left(), -found.top()));
        if (dc.brush.style == LogBrush::Hatched && dc.backgroundMode == gdi::opaque)
            brushed.fillRect(found, QColor::fromRgb(dc.backgroundColour));
        brushed.fillRect(found, brush(dc.brush, dc, QTransform()));
    }
    for (int y = 0; y < found.height(); ++y) {
        const std::uint8_t* marks = area.constScanLine(found.top() + y) + found.left();
        auto* line = reinterpret_cast<QRgb*>(patch.scanLine(y));
        for (int x = 0; x < found.width(); ++x)
            if (marks[x] != filled)
                line[x] = 0;
    }
    prepare(dc, toDevice);
    painter_->setTransform(QTransform());
    painter_->drawImage(found.topLeft(), patch);
}

} // namespace picture::metafile
