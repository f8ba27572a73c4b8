// Hostile files that make the renderer work rather than claim sizes: strokes
// under a huge scale, clip paths combined, fills reaching far past the
// picture, dense self-crossing fills and one large image drawn many times.
#include "EmfBuilder.h"
#include "EmfPlusBuilder.h"
#include "HostileFiles.h"
#include "WmfBuilder.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace fixtures {

namespace {

// An enhanced metafile of 400x300 pixels whose logical units are pixels.
EmfBuilder emf400x300() {
    // The frame is in hundredths of a millimetre: 105.83 mm on a device of 960 pixels to 254 mm is
    // 400 pixels, and 79.38 mm is 300.
    return EmfBuilder(QRect(0, 0, 10583, 7938), {960, 960}, {254, 254});
}

// `points` points going back and forth across `box`, each edge crossing
// most of the others.
QList<QPointF> zigzag(int points, const QRectF& box, bool across) {
    // Five points across a 400 x 300 box are (0, 0), (100, 300), (200, 0), (300, 300) and (400,
    // 0). Laid over a zigzag down the same box, each edge meets nearly every edge of the other:
    // two of 200 points give some 40,000 crossings.
    QList<QPointF> result;
    for (int k = 0; k < points; ++k) {
        // The maximum keeps a single point from dividing by zero; it lands on the box's top left
        // corner.
        const double t = double(k) / std::max(1, points - 1), side = k % 2;
        result.append(across
                          ? QPointF(box.left() + t * box.width(), box.top() + side * box.height())
                          : QPointF(box.left() + side * box.width(), box.top() + t * box.height()));
    }
    return result;
}

QByteArray emfPoints(const QList<QPointF>& points) {
    // A polygon record starts with four words of bounds, left zero here, and the count. The casts
    // below drop fractions toward zero, so 2.01 becomes 2.
    QByteArray bytes = EmfBuilder::words({0, 0, 0, 0, points.size()});
    for (const QPointF& p : points)
        bytes += EmfBuilder::words({qint64(p.x()), qint64(p.y())});
    return bytes;
}

QByteArray gdiPath(const QList<QPointF>& points) {
    // Every point starts as the end of a line (1). The first is made the start of the figure (0),
    // and the last adds the close flag 0x80, which joins it back to the first. The list must not
    // be empty, for front() and back() need an element.
    QList<quint8> types(points.size(), 1);
    types.front() = 0;
    types.back() = 0x81;
    return EmfPlusBuilder::path(points, types);
}

// A zigzag across or down the 400 x 300 picture made the clip path by `mode`.
EmfBuilder& zigzagClipPath(EmfBuilder& b, int points, bool across, qint64 mode) {
    // Between BeginPath and EndPath the polygon goes into the path and paints nothing.
    // SelectClipPath uses the path up, so each call builds its own.
    return b.record(emr::BeginPath, {})
        .record(emr::Polygon, emfPoints(zigzag(points, QRectF(0, 0, 400, 300), across)))
        .record(emr::EndPath, {})
        .record(emr::SelectClipPath, {mode});
}

} // namespace

QByteArray emfBezierUnderHugeScale() {
    // The points are small and the transform makes them huge: the control point (10, 20) lands at
    // (1e21, 2e21), which a float holds but a 64-bit integer does not.
    return emf400x300()
        .record(emr::SetWorldTransform, EmfBuilder::floats({1e20f, 0, 0, 1e20f, 0, 0}))
        .record(emr::PolyBezier16, EmfBuilder::words({0, 0, 0, 0, 4}) +
                                       EmfBuilder::shorts({0, 0, 10, 20, 20, -20, 30, 0}))
        .bytes();
}

QByteArray emfPlusBeziersAtHugeCoordinates() {
    EmfPlusBuilder b({384, 288});
    b.object(1, emfplus::PenObject, EmfPlusBuilder::pen(1, Qt::black));
    // The coordinates themselves are huge here and no transform is set, so a bound on the scale
    // alone would not catch this file. The four points make one curve.
    b.plus(emfplus::DrawBeziers, 1,
           EmfBuilder::words({4}) +
               EmfPlusBuilder::points({{0, 0}, {1e20, 2e20}, {2e20, -2e20}, {3e20, 0}}));
    return b.bytes();
}

