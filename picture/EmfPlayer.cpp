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

constexpr const char* badMetafile = "メタファイルが無効です";

[[noreturn]] void fail() { throw rtl::EInvalidGraphic(badMetafile); }

QRectF boxAt(Content r, std::size_t at) {
    return QRectF(QPointF(i32(r, at), i32(r, at + 4)), QPointF(i32(r, at + 8), i32(r, at + 12)));
}

QPointF pointAt(Content r, std::size_t at) { return QPointF(i32(r, at), i32(r, at + 4)); }

float floatAt(Content r, std::size_t at) { return std::bit_cast<float>(u32(r, at)); }

// `count` points from `at`, 32-bit (wide) or 16-bit coordinates.
QPolygonF pointsAt(Content r, std::size_t at, std::size_t count, bool wide) {
    const std::size_t step = wide ? 8 : 4;
    if (count > (r.size() - std::min(at, r.size())) / step)
        fail();
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i, at += step)
        points.append(wide ? pointAt(r, at) : QPointF(i16(r, at), i16(r, at + 2)));
    return points;
}

std::vector<QPolygonF> polyPolygonAt(Content r, bool wide) {
    if (r.size() < 32)
        fail();
    const std::size_t polys = u32(r, 24);
    if (polys > (r.size() - 32) / 4)
        fail();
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
    return QTransform(floatAt(r, at), floatAt(r, at + 4), floatAt(r, at + 8),
                      floatAt(r, at + 12), floatAt(r, at + 16), floatAt(r, at + 20));
}

