// Enhanced metafiles drawn as their records mean: pens without outline,
// cosmetic and geometric pens with caps and joins, hatch directions, the
// stretch mode, bitmap rows of top-down bitmaps, blends, keyed, masked and
// skewed copies, and gradients. The page is 200 x 100 device pixels drawn at
// about one image pixel each.
#include "EmfDrawingTest.h"

#include "EmfBuilder.h"
#include "Fixtures.h"
#include "LittleEndian.h"

#include "picture/LoadPicture.h"

#include <QSet>
#include <QTest>

using namespace fixtures;
using namespace fixtures::emr;

namespace {

picture::TPicture load(const QByteArray& b) {
    return picture::loadPicture(reinterpret_cast<const std::byte*>(b.constData()),
                                std::size_t(b.size()));
}

const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0),
           none = qRgba(0, 0, 0, 0);
constexpr quint32 refRed = 0x0000FF, refBlue = 0xFF0000, refGrey = 0x808080;
constexpr quint32 geometric = 0x10000, endCapFlat = 0x200, endCapSquare = 0x100, joinBevel = 0x1000,
                  joinMiter = 0x2000;

EmfBuilder page() {
    return EmfBuilder(QRect(0, 0, 5292, 2646), {1000, 1000}, {264, 264});
}

// Ten device pixels a logical unit: a window of 20 x 10 on the page.
EmfBuilder& magnified(EmfBuilder& b) {
    return b.record(SetMapMode, {8})
        .record(SetWindowExtEx, {20, 10})
        .record(SetViewportExtEx, {200, 100});
}

// An ExtCreatePen in slot 1, selected, with no brush.
EmfBuilder& extPen(EmfBuilder& b, quint32 style, quint32 width, quint32 colour,
                   quint32 brushStyle = 0) {
    return b.record(ExtCreatePen, {1, 0, 0, 0, 0, style, width, brushStyle, colour, 0, 0})
        .record(SelectObject, {1})
        .record(SelectObject, {nullBrush});
}

// The whole page filled blue, then no pen.
EmfBuilder bluePage() {
    EmfBuilder b = page();
    b.record(CreateBrushIndirect, {2, 0, refBlue, 0})
        .record(SelectObject, {2})
        .record(SelectObject, {nullPen})
        .record(Rectangle, {-1, -1, 201, 101});
    return b;
}

// A bitmap's header and bits: 24 bits bottom-up (or top-down), 32 bits with
// alpha as given (premultiplied), or one bit with a black and white table
// (set where the image is white).
struct Dib {
    QByteArray header, bits;
};
Dib dib(const QImage& image, int bitCount, bool topDown = false) {
    Dib d;
    put32(d.header, 40);
    put32(d.header, quint32(image.width()));
    put32(d.header, quint32(topDown ? -image.height() : image.height()));
    put16(d.header, 1);
    put16(d.header, quint16(bitCount));
    for (int i = 0; i < 6; ++i)
        put32(d.header, 0);
    if (bitCount == 1) {
        put32(d.header, 0x000000);
        put32(d.header, 0xFFFFFF);
    }
    const int stride = (image.width() * bitCount + 31) / 32 * 4;
    for (int row = 0; row < image.height(); ++row) {
        const int y = topDown ? row : image.height() - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (bitCount == 1) {
                if ((p & 0xFFFFFF) == 0xFFFFFF)
                    line[x / 8] = char(line[x / 8] | 0x80 >> x % 8);
                continue;
            }
            const int at = x * bitCount / 8;
            line[at] = char(qBlue(p));
            line[at + 1] = char(qGreen(p));
            line[at + 2] = char(qRed(p));
            if (bitCount == 32)
                line[at + 3] = char(qAlpha(p));
        }
        d.bits += line;
    }
    return d;
}

QImage filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// StretchDIBits of the source rectangle onto `to`.
QByteArray stretchDiBits(const QRect& to, const QRect& from, const Dib& d, quint32 rop) {
    const int at = 80;
    return EmfBuilder::words({0, 0, 0, 0, to.x(), to.y(), from.x(), from.y(), from.width(),
                              from.height(), at, d.header.size(), at + d.header.size(),
                              d.bits.size(), 0, rop, to.width(), to.height()}) +
           d.header + d.bits;
}