QByteArray emfXoringZigzagClipPaths(int points) {
    EmfBuilder b = emf400x300();
    b.record(emr::SelectObject, {emr::blackBrush});
    zigzagClipPath(b, points, true, 5); // copy, then exclusive or
    zigzagClipPath(b, points, false, 3);
    // This rectangle is the only thing painted. It covers the whole picture, so the fill meets
    // every piece of the combined clip.
    return b.record(emr::Rectangle, {0, 0, 400, 300}).bytes();
}

QByteArray emfZigzagClipWithinZigzagMetaRegion(int points) {
    EmfBuilder b = emf400x300();
    b.record(emr::SelectObject, {emr::blackBrush});
    // SetMetaRgn moves the first zigzag into the meta region. The second is set with copy (5),
    // which replaces the clip region but not the meta region, so the fill is bounded by the
    // intersection of both. Without SetMetaRgn the copy would discard the first zigzag.
    zigzagClipPath(b, points, true, 5).record(emr::SetMetaRgn, {});
    zigzagClipPath(b, points, false, 5);
    return b.record(emr::Rectangle, {0, 0, 400, 300}).bytes();
}

QByteArray emfPlusXoringZigzagClips(int points) {
    EmfPlusBuilder b({384, 288});
    const QRectF box(0, 0, 384, 288);
    b.object(1, emfplus::PathObject, gdiPath(zigzag(points, box, true)));
    b.object(2, emfplus::PathObject, gdiPath(zigzag(points, box, false)));
    // The flags hold the combine mode above the low byte and the path's slot in it: 0 replaces the
    // clip and 3 is exclusive or. EMF+ has its own numbering, for copy is 5 in the GDI records
    // above.
    b.plus(emfplus::SetClipPath, 0 << 8 | 1, {});
    b.plus(emfplus::SetClipPath, 3 << 8 | 2, {});
    b.plus(emfplus::FillRects, emfplus::colourBrush,
           EmfPlusBuilder::argb(Qt::black) + EmfBuilder::words({1}) + EmfPlusBuilder::rect(box));
    return b.bytes();
}

QByteArray emfPlusXoringZigzagRegion(int points) {
    EmfPlusBuilder b({384, 288});
    const QRectF box(0, 0, 384, 288);
    const QByteArray first = gdiPath(zigzag(points, box, true)),
                     second = gdiPath(zigzag(points, box, false));
    // The region is a tree written parent first: the node 3 (exclusive or), then its two operands,
    // each a path node with the byte length of its path ahead of it. The lengths must match the
    // bytes, or the second node is not found where the first ends.
    b.object(3, emfplus::RegionObject,
             EmfBuilder::words({0xDBC01002, 2, 3, 0x10000001, first.size()}) + first +
                 EmfBuilder::words({0x10000001, second.size()}) + second);
    b.plus(emfplus::FillRegion, emfplus::colourBrush | 3, EmfPlusBuilder::argb(Qt::black));
    return b.bytes();
}

QByteArray emfPlusExcludingClipRects(int count) {
    EmfPlusBuilder b({384, 288});
    for (int i = 0; i < count; ++i) {
        // Holes of 5 pixels on a grid of 9, 40 to a row: i = 85 gives x = 45, y = 18. The gaps of
        // 4 keep the holes apart, so the clip gains a piece with each of the first 800; then the
        // grid repeats. Mode 4 excludes.
        const int x = i % 40 * 9, y = i / 40 % 20 * 9;
        b.plus(emfplus::SetClipRect, 4 << 8, EmfPlusBuilder::rect({double(x), double(y), 5, 5}));
        // Filling after every tenth hole puts the clip to use while it grows: 800 holes give 80
        // fills.
        if (i % 10 == 9)
            b.plus(emfplus::FillRects, emfplus::colourBrush,
                   EmfPlusBuilder::argb(Qt::black) + EmfBuilder::words({1}) +
                       EmfPlusBuilder::rect({0, 0, 384, 288}));
    }
    return b.bytes();
}

