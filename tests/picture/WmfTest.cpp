// Placeable metafiles kept as records and drawn at any size: the records
// producers write (shapes, arcs, regions, clipping, bitmaps and raster
// operations, text), every map mode, and damaged or hostile files.
#include "WmfTest.h"

#include "HostileFiles.h"
#include "WmfBuilder.h"

#include "picture/LoadPicture.h"
#include "rtl/Exception.h"

#include <QTest>

using namespace fixtures;
using namespace fixtures::meta;

namespace {

picture::TPicture load(const QByteArray& b) {
    return picture::loadPicture(reinterpret_cast<const std::byte*>(b.constData()),
                                std::size_t(b.size()));
}

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
           white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), none = qRgba(0, 0, 0, 0);

// Colour references are 0x00BBGGRR.
constexpr quint32 refRed = 0x0000FF, refGreen = 0x00FF00, refBlue = 0xFF0000, refWhite = 0xFFFFFF;

WmfBuilder& brush(WmfBuilder& b, quint32 ref, int slot) {
    return b
        .record(CreateBrushIndirect,
                WmfBuilder::words({0}) + WmfBuilder::dword(ref) + WmfBuilder::words({0}))
        .record(SelectObject, {slot});
}

WmfBuilder& nullPen(WmfBuilder& b, int slot) {
    return b.record(CreatePenIndirect, WmfBuilder::words({5, 0, 0}) + WmfBuilder::dword(0))
        .record(SelectObject, {slot});
}

// A solid brush of `ref` in slot 0, no pen in slot 1.
WmfBuilder solid(quint32 ref, WmfBuilder b = WmfBuilder()) {
    brush(b, ref, 0);
    nullPen(b, 1);
    return b;
}

// Rectangle records store bottom, right, top, left.
QByteArray box(int left, int top, int right, int bottom) {
    return WmfBuilder::words({bottom, right, top, left});
}

// A 2 x 2 bitmap: red, green on top; blue, white below.
QImage quadrants() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, red);
    image.setPixel(1, 0, green);
    image.setPixel(0, 1, blue);
    image.setPixel(1, 1, white);
    return image;
}

QByteArray font(int height, int escapement = 0, int weight = 400) {
    return WmfBuilder::words({height, 0, escapement, escapement, weight, 0, 0, 0, 0}) +
           QByteArray("DejaVu Sans").append('\0');
}

// The smallest rectangle around the pixels where `colour` covers at least
// half (anti-aliased edges count when they are mostly ink).
QRect inkBox(const QImage& image, QRgb colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) >= 128 && std::abs(qRed(p) - qRed(colour) * qAlpha(p) / 255) < 60 &&
                std::abs(qGreen(p) - qGreen(colour) * qAlpha(p) / 255) < 60 &&
                std::abs(qBlue(p) - qBlue(colour) * qAlpha(p) / 255) < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

void WmfTest::wmf_is_kept_as_records_and_drawn_at_any_size() {
    const QByteArray bytes =
        solid(refGreen).record(Rectangle, box(0, 0, 500, 500)).bytes(); // the left half
    const picture::TPicture picture = load(bytes);
    QVERIFY(picture.metafile() != nullptr);
    QCOMPARE(picture.size(), QSize(96, 48));
    const QImage large = picture.renderPart(QSize(960, 480), QRect(0, 0, 960, 480));
    QCOMPARE(large.pixel(470, 240), green);
    QCOMPARE(large.pixel(490, 240), none);
    // Only the visible part is drawn, at the drawn size's scale.
    const QImage part = picture.renderPart(QSize(960, 480), QRect(470, 0, 20, 10));
    QCOMPARE(part.size(), QSize(20, 10));
    QCOMPARE(part.pixel(0, 5), green);
    QCOMPARE(part.pixel(19, 5), none);
}