// The parameters the StretchBlt family shares: destination, `op` (raster
// operation, blend function or colour key), source, an identity source
// transform, usage, bitmap and source size.
QByteArray bltParams(const QRect& to, quint32 op, const QRect& from, const Dib& d) {
    const qint64 at = 8 + 100;
    return EmfBuilder::words(
               {0, 0, 0, 0, to.x(), to.y(), to.width(), to.height(), op, from.x(), from.y()}) +
           EmfBuilder::floats({1, 0, 0, 1, 0, 0}) +
           EmfBuilder::words({0, 0, at, d.header.size(), at + d.header.size(), d.bits.size(),
                              from.width(), from.height()}) +
           d.header + d.bits;
}

QByteArray maskBltParams(const QRect& to, quint32 rop4, const Dib& source, const Dib& mask) {
    const qint64 at = 8 + 120;
    const qint64 maskAt = at + source.header.size() + source.bits.size();
    return EmfBuilder::words({0, 0, 0, 0, to.x(), to.y(), to.width(), to.height(), rop4, 0, 0}) +
           EmfBuilder::floats({1, 0, 0, 1, 0, 0}) +
           EmfBuilder::words({0, 0, at, source.header.size(), at + source.header.size(),
                              source.bits.size(), 0, 0, 0, maskAt, mask.header.size(),
                              maskAt + mask.header.size(), mask.bits.size()}) +
           source.header + source.bits + mask.header + mask.bits;
}

QByteArray plgBltParams(QPoint a, QPoint b, QPoint c, const QRect& from, const Dib& d) {
    const qint64 at = 8 + 132;
    return EmfBuilder::words({0, 0, 0, 0, a.x(), a.y(), b.x(), b.y(), c.x(), c.y(), from.x(),
                              from.y(), from.width(), from.height()}) +
           EmfBuilder::floats({1, 0, 0, 1, 0, 0}) +
           EmfBuilder::words({0, 0, at, d.header.size(), at + d.header.size(), d.bits.size(), 0, 0,
                              0, 0, 0, 0, 0}) +
           d.header + d.bits;
}

// A gradient vertex: position and 16-bit channels.
QByteArray vertex(int x, int y, QRgb c) {
    QByteArray b = EmfBuilder::words({x, y});
    put16(b, quint16(qRed(c) << 8));
    put16(b, quint16(qGreen(c) << 8));
    put16(b, quint16(qBlue(c) << 8));
    put16(b, 0);
    return b;
}

QByteArray gradient(quint32 mode, const QByteArray& vertices, int count,
                    std::initializer_list<qint64> shapes, int shapeCount) {
    return EmfBuilder::words({0, 0, 0, 0, count, shapeCount, mode}) + vertices +
           EmfBuilder::words(shapes);
}

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance &&
           std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace

