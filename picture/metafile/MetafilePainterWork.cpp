// What metafile drawing costs the raster engine, charged in a dry run as in
// painting, and the part of each shape the painter hands Qt: only what lies
// near the image, so that a shape reaching far past the picture costs what
// shows of it.
#include "picture/metafile/MetafilePainter.h"

#include "picture/metafile/MetafileRaster.h"
#include "picture/metafile/MetafileReader.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace picture::metafile {

void MetafilePainter::chargeArea(const QRectF& bounds, const QTransform& toDevice) {
    work_ += areaWork(bounds, toDevice);
}

double MetafilePainter::areaWork(const QRectF& bounds, const QTransform& toDevice) const {
    if (!(workArea_.width() > 0 && workArea_.height() > 0))
        return 0;
    const QRectF covered = (toDevice * toNatural())
                               .mapRect(bounds.normalized())
                               .intersected(QRectF(QPointF(0, 0), natural_));
    return covered.width() * covered.height() / (natural_.width() * natural_.height()) *
           wholePictureUnits;
}

namespace {

// What a character of EMF+ text costs besides the pixels it covers, in work
// units (95 flood fills, 950 pictures' worth, take 0.087 s in the
// hostile-files benchmark on Qt 6.4: 1.8 ns a unit): one of a string laid
// out whole, 0.4 us; one drawn at an origin of its own, laid out alone,
// 6.3 us; a glyph number, drawn in a glyph run, 0.7 us.
constexpr double laidOutCharacterUnits = 250, aloneCharacterUnits = 3500, glyphNumberUnits = 400;
// An EMF or WMF character, drawn on its own: 4 us.
constexpr double gdiCharacterUnits = 2200;
// Qt caches glyphs smaller than 64 pixels; a larger one that shows is
// drawn as a path each time, measured drawn at the natural size: 50 to
// 75 us a character drawn as text, 150 to 800 us a glyph number in a
// glyph run (more the larger).
constexpr double largeGlyphPixels = 64, largeCharacterUnits = 4e4, largeGlyphUnits = 1.5e5;
// A line of text is about this many ems high, and a glyph at least this
// many wide.
constexpr double lineEms = 1.2, narrowestEms = 0.25;

} // namespace

void MetafilePainter::chargePlusText(const emfplus::Text& text, const QTransform& toDevice) {
    if (!(workArea_.width() > 0 && workArea_.height() > 0))
        return;
    const auto characters = double(text.text.size());
    const double em = std::abs(text.emWorld);
    const QTransform glyphsToDevice = text.glyphTransform * toDevice;
    const double emPixels = em * scaleOf(glyphsToDevice * toNatural());
    const double width = natural_.width(), height = natural_.height();
    // Each glyph's cost is at most that of filling the picture; an em too
    // large to measure costs that.
    auto bounded = [](double units) {
        return units <= wholePictureUnits ? units : wholePictureUnits;
    };
    // Large glyphs: the most that show at once on `lines` lines, each at
    // most the picture's width and height long.
    const bool large = !(emPixels < largeGlyphPixels);
    auto largeGlyphs = [&](double count, double lines) {
        const double perLine = (width + height) / (narrowestEms * emPixels) + 2;
        const double shown = std::min(count, lines * perLine);
        return large ? (shown >= 0 ? shown : count) *
                           (text.glyphIndices ? largeGlyphUnits : largeCharacterUnits)
                     : 0.0;
    };
    if (text.origins.empty()) {
        work_ += characters * laidOutCharacterUnits;
        // The lines a layout box holds may reach past it, up to as many
        // lines as characters and lines as long as the string: the box so
        // widened, or the cells of its glyphs if less.
        const double reach = (characters + 1) * em * lineEms;
        const double cell = emPixels * lineEms;
        const double cells = characters * cell * cell / (width * height) * wholePictureUnits;
        const double box =
            bounded(areaWork(text.layout.adjusted(-reach, -reach, reach, reach), toDevice));
        work_ += cells < box ? cells : box;
        work_ += largeGlyphs(characters, (width + height) / (lineEms * emPixels) + 2);
        return;
    }
    // Glyphs at origins may all lie on one another: each covers its own
    // pixels, an em around its origin under the glyph transform. Those
    // past the last origin follow it by their advances, in a run.
    work_ += characters * (text.glyphIndices ? glyphNumberUnits : aloneCharacterUnits);
    for (const QPointF& origin : text.origins) {
        const double units =
            bounded(areaWork(QRectF(origin, origin).adjusted(-em, -em, em, em), glyphsToDevice));
        work_ += units + (units > 0 ? largeGlyphs(1, 1) : 0);
    }
    const double rest = characters - double(text.origins.size());
    if (rest > 0) {
        const QPointF last = text.origins.back();
        const QRectF run = QRectF(last, last + QPointF(rest * em, 0)).adjusted(-em, -em, em, em);
        const double units = bounded(areaWork(run, glyphsToDevice));
        work_ += units + (units > 0 ? largeGlyphs(rest, 1) : 0);
    }
}

