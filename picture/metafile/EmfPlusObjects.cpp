// EMF+ objects from their bytes (brushes, pens, paths, regions, fonts,
// string formats, images), and the points, rectangles and matrices that
// drawing records carry. Everything is read through the bounded reader.
#include "picture/metafile/EmfPlusMaths.h"
#include "picture/metafile/EmfPlusRecords.h"

#include <cmath>

namespace picture::metafile::emfplus {

namespace {

enum ObjectType : std::uint32_t {
    BrushObject = 1,
    PenObject = 2,
    PathObject = 3,
    RegionObject = 4,
    ImageObject = 5,
    FontObject = 6,
    StringFormatObject = 7,
    ImageAttributesObject = 8,
    CustomLineCapObject = 9,
};

// Linear gradient data flags.
constexpr std::uint32_t brushTransform = 0x02, presetColours = 0x04, blendH = 0x08, blendV = 0x10;
// Path point flags.
constexpr std::uint32_t pathRle = 0x1000;
// Pixel formats: the bits per pixel in bits 8..15; indexed ones have a palette.
constexpr std::uint32_t indexedFormat = 0x00010000;
// Regions nest at most this deep; deeper is damage (or an attack on the stack).
constexpr int maxRegionDepth = 64;

float finite(float v) {
    if (!std::isfinite(v))
        failMetafile();
    return v;
}

// Gradient positions and colours, or positions and blend factors that mix
// the start and end colours, as stops along 0 .. 1.
QGradientStops blendStops(const RecordReader& r, std::size_t& at, bool factors, QColor start,
                          QColor finish) {
    const std::size_t n = r.count(r.u32(at), 8, at + 4);
    at += 4;
    QGradientStops stops;
    for (std::size_t i = 0; i < n; ++i) {
        const double position = std::clamp<double>(finite(r.f32(at + 4 * i)), 0, 1);
        QColor colour;
        if (factors) {
            const double f = std::clamp<double>(finite(r.f32(at + 4 * (n + i))), 0, 1);
            colour =
                QColor::fromRgbF(float(start.redF() + (finish.redF() - start.redF()) * f),
                                 float(start.greenF() + (finish.greenF() - start.greenF()) * f),
                                 float(start.blueF() + (finish.blueF() - start.blueF()) * f),
                                 float(start.alphaF() + (finish.alphaF() - start.alphaF()) * f));
        } else {
            colour = argb(r.u32(at + 4 * (n + i)));
        }
        stops.append({position, colour});
    }
    at += 8 * n;
    return stops;
}

Brush linearGradient(const RecordReader& r, std::size_t at, std::size_t* end) {
    Brush b;
    b.kind = Brush::Linear;
    const std::uint32_t flags = r.u32(at);
    b.wrap = r.i32(at + 4);
    b.rect = QRectF(finite(r.f32(at + 8)), finite(r.f32(at + 12)), finite(r.f32(at + 16)),
                    finite(r.f32(at + 20)));
    b.colour = argb(r.u32(at + 24));
    b.back = argb(r.u32(at + 28));
    std::size_t next = at + 40;
    if (flags & brushTransform) {
        b.transform = readMatrix(r, next);
        next += 24;
    }
    if (flags & presetColours)
        b.stops = blendStops(r, next, false, b.colour, b.back);
    else if (flags & (blendH | blendV))
        b.stops = blendStops(r, next, true, b.colour, b.back);
    if (flags & blendH && flags & blendV) // both given: the vertical one is not drawn
        blendStops(r, next, true, b.colour, b.back);
    if (b.stops.size() < 2)
        b.stops = {{0, b.colour}, {1, b.back}};
    if (end)
        *end = next;
    return b;
}

Image readImage(const RecordReader& r, std::size_t at);

// An EmfPlusInteger7 or EmfPlusInteger15 at `at`, moving `at` past it.
int relativeStep(const RecordReader& r, std::size_t& at) {
    const std::uint8_t first = r.u8(at);
    if (!(first & 0x80)) {
        ++at;
        return (first & 0x40) ? int(first & 0x7F) - 128 : int(first & 0x7F);
    }
    const int value = (first & 0x7F) << 8 | r.u8(at + 1);
    at += 2;
    return (value & 0x4000) ? value - 0x8000 : value;
}

std::optional<QPainterPath> regionNode(const RecordReader& r, std::size_t& at, int depth,
                                       metafile::Playback& work) {
    if (depth > maxRegionDepth)
        failMetafile();
    const std::uint32_t type = r.u32(at);
    at += 4;
    switch (type) {
    case 0x10000000: { // rectangle
        QPainterPath path;
        path.addRect(readRect(r, at, false));
        at += 16;
        return path;
    }
    case 0x10000001: { // path
        const std::size_t length = r.u32(at);
        const RecordReader pathBytes = r.sub(at + 4, length);
        at += 4 + length;
        return readPath(pathBytes, 0, nullptr);
    }
    case 0x10000002: // empty
        return QPainterPath();
    case 0x10000003: // infinite
        return std::nullopt;
    case 1: // and, or, xor, exclude, complement: the clip modes' numbers
    case 2:
    case 3:
    case 4:
    case 5: {
        const std::optional<QPainterPath> left = regionNode(r, at, depth + 1, work);
        const std::optional<QPainterPath> right = regionNode(r, at, depth + 1, work);
        if (left && right)
            work.spend(ClipArea(*left).combineCost(ClipArea(*right)));
        return combineClip(left, right, type);
    }
    default:
        failMetafile();
    }
}

Font readFont(const RecordReader& r) {
    Font f;
    f.emSize = finite(r.f32(4));
    f.unit = Unit(r.u32(8));
    f.style = r.u32(12);
    f.family = r.utf16(24, r.u32(20));
    return f;
}

Image readImage(const RecordReader& r, std::size_t at) {
    Image image;
    const std::uint32_t imageType = r.u32(at + 4);
    if (imageType == 2) {
        // A metafile: its kind and size, then its bytes. Only what is
        // there is kept; a short one draws what its records hold.
        image.kind = Image::Metafile;
        image.metafileKind = r.u32(at + 8);
        const std::size_t data = at + 16;
        const std::size_t size =
            std::min<std::size_t>(r.u32(at + 12), r.size() - std::min(r.size(), data));
        const auto bytes = r.slice(std::min(r.size(), data), size);
        image.bytes.assign(bytes.begin(), bytes.end());
        return image;
    }
    if (imageType != 1)
        failMetafile();
    image.width = r.i32(at + 8);
    image.height = r.i32(at + 12);
    image.stride = r.i32(at + 16);
    image.pixelFormat = r.u32(at + 20);
    const std::uint32_t type = r.u32(at + 24);
    std::size_t data = at + 28;
    if (type == 1) {
        image.kind = Image::Compressed;
    } else if (type == 0) {
        if (image.pixelFormat & indexedFormat) {
            const std::size_t n = r.count(r.u32(data + 4), 4, data + 8);
            for (std::size_t i = 0; i < n; ++i)
                image.palette.push_back(r.u32(data + 8 + 4 * i));
            data += 8 + 4 * n;
        }
    } else {
        failMetafile();
    }
    const auto bytes = r.slice(data, r.size() - std::min(r.size(), data));
    image.bytes.assign(bytes.begin(), bytes.end());
    checkImage(image);
    return image;
}

} // namespace

Brush readBrush(const RecordReader& r, std::size_t at, std::size_t* end) {
    const std::uint32_t type = r.u32(at + 4);
    const std::size_t data = at + 8;
    Brush b;
    switch (type) {
    case Brush::Solid:
        b.colour = argb(r.u32(data));
        if (end)
            *end = data + 4;
        return b;
    case Brush::Hatch:
        b.kind = Brush::Hatch;
        b.hatch = r.u32(data);
        b.colour = argb(r.u32(data + 4));
        b.back = argb(r.u32(data + 8));
        if (end)
            *end = data + 12;
        return b;
    case Brush::Linear:
        return linearGradient(r, data, end);
    case Brush::PathGradient: {
        // Drawn in its centre colour: the shading of a path gradient is
        // not played.
        b.colour = argb(r.u32(data + 8));
        if (end)
            *end = r.size();
        return b;
    }
    case Brush::Texture: {
        b.kind = Brush::Texture;
        const std::uint32_t flags = r.u32(data);
        b.wrap = r.i32(data + 4);
        std::size_t next = data + 8;
        if (flags & brushTransform) {
            b.transform = readMatrix(r, next);
            next += 24;
        }
        b.image = std::make_shared<const Image>(readImage(r, next));
        if (end)
            *end = r.size();
        return b;
    }
    default:
        failMetafile();
    }
}

QPainterPath readPath(const RecordReader& r, std::size_t at, std::size_t* end) {
    const std::uint32_t count = r.u32(at + 4), flags = r.u32(at + 8);
    std::size_t next = 0;
    const QPolygonF points = readPoints(r, at + 12, count, std::uint16_t(flags), &next);
    std::vector<std::uint8_t> types;
    types.reserve(points.size());
    if (flags & pathRle) {
        // Runs: a 16-bit value of the run's length (bits 8..13) and type.
        while (types.size() < std::size_t(points.size())) {
            const std::uint16_t run = r.u16(next);
            next += 2;
            const std::size_t length = std::max(1, run >> 8 & 0x3F);
            for (std::size_t i = 0; i < length && types.size() < std::size_t(points.size()); ++i)
                types.push_back(std::uint8_t(run & 0xFF));
        }
    } else {
        const std::size_t n = r.count(points.size(), 1, next);
        for (std::size_t i = 0; i < n; ++i)
            types.push_back(r.u8(next + i));
        next += n;
    }
    if (end)
        *end = (next + 3) / 4 * 4;
    return gdiPath(points, types);
}

float readFloat(const RecordReader& r, std::size_t at) {
    return finite(r.f32(at));
}

QTransform readMatrix(const RecordReader& r, std::size_t at) {
    return QTransform(finite(r.f32(at)), finite(r.f32(at + 4)), finite(r.f32(at + 8)),
                      finite(r.f32(at + 12)), finite(r.f32(at + 16)), finite(r.f32(at + 20)));
}

QRectF readRect(const RecordReader& r, std::size_t at, bool isCompressed) {
    if (isCompressed)
        return QRectF(r.i16(at), r.i16(at + 2), r.i16(at + 4), r.i16(at + 6));
    return QRectF(finite(r.f32(at)), finite(r.f32(at + 4)), finite(r.f32(at + 8)),
                  finite(r.f32(at + 12)));
}

QPolygonF readPoints(const RecordReader& r, std::size_t at, std::uint32_t count,
                     std::uint16_t flags, std::size_t* end) {
    QPolygonF points;
    if (flags & relative) {
        const std::size_t n = r.count(count, 2, at);
        points.reserve(qsizetype(n));
        QPointF last(0, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const int dx = relativeStep(r, at);
            const int dy = relativeStep(r, at);
            last += QPointF(dx, dy);
            points.append(last);
        }
    } else if (flags & compressed) {
        points = r.points(at, count, false);
        at += 4 * std::size_t(points.size());
    } else {
        const std::size_t n = r.count(count, 8, at);
        points.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i, at += 8)
            points.append(QPointF(finite(r.f32(at)), finite(r.f32(at + 4))));
    }
    if (end)
        *end = at;
    return points;
}

StoredObject readObject(std::uint32_t type, const RecordReader& r, metafile::Playback& work) {
    switch (type) {
    case BrushObject:
        return readBrush(r, 0, nullptr);
    case PenObject:
        return readPen(r);
    case PathObject:
        return readPath(r, 0, nullptr);
    case RegionObject: {
        std::size_t at = 8;
        return Region{regionNode(r, at, 0, work)};
    }
    case ImageObject:
        return readImage(r, 0);
    case FontObject:
        return readFont(r);
    case StringFormatObject:
        return StringFormat{r.u32(4), r.u32(12), r.u32(16)};
    case ImageAttributesObject:
    case CustomLineCapObject:
        return std::monostate(); // not drawn; records that name them still play
    default:
        failMetafile();
    }
}

} // namespace picture::metafile::emfplus