void EmfDrawingTest::records_draw_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("tolerance");
    {
        // Regions of x 0-100 then 50-150 combined by exclusive or.
        auto region = [](int left, int right) {
            const QByteArray data =
                EmfBuilder::words({32, 1, 1, 16, left, 0, right, 100, left, 0, right, 100});
            return EmfBuilder::words({data.size(), 0}) + data;
        };
        QByteArray copy = region(0, 100), xored = region(50, 150);
        copy[4] = 5;  // RGN_COPY
        xored[4] = 3; // RGN_XOR
        EmfBuilder b = page();
        b.record(ExtSelectClipRgn, copy)
            .record(ExtSelectClipRgn, xored)
            .record(CreateBrushIndirect, {2, 0, refBlue, 0})
            .record(SelectObject, {2})
            .record(SelectObject, {nullPen})
            .record(Rectangle, {-1, -1, 201, 101});
        QTest::newRow("xor clip keeps what one region covers")
            << b.bytes() << QPoint(25, 50) << blue << 0;
        QTest::newRow("xor clip drops the overlap") << b.bytes() << QPoint(75, 50) << none << 0;
        QTest::newRow("xor clip adds the other region")
            << b.bytes() << QPoint(125, 50) << blue << 0;
    }
    {
        EmfBuilder b = page();
        b.record(CreatePen, {1, 5, 10, 0, 0})
            .record(SelectObject, {1})
            .record(SelectObject, {nullBrush})
            .record(Rectangle, {20, 20, 180, 80});
        QTest::newRow("null pen draws no outline") << b.bytes() << QPoint(20, 50) << none << 0;
    }
    {
        EmfBuilder b = page();
        extPen(b, geometric, 10, 0, 1).record(Rectangle, {20, 20, 180, 80});
        QTest::newRow("pen with a hollow brush draws no outline")
            << b.bytes() << QPoint(20, 50) << none << 0;
    }
    {
        // A horizontal line along device row 50 with a pen one unit wide.
        auto line = [](quint32 style) {
            EmfBuilder b = page();
            magnified(b);
            return extPen(b, style, 1, 0).record(MoveToEx, {0, 5}).record(LineTo, {20, 5}).bytes();
        };
        QTest::newRow("cosmetic pen stays one pixel when magnified")
            << line(0) << QPoint(100, 53) << none << 0;
        QTest::newRow("geometric pen widens with the mapping")
            << line(geometric) << QPoint(100, 53) << black << 0;
    }
    {
        // A line 20 pixels wide ending at device x 150.
        auto capped = [](quint32 cap) {
            EmfBuilder b = page();
            magnified(b);
            return extPen(b, geometric | cap, 2, 0)
                .record(MoveToEx, {5, 5})
                .record(LineTo, {15, 5})
                .bytes();
        };
        QTest::newRow("flat cap ends at the end point")
            << capped(endCapFlat) << QPoint(155, 50) << none << 0;
        QTest::newRow("square cap reaches past the end point")
            << capped(endCapSquare) << QPoint(155, 50) << black << 0;
    }
    {
        // A right-angled corner at device 50, 20, the pen 20 pixels wide:
        // only a mitre fills the outer corner.
        auto joined = [](quint32 join) {
            EmfBuilder b = page();
            magnified(b);
            return extPen(b, geometric | join, 2, 0)
                .record(Polyline, {0, 0, 0, 0, 3, 5, 8, 5, 2, 15, 2})
                .bytes();
        };
        QTest::newRow("mitre join fills the corner")
            << joined(joinMiter) << QPoint(42, 12) << black << 0;
        QTest::newRow("bevel join cuts the corner")
            << joined(joinBevel) << QPoint(42, 12) << none << 0;
    }
    {
        // A top-down bitmap of four rows: red, green, blue, white from the
        // top. Its second row from the top is row 1.
        QImage rows(1, 4, QImage::Format_RGB32);
        rows.setPixel(0, 0, red);
        rows.setPixel(0, 1, qRgb(0, 255, 0));
        rows.setPixel(0, 2, blue);
        rows.setPixel(0, 3, qRgb(255, 255, 255));
        EmfBuilder top = page(), bottom = page();
        top.record(StretchDiBits,
                   stretchDiBits({0, 0, 200, 100}, {0, 1, 1, 1}, dib(rows, 24, true), 0xCC0020));
        bottom.record(StretchDiBits,
                      stretchDiBits({0, 0, 200, 100}, {0, 1, 1, 1}, dib(rows, 24), 0xCC0020));
        QTest::newRow("top-down bitmap: source rows from the top")
            << top.bytes() << QPoint(100, 50) << qRgb(0, 255, 0) << 0;
        QTest::newRow("bottom-up bitmap: source rows from the bottom")
            << bottom.bytes() << QPoint(100, 50) << blue << 0;
    }
    {
        EmfBuilder b = bluePage();
        b.record(AlphaBlend,
                 bltParams({0, 0, 200, 100}, 128 << 16, {0, 0, 1, 1}, dib(filled(1, 1, red), 24)));
        QTest::newRow("alpha blend with a constant alpha")
            << b.bytes() << QPoint(100, 50) << qRgb(128, 0, 127) << 2;
    }
    {
        // Premultiplied: half red at half alpha, then a transparent pixel.
        QImage pixels(2, 1, QImage::Format_ARGB32);
        pixels.setPixel(0, 0, qRgba(128, 0, 0, 128));
        pixels.setPixel(1, 0, qRgba(0, 0, 0, 0));
        EmfBuilder b = bluePage();
        b.record(AlphaBlend,
                 bltParams({0, 0, 200, 100}, 255u << 16 | 1u << 24, {0, 0, 2, 1}, dib(pixels, 32)));
        const QByteArray bytes = b.bytes();
        QTest::newRow("alpha blend with the source's alpha, half")
            << bytes << QPoint(50, 50) << qRgb(128, 0, 127) << 2;
        QTest::newRow("alpha blend with the source's alpha, clear")
            << bytes << QPoint(150, 50) << blue << 0;
    }
    {
        QImage pixels = filled(2, 1, red);
        pixels.setPixel(1, 0, qRgb(255, 255, 255));
        EmfBuilder b = bluePage();
        b.record(TransparentBlt,
                 bltParams({0, 0, 200, 100}, 0xFFFFFF, {0, 0, 2, 1}, dib(pixels, 24)));
        QTest::newRow("transparent blt draws the other colours")
            << b.bytes() << QPoint(50, 50) << red << 0;
        QTest::newRow("transparent blt leaves out its colour")
            << b.bytes() << QPoint(150, 50) << blue << 0;
    }
    {
        // Red through a mask set on its left half; the clear half keeps the
        // destination.
        QImage mask = filled(20, 10, black);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                mask.setPixel(x, y, qRgb(255, 255, 255));
        // Red through the mask onto blue, by a quaternary raster operation.
        const auto masking = [&](quint32 rop4) {
            EmfBuilder b = bluePage();
            b.record(MaskBlt, maskBltParams({0, 0, 20, 10}, rop4, dib(filled(20, 10, red), 24),
                                            dib(mask, 1)));
            return b.bytes();
        };
        const QByteArray copyKeep = masking(0xAACC0020), andCopy = masking(0xCC8800C6),
                         copyXor = masking(0x66CC0020);
        QTest::newRow("mask blt copies where the mask is set")
            << copyKeep << QPoint(5, 5) << red << 0;
        QTest::newRow("mask blt keeps the rest") << copyKeep << QPoint(15, 5) << blue << 0;
        // Other halves: red AND blue is black, red XOR blue magenta.
        QTest::newRow("mask blt ands where the mask is set")
            << andCopy << QPoint(5, 5) << black << 0;
        QTest::newRow("mask blt copies where the mask is clear")
            << andCopy << QPoint(15, 5) << red << 0;
        QTest::newRow("mask blt xors where the mask is clear")
            << copyXor << QPoint(15, 5) << qRgb(255, 0, 255) << 0;
        // Halves that do not read the source: whiteness where the mask is
        // clear, blackness where it is set.
        const QByteArray copyWhite = masking(0xFFCC0020), blackCopy = masking(0xCC000042);
        QTest::newRow("mask blt copies where set, whitens where clear (set)")
            << copyWhite << QPoint(5, 5) << red << 0;
        QTest::newRow("mask blt copies where set, whitens where clear (clear)")
            << copyWhite << QPoint(15, 5) << qRgb(255, 255, 255) << 0;
        QTest::newRow("mask blt blackens where set, copies where clear (set)")
            << blackCopy << QPoint(5, 5) << black << 0;
        QTest::newRow("mask blt blackens where set, copies where clear (clear)")
            << blackCopy << QPoint(15, 5) << red << 0;
    }
    {
        // An 8 x 8 pattern, its four left columns set. A monochrome brush
        // takes the colours of the state it fills with (text for clear bits,
        // background for set ones, whatever the background mode); a DIB
        // brush keeps its table's.
        QImage halves = filled(8, 8, black);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x)
                halves.setPixel(x, y, qRgb(255, 255, 255));
        const Dib bits = dib(halves, 1);
        const QByteArray noTable = bits.header.left(40);
        auto filledWith = [](EmfBuilder b) {
            return b.record(SelectObject, {2})
                .record(SelectObject, {nullPen})
                .record(SetTextColor, {refRed})
                .record(SetBkColor, {refBlue})
                .record(SetBkMode, {1})
                .record(Rectangle, {-1, -1, 201, 101})
                .bytes();
        };
        EmfBuilder mono = page();
        mono.record(SetTextColor, {refGrey})
            .record(CreateMonoBrush, EmfBuilder::words({2, 2, 32, noTable.size(),
                                                        32 + noTable.size(), bits.bits.size()}) +
                                         noTable + bits.bits);
        const QByteArray monoBytes = filledWith(mono);
        QTest::newRow("mono brush: clear bits in the text colour of the fill")
            << monoBytes << QPoint(5, 1) << red << 0;
        QTest::newRow("mono brush: set bits in its background colour")
            << monoBytes << QPoint(1, 1) << blue << 0;
        EmfBuilder table = page();
        table.record(CreateDibPatternBrushPt,
                     EmfBuilder::words({2, 0, 32, bits.header.size(), 32 + bits.header.size(),
                                        bits.bits.size()}) +
                         bits.header + bits.bits);
        QTest::newRow("one-bit dib brush keeps its table's colours")
            << filledWith(table) << QPoint(5, 1) << black << 0;
    }
    {
        // A red square turned into a diamond.
        EmfBuilder b = page();
        b.record(PlgBlt, plgBltParams({100, 10}, {190, 50}, {10, 50}, {0, 0, 4, 4},
                                      dib(filled(4, 4, red), 24)));
        QTest::newRow("plg blt fills its parallelogram")
            << b.bytes() << QPoint(100, 50) << red << 0;
        QTest::newRow("plg blt leaves the corners") << b.bytes() << QPoint(20, 15) << none << 0;
    }
    {
        const QByteArray corners = vertex(0, 0, red) + vertex(200, 100, blue);
        EmfBuilder across = page(), down = page();
        across.record(GradientFill, gradient(0, corners, 2, {0, 1}, 1));
        down.record(GradientFill, gradient(1, corners, 2, {0, 1}, 1));
        QTest::newRow("horizontal gradient, left") << across.bytes() << QPoint(1, 90) << red << 4;
        QTest::newRow("horizontal gradient, middle")
            << across.bytes() << QPoint(100, 90) << qRgb(128, 0, 128) << 4;
        QTest::newRow("vertical gradient, top") << down.bytes() << QPoint(190, 1) << red << 6;
        QTest::newRow("vertical gradient, middle")
            << down.bytes() << QPoint(190, 50) << qRgb(128, 0, 128) << 4;
        EmfBuilder triangle = page();
        triangle.record(
            GradientFill,
            gradient(2, vertex(0, 0, red) + vertex(198, 0, qRgb(0, 255, 0)) + vertex(0, 99, blue),
                     3, {0, 1, 2}, 1));
        QTest::newRow("triangle gradient blends its corners")
            << triangle.bytes() << QPoint(66, 33) << qRgb(85, 85, 85) << 6;
        QTest::newRow("triangle gradient stays inside")
            << triangle.bytes() << QPoint(190, 90) << none << 0;
    }
    {
        // Bitmaps shorter than their headers say draw what they hold, as
        // GDI does. An 8-bit bitmap whose header implies 256 colours but
        // holds 100 (index 5 red): index 200 reads as black.
        Dib shortTable;
        put32(shortTable.header, 40);
        put32(shortTable.header, 2);
        put32(shortTable.header, 1);
        put16(shortTable.header, 1);
        put16(shortTable.header, 8);
        for (int i = 0; i < 6; ++i)
            put32(shortTable.header, 0); // biClrUsed 0
        for (int i = 0; i < 100; ++i)
            put32(shortTable.header, i == 5 ? 0xFF0000 : 0x00FF00);
        shortTable.bits = QByteArray::fromHex("05C80000");
        EmfBuilder table = bluePage();
        table.record(StretchDiBits,
                     stretchDiBits({0, 0, 200, 100}, {0, 0, 2, 1}, shortTable, 0xCC0020));
        QTest::newRow("short colour table: entries held")
            << table.bytes() << QPoint(50, 50) << red << 0;
        QTest::newRow("short colour table: entries past it are black")
            << table.bytes() << QPoint(150, 50) << black << 0;
        // Four rows bottom-up with bits for the lower two only.
        Dib shortRows = dib(filled(1, 4, red), 24);
        shortRows.bits.chop(8);
        EmfBuilder rows = bluePage();
        rows.record(StretchDiBits,
                    stretchDiBits({0, 0, 200, 100}, {0, 0, 1, 4}, shortRows, 0xCC0020));
        QTest::newRow("short bits: the rows held are drawn")
            << rows.bytes() << QPoint(100, 80) << red << 0;
        QTest::newRow("short bits: the rows missing are not")
            << rows.bytes() << QPoint(100, 20) << blue << 0;
    }
    {
        // A one-pixel black frame round x 50-150, y 20-80 on the white page,
        // then a red flood fill from `start` (clipped to x < `clipRight`).
        auto flood = [](QPoint start, quint32 colour, quint32 kind, int clipRight = 200) {
            EmfBuilder b = page();
            b.record(CreatePen, {1, 0, 0, 0, 0})
                .record(SelectObject, {1})
                .record(SelectObject, {nullBrush})
                .record(Rectangle, {50, 20, 150, 80})
                .record(CreateBrushIndirect, {2, 0, refRed, 0})
                .record(SelectObject, {2})
                .record(IntersectClipRect, {0, 0, clipRight, 100})
                .record(ExtFloodFill, {start.x(), start.y(), colour, kind});
            return b.bytes();
        };
        const QByteArray border = flood({100, 50}, 0, 0), surface = flood({100, 50}, 0xFFFFFF, 1);
        QTest::newRow("border fill covers the inside") << border << QPoint(51, 21) << red << 0;
        QTest::newRow("border fill keeps the border") << border << QPoint(149, 50) << black << 0;
        QTest::newRow("border fill stops at the border") << border << QPoint(40, 50) << none << 0;
        QTest::newRow("surface fill covers the surface") << surface << QPoint(148, 78) << red << 0;
        QTest::newRow("surface fill keeps the rest") << surface << QPoint(149, 50) << black << 0;
        QTest::newRow("surface fill stops at another colour")
            << surface << QPoint(160, 50) << none << 0;
        QTest::newRow("border fill from the border colour does nothing")
            << flood({150, 50}, 0, 0) << QPoint(100, 50) << none << 0;
        QTest::newRow("surface fill from another colour does nothing")
            << flood({100, 50}, refBlue, 1) << QPoint(100, 50) << none << 0;
        const QByteArray clipped = flood({60, 50}, 0, 0, 100);
        QTest::newRow("flood fill inside the clip") << clipped << QPoint(99, 50) << red << 0;
        QTest::newRow("flood fill stops at the clip") << clipped << QPoint(101, 50) << none << 0;
        QTest::newRow("flood fill from outside the clip does nothing")
            << flood({120, 50}, 0, 0, 100) << QPoint(60, 50) << none << 0;
    }
    for (const auto& [format, compression] : {std::pair{"JPG", 4}, std::pair{"PNG", 5}}) {
        // BI_JPEG and BI_PNG: the bits are a whole file of that kind.
        Dib embedded = dib(filled(2, 2, red), 24);
        embedded.header[16] = char(compression);
        embedded.bits = fixtures::encodeWithQt(filled(2, 2, red), format);
        EmfBuilder b = bluePage();
        b.record(StretchDiBits, stretchDiBits({0, 0, 200, 100}, {0, 0, 2, 2}, embedded, 0xCC0020));
        QTest::newRow(qPrintable(QString("%1 bitmap inside a DIB").arg(format)))
            << b.bytes() << QPoint(100, 50) << red << 24;
        // A header that claims another size leaves that bitmap out.
        embedded.header[4] = char(200);
        EmfBuilder claimed = bluePage();
        claimed.record(StretchDiBits,
                       stretchDiBits({0, 0, 200, 100}, {0, 0, 2, 2}, embedded, 0xCC0020));
        QTest::newRow(
            qPrintable(QString("%1 bitmap of another size than its header's").arg(format)))
            << claimed.bytes() << QPoint(100, 50) << blue << 0;
    }
}