// A flood fill started outside the part drawn fills that part as in the
// whole picture. A part far smaller than the whole is drawn alone, so as
// not to cost the whole: its fill then sees only the part.
void WmfTest::flood_fill_reaches_into_a_part() {
    WmfBuilder b = solid(refBlue);
    b.record(Rectangle, box(600, 0, 700, 500)); // a wall right of the middle
    brush(b, refRed, 2).record(FloodFill, WmfBuilder::dword(refBlue) + WmfBuilder::words({50, 50}));
    const picture::TPicture picture = load(b.bytes());
    const QRect part(8, 8, 48, 40); // a third of the picture, without the start
    const QImage whole = picture.rendered(), drawn = picture.renderPart(picture.size(), part);
    QCOMPARE(drawn, whole.copy(part));
    QCOMPARE(drawn.pixel(2, 2), red);
    QCOMPARE(whole.pixel(90, 24), none); // past the wall
    QCOMPARE(picture.renderPart(QSize(960, 480), QRect(80, 80, 200, 200)).pixel(2, 2), none);
}

void WmfTest::wmf_records_draw_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    const QByteArray all = box(0, 0, 1000, 500);
    {
        const QByteArray b = solid(refBlue).record(Rectangle, all).bytes();
        QTest::newRow("rectangle with the selected brush") << b << QPoint(50, 20) << blue;
    }
    {
        WmfBuilder b = solid(refBlue);
        b.record(CreateFontIndirect, font(-100)).record(SelectObject, {2});
        b.record(CreatePalette, WmfBuilder::words({0x300, 0})).record(SelectObject, {3});
        b.record(SelectPalette, {3});
        b.record(CreateRegion, WmfBuilder::region({QRect(0, 0, 1000, 500)}))
            .record(SelectObject, {4});
        QTest::newRow("font, palette and region selections keep the brush")
            << b.record(Rectangle, all).bytes() << QPoint(50, 20) << blue;
    }
    {
        WmfBuilder b = solid(refRed);
        b.record(DibCreatePatternBrush, WmfBuilder::words({5, 0}) + WmfBuilder::dib(quadrants()));
        brush(b, refBlue, 3); // slot 2 holds the pattern brush
        QTest::newRow("pattern brush takes its slot")
            << b.record(Rectangle, all).bytes() << QPoint(50, 20) << blue;
    }
    // Metric and English modes: 1270 device units (half the width, all the
    // height) are `size` logical units; y grows upwards.
    const struct {
        const char* name;
        int mode, size;
    } metric[] = {{"lometric", 2, 127},
                  {"himetric", 3, 1270},
                  {"loenglish", 4, 50},
                  {"hienglish", 5, 500},
                  {"twips", 6, 720}};
    for (const auto& m : metric) {
        WmfBuilder b = solid(refRed, WmfBuilder(QRect(0, 0, 2540, 1270), 2540));
        b.record(SetMapMode, {m.mode}).record(Rectangle, box(0, 0, m.size, -m.size));
        const QByteArray bytes = b.bytes();
        QTest::newRow(qPrintable(QString("%1 draws below a y-up origin").arg(m.name)))
            << bytes << QPoint(20, 40) << red;
        QTest::newRow(qPrintable(QString("%1 keeps its unit size").arg(m.name)))
            << bytes << QPoint(52, 40) << none;
    }
    {
        WmfBuilder b = solid(refRed, WmfBuilder(QRect(0, 0, 2540, 1270), 2540));
        b.record(SetMapMode, {7}).record(SetWindowExt, {100, 100});
        b.record(SetViewportExt, {10, 10}); // the recording device's: the box decides
        const QByteArray bytes = b.record(Rectangle, box(0, 0, 100, 100)).bytes();
        QTest::newRow("isotropic square stays square") << bytes << QPoint(40, 24) << red;
        QTest::newRow("isotropic square, right of it") << bytes << QPoint(56, 24) << none;
    }
    {
        WmfBuilder b = solid(refRed);
        b.record(SetWindowOrg, {-50, -100}).record(SetWindowExt, {50, 100});
        const QByteArray bytes = b.record(Rectangle, box(-100, -50, -50, 0)).bytes();
        QTest::newRow("window mapped onto the box") << bytes << QPoint(40, 40) << red;
        QTest::newRow("window mapped onto the box, outside") << bytes << QPoint(56, 40) << none;
    }
    {
        WmfBuilder b;
        b.record(CreatePenIndirect, WmfBuilder::words({0, 1, 0}) + WmfBuilder::dword(refBlue))
            .record(SelectObject, {0});
        b.record(MoveTo, {250, 0}).record(LineTo, {250, 1000});
        QTest::newRow("thin pen still one full pixel") << b.bytes() << QPoint(50, 24) << blue;
    }
    {
        // Pie over the whole box from the radial at three o'clock round to
        // twelve: the top right quarter.
        const QByteArray pie = WmfBuilder::words({0, 500, 250, 1000}) + box(0, 0, 1000, 500);
        const QByteArray bytes = solid(refGreen).record(Pie, pie).bytes();
        QTest::newRow("pie fills its wedge") << bytes << QPoint(70, 14) << green;
        QTest::newRow("pie leaves the rest") << bytes << QPoint(70, 34) << none;
        const QByteArray chord = solid(refGreen).record(Chord, pie).bytes();
        QTest::newRow("chord fills beyond its chord") << chord << QPoint(80, 10) << green;
        QTest::newRow("chord leaves the centre") << chord << QPoint(52, 22) << none;
    }
    {
        WmfBuilder b = solid(refRed);
        b.record(IntersectClipRect, box(0, 0, 500, 500)).record(Rectangle, all);
        const QByteArray bytes = b.bytes();
        QTest::newRow("intersect clip keeps inside") << bytes << QPoint(40, 20) << red;
        QTest::newRow("intersect clip cuts outside") << bytes << QPoint(56, 20) << none;
    }
    {
        WmfBuilder b = solid(refRed);
        b.record(ExcludeClipRect, box(0, 0, 500, 500)).record(Rectangle, all);
        const QByteArray bytes = b.bytes();
        QTest::newRow("exclude clip cuts inside") << bytes << QPoint(40, 20) << none;
        QTest::newRow("exclude clip keeps outside") << bytes << QPoint(56, 20) << red;
    }
    {
        // A blue rectangle with soft edges in the middle, then a red flood
        // fill; the start is off the diagonal, so x and y swapped miss.
        auto flood = [&](quint16 function, const QByteArray& params) {
            WmfBuilder b = solid(refBlue);
            b.record(Rectangle, box(205, 105, 795, 395));
            return brush(b, refRed, 2).record(function, params).bytes();
        };
        const QByteArray border =
            flood(FloodFill, WmfBuilder::dword(refBlue) + WmfBuilder::words({50, 900}));
        QTest::newRow("flood fill covers all but the border colour")
            << border << QPoint(2, 2) << red;
        QTest::newRow("flood fill covers a soft edge") << border << QPoint(19, 24) << red;
        QTest::newRow("flood fill keeps the border colour") << border << QPoint(48, 24) << blue;
        const QByteArray surface =
            flood(ExtFloodFill, WmfBuilder::words({1}) + WmfBuilder::dword(refBlue) +
                                    WmfBuilder::words({250, 600}));
        QTest::newRow("surface flood fill covers its colour") << surface << QPoint(48, 24) << red;
        QTest::newRow("surface flood fill stops at another") << surface << QPoint(2, 2) << none;
        const QByteArray extBorder =
            flood(ExtFloodFill, WmfBuilder::words({0}) + WmfBuilder::dword(refBlue) +
                                    WmfBuilder::words({50, 900}));
        QTest::newRow("border kind of the extended flood fill") << extBorder << QPoint(2, 2) << red;
    }
    {
        WmfBuilder b = solid(refRed);
        b.record(SaveDc, {}).record(IntersectClipRect, box(0, 0, 100, 100));
        b.record(RestoreDc, {-1}).record(Rectangle, all);
        QTest::newRow("restore brings back no clip") << b.bytes() << QPoint(80, 40) << red;
    }
    {
        WmfBuilder b = solid(refRed);
        b.record(CreateRegion, WmfBuilder::region({QRect(0, 0, 500, 500)}));
        b.record(SelectClipRegion, {2}).record(OffsetClipRgn, {0, 500}).record(Rectangle, all);
        const QByteArray bytes = b.bytes();
        QTest::newRow("clip region offset, now right") << bytes << QPoint(56, 20) << red;
        QTest::newRow("clip region offset, left empty") << bytes << QPoint(40, 20) << none;
    }
    {
        WmfBuilder b = solid(refRed);
        b.record(CreateRegion, WmfBuilder::region({QRect(0, 0, 500, 500)}));
        b.record(FillRegion, {2, 0});
        QTest::newRow("fill region with a brush") << b.bytes() << QPoint(40, 20) << red;
        WmfBuilder paint = solid(refBlue);
        paint.record(CreateRegion, WmfBuilder::region({QRect(500, 0, 500, 500)}));
        QTest::newRow("paint region with the current brush")
            << paint.record(PaintRegion, {2}).bytes() << QPoint(56, 20) << blue;
        WmfBuilder frame = solid(refRed);
        frame.record(CreateRegion, WmfBuilder::region({QRect(0, 0, 1000, 500)}));
        frame.record(FrameRegion, {2, 0, 100, 100});
        const QByteArray framed = frame.bytes();
        QTest::newRow("frame region draws its edge") << framed << QPoint(2, 24) << red;
        QTest::newRow("frame region leaves its inside") << framed << QPoint(48, 24) << none;
        WmfBuilder invert = solid(refWhite);
        invert.record(Rectangle, all);
        invert.record(CreateRegion, WmfBuilder::region({QRect(0, 0, 500, 500)}));
        QTest::newRow("invert region turns white black")
            << invert.record(InvertRegion, {2}).bytes() << QPoint(40, 20) << black;
    }
    const QByteArray dib = WmfBuilder::dib(quadrants());
    auto rop = [](quint32 value) { return WmfBuilder::dword(value); };
    {
        // Source 2 x 2 from 0,0 stretched over the whole box.
        const QByteArray stretch =
            rop(srcCopy) + WmfBuilder::words({0, 2, 2, 0, 0, 500, 1000, 0, 0});
        const QByteArray bytes = WmfBuilder().record(StretchDib, stretch + dib).bytes();
        QTest::newRow("stretched bitmap, top left") << bytes << QPoint(10, 10) << red;
        QTest::newRow("stretched bitmap, top right") << bytes << QPoint(86, 10) << green;
        QTest::newRow("stretched bitmap, bottom left") << bytes << QPoint(10, 38) << blue;
        QTest::newRow("stretched bitmap, bottom right") << bytes << QPoint(86, 38) << white;
        // The bottom row, 2 x 1 from y 0 counted from the bottom.
        const QByteArray lower = rop(srcCopy) + WmfBuilder::words({0, 1, 2, 0, 0, 500, 1000, 0, 0});
        QTest::newRow("source rows count from the bottom")
            << WmfBuilder().record(StretchDib, lower + dib).bytes() << QPoint(10, 10) << blue;
        // Over the left half in a right-to-left layout: on the right half,
        // mirrored unless bitmaps keep their orientation.
        const QByteArray left = rop(srcCopy) + WmfBuilder::words({0, 2, 2, 0, 0, 500, 500, 0, 0});
        auto laidOut = [&](qint32 layout) {
            return WmfBuilder()
                .record(SetLayout, {layout, 0})
                .record(StretchDib, left + dib)
                .bytes();
        };
        QTest::newRow("right to left: bitmap mirrored") << laidOut(1) << QPoint(52, 10) << green;
        QTest::newRow("right to left: bitmap mirrored, far side")
            << laidOut(1) << QPoint(90, 10) << red;
        QTest::newRow("right to left: nothing where it was")
            << laidOut(1) << QPoint(10, 10) << none;
        QTest::newRow("right to left: bitmap orientation preserved")
            << laidOut(9) << QPoint(52, 10) << red;
        QTest::newRow("right to left: bitmap orientation preserved, far side")
            << laidOut(9) << QPoint(90, 10) << green;
    }
    {
        auto over = [&](quint32 ground, quint32 op) {
            WmfBuilder b = solid(ground);
            b.record(Rectangle, all);
            return b
                .record(StretchDib,
                        rop(op) + WmfBuilder::words({0, 2, 2, 0, 0, 500, 1000, 0, 0}) + dib)
                .bytes();
        };
        QTest::newRow("srcand keeps the common colour")
            << over(0xFFFF00 /* cyan */, srcAnd) << QPoint(10, 38) << blue;
        QTest::newRow("srcpaint adds the source")
            << over(refRed, srcPaint) << QPoint(86, 10) << qRgb(255, 255, 0);
        QTest::newRow("srcinvert combines by exclusive or")
            << over(refWhite, srcInvert) << QPoint(10, 10) << qRgb(0, 255, 255);
    }
    {
        const QByteArray bitBlt = rop(srcCopy) + WmfBuilder::words({0, 0, 2, 2, 0, 0});
        QTest::newRow("bitblt copies at the source's size")
            << WmfBuilder(QRect(0, 0, 4, 4), 24).record(DibBitBlt, bitBlt + dib).bytes()
            << QPoint(1, 1) << red;
        const QByteArray stretchBlt =
            rop(srcCopy) + WmfBuilder::words({2, 2, 0, 0, 500, 1000, 0, 0});
        QTest::newRow("dib stretchblt stretches")
            << WmfBuilder().record(DibStretchBlt, stretchBlt + dib).bytes() << QPoint(86, 10)
            << green;
        const QByteArray toDevice = WmfBuilder::words({0, 2, 0, 0, 0, 2, 2, 0, 0});
        QTest::newRow("set dib to device")
            << WmfBuilder(QRect(0, 0, 4, 4), 24).record(SetDibToDev, toDevice + dib).bytes()
            << QPoint(7, 7) << white;
    }
    {
        auto patBlt = [](quint32 op, quint32 ground) {
            WmfBuilder b = solid(ground);
            b.record(Rectangle, box(0, 0, 1000, 500));
            brush(b, refBlue, 2);
            return b.record(PatBlt, WmfBuilder::dword(op) + WmfBuilder::words({500, 1000, 0, 0}))
                .bytes();
        };
        QTest::newRow("patblt patcopy") << patBlt(patCopy, refRed) << QPoint(50, 20) << blue;
        QTest::newRow("patblt blackness") << patBlt(blackness, refRed) << QPoint(50, 20) << black;
        QTest::newRow("patblt whiteness") << patBlt(whiteness, refRed) << QPoint(50, 20) << white;
        const QByteArray noBitmap = rop(blackness) + WmfBuilder::words({0, 0, 0, 500, 1000, 0, 0});
        QTest::newRow("bitblt without a bitmap fills by its operation")
            << WmfBuilder().record(DibBitBlt, noBitmap).bytes() << QPoint(50, 20) << black;
    }
    {
        WmfBuilder b;
        b.record(DibCreatePatternBrush, WmfBuilder::words({5, 0}) + dib).record(SelectObject, {0});
        nullPen(b, 1);
        QTest::newRow("dib pattern brush fills")
            << b.record(Rectangle, all).bytes() << QPoint(0, 0) << red;
    }
    {
        // The oldest records hold a device-dependent bitmap: type, width,
        // height, bytes a row, planes, bits a pixel, then rows from the top.
        QByteArray bitmap = WmfBuilder::words({0, 2, 2, 6, 0x1801});
        bitmap += QByteArray::fromHex("0000FF00FF00"
                                      "FF0000FFFFFF");
        const QByteArray bitBlt = rop(srcCopy) + WmfBuilder::words({0, 0, 2, 2, 0, 0});
        const QByteArray placed =
            WmfBuilder(QRect(0, 0, 4, 4), 24).record(BitBlt, bitBlt + bitmap).bytes();
        QTest::newRow("device bitmap bitblt, top left") << placed << QPoint(1, 1) << red;
        QTest::newRow("device bitmap bitblt, bottom right") << placed << QPoint(5, 5) << white;
        const QByteArray stretchBlt =
            rop(srcCopy) + WmfBuilder::words({2, 2, 0, 0, 500, 1000, 0, 0});
        QTest::newRow("device bitmap stretchblt stretches")
            << WmfBuilder().record(StretchBlt, stretchBlt + bitmap).bytes() << QPoint(86, 10)
            << green;
        // Bits for fewer rows than the header says: GDI draws the rows held.
        const QByteArray cut = bitmap.left(bitmap.size() - 6);
        const QByteArray shortBlt =
            WmfBuilder(QRect(0, 0, 4, 4), 24).record(BitBlt, bitBlt + cut).bytes();
        QTest::newRow("short device bitmap bitblt: rows held") << shortBlt << QPoint(1, 1) << red;
        QTest::newRow("short device bitmap bitblt: rows missing")
            << shortBlt << QPoint(5, 5) << none;
        const QByteArray shortStretch = WmfBuilder().record(StretchBlt, stretchBlt + cut).bytes();
        QTest::newRow("short device bitmap stretchblt: rows held")
            << shortStretch << QPoint(86, 10) << green;
        QTest::newRow("short device bitmap stretchblt: rows missing")
            << shortStretch << QPoint(86, 38) << none;
    }
    {
        const QByteArray stretch =
            rop(srcCopy) + WmfBuilder::words({0, 2, 2, 0, 0, 500, 1000, 0, 0});
        // Bottom-up bits cut by a row hold the bottom one.
        const QByteArray cut =
            WmfBuilder().record(StretchDib, stretch + dib.left(dib.size() - 4)).bytes();
        QTest::newRow("short bitmap rows: the bottom row held") << cut << QPoint(10, 38) << blue;
        QTest::newRow("short bitmap rows: the top row missing") << cut << QPoint(10, 10) << none;
        QByteArray wide = dib;
        wide[4] = char(0xFF); // width 255: no whole row in the bits
        QTest::newRow("bitmap wider than its bits is left out")
            << WmfBuilder().record(StretchDib, stretch + wide).bytes() << QPoint(10, 10) << none;
    }
    {
        // An 8 x 8 one-bit pattern, its four left columns set. A monochrome
        // brush draws clear bits in the text colour and set bits in the
        // background colour of the state it fills with; a DIB brush keeps its
        // table's colours.
        auto filledWith = [&](WmfBuilder b) {
            b.record(SelectObject, {0});
            nullPen(b, 1);
            return b.record(SetTextColor, WmfBuilder::dword(refRed))
                .record(SetBkColor, WmfBuilder::dword(refGreen))
                .record(Rectangle, all)
                .bytes();
        };
        // A device-dependent bitmap: its header (bits pointer unused), 18
        // reserved bytes, then the rows.
        WmfBuilder ddb;
        ddb.record(CreatePatternBrush, WmfBuilder::words({0, 8, 8, 2, 0x0101, 0, 0}) +
                                           QByteArray(18, '\0') +
                                           QByteArray::fromHex("F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0"));
        const QByteArray patterned = filledWith(ddb);
        QTest::newRow("mono pattern brush: set bits in the background colour")
            << patterned << QPoint(1, 1) << green;
        QTest::newRow("mono pattern brush: clear bits in the text colour")
            << patterned << QPoint(5, 1) << red;
        // The same as a one-bit DIB with a blue and white table, recorded as
        // a BS_PATTERN brush (monochrome) or a DIB pattern brush.
        QByteArray oneBit =
            WmfBuilder::words({40, 0, 8, 0, 8, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}) +
            QByteArray::fromHex("FF000000FFFFFF00"); // blue, white
        for (int row = 0; row < 8; ++row)
            oneBit += QByteArray::fromHex("F0000000");
        WmfBuilder recorded, dibBrush;
        recorded.record(DibCreatePatternBrush, WmfBuilder::words({3, 0}) + oneBit);
        dibBrush.record(DibCreatePatternBrush, WmfBuilder::words({5, 0}) + oneBit);
        QTest::newRow("recorded mono brush: clear bits in the text colour")
            << filledWith(recorded) << QPoint(5, 1) << red;
        QTest::newRow("one-bit dib brush keeps its table's colours")
            << filledWith(dibBrush) << QPoint(5, 1) << blue;
    }
}

