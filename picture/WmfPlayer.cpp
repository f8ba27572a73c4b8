// Placeable metafiles played onto a transparent image whose size is the
// bounding box at the file's units per inch, shown at 96 dots per inch. The
// common drawing records are played; others are skipped, except that every
// object-creating record takes its slot so later indexes stay right.
#include "picture/Decoders.h"

#include "picture/ByteReader.h"
#include "picture/MetafileCanvas.h"
#include "rtl/Exception.h"

#include <cmath>

namespace picture::detail {

namespace {

using bytes::i16;
using bytes::u16;
using bytes::u32;


// The parameters of one record: 16-bit words after the size and function.
class Params {
public:
    explicit Params(Content record) : r_(record.subspan(6)) {}
    std::size_t count() const noexcept { return r_.size() / 2; }
    void need(std::size_t n) const {
        if (count() < n)
            failMetafile();
    }
    double operator[](std::size_t i) const { return i16(r_, 2 * i); }
    std::uint16_t word(std::size_t i) const { return u16(r_, 2 * i); }
    std::uint32_t dword(std::size_t i) const { return word(i) | std::uint32_t(word(i + 1)) << 16; }
    // `n` points (x, y) from word `at`.
    QPolygonF points(std::size_t at, std::size_t n) const {
        need(at + 2 * n);
        QPolygonF result;
        result.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            result.append(QPointF((*this)[at + 2 * i], (*this)[at + 2 * i + 1]));
        return result;
    }
    // Rectangles are stored bottom, right, top, left from word `at`.
    QRectF box(std::size_t at) const {
        need(at + 4);
        return QRectF(QPointF((*this)[at + 3], (*this)[at + 2]),
                      QPointF((*this)[at + 1], (*this)[at]));
    }

private:
    Content r_;
};

// Record functions played; the rest are skipped.
enum Function : std::uint16_t {
    Eof = 0x0000,
    SetPolyFillMode = 0x0106,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    Rectangle = 0x041B,
    Ellipse = 0x0418,
    RoundRect = 0x061C,
    Polygon = 0x0324,
    Polyline = 0x0325,
    PolyPolygon = 0x0538,
    SaveDc = 0x001E,
    RestoreDc = 0x0127,
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
    CreatePenIndirect = 0x02FA,
    CreateBrushIndirect = 0x02FC,
    CreatePalette = 0x00F7,
    CreatePatternBrush = 0x01F9,
    CreateFontIndirect = 0x02FB,
    CreateRegion = 0x06FF,
    DibCreatePatternBrush = 0x0142,
};

// Plays one record; false for the end record.
bool play(MetafileCanvas& canvas, std::uint16_t function, const Params& p) {
    switch (function) {
    case Eof:
        return false;
    case SetPolyFillMode:
        p.need(1);
        canvas.setWindingFill(p.word(0) == 2);
        break;
    case SetWindowOrg:
        p.need(2);
        canvas.setWindowOrg(QPointF(p[1], p[0]));
        break;
    case SetWindowExt:
        p.need(2);
        canvas.setWindowExt(QSizeF(p[1], p[0]));
        break;
    case LineTo:
        p.need(2);
        canvas.lineTo(QPointF(p[1], p[0]));
        break;
    case MoveTo:
        p.need(2);
        canvas.moveTo(QPointF(p[1], p[0]));
        break;
    case Rectangle:
        canvas.rectangle(p.box(0));
        break;
    case Ellipse:
        canvas.ellipse(p.box(0));
        break;
    case RoundRect:
        p.need(6);
        canvas.roundRectangle(p.box(2), QSizeF(p[1], p[0]));
        break;
    case Polygon:
        p.need(1);
        canvas.polygon(p.points(1, p.word(0)));
        break;
    case Polyline:
        p.need(1);
        canvas.polyline(p.points(1, p.word(0)));
        break;
    case PolyPolygon: { // count, the points of each, then all points
        p.need(1);
        const std::size_t polys = p.word(0);
        p.need(1 + polys);
        std::vector<QPolygonF> polygons;
        std::size_t at = 1 + polys;
        for (std::size_t i = 0; i < polys; ++i) {
            polygons.push_back(p.points(at, p.word(1 + i)));
            at += 2 * std::size_t(p.word(1 + i));
        }
        canvas.polyPolygon(polygons);
        break;
    }
    case SaveDc:
        canvas.saveState();
        break;
    case RestoreDc:
        p.need(1);
        canvas.restoreState(int(p[0]));
        break;
    case SelectObject:
        p.need(1);
        canvas.selectObject(p.word(0));
        break;
    case DeleteObject:
        p.need(1);
        canvas.deleteObject(p.word(0));
        break;
    case CreatePenIndirect: // style, width (x, y), colour
        p.need(5);
        canvas.createPen(canvas.firstFreeSlot(), p.word(0), p[1], p.dword(3));
        break;
    case CreateBrushIndirect: // style, colour, hatch
        p.need(4);
        canvas.createBrush(canvas.firstFreeSlot(), p.word(0), p.dword(1), p.word(3));
        break;
    case CreatePalette:
    case CreatePatternBrush:
    case CreateFontIndirect:
    case CreateRegion:
    case DibCreatePatternBrush:
        canvas.createPlaceholder(canvas.firstFreeSlot());
        break;
    default:
        break; // map mode and viewport: the bounding box decides the mapping
    }
    return true;
}

} // namespace

QImage decodeWmf(Content c) {
    const double left = i16(c, 6), top = i16(c, 8), right = i16(c, 10), bottom = i16(c, 12);
    const int unitsPerInch = u16(c, 14);
    if (unitsPerInch == 0)
        failMetafile();
    const long long width = std::llround(std::abs(right - left) * 96.0 / unitsPerInch);
    const long long height = std::llround(std::abs(bottom - top) * 96.0 / unitsPerInch);
    checkSize(width, height, badMetafile);
    if (c.size() < 22 + 18)
        failMetafile();
    const std::size_t headerWords = u16(c, 22 + 2);
    if (headerWords < 9 || 22 + 2 * headerWords > c.size())
        failMetafile();

    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw rtl::EInvalidGraphic("Out of memory");
    image.fill(Qt::transparent);
    {
        MetafileCanvas canvas(image, QTransform());
        canvas.setMapMode(8); // anisotropic: the window fills the image
        canvas.setWindowOrg(QPointF(left, top));
        canvas.setWindowExt(QSizeF(right - left, bottom - top));
        canvas.setViewportExt(QSizeF(double(width), double(height)));
        std::size_t pos = 22 + 2 * headerWords;
        for (;;) {
            if (c.size() - pos < 6)
                failMetafile(); // no end record
            const std::uint64_t size = 2ull * u32(c, pos);
            if (size < 6 || size > c.size() - pos)
                failMetafile();
            if (!play(canvas, u16(c, pos + 4), Params(c.subspan(pos, std::size_t(size)))))
                break;
            pos += std::size_t(size);
        }
    }
    return image;
}

} // namespace picture::detail