QByteArray wmfFarTipPolygons(int count) {
    // The window of one unit a side spans the picture: a unit down is 300 pixels.
    WmfBuilder b(QRect(0, 0, 400, 300), 96, 2);
    // WMF coordinates are 16 bits wide, so the distance comes from the window: 26667 still fits,
    // and at 300 pixels a unit it is 8,000,100 pixels down.
    b.record(meta::SetWindowExt, {1, 1})
        .record(meta::CreatePenIndirect, WmfBuilder::words({5, 0, 0}) + WmfBuilder::dword(0))
        .record(meta::SelectObject, {0}); // no outline
    for (int i = 0; i < count; ++i)
        b.record(meta::Polygon, WmfBuilder::words({3, 0, 0, 1, 0, 0, 26667}));
    return b.bytes();
}

QByteArray emfFarTipPolygons(int count, int penWidth) {
    EmfBuilder b = emf400x300();
    // A width of 0 selects the stock null pen and so leaves only the fill. A pen of 26000 pixels
    // reaches 13000 to either side of an edge, far past the picture.
    if (penWidth > 0)
        b.record(emr::CreatePen, {1, 0, penWidth, 0, 0x808080}).record(emr::SelectObject, {1});
    else
        b.record(emr::SelectObject, {emr::nullPen});
    for (int i = 0; i < count; ++i)
        b.record(emr::Polygon, emfPoints({{0, 0}, {400, 0}, {200, 8000000}}));
    return b.bytes();
}

QByteArray emfFloodFills(int count) {
    EmfBuilder b = emf400x300();
    b.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0}).record(emr::SelectObject, {1});
    // The fill spreads from (200, 150) until it meets the border colour 0, black. The brush is
    // red, so an earlier fill never bounds a later one, and each goes over all 120,000 pixels
    // again.
    for (int i = 0; i < count; ++i)
        b.record(emr::ExtFloodFill, {200, 150, 0, 0}); // nothing black stops it
    return b.bytes();
}

QByteArray emfPlusZigzagFills(int points, int count) {
    EmfPlusBuilder b({384, 288});
    // The path is stored once and each fill only names its slot, so the work grows with `count`
    // much faster than the file. 2000 points over 384 pixels put about five edges in each pixel
    // column.
    b.object(1, emfplus::PathObject, gdiPath(zigzag(points, QRectF(0, 0, 384, 288), true)));
    for (int i = 0; i < count; ++i)
        b.plus(emfplus::FillPath, emfplus::colourBrush | 1, EmfPlusBuilder::argb(Qt::black));
    return b.bytes();
}

QByteArray emfPlusAnchoredFigures(int figures, int count) {
    // Short level strokes over the whole picture, each its own figure.
    QList<QPointF> points;
    QList<quint8> types;
    for (int i = 0; i < figures; ++i) {
        // The grid has 64 x 48 = 3072 cells of 6 pixels, so 3000 figures all lie in different
        // places.
        const double x = i % 64 * 6, y = i / 64 % 48 * 6;
        points << QPointF(x, y) << QPointF(x + 4, y);
        // With no close flag each figure stays open and has two ends that take caps.
        types << 0 << 1;
    }
    EmfPlusBuilder b({384, 288});
    b.object(1, emfplus::PathObject, EmfPlusBuilder::path(points, types));
    // The pen is 40 wide and the strokes are 4 long and 6 apart, so the caps of one figure overlap
    // those of many neighbours.
    b.object(2, emfplus::PenObject, EmfPlusBuilder::standardCapPen(40, Qt::black, 0x12, 0x14));
    for (int i = 0; i < count; ++i)
        b.plus(emfplus::DrawPath, 1, EmfBuilder::words({2}));
    return b.bytes();
}

QByteArray emfPlusDrawingOneImage(int side, int count) {
    // A single colour packs into a small PNG, but decoded at 4 bytes a pixel a side of 4096 takes
    // 64 MiB.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EmfPlusBuilder b({384, 288});
    b.object(1, emfplus::ImageObject, EmfPlusBuilder::compressedBitmap(png));
    // The source is the entire image and the target 100 x 100, so each draw has side * side pixels
    // to shrink. Steps of 30 and 25 give the first 100 draws different places.
    for (int i = 0; i < count; ++i)
        b.plus(emfplus::DrawImage, 1,
               EmfBuilder::words({0, 2}) +
                   EmfPlusBuilder::rect({0, 0, double(side), double(side)}) +
                   EmfPlusBuilder::rect({double(i % 10 * 30), double(i / 10 % 10 * 25), 100, 100}));
    return b.bytes();
}

