// EMF+ drawing on QPainter: GDI+ brushes, pens and fonts turned into Qt's,
// drawn in world units through each call's transform and clip. Hatches keep
// their pixel size, as on the device the file was made for.
#include "picture/metafile/MetafilePainter.h"
#include "picture/metafile/SymbolFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <vector>

namespace picture::metafile {

namespace {

// Fonts are laid out at this size and scaled, so any size draws exactly.
constexpr double layoutPixels = 64;
// Ems below this many world units are not drawn, whatever the transform:
// laying out at layoutPixels would divide by next to nothing.
constexpr double leastEmWorld = 1e-6;

// Share of an 8x8 cell each hatch style covers with its foreground, for the
// styles drawn as an even spread: the percent styles (6 .. 17) by their
// name, the rest by eye.
double hatchCoverage(std::uint32_t style) {
    static constexpr std::array<double, 12> percents = {0.05, 0.10, 0.20, 0.25, 0.30, 0.40,
                                                        0.50, 0.60, 0.70, 0.75, 0.80, 0.90};
    if (style >= 6 && style <= 17)
        return percents[style - 6];
    switch (style) {
    case 18:
    case 19:
    case 24:
    case 25:
        return 0.25;
    case 22:
    case 23:
        return 0.375;
    default:
        return 0.5;
    }
}

// One 8x8 cell of a hatch: the six line styles exactly, the others as an
// ordered dither of their coverage.
QImage hatchCell(const emfplus::Brush& b) {
    static constexpr int bayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    QImage cell(8, 8, QImage::Format_ARGB32);
    const double coverage = hatchCoverage(b.hatch);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (b.hatch) {
            case 0:
                on = y == 0;
                break;
            case 1:
                on = x == 0;
                break;
            case 2:
                on = x == y;
                break;
            case 3:
                on = x + y == 7;
                break;
            case 4:
                on = x == 0 || y == 0;
                break;
            case 5:
                on = x == y || x + y == 7;
                break;
            default:
                on = bayer[y][x] < coverage * 64;
                break;
            }
            cell.setPixelColor(x, y, on ? b.colour : b.back);
        }
    return cell;
}

QBrush toBrush(const emfplus::Brush& b, const QTransform& worldToImage) {
    switch (b.kind) {
    case emfplus::Brush::Hatch: {
        QBrush brush(hatchCell(b));
        brush.setTransform(worldToImage.inverted());
        return brush;
    }
    case emfplus::Brush::Linear: {
        QLinearGradient gradient(b.rect.topLeft(), b.rect.topRight());
        gradient.setStops(b.stops);
        gradient.setSpread(b.wrap == 4   ? QGradient::PadSpread
                           : b.wrap == 0 ? QGradient::RepeatSpread
                                         : QGradient::ReflectSpread);
        QBrush brush(gradient);
        brush.setTransform(b.transform);
        return brush;
    }
    case emfplus::Brush::Texture: {
        if (b.texture.isNull())
            return QBrush(b.colour);
        QBrush brush(b.texture);
        brush.setTransform(
            b.textureSize.isEmpty()
                ? b.transform
                : QTransform::fromScale(b.textureSize.width() / b.texture.width(),
                                        b.textureSize.height() / b.texture.height()) *
                      b.transform);
        return brush;
    }
    default:
        return QBrush(b.colour);
    }
}

Qt::PenCapStyle cap(std::int32_t c) {
    return c == 1 ? Qt::SquareCap : c == 2 ? Qt::RoundCap : Qt::FlatCap;
}

} // namespace

// GDI+ centres pixel n on coordinate n unless told otherwise; Qt's pixel n
// covers n .. n + 1. The move is half a pixel of the picture at its natural
// size, whatever picture this one is nested in; the clip stays where it is.
QTransform MetafilePainter::plusToImage(const emfplus::Target& target) const {
    const QTransform toImage = target.toDevice * deviceToImage_;
    if (!target.centredPixels)
        return toImage;
    const QTransform naturalToImage = toNatural().inverted() * deviceToImage_;
    const QPointF half = naturalToImage.map(QPointF(0.5, 0.5)) - naturalToImage.map(QPointF());
    return toImage * QTransform::fromTranslate(half.x(), half.y());
}

void MetafilePainter::preparePlus(const emfplus::Target& target) {
    applyClip(target.clip);
    painter_->setTransform(plusToImage(target));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setRenderHint(QPainter::Antialiasing);
}

void MetafilePainter::plusFill(const QPainterPath& shape, const emfplus::Brush& brush,
                               const emfplus::Target& target) {
    chargeFill(shape, target.toDevice);
    if (!painter_)
        return;
    preparePlus(target);
    painter_->fillPath(visibleFill(shape), toBrush(brush, plusToImage(target)));
}

void MetafilePainter::plusStroke(const QPainterPath& shape, const emfplus::Pen& p, double width,
                                 const emfplus::Target& target) {
    chargeStroke(shape, target.toDevice, width * scaleOf(target.toDevice));
    if (!painter_)
        return;
    preparePlus(target);
    const QTransform toImage = plusToImage(target);
    QPen pen(toBrush(p.brush, toImage), width);
    // Never thinner than a pixel, as GDI+ draws its thinnest lines.
    if (width <= 0 || width * scaleOf(toImage) < 1) {
        pen.setCosmetic(true);
        pen.setWidthF(1);
    }
    pen.setCapStyle(cap(p.startCap));
    pen.setJoinStyle(p.join == 1   ? Qt::BevelJoin
                     : p.join == 2 ? Qt::RoundJoin
                     : p.join == 3 ? Qt::SvgMiterJoin
                                   : Qt::MiterJoin);
    pen.setMiterLimit(p.miterLimit);
    switch (p.dashStyle) {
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
    case 5: {
        QList<qreal> dashes;
        for (double d : p.dashes)
            dashes.append(std::max(d, 0.01));
        if (dashes.size() % 2)
            dashes.append(dashes);
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
        break;
    }
    default:
        break;
    }
    if (p.dashStyle != 0)
        pen.setDashOffset(p.dashOffset);
    strokeVisible(shape, pen);
}