void WmfTest::wmf_records_draw() {
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    const QRgb got = load(bytes).rendered().pixel(at);
    QVERIFY2(got == colour, qPrintable(QString::number(got, 16)));
}

void WmfTest::text_follows_font_alignment_and_colour_data() {
    // Text "Hi" in red, 100 units (9.6 pixels) high, on the 96 x 48 picture.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRect>("within"); // where all the red ink must be
    QTest::addColumn<QSize>("atLeast");
    auto base = [](int escapement = 0) {
        WmfBuilder b;
        b.record(SetTextColor, WmfBuilder::dword(refRed)).record(SetBkMode, {1});
        b.record(CreateFontIndirect, font(-100, escapement)).record(SelectObject, {0});
        return b;
    };
    const QByteArray hi = WmfBuilder::words({2}) + WmfBuilder::text("Hi");
    {
        WmfBuilder b = base();
        QTest::newRow("textout from the top left")
            << b.record(TextOut, hi + WmfBuilder::words({100, 100})).bytes() << QRect(9, 9, 15, 12)
            << QSize(6, 6);
    }
    {
        WmfBuilder b = base();
        b.record(SetTextAlign, {6 | 24}); // centred on the baseline
        QTest::newRow("centred on the baseline")
            << b.record(TextOut, hi + WmfBuilder::words({250, 500})).bytes()
            << QRect(40, 14, 17, 12) << QSize(6, 6);
    }
    {
        // Advances spread the two letters 600 units apart.
        WmfBuilder b = base();
        const QByteArray ext = WmfBuilder::words({100, 100, 2, 0}) + WmfBuilder::text("Hi") +
                               WmfBuilder::words({600, 100});
        QTest::newRow("exttextout advances")
            << b.record(ExtTextOut, ext).bytes() << QRect(9, 9, 70, 12) << QSize(55, 6);
    }
    {
        // The second run starts where the first ended.
        WmfBuilder b = base();
        b.record(SetTextAlign, {1}).record(MoveTo, {100, 100});
        b.record(TextOut, hi + WmfBuilder::words({0, 0}));
        b.record(TextOut, hi + WmfBuilder::words({0, 0}));
        QTest::newRow("current position moves on")
            << b.bytes() << QRect(9, 9, 30, 12) << QSize(18, 6);
    }
    {
        WmfBuilder b = base(900);
        b.record(SetTextAlign, {24});
        const QByteArray hhh = WmfBuilder::words({3}) + WmfBuilder::text("HHH");
        QTest::newRow("escapement turns upwards")
            << b.record(TextOut, hhh + WmfBuilder::words({450, 100})).bytes()
            << QRect(0, 15, 12, 30) << QSize(5, 18);
    }
    // The escapement is an angle in logical space: with the window's y
    // flipped 2700 runs up and 900 down. The glyphs stay upright whatever
    // the mapping (upward runs left of their baseline, downward right).
    const QByteArray hhh = WmfBuilder::words({3}) + WmfBuilder::text("HHH");
    const QRect upward(0, 15, 12, 30), downward(8, 3, 14, 32);
    for (const bool flipped : {false, true})
        for (const int escapement : {900, 2700}) {
            WmfBuilder b = base(escapement);
            if (flipped)
                b.record(SetWindowOrg, {500, 0}).record(SetWindowExt, {-500, 1000});
            b.record(SetTextAlign, {24});
            const bool up = (escapement == 900) != flipped;
            // Near the foot for an upward run, near the top for a downward one.
            const int y = (up ? 450 : 50), logicalY = flipped ? 500 - y : y;
            QTest::newRow(qPrintable(
                QString("escapement %1, y %2").arg(escapement).arg(flipped ? "up" : "down")))
                << b.record(TextOut, hhh + WmfBuilder::words({logicalY, 100})).bytes()
                << (up ? upward : downward) << QSize(5, 18);
        }
}