QByteArray emfPlusNestedImagesDrawnOften(int times, int depth, bool emptyInnermost) {
    QByteArray picture = [&] {
        EmfPlusBuilder inner({48, 48});
        if (!emptyInnermost)
            inner.plus(emfplus::FillRects, emfplus::colourBrush,
                       EmfPlusBuilder::argb(Qt::black) + EmfBuilder::words({1}) +
                           EmfPlusBuilder::rect({0, 0, 48, 48}));
        return inner.bytes();
    }();
    // Each level stores the picture so far once and draws it `times` times, so bytes add up while
    // playbacks multiply: 100 draws at 3 levels play the innermost 100 * 100 * 100 = 1,000,000
    // times, even when it is empty and paints nothing. A depth of 0 returns the innermost picture
    // itself.
    for (int level = 0; level < depth; ++level) {
        EmfPlusBuilder b(level + 1 == depth ? QSize(384, 288) : QSize(48, 48));
        b.object(1, emfplus::ImageObject, EmfPlusBuilder::metafileImage(4, picture));
        for (int i = 0; i < times; ++i)
            b.plus(emfplus::DrawImage, 1,
                   EmfBuilder::words({0, 2}) + EmfPlusBuilder::rect({0, 0, 48, 48}) +
                       EmfPlusBuilder::rect({double(i % 8 * 6), double(i / 8 % 8 * 6), 6, 6}));
        picture = b.bytes();
    }
    return picture;
}

QByteArray emfPlusMetafileTextureFills(int side, int innerFills, int stores, int fills) {
    EmfPlusBuilder inner({side, side});
    for (int i = 0; i < innerFills; ++i)
        inner.plus(emfplus::FillRects, emfplus::colourBrush,
                   EmfPlusBuilder::argb(i % 2 ? Qt::black : Qt::red) + EmfBuilder::words({1}) +
                       EmfPlusBuilder::rect({0, 0, double(side), double(side)}));
    const QByteArray brush =
        EmfPlusBuilder::textureBrush(EmfPlusBuilder::metafileImage(4, inner.bytes()));
    EmfPlusBuilder b({384, 288});
    // Storing the brush again replaces slot 1 with equal bytes, so work kept for the old object
    // may be done anew, while `fills` reuses one stored brush. Played afresh for each of 500
    // fills, a texture of 200 inner fills would cost 100,000.
    for (int s = 0; s < stores; ++s) {
        b.object(1, emfplus::BrushObject, brush);
        // Without colourBrush in the flags the first word is the brush's slot; the second counts
        // the rectangles.
        for (int i = 0; i < fills; ++i)
            b.plus(emfplus::FillRects, 0,
                   EmfBuilder::words({1, 1}) + EmfPlusBuilder::rect({0, 0, 384, 288}));
    }
    return b.bytes();
}

QByteArray emfPlusStringOfTinyEm() {
    EmfPlusBuilder b;
    // 1e-38 is above zero but below the smallest normal float, about 1.18e-38, so a test for zero
    // lets it through. The box width of 100 divided by it is 1e40, past the largest float.
    b.object(1, emfplus::FontObject, EmfPlusBuilder::font(1e-38f, 0, 0, "DejaVu Sans"));
    b.plus(emfplus::DrawString, emfplus::colourBrush | 1,
           EmfPlusBuilder::argb(Qt::black) + EmfBuilder::words({0xFFFFFFFF, 1}) +
               EmfPlusBuilder::rect({10, 10, 100, 40}) + EmfBuilder::utf16("H"));
    return b.bytes();
}