void MetafilePainter::plusClear(QColor colour, const emfplus::Target& target) {
    if (!painter_)
        return;
    preparePlus(target);
    painter_->setTransform(QTransform());
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(QRect(0, 0, painter_->device()->width(), painter_->device()->height()),
                       colour);
}

void MetafilePainter::plusText(const emfplus::Text& text, const emfplus::Brush& brush,
                               const emfplus::Target& target) {
    chargePlusText(text, target.toDevice);
    if (!painter_ || text.text.isEmpty())
        return;
    // Text smaller than a 64th of a pixel shows nothing, and the layout
    // below divides by its size: it is not drawn.
    const double emPixels = text.emWorld * scaleOf(target.toDevice * deviceToImage_);
    if (!(text.emWorld >= leastEmWorld && emPixels >= 1 / layoutPixels))
        return;
    preparePlus(target);
    // EMF+ has no character sets: a symbol font is known by its family,
    // and its codes are drawn as the characters they stand for.
    const SymbolFont symbols = symbolFontNamed(text.font.family);
    QString characters = text.text;
    if (symbols != SymbolFont::none && !text.glyphIndices) {
        characters.clear();
        for (const QChar c : text.text)
            characters += symbolText(symbols, c.unicode());
    }
    QFont font(text.font.family.isEmpty() ? QStringLiteral("Sans Serif") : text.font.family);
    if (symbols != SymbolFont::none)
        font.setFamilies(symbolFaces(symbols));
    font.setPixelSize(int(layoutPixels));
    font.setBold(text.font.style & 1);
    font.setItalic(text.font.style & 2);
    font.setUnderline(text.font.style & 4);
    font.setStrikeOut(text.font.style & 8);
    const double k = text.emWorld / layoutPixels; // world units per layout pixel
    const QTransform toImage = plusToImage(target);
    const QTransform layoutToWorld = QTransform::fromScale(k, k) * text.glyphTransform;
    painter_->setTransform(layoutToWorld * toImage);
    painter_->setFont(font);
    painter_->setPen(QPen(toBrush(brush, layoutToWorld * toImage), 0));

    if (text.origins.empty()) {
        // A side of 0 sets no limit: the text is placed about the corner.
        constexpr double unlimited = 1e6;
        const QRectF r(text.layout.topLeft() / k, text.layout.size() / k);
        const double fx = text.format.align == 1 ? 0.5 : text.format.align == 2 ? 1 : 0;
        const double fy = text.format.lineAlign == 1 ? 0.5 : text.format.lineAlign == 2 ? 1 : 0;
        const QRectF box(r.width() > 0 ? r.left() : r.left() - unlimited * fx,
                         r.height() > 0 ? r.top() : r.top() - unlimited * fy,
                         r.width() > 0 ? r.width() : unlimited,
                         r.height() > 0 ? r.height() : unlimited);
        int flags = text.format.align == 1   ? Qt::AlignHCenter
                    : text.format.align == 2 ? Qt::AlignRight
                                             : Qt::AlignLeft;
        flags |= text.format.lineAlign == 1   ? Qt::AlignVCenter
                 : text.format.lineAlign == 2 ? Qt::AlignBottom
                                              : Qt::AlignTop;
        constexpr std::uint32_t noWrap = 0x1000;
        if (r.width() > 0 && !(text.format.flags & noWrap))
            flags |= Qt::TextWordWrap;
        painter_->drawText(box, flags, characters);
        return;
    }

    // One character at each origin; without one, after the previous by its
    // advance.
    QPointF next = text.origins.front() / k;
    if (text.glyphIndices) {
        const QRawFont raw = QRawFont::fromFont(font);
        QList<quint32> glyphs;
        for (const QChar c : text.text)
            glyphs.append(c.unicode());
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (std::size_t(i) < text.origins.size())
                next = text.origins[std::size_t(i)] / k;
            positions.append(next);
            next += i < advances.size() ? advances[i] : QPointF();
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter_->drawGlyphRun(QPointF(0, 0), run);
        return;
    }
    const QFontMetricsF metrics(font);
    for (qsizetype i = 0; i < text.text.size(); ++i) {
        if (std::size_t(i) < text.origins.size())
            next = text.origins[std::size_t(i)] / k;
        const QString shown = symbols == SymbolFont::none
                                  ? QString(text.text[i])
                                  : symbolText(symbols, text.text[i].unicode());
        painter_->drawText(next, shown);
        next += QPointF(metrics.horizontalAdvance(shown), 0);
    }
}

void MetafilePainter::plusImage(const QImage& image, const QRectF& from,
                                const QTransform& fromToWorld, const emfplus::Target& target) {
    chargeArea(from, fromToWorld * target.toDevice);
    if (!painter_ || image.isNull())
        return;
    preparePlus(target);
    painter_->setTransform(fromToWorld * plusToImage(target));
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
    painter_->drawImage(from, image, from);
}

} // namespace picture::metafile
