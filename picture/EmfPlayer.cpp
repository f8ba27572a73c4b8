// Enhanced metafiles played onto a transparent image at their frame's size at
// 96 dots per inch. The common drawing records are played (shapes, lines,
// pens and brushes, mapping, paths); others, text and bitmaps among them, are
// skipped. A record that runs past the end, or a missing end record, is damage.
#include "picture/Decoders.h"

#include "picture/ByteReader.h"
#include "picture/MetafileCanvas.h"
#include "rtl/Exception.h"

#include <bit>
#include <cmath>

namespace picture::detail {

namespace {

using bytes::i16;
using bytes::i32;
using bytes::u32;


QRectF boxAt(Content r, std::size_t at) {
    return QRectF(QPointF(i32(r, at), i32(r, at + 4)), QPointF(i32(r, at + 8), i32(r, at + 12)));
}

QPointF pointAt(Content r, std::size_t at) {
    return QPointF(i32(r, at), i32(r, at + 4));
}

float floatAt(Content r, std::size_t at) {
    return std::bit_cast<float>(u32(r, at));
}

// `count` points from `at`, 32-bit (wide) or 16-bit coordinates.
QPolygonF pointsAt(Content r, std::size_t at, std::size_t count, bool wide) {
    const std::size_t step = wide ? 8 : 4;
    if (count > (r.size() - std::min(at, r.size())) / step)
        failMetafile();
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i, at += step)
        points.append(wide ? pointAt(r, at) : QPointF(i16(r, at), i16(r, at + 2)));
    return points;
}

std::vector<QPolygonF> polyPolygonAt(Content r, bool wide) {
    if (r.size() < 32)
        failMetafile();
    const std::size_t polys = u32(r, 24);
    if (polys > (r.size() - 32) / 4)
        failMetafile();
    std::vector<QPolygonF> result;
    std::size_t at = 32 + 4 * polys;
    for (std::size_t i = 0; i < polys; ++i) {
        const std::size_t count = u32(r, 32 + 4 * i);
        result.push_back(pointsAt(r, at, count, wide));
        at += count * (wide ? 8 : 4);
    }
    return result;
}

QTransform xformAt(Content r, std::size_t at) {
    return QTransform(floatAt(r, at), floatAt(r, at + 4), floatAt(r, at + 8), floatAt(r, at + 12),
                      floatAt(r, at + 16), floatAt(r, at + 20));
}

// Record types played; the rest are skipped.
enum Record : std::uint32_t {
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    Eof = 14,
    SetMapMode = 17,
    SetPolyFillMode = 19,
    MoveToEx = 27,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    CreatePalette = 49,
    LineTo = 54,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    ExtCreateFontIndirectW = 82,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
};

// The points of a poly record: bounds, count at 24, points from 28.
QPolygonF polyPoints(Content r, bool wide) {
    if (r.size() < 28)
        failMetafile();
    return pointsAt(r, 28, u32(r, 24), wide);
}

void modifyWorld(MetafileCanvas& canvas, const QTransform& x, std::uint32_t mode) {
    switch (mode) {
    case 1: // identity
        canvas.setWorldTransform(QTransform());
        break;
    case 2: // left multiply
        canvas.setWorldTransform(x * canvas.worldTransform());
        break;
    case 3: // right multiply
        canvas.setWorldTransform(canvas.worldTransform() * x);
        break;
    case 4: // set
        canvas.setWorldTransform(x);
        break;
    default:
        break;
    }
}

// Plays one record; false for the end record.
bool play(MetafileCanvas& canvas, std::uint32_t type, Content r) {
    auto need = [&](std::size_t n) {
        if (r.size() < n)
            failMetafile();
    };
    switch (type) {
    case Eof:
        return false;
    case PolyBezier:
    case PolyBezier16:
        canvas.bezier(polyPoints(r, type == PolyBezier), false);
        break;
    case PolyBezierTo:
    case PolyBezierTo16:
        canvas.bezier(polyPoints(r, type == PolyBezierTo), true);
        break;
    case Polygon:
    case Polygon16:
        canvas.polygon(polyPoints(r, type == Polygon));
        break;
    case Polyline:
    case Polyline16:
        canvas.polyline(polyPoints(r, type == Polyline));
        break;
    case PolylineTo:
    case PolylineTo16:
        canvas.polylineTo(polyPoints(r, type == PolylineTo));
        break;
    case PolyPolyline:
    case PolyPolyline16:
        for (const QPolygonF& p : polyPolygonAt(r, type == PolyPolyline))
            canvas.polyline(p);
        break;
    case PolyPolygon:
    case PolyPolygon16:
        canvas.polyPolygon(polyPolygonAt(r, type == PolyPolygon));
        break;
    case SetWindowExtEx:
        need(16);
        canvas.setWindowExt(QSizeF(i32(r, 8), i32(r, 12)));
        break;
    case SetWindowOrgEx:
        need(16);
        canvas.setWindowOrg(pointAt(r, 8));
        break;
    case SetViewportExtEx:
        need(16);
        canvas.setViewportExt(QSizeF(i32(r, 8), i32(r, 12)));
        break;
    case SetViewportOrgEx:
        need(16);
        canvas.setViewportOrg(pointAt(r, 8));
        break;
    case SetMapMode:
        need(12);
        canvas.setMapMode(u32(r, 8));
        break;
    case SetPolyFillMode:
        need(12);
        canvas.setWindingFill(u32(r, 8) == 2);
        break;
    case MoveToEx:
        need(16);
        canvas.moveTo(pointAt(r, 8));
        break;
    case LineTo:
        need(16);
        canvas.lineTo(pointAt(r, 8));
        break;
    case SaveDc:
        canvas.saveState();
        break;
    case RestoreDc:
        need(12);
        canvas.restoreState(i32(r, 8));
        break;
    case SetWorldTransform:
        need(32);
        canvas.setWorldTransform(xformAt(r, 8));
        break;
    case ModifyWorldTransform:
        need(36);
        modifyWorld(canvas, xformAt(r, 8), u32(r, 32));
        break;
    case SelectObject: {
        need(12);
        // The high bit marks a stock object.
        const std::uint32_t index = u32(r, 8);
        if (index & 0x80000000u)
            canvas.selectStockObject(index & 0x7FFFFFFFu);
        else
            canvas.selectObject(index);
        break;
    }
    case CreatePen: // index, style, width (x, y), colour
        need(28);
        canvas.createPen(u32(r, 8), u32(r, 12), i32(r, 16), u32(r, 24));
        break;
    case ExtCreatePen: // index, bitmap offsets and sizes, style, width, brush style, colour
        need(44);
        canvas.createPen(u32(r, 8), u32(r, 28), u32(r, 32), u32(r, 40));
        break;
    case CreateBrushIndirect: // index, style, colour, hatch
        need(24);
        canvas.createBrush(u32(r, 8), u32(r, 12), u32(r, 16), u32(r, 20));
        break;
    case CreatePalette:
    case ExtCreateFontIndirectW:
    case CreateMonoBrush:
    case CreateDibPatternBrushPt:
        need(12);
        canvas.createPlaceholder(u32(r, 8));
        break;
    case DeleteObject:
        need(12);
        canvas.deleteObject(u32(r, 8));
        break;
    case Ellipse:
        need(24);
        canvas.ellipse(boxAt(r, 8));
        break;
    case Rectangle:
        need(24);
        canvas.rectangle(boxAt(r, 8));
        break;
    case RoundRect:
        need(32);
        canvas.roundRectangle(boxAt(r, 8), QSizeF(i32(r, 24), i32(r, 28)));
        break;
    case BeginPath:
        canvas.beginPath();
        break;
    case EndPath:
        canvas.endPath();
        break;
    case CloseFigure:
        canvas.closeFigure();
        break;
    case FillPath:
        canvas.fillPath();
        break;
    case StrokeAndFillPath:
        canvas.strokeAndFillPath();
        break;
    case StrokePath:
        canvas.strokePath();
        break;
    default:
        break;
    }
    return true;
}

} // namespace