void MetafilePainter::chargeCharacters(double count, double height, const QTransform& toDevice,
                                       bool shown) {
    work_ += count * gdiCharacterUnits;
    // The characters of a run may all lie on one another, each drawn as
    // a path when large.
    if (shown && !(height * scaleOf(toDevice * toNatural()) < largeGlyphPixels))
        work_ += count * largeCharacterUnits;
}

QTransform MetafilePainter::toNatural() const {
    if (!(workArea_.width() > 0 && workArea_.height() > 0))
        return nestedToDevice_;
    return nestedToDevice_ * QTransform::fromTranslate(-workArea_.left(), -workArea_.top()) *
           QTransform::fromScale(natural_.width() / workArea_.width(),
                                 natural_.height() / workArea_.height());
}

std::vector<QPolygonF> MetafilePainter::naturalPolygons(const QPainterPath& shape,
                                                        const QTransform& toDevice) const {
    std::vector<QPolygonF> polygons = controlPolygons(shape, toDevice * toNatural());
    const QRectF reach = QRectF(QPointF(0, 0), natural_)
                             .adjusted(-rasterReach, -rasterReach, rasterReach, rasterReach);
    if (!within(polygons, reach))
        failMetafile();
    return polygons;
}

void MetafilePainter::chargeFill(const QPainterPath& shape, const QTransform& toDevice) {
    chargeArea(shape.boundingRect(), toDevice);
    work_ += rasterWork(naturalPolygons(shape, toDevice), 0, natural_.height());
}

void MetafilePainter::chargeClip(const ClipArea& clip) {
    work_ += baseClipWork_; // the clips it is set within come again
    if (clip.isRegion())
        return;
    work_ += rasterWork(naturalPolygons(clip.toPath(), QTransform()), 0, natural_.height());
}

void MetafilePainter::chargeStroke(const QPainterPath& shape, const QTransform& toDevice,
                                   double width) {
    const std::vector<QPolygonF> polygons = naturalPolygons(shape, toDevice);
    const double pixels = std::max(1.0, width * scaleOf(toNatural()));
    const QSizeF natural = natural_;
    const double out = pixels / 2 + 1;
    const QRectF near = QRectF(QPointF(0, 0), natural).adjusted(-out, -out, out, out);
    double length = 0;
    for (const QPolygonF& polygon : polygons)
        for (const LinePiece& piece : clippedPolyline(polygon, near))
            length += lengthOf({piece.points});
    work_ += std::min(length * pixels, std::max(1.0, natural.width() * natural.height()));
    // A pen wider than a pixel is drawn as the outline of the stroke, both
    // sides of every edge.
    if (pixels > 1)
        work_ += 2 * rasterWork(polygons, 0, natural.height());
}