void WmfTest::text_follows_font_alignment_and_colour() {
    QFETCH(QByteArray, bytes);
    QFETCH(QRect, within);
    QFETCH(QSize, atLeast);
    const QRect ink = inkBox(load(bytes).rendered(), red);
    const QString seen =
        QString("ink at %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height());
    QVERIFY2(within.contains(ink) && ink.width() >= atLeast.width() &&
                 ink.height() >= atLeast.height(),
             qPrintable(seen));
}

void WmfTest::damaged_wmf_fails_with_the_metafile_message_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no end record") << WmfBuilder().record(SaveDc, {}).bytes(false);
    QTest::newRow("record size past the end") << WmfBuilder()
                                                     .raw(QByteArray::fromHex("FF000000"
                                                                              "1E00"))
                                                     .bytes();
    QTest::newRow("record size below 3 words") << WmfBuilder()
                                                      .raw(QByteArray::fromHex("02000000"
                                                                               "1E00"))
                                                      .bytes();
    QTest::newRow("record shorter than its fields") << WmfBuilder().record(LineTo, {1}).bytes();
    QTest::newRow("point count past the record")
        << WmfBuilder().record(Polygon, {40, 0, 0, 10, 10}).bytes();
    QTest::newRow("polygon count past the record")
        << WmfBuilder().record(PolyPolygon, {9, 3, 0, 0, 1, 1, 2, 2}).bytes();
    QTest::newRow("region scans past the record")
        << WmfBuilder()
               .record(CreateRegion, WmfBuilder::words({0, 6, 0, 0, 40, 9, 6, 0, 0, 9, 9}))
               .bytes();
    QTest::newRow("text longer than the record")
        << WmfBuilder().record(TextOut, WmfBuilder::words({90}) + QByteArray("Hi")).bytes();
    QByteArray dib = WmfBuilder::dib(quadrants());
    const QByteArray stretch =
        WmfBuilder::dword(srcCopy) + WmfBuilder::words({0, 2, 2, 0, 0, 500, 1000, 0, 0});
    QTest::newRow("bitmap header past the record")
        << WmfBuilder().record(StretchDib, stretch + dib.left(20)).bytes();
    QTest::newRow("zero units per inch") << WmfBuilder(QRect(0, 0, 10, 10), 0).bytes();
    QTest::newRow("box of no width") << WmfBuilder(QRect(0, 0, 0, 10)).bytes();
    QTest::newRow("box of 32767 units at one per inch")
        << WmfBuilder(QRect(0, 0, 32767, 10), 1).bytes();
    QByteArray shortHeader = WmfBuilder().bytes();
    shortHeader[24] = 8; // header words
    QTest::newRow("metafile header shorter than 9 words") << shortHeader;
    QTest::newRow("only the placeable header") << WmfBuilder().bytes().left(22);
}