QImage decodeEmf(Content c) {
    const std::uint32_t headerSize = u32(c, 4);
    if (headerSize < 88 || headerSize > c.size())
        failMetafile();
    const QRectF bounds = boxAt(c, 8);
    const QRectF frame = boxAt(c, 24); // hundredths of a millimetre
    const double deviceWidth = i32(c, 72), deviceHeight = i32(c, 76);
    const double mmWidth = i32(c, 80), mmHeight = i32(c, 84);

    long long width = std::llround(frame.width() * 96 / 2540);
    long long height = std::llround(frame.height() * 96 / 2540);
    QRectF deviceFrame(bounds.topLeft(), bounds.size() + QSizeF(1, 1));
    if (width > 0 && height > 0 && deviceWidth > 0 && deviceHeight > 0 && mmWidth > 0 &&
        mmHeight > 0) {
        const double sx = deviceWidth / (mmWidth * 100), sy = deviceHeight / (mmHeight * 100);
        deviceFrame =
            QRectF(frame.left() * sx, frame.top() * sy, frame.width() * sx, frame.height() * sy);
    } else {
        width = std::llround(deviceFrame.width());
        height = std::llround(deviceFrame.height());
    }
    checkSize(width, height, badMetafile);
    if (deviceFrame.width() <= 0 || deviceFrame.height() <= 0)
        failMetafile();

    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw rtl::EInvalidGraphic("Out of memory");
    image.fill(Qt::transparent);
    {
        const QTransform deviceToImage =
            QTransform::fromTranslate(-deviceFrame.left(), -deviceFrame.top()) *
            QTransform::fromScale(double(width) / deviceFrame.width(),
                                  double(height) / deviceFrame.height());
        MetafileCanvas canvas(image, deviceToImage);
        std::size_t pos = headerSize;
        for (;;) {
            if (c.size() - pos < 8)
                failMetafile(); // no end record
            const std::uint32_t type = u32(c, pos), size = u32(c, pos + 4);
            if (size < 8 || size % 4 != 0 || size > c.size() - pos)
                failMetafile();
            if (!play(canvas, type, c.subspan(pos, size)))
                break;
            pos += size;
        }
    }
    return image;
}

} // namespace picture::detail