namespace {

// `length` characters of words of five letters, a space after each.
QString words(int length) {
    QString text;
    text.reserve(length);
    // A length of 8 gives "abcde gh": letters go by position, so the space takes the turn of f.
    for (int i = 0; i < length; ++i)
        text += i % 6 == 5 ? QChar(' ') : QChar('a' + i % 26);
    return text;
}

// An EMF+ picture of 384 x 288 pixels whose world is turned by `angle`
// degrees and scaled by `scale` about its centre, in a font of `em`
// pixels.
EmfPlusBuilder plusTextPicture(double em, double angle, double scale) {
    EmfPlusBuilder b({384, 288});
    b.object(1, emfplus::FontObject, EmfPlusBuilder::font(float(em), 2, 0, "DejaVu Sans"));
    // Each matrix is put in front of those before it, so a point meets the last record first:
    // moved to the origin, scaled, turned, moved back. This order keeps the centre (192, 144)
    // fixed. At 30 degrees and scale 10, (202, 144) becomes (10, 0), (100, 0), about (86.6, 50)
    // and then (278.6, 194).
    if (angle != 0 || scale != 1) {
        b.plus(emfplus::TranslateWorldTransform, 0, EmfBuilder::floats({192, 144}));
        b.plus(emfplus::RotateWorldTransform, 0, EmfBuilder::floats({float(angle)}));
        b.plus(emfplus::ScaleWorldTransform, 0, EmfBuilder::floats({float(scale), float(scale)}));
        b.plus(emfplus::TranslateWorldTransform, 0, EmfBuilder::floats({-192, -144}));
    }
    return b;
}

} // namespace

QByteArray emfStackedText(int count, int characters, int height) {
    EmfBuilder b = emf400x300();
    b.record(emr::ExtCreateFontIndirectW, EmfBuilder::words({1, -height, 0, 0, 0, 400, 0, 0}) +
                                              EmfBuilder::utf16(QString(32, QChar(0))))
        .record(emr::SelectObject, {1});
    const QByteArray text = EmfBuilder::utf16(words(characters)) +
                            QByteArray(characters % 2 * 2, '\0'); // to whole words
    // Offsets count from the start of the record: 8 bytes of type and size and the 17 words below
    // make 76, so a word added there changes it. 2000 characters put the advances at 4076.
    const qint64 atText = 76, atAdvances = atText + text.size();
    // The advances are all zero, so every character of every run is drawn at (100, 200), over the
    // same pixels.
    for (int i = 0; i < count; ++i)
        b.record(emr::ExtTextOutW, EmfBuilder::words({0, 0, 0, 0, 1, 0, 0, 100, 200, characters,
                                                      atText, 0, 0, 0, 0, 0, atAdvances}) +
                                       text + QByteArray(4 * characters, '\0'));
    return b.bytes();
}

QByteArray emfPlusLongStrings(int count, int length, double em, double angle, double scale,
                              bool wrapped) {
    EmfPlusBuilder b = plusTextPicture(em, angle, scale);
    const QString text = words(length);
    // An empty box means no wrapping, so the text runs on as one line far past the picture.
    const QRectF box = wrapped ? QRectF(0, 0, 384, 288) : QRectF(0, 0, 0, 0);
    for (int i = 0; i < count; ++i)
        b.plus(emfplus::DrawString, emfplus::colourBrush | 1,
               EmfPlusBuilder::argb(Qt::black) + EmfBuilder::words({0xFFFFFFFF, text.size()}) +
                   EmfPlusBuilder::rect(box) + EmfBuilder::utf16(text));
    return b.bytes();
}

QByteArray emfPlusDriverStrings(int count, int glyphs, double em, double angle, double scale,
                                bool glyphIndices) {
    EmfPlusBuilder b = plusTextPicture(em, angle, scale);
    const QString text = words(glyphs);
    QList<QPointF> origins;
    // Steps of 37 and 53 scatter the origins, each wrapping at its side of the picture: i = 11
    // gives (23, 7). The places repeat after 1152 glyphs.
    for (int i = 0; i < glyphs; ++i)
        origins.append({double(i * 37 % 384), double(i * 53 % 288)});
    QByteArray codes;
    // Glyph numbers run from 36 to 75. The first word of the record below has to agree with the
    // choice here: 1 for characters to look up, 0 for glyph numbers.
    for (int i = 0; i < glyphs; ++i)
        codes += EmfBuilder::shorts({glyphIndices ? 36 + i % 40 : text[i].unicode()});
    for (int i = 0; i < count; ++i)
        b.plus(emfplus::DrawDriverString, emfplus::colourBrush | 1,
               EmfPlusBuilder::argb(Qt::black) +
                   EmfBuilder::words({glyphIndices ? 0 : 1, 0, glyphs}) + codes +
                   EmfPlusBuilder::points(origins));
    return b.bytes();
}

} // namespace fixtures