void WmfTest::damaged_wmf_fails_with_the_metafile_message() {
    QFETCH(QByteArray, bytes);
    try {
        load(bytes);
        QFAIL("loaded");
    } catch (const rtl::EInvalidGraphic& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("メタファイルが無効です"));
    }
}

void WmfTest::hostile_wmf_loads_and_draws_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::newRow("object index of 65535")
        << WmfBuilder().record(SelectObject, {0xFFFF}).record(DeleteObject, {0xFFFF}).bytes()
        << QSize(96, 48);
    {
        WmfBuilder b(QRect(0, 0, 1000, 500), 1000, 1);
        for (int i = 0; i < 3; ++i) // more objects than slots: the extra ones are dropped
            b.record(CreatePalette, WmfBuilder::words({0x300, 0}));
        QTest::newRow("more objects than slots")
            << b.record(SelectObject, {2}).bytes() << QSize(96, 48);
    }
    {
        WmfBuilder b(QRect(0, 0, 1000, 500), 1000, 0xFFFF);
        for (int i = 0; i < 20000; ++i) // a creation and deletion per record pair
            b.record(CreatePalette, WmfBuilder::words({0x300, 0})).record(DeleteObject, {0});
        QTest::newRow("many creations in the largest table") << b.bytes() << QSize(96, 48);
    }
    QTest::newRow("restore without save")
        << WmfBuilder().record(RestoreDc, {-32767}).bytes() << QSize(96, 48);
    QTest::newRow("800 clip rectangles excluded") << wmfExcludingClipRects(800) << QSize(96, 48);
    QTest::newRow("a 1000-rectangle region framed 100 times")
        << wmfFramingRegion(1000, 100) << QSize(96, 48);
    QTest::newRow("a star of 200 points with a wide pen") << wmfWideStar(200, 500) << QSize(96, 48);
    QTest::newRow("triangles reaching 8e6 pixels down") << wmfFarTipPolygons(10) << QSize(400, 300);
    QTest::newRow("box of 32767 units at 96 per inch")
        << WmfBuilder(QRect(0, 0, 32767, 32767), 96)
               .record(Rectangle, box(0, 0, 32767, 32767))
               .bytes()
        << QSize(32767, 32767);
    QTest::newRow("empty region selected")
        << WmfBuilder()
               .record(CreateRegion, WmfBuilder::words({0, 6, 0, 0, 22, 0, 0, 0, 0, 0, 0}))
               .record(SelectClipRegion, {0})
               .bytes()
        << QSize(96, 48);
}

void WmfTest::hostile_wmf_loads_and_draws() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const picture::TPicture picture = load(bytes);
    QCOMPARE(picture.size(), size);
    const QImage corner = picture.renderPart(size, QRect(0, 0, 16, 16));
    QCOMPARE(corner.size(), QSize(16, 16));
}