void EmfDrawingTest::records_draw() {
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    QFETCH(int, tolerance);
    const QImage image = load(bytes).rendered();
    QVERIFY2(near(image.pixel(at), colour, tolerance),
             qPrintable(QString("%1 for %2").arg(image.pixel(at), 8, 16).arg(colour, 8, 16)));
}

// A geometric pen narrower than a pixel draws one pixel of its own colour.
void EmfDrawingTest::thin_grey_pen_stays_one_grey_pixel() {
    EmfBuilder b = page();
    extPen(b, geometric, 1, refGrey).record(MoveToEx, {0, 50}).record(LineTo, {200, 50});
    const QImage image = load(b.bytes()).rendered();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb p = image.pixel(100, y);
        if (qAlpha(p) == 0)
            continue;
        ++inked;
        QVERIFY2(near(p, qRgb(128, 128, 128), 1), qPrintable(QString::number(p, 16)));
    }
    QCOMPARE(inked, 1);
}

void EmfDrawingTest::hatch_diagonals_fall_and_rise_as_documented_data() {
    QTest::addColumn<quint32>("hatch");
    QTest::addColumn<int>("falling"); // +1: lines fall from left to right (\), -1: rise (/)
    QTest::newRow("forward diagonal falls") << 2u << 1;
    QTest::newRow("backward diagonal rises") << 3u << -1;
}

