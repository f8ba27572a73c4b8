// Text of metafile playback on QPainter. Glyphs are laid out in layout
// pixels, turned by the font's escapement and placed at the reference point
// by the alignment flags. The escapement is an angle in logical space, so a
// mapping that flips exactly one axis turns it the other way on the device
// (a y-up chart's 2700 runs up the picture). In the compatible graphics mode
// the glyphs stay upright on the device, left to right, whatever the
// mapping; in the advanced mode they follow the whole mapping, mirror and
// all. Text in a symbol font is drawn as the Unicode characters its codes
// stand for, in a face that holds them.
#include "picture/metafile/MetafilePainter.h"
#include "picture/metafile/SymbolFonts.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace picture::metafile {

namespace {

// Fonts are laid out at this size and scaled, so any size draws exactly.
constexpr double layoutPixels = 64;
// A font of height 0 gets the reference device's default height.
constexpr double defaultHeight = 16;
constexpr double maxPixels = 1 << 16;

// Layout pixels (baseline along x, y down) to image pixels for a font of
// `escapement` tenths of a degree, `k` image pixels per layout pixel.
QTransform glyphFrame(std::int32_t escapement, double k, const QTransform& toImage, bool advanced) {
    const double angle = std::fmod(double(escapement), 3600.0) / 10;
    const QTransform linear(toImage.m11(), toImage.m12(), toImage.m21(), toImage.m22(), 0, 0);
    QTransform turn;
    const double yScale = std::hypot(toImage.m21(), toImage.m22());
    if (advanced && yScale > 0) {
        // Turned in logical space, then mapped: k is per image pixel of
        // height, so the mapping's own scale is taken out first.
        turn.rotate(-angle);
        return QTransform::fromScale(k / yScale, k / yScale) * turn * linear;
    }
    // Upright glyphs; the angle is anticlockwise on the device unless the
    // mapping mirrors, which turns it clockwise.
    turn.rotate(linear.determinant() < 0 ? angle : -angle);
    return QTransform::fromScale(k, k) * turn;
}

} // namespace