QPainterPath MetafilePainter::visibleFill(const QPainterPath& shape) const {
    const QTransform toImage = painter_->transform();
    const QRectF image(0, 0, painter_->device()->width(), painter_->device()->height());
    const double slack = std::max(image.width(), image.height());
    if (within(controlPolygons(shape, toImage), image.adjusted(-slack, -slack, slack, slack)))
        return shape;
    bool invertible = false;
    const QTransform back = toImage.inverted(&invertible);
    QPainterPath visible;
    visible.setFillRule(shape.fillRule());
    if (!invertible)
        return visible;
    const QRectF near = image.adjusted(-2, -2, 2, 2);
    for (const QPolygonF& polygon : shape.toSubpathPolygons(toImage)) {
        const QPolygonF part = clippedPolygon(polygon, near);
        if (part.size() >= 3) {
            visible.addPolygon(part);
            visible.closeSubpath();
        }
    }
    return back.map(visible);
}

void MetafilePainter::strokeVisible(const QPainterPath& shape, const QPen& pen) {
    const QTransform toImage = painter_->transform();
    const QRectF image(0, 0, painter_->device()->width(), painter_->device()->height());
    const double width =
        pen.isCosmetic() ? std::max(1.0, pen.widthF()) : pen.widthF() * scaleOf(toImage);
    const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    // Past this distance nothing of the stroke shows: half the width times
    // a mitre's reach, or a square cap's.
    const double out = width / 2 * (mitred ? std::max(std::sqrt(2.0), pen.miterLimit()) : 1.5) + 2;
    const double slack = std::max(image.width(), image.height()) + out;
    if (within(controlPolygons(shape, toImage), image.adjusted(-slack, -slack, slack, slack))) {
        painter_->strokePath(shape, pen);
        return;
    }
    bool invertible = false;
    const QTransform back = toImage.inverted(&invertible);
    if (!invertible)
        return;
    const QRectF near = image.adjusted(-out, -out, out, out);
    // The runs near the image, in image pixels, each with its dash offset:
    // a dash pattern goes on where the run starts along the whole line.
    const bool dashed = pen.style() != Qt::SolidLine;
    const double dashUnit = pen.isCosmetic() ? std::max(1.0, pen.widthF()) : width;
    std::vector<std::pair<QPainterPath, double>> runs;
    for (const QPolygonF& polygon : shape.toSubpathPolygons(toImage)) {
        QPainterPath run;
        if (within({polygon}, near)) {
            run.addPolygon(polygon);
            if (polygon.size() > 2 && polygon.front() == polygon.back())
                run.closeSubpath();
            runs.emplace_back(run, 0.0);
            continue;
        }
        for (const LinePiece& piece : clippedPolyline(polygon, near)) {
            QPainterPath part;
            part.addPolygon(piece.points);
            runs.emplace_back(part, dashed ? piece.start / dashUnit : 0.0);
        }
    }
    if (pen.isCosmetic()) {
        for (const auto& [run, offset] : runs) {
            QPen shifted = pen;
            shifted.setDashOffset(pen.dashOffset() + offset);
            painter_->strokePath(back.map(run), shifted);
        }
        return;
    }
    // A wide pen reaches far from its runs: its outline is cut to the
    // image too, and filled.
    QPainterPathStroker stroker(pen);
    stroker.setWidth(width);
    QPainterPath outline;
    for (const auto& [run, offset] : runs) {
        stroker.setDashOffset(pen.dashOffset() + offset);
        outline.addPath(stroker.createStroke(run));
    }
    QPainterPath visible;
    visible.setFillRule(Qt::WindingFill);
    for (const QPolygonF& polygon : outline.toSubpathPolygons()) {
        const QPolygonF part = clippedPolygon(polygon, image.adjusted(-2, -2, 2, 2));
        if (part.size() >= 3) {
            visible.addPolygon(part);
            visible.closeSubpath();
        }
    }
    painter_->fillPath(back.map(visible), pen.brush());
}

} // namespace picture::metafile