// Inked pixels continue down-right on a falling hatch, up-right on a rising one.
void EmfDrawingTest::hatch_diagonals_fall_and_rise_as_documented() {
    QFETCH(quint32, hatch);
    QFETCH(int, falling);
    EmfBuilder b = page();
    b.record(CreateBrushIndirect, {1, 2, 0, hatch})
        .record(SelectObject, {1})
        .record(SelectObject, {nullPen})
        .record(SetBkMode, {1})
        .record(Rectangle, {10, 10, 190, 90});
    const QImage image = load(b.bytes()).rendered();
    auto inked = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 128; };
    int down = 0, up = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 170; ++x)
            if (inked(x, y)) {
                down += inked(x + 1, y + 1);
                up += inked(x + 1, y - 1);
            }
    QVERIFY2(falling > 0 ? down > 4 * up : up > 4 * down,
             qPrintable(QString("down %1, up %2").arg(down).arg(up)));
}

// EMR_SETBRUSHORGEX moves where hatches start: three pixels down moves
// each horizontal hatch line three rows down.
void EmfDrawingTest::brush_origin_moves_the_hatch() {
    auto lines = [](int originY) {
        EmfBuilder b = page();
        b.record(SetBrushOrgEx, {0, originY})
            .record(CreateBrushIndirect, {1, 2, 0, 0})
            .record(SelectObject, {1})
            .record(SelectObject, {nullPen})
            .record(SetBkMode, {1})
            .record(Rectangle, {10, 10, 190, 90});
        const QImage image = load(b.bytes()).rendered();
        QList<int> rows;
        for (int y = 20; y < 80; ++y)
            if (qAlpha(image.pixel(100, y)) > 128)
                rows << y;
        return rows;
    };
    const QList<int> at = lines(0), moved = lines(3);
    QVERIFY(!at.isEmpty());
    QList<int> expected;
    for (int y : at)
        if (y + 3 < 80)
            expected << y + 3;
    for (int y : moved)
        QVERIFY2(y < 23 || expected.contains(y), qPrintable(QString::number(y)));
    QVERIFY(!moved.isEmpty() && moved != at);
}