// Plays one record; false for the end record.
bool play(MetafileCanvas& canvas, std::uint32_t type, Content r) {
    // Every record below reads at most its fixed fields from offset 8.
    static constexpr std::size_t fixedSize[] = {
        0, 0, 28, 28, 28, 28, 28, 32, 32, 16, 16, 16, 16, 0, 8, 0, 0, 12, 12, 12};
    if (type < std::size(fixedSize) && r.size() < fixedSize[type])
        fail();
    switch (type) {
    case 2: canvas.bezier(pointsAt(r, 28, u32(r, 24), true), false); break;      // POLYBEZIER
    case 3: canvas.polygon(pointsAt(r, 28, u32(r, 24), true)); break;            // POLYGON
    case 4: canvas.polyline(pointsAt(r, 28, u32(r, 24), true)); break;           // POLYLINE
    case 5: canvas.bezier(pointsAt(r, 28, u32(r, 24), true), true); break;       // POLYBEZIERTO
    case 6: canvas.polylineTo(pointsAt(r, 28, u32(r, 24), true)); break;         // POLYLINETO
    case 7:                                                                      // POLYPOLYLINE
        for (const QPolygonF& p : polyPolygonAt(r, true))
            canvas.polyline(p);
        break;
    case 8: canvas.polyPolygon(polyPolygonAt(r, true)); break; // POLYPOLYGON
    case 9: canvas.setWindowExt(QSizeF(i32(r, 8), i32(r, 12))); break;
    case 10: canvas.setWindowOrg(pointAt(r, 8)); break;
    case 11: canvas.setViewportExt(QSizeF(i32(r, 8), i32(r, 12))); break;
    case 12: canvas.setViewportOrg(pointAt(r, 8)); break;
    case 14: return false; // EOF
    case 17: canvas.setMapMode(u32(r, 8)); break;
    case 19: canvas.setWindingFill(u32(r, 8) == 2); break;
    default: break;
    }
    if (type < std::size(fixedSize))
        return true;
    auto need = [&](std::size_t n) {
        if (r.size() < n)
            fail();
    };
    switch (type) {
    case 27: need(16); canvas.moveTo(pointAt(r, 8)); break;                // MOVETOEX
    case 33: canvas.saveState(); break;                                    // SAVEDC
    case 34: need(12); canvas.restoreState(i32(r, 8)); break;             // RESTOREDC
    case 35: need(32); canvas.setWorldTransform(xformAt(r, 8)); break;    // SETWORLDTRANSFORM
    case 36: {                                                            // MODIFYWORLDTRANSFORM
        need(36);
        const QTransform x = xformAt(r, 8);
        switch (u32(r, 32)) {
        case 1: canvas.setWorldTransform(QTransform()); break;
        case 2: canvas.setWorldTransform(x * canvas.worldTransform()); break;
        case 3: canvas.setWorldTransform(canvas.worldTransform() * x); break;
        case 4: canvas.setWorldTransform(x); break;
        default: break;
        }
        break;
    }
    case 37: {                                                            // SELECTOBJECT
        need(12);
        const std::uint32_t index = u32(r, 8);
        if (index & 0x80000000u)
            canvas.selectStockObject(index & 0x7FFFFFFFu);
        else
            canvas.selectObject(index);
        break;
    }
    case 38: need(28); canvas.createPen(u32(r, 8), u32(r, 12), i32(r, 16), u32(r, 24)); break;
    case 39: need(24); canvas.createBrush(u32(r, 8), u32(r, 12), u32(r, 16), u32(r, 20)); break;
    case 40: need(12); canvas.deleteObject(u32(r, 8)); break;             // DELETEOBJECT
    case 42: need(24); canvas.ellipse(boxAt(r, 8)); break;                // ELLIPSE
    case 43: need(24); canvas.rectangle(boxAt(r, 8)); break;              // RECTANGLE
    case 44:                                                              // ROUNDRECT
        need(32);
        canvas.roundRectangle(boxAt(r, 8), QSizeF(i32(r, 24), i32(r, 28)));
        break;
    case 54: need(16); canvas.lineTo(pointAt(r, 8)); break;               // LINETO
    case 59: canvas.beginPath(); break;
    case 60: canvas.endPath(); break;
    case 61: canvas.closeFigure(); break;
    case 62: canvas.fillPath(); break;
    case 63: canvas.strokeAndFillPath(); break;
    case 64: canvas.strokePath(); break;
    case 85: need(28); canvas.bezier(pointsAt(r, 28, u32(r, 24), false), false); break;
    case 86: need(28); canvas.polygon(pointsAt(r, 28, u32(r, 24), false)); break;
    case 87: need(28); canvas.polyline(pointsAt(r, 28, u32(r, 24), false)); break;
    case 88: need(28); canvas.bezier(pointsAt(r, 28, u32(r, 24), false), true); break;
    case 89: need(28); canvas.polylineTo(pointsAt(r, 28, u32(r, 24), false)); break;
    case 90:                                                              // POLYPOLYLINE16
        for (const QPolygonF& p : polyPolygonAt(r, false))
            canvas.polyline(p);
        break;
    case 91: canvas.polyPolygon(polyPolygonAt(r, false)); break;          // POLYPOLYGON16
    case 95:                                                              // EXTCREATEPEN
        need(44);
        canvas.createPen(u32(r, 8), u32(r, 28), u32(r, 32), u32(r, 40));
        break;
    case 49: case 82: case 93: case 94:                                   // palette, font, ...
        need(12);
        canvas.createPlaceholder(u32(r, 8));
        break;
    default: break;
    }
    return true;
}

} // namespace

QImage decodeEmf(Content c) {
    const std::uint32_t headerSize = u32(c, 4);
    if (headerSize < 88 || headerSize > c.size())
        fail();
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
        deviceFrame = QRectF(frame.left() * sx, frame.top() * sy, frame.width() * sx,
                             frame.height() * sy);
    } else {
        width = std::llround(deviceFrame.width());
        height = std::llround(deviceFrame.height());
    }
    checkSize(width, height, badMetafile);
    if (deviceFrame.width() <= 0 || deviceFrame.height() <= 0)
        fail();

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
                fail(); // no end record
            const std::uint32_t type = u32(c, pos), size = u32(c, pos + 4);
            if (size < 8 || size % 4 != 0 || size > c.size() - pos)
                fail();
            if (!play(canvas, type, c.subspan(pos, size)))
                break;
            pos += size;
        }
    }
    return image;
}

} // namespace picture::detail