QFont MetafilePainter::font(const LogFont& f) const {
    QFont font(f.face.isEmpty() ? QStringLiteral("Sans Serif") : f.face);
    if (const SymbolFont symbols = symbolFontOf(f); symbols != SymbolFont::none)
        font.setFamilies(symbolFaces(symbols));
    font.setPixelSize(int(layoutPixels));
    font.setWeight(QFont::Weight(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    if (f.charSet == gdi::symbolCharset && symbolFontOf(f) == SymbolFont::none)
        font.setStyleHint(QFont::AnyStyle, QFont::NoFontMerging);
    return font;
}

QPointF MetafilePainter::drawText(const QString& text, QPointF origin,
                                  const std::vector<double>& advances, const DcState& dc,
                                  const QTransform& toDevice, const std::optional<QRectF>& opaque,
                                  const std::optional<QRectF>& clipRect, bool advanced) {
    const QTransform toImage = toDevice * deviceToImage_;
    const double xScale = std::hypot(toImage.m11(), toImage.m12());
    const double yScale = std::hypot(toImage.m21(), toImage.m22());
    const LogFont& f = dc.font;
    const QFont font = this->font(f);
    const SymbolFont symbols = symbolFontOf(f);
    // A symbol font no table knows draws its own glyphs where the machine
    // has it; elsewhere they are unknown, and its codes draw as missing
    // glyphs' boxes, as a letter would pass for the file's content.
    const bool unknownGlyphs =
        symbols == SymbolFont::none && f.charSet == gdi::symbolCharset &&
        QFontInfo(font).family().compare(f.face.trimmed(), Qt::CaseInsensitive) != 0;
    // Each character as drawn: itself, or a symbol font's code as the
    // character it stands for.
    auto shown = [&](qsizetype i) {
        if (unknownGlyphs)
            return QString(text[i] == QLatin1Char(' ') ? text[i] : QChar(missingGlyphBox));
        return symbols == SymbolFont::none ? QString(text[i])
                                           : symbolText(symbols, text[i].unicode());
    };
    const QFontMetricsF metrics(font);
    // Negative heights are the character height, positive ones the cell.
    double pixels =
        f.height == 0 ? defaultHeight * scaleOf(deviceToImage_) : std::abs(f.height) * yScale;
    if (f.height > 0)
        pixels *= layoutPixels / std::max(1.0, metrics.ascent() + metrics.descent());
    pixels = std::min(pixels, maxPixels);
    const double k = pixels / layoutPixels; // image pixels per layout pixel
    // Logical units along the baseline become image pixels by the mapping's
    // x scale when the glyphs are laid out on the device; in the advanced
    // mode the mapping itself stretches them, and the height's scale sets
    // the layout's.
    const double alongScale = advanced ? yScale : xScale;
    // A font width other than 0 is the mean character width: glyphs are
    // stretched across by its ratio to the face's own.
    double stretch = 1;
    if (f.width != 0 && metrics.averageCharWidth() > 0)
        stretch =
            std::clamp(std::abs(double(f.width)) * alongScale / k / metrics.averageCharWidth(),
                       1.0 / 64, 64.0);

    // Each character's advance in layout pixels.
    std::vector<double> steps;
    steps.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const double step =
            std::size_t(i) < advances.size()
                ? advances[std::size_t(i)] * alongScale / k
                : metrics.horizontalAdvance(shown(i)) * stretch + dc.charExtra * alongScale / k;
        steps.push_back(step);
    }
    double width = 0;
    for (double s : steps)
        width += s;
    const std::uint32_t align = dc.textAlign;
    const double dx = (align & gdi::taHorizontalMask) == gdi::taCenter  ? -width / 2
                      : (align & gdi::taHorizontalMask) == gdi::taRight ? -width
                                                                        : 0;
    const double dy = (align & gdi::taVerticalMask) == gdi::taBaseline ? 0
                      : (align & gdi::taVerticalMask) == gdi::taBottom ? -metrics.descent()
                                                                       : metrics.ascent();
    // A right-to-left layout (in toImage) mirrors where the compatible
    // mode's text goes but not its glyphs, which read as before: the run is
    // laid out unmirrored and its box moved to its mirror image, so that a
    // left-aligned run ends at the reference point (SetLayout: "flags
    // normally specifying right or left are reversed"). The advanced mode's
    // glyphs follow the whole mapping, mirror included, as Microsoft's notes
    // on mirroring warn it reverses text. Layout mirrors and image scales
    // are both diagonal, so the mirror comes off by another.
    const bool mirrored = (dc.layout & gdi::layoutRtl) && !advanced;
    const QTransform unmirror = QTransform::fromScale(mirrored ? -1 : 1, 1);
    // The glyph frame: layout pixels to image pixels, without the origin.
    const QTransform glyphs = glyphFrame(f.escapement, k, toImage * unmirror, advanced);
    // The end of the run along the baseline: the current position moves
    // there (back from it when right-aligned).
    const QPointF run = unmirror.map(glyphs.map(QPointF(width, 0)));
    QPointF originImage = toImage.map(origin);
    const std::uint32_t horizontal = align & gdi::taHorizontalMask;
    const QPointF endImage = horizontal == gdi::taCenter  ? originImage
                             : horizontal == gdi::taRight ? originImage - run
                                                          : originImage + run;
    const QPointF end = toImage.isInvertible() ? toImage.inverted().map(endImage) : origin;
    // The run's work: the box from its start to its end, a font height
    // (logical units) around it whatever the escapement.
    const double height = f.height == 0 ? defaultHeight / std::max(scaleOf(toDevice), 1e-9)
                                        : std::abs(double(f.height));
    const QRectF box = QRectF(origin, end).normalized().adjusted(-height, -height, height, height);
    const double area = areaWork(box, toDevice);
    work_ += area;
    chargeCharacters(double(text.size()), height, toDevice, area > 0);
    if (!painter_ || dc.rop2 == gdi::r2Nop)
        return end;

    prepare(dc, toDevice);
    if (opaque)
        painter_->fillRect(*opaque, QColor::fromRgb(dc.backgroundColour));
    if (clipRect)
        painter_->setClipRect(*clipRect, Qt::IntersectClip);
    if (mirrored) {
        // The run's box has its centre where the mirror puts it.
        const QPointF centre =
            glyphs.map(QPointF(dx + width / 2, dy + (metrics.descent() - metrics.ascent()) / 2));
        originImage.rx() -= 2 * centre.x();
    }
    // Text space: layout pixels, baseline start at 0,0, turned by escapement.
    const QTransform textSpace = QTransform::fromTranslate(dx, dy) * glyphs *
                                 QTransform::fromTranslate(originImage.x(), originImage.y());
    painter_->setTransform(textSpace);
    if (dc.backgroundMode == gdi::opaque && !opaque)
        painter_->fillRect(
            QRectF(0, -metrics.ascent(), width, metrics.ascent() + metrics.descent()),
            QColor::fromRgb(dc.backgroundColour));
    painter_->setTransform(QTransform::fromScale(stretch, 1) * textSpace);
    painter_->setFont(font);
    painter_->setPen(QColor::fromRgb(dc.textColour));
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair draws as one character at the first one's place.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        painter_->drawText(QPointF(x / stretch, 0), pair ? text.mid(i, 2) : shown(i));
        x += steps[std::size_t(i)] + (pair ? steps[std::size_t(i) + 1] : 0);
        i += pair ? 1 : 0;
    }
    if (clipRect) // the state's clip comes back at the next prepare
        clipStale_ = true;
    return end;
}

} // namespace picture::metafile