// A flood fill with a hatch draws it in the same phase as a fill of the
// whole page, from the brush origin.
void EmfDrawingTest::flood_fill_hatches_as_a_fill_does() {
    auto hatched = [](int originX, bool flood) {
        EmfBuilder b = page();
        b.record(SetBrushOrgEx, {originX, 0})
            .record(SetBkMode, {1})
            .record(CreateBrushIndirect, {2, 2, refBlue, 5}) // diagonal cross
            .record(CreatePen, {1, 0, 0, 0, 0});
        if (flood)
            b.record(SelectObject, {1})
                .record(SelectObject, {nullBrush})
                .record(Rectangle, {50, 20, 150, 80})
                .record(SelectObject, {2})
                .record(ExtFloodFill, {100, 50, 0, 0});
        else
            b.record(SelectObject, {2})
                .record(SelectObject, {nullPen})
                .record(Rectangle, {-1, -1, 201, 101});
        return load(b.bytes()).rendered().copy(60, 30, 80, 40);
    };
    for (int originX : {0, 3}) {
        const QImage flooded = hatched(originX, true);
        QCOMPARE(flooded, hatched(originX, false));
        QVERIFY(flooded != hatched(3 - originX, false));
    }
}

void EmfDrawingTest::only_halftone_stretching_blends_pixels_data() {
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<bool>("blends");
    QTest::newRow("black on white picks pixels") << 1u << false;
    QTest::newRow("colour on colour picks pixels") << 3u << false;
    QTest::newRow("halftone blends") << 4u << true;
}

// A black and a white pixel stretched over the page: blending shows greys
// between them.
void EmfDrawingTest::only_halftone_stretching_blends_pixels() {
    QFETCH(quint32, mode);
    QFETCH(bool, blends);
    QImage pixels = filled(2, 1, black);
    pixels.setPixel(1, 0, qRgb(255, 255, 255));
    EmfBuilder b = page();
    b.record(SetStretchBltMode, {mode})
        .record(StretchDiBits,
                stretchDiBits({0, 0, 200, 100}, {0, 0, 2, 1}, dib(pixels, 24), 0xCC0020));
    const QImage image = load(b.bytes()).rendered();
    QSet<QRgb> colours;
    for (int x = 5; x < 190; ++x) // away from the page's antialiased edge
        colours.insert(image.pixel(x, 50));
    QCOMPARE(colours.size() > 2, blends);
}
