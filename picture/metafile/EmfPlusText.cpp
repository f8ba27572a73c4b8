// EMF+ records that draw text and images: DrawString laid out in a
// rectangle, DrawDriverString at given origins, DrawImage into a rectangle
// and DrawImagePoints into a parallelogram.
#include "picture/metafile/EmfPlusMaths.h"
#include "picture/metafile/EmfPlusRecords.h"

namespace picture::metafile::emfplus {

namespace {

// DrawDriverString options.
constexpr std::uint32_t cmapLookup = 0x1;      // characters, not glyph numbers
constexpr std::uint32_t realizedAdvance = 0x4; // one origin; the rest by advance

Text text(const Playback& p, std::uint16_t flags, QString characters) {
    Text t;
    t.font = p.object<Font>(flags & 0xFF);
    t.emWorld = toWorld(t.font.emSize, t.font.unit, p.state.graphics, p.state.dpi);
    t.text = std::move(characters);
    return t;
}

void drawString(Playback& p, std::uint16_t f, const RecordReader& r) {
    Text t = text(p, f, r.utf16(28, r.u32(8)));
    t.layout = readRect(r, 12, false);
    const std::uint32_t formatId = r.u32(4);
    if (formatId < objectSlots)
        if (const auto* format = std::get_if<StringFormat>(&p.state.objects[formatId]))
            t.format = *format;
    p.painter.plusText(t, p.brush(f, r.u32(0)), p.target());
}

void drawDriverString(Playback& p, std::uint16_t f, const RecordReader& r) {
    const std::uint32_t options = r.u32(4), count = r.u32(12);
    Text t = text(p, f, r.utf16(16, count));
    const std::size_t positionsAt = 16 + 2 * std::size_t(count);
    const std::size_t n = (options & realizedAdvance) ? std::min<std::size_t>(count, 1) : count;
    const QPolygonF origins = readPoints(r, positionsAt, std::uint32_t(n), 0);
    t.origins.assign(origins.begin(), origins.end());
    if (r.u32(8) != 0)
        t.glyphTransform = readMatrix(r, positionsAt + 8 * std::size_t(count));
    t.glyphIndices = !(options & cmapLookup);
    if (t.origins.empty())
        return;
    p.painter.plusText(t, p.brush(f, r.u32(0)), p.target());
}

void drawImage(Playback& p, const Image& image, const QRectF& from, const QTransform& fromToWorld) {
    if (!fromToWorld.isInvertible())
        return;
    if (image.kind == Image::Metafile)
        return drawMetafile(p, image, from, fromToWorld);
    p.painter.plusImage(image.decoded, from, fromToWorld, p.target());
}

} // namespace

void addTextAndImageHandlers(HandlerTable& t) {
    auto at = [&t](Type type) -> Handler& { return t[type - FirstType]; };
    at(DrawString) = drawString;
    at(DrawDriverString) = drawDriverString;
    // The image attributes, the unit of the source rectangle (pixels as a
    // rule) and the source rectangle come first.
    at(DrawImage) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        const QRectF from = readRect(r, 8, false), to = readRect(r, 24, f & compressed);
        drawImage(p, p.object<Image>(f & 0xFF), from,
                  parallelogram(from, to.topLeft(), to.topRight(), to.bottomLeft()));
    };
    at(DrawImagePoints) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        const QRectF from = readRect(r, 8, false);
        if (r.u32(24) != 3)
            failMetafile();
        const QPolygonF corners = readPoints(r, 28, 3, f);
        drawImage(p, p.object<Image>(f & 0xFF), from,
                  parallelogram(from, corners[0], corners[1], corners[2]));
    };
}

} // namespace picture::metafile::emfplus
