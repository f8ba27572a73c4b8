// EMF+ pens from their bytes: width, caps, joins and dashes, and the custom
// line caps (adjustable arrows, or a fill or outline path) that follow the
// optional fields, each with its size.
#include "picture/metafile/EmfPlusMaths.h"
#include "picture/metafile/EmfPlusRecords.h"

#include <utility>

namespace picture::metafile::emfplus {

namespace {

// Pen data flags, in the order their optional fields follow.
constexpr std::uint32_t penTransform = 0x01, penStartCap = 0x02, penEndCap = 0x04, penJoin = 0x08,
                        penMiterLimit = 0x10, penLineStyle = 0x20, penDashCap = 0x40,
                        penDashOffset = 0x80, penDashes = 0x100, penAlignment = 0x200,
                        penCompound = 0x400, penCustomStartCap = 0x800, penCustomEndCap = 0x1000;
// Custom line cap types, and the optional paths of the default type.
constexpr std::int32_t defaultCap = 0, arrowCapType = 1;
constexpr std::uint32_t capFillPath = 0x1, capLinePath = 0x2;

// A path preceded by its length, from `at`; `at` moves past it.
QPainterPath lengthAndPath(const RecordReader& r, std::size_t& at) {
    const std::size_t length = r.u32(at);
    const RecordReader bytes = r.sub(at + 4, length);
    at += 4 + length;
    return readPath(bytes, 0, nullptr);
}

// An EmfPlusCustomLineCap: its version and type, then the type's data.
// The hot spots are not used ([MS-EMFPLUS] has them 0).
LineCap readLineCap(const RecordReader& r) {
    const std::int32_t type = r.i32(4);
    if (type == arrowCapType) {
        LineCap cap = arrowCap(readFloat(r, 8), readFloat(r, 12), readFloat(r, 16), r.u32(20) != 0);
        cap.strokeStartCap = r.i32(24);
        cap.strokeEndCap = r.i32(28);
        cap.strokeJoin = r.u32(32);
        cap.strokeMiterLimit = readFloat(r, 36);
        cap.widthScale = readFloat(r, 40);
        return cap;
    }
    if (type != defaultCap)
        failMetafile();
    LineCap cap;
    const std::uint32_t flags = r.u32(8);
    cap.baseCap = r.i32(12);
    cap.baseInset = readFloat(r, 16);
    cap.strokeStartCap = r.i32(20);
    cap.strokeEndCap = r.i32(24);
    cap.strokeJoin = r.u32(28);
    cap.strokeMiterLimit = readFloat(r, 32);
    cap.widthScale = readFloat(r, 36);
    std::size_t at = 56;
    if (flags & capFillPath)
        cap.fill = lengthAndPath(r, at);
    if (flags & capLinePath)
        cap.line = lengthAndPath(r, at);
    cap.fill.setFillRule(Qt::WindingFill);
    return cap;
}

} // namespace

Pen readPen(const RecordReader& r) {
    Pen pen;
    const std::uint32_t flags = r.u32(8);
    pen.unit = Unit(r.u32(12));
    pen.width = readFloat(r, 16);
    std::size_t at = 20;
    if (flags & penTransform)
        at += 24; // pen transforms are rare and not drawn
    if (flags & penStartCap)
        pen.startCap = r.i32(std::exchange(at, at + 4));
    if (flags & penEndCap)
        pen.endCap = r.i32(std::exchange(at, at + 4));
    if (flags & penJoin)
        pen.join = r.u32(std::exchange(at, at + 4));
    if (flags & penMiterLimit)
        pen.miterLimit = readFloat(r, std::exchange(at, at + 4));
    if (flags & penLineStyle)
        pen.dashStyle = r.i32(std::exchange(at, at + 4));
    if (flags & penDashCap)
        at += 4;
    if (flags & penDashOffset)
        pen.dashOffset = readFloat(r, std::exchange(at, at + 4));
    if (flags & penDashes) {
        const std::size_t n = r.count(r.u32(at), 4, at + 4);
        for (std::size_t i = 0; i < n; ++i)
            pen.dashes.push_back(readFloat(r, at + 4 + 4 * i));
        at += 4 + 4 * n;
        pen.dashStyle = 5;
    }
    if (flags & penAlignment)
        at += 4;
    if (flags & penCompound)
        at += 4 + 4 * r.count(r.u32(at), 4, at + 4);
    // Custom line caps come last, each with its size; the brush follows.
    for (const std::uint32_t which : {penCustomStartCap, penCustomEndCap})
        if (flags & which) {
            const std::size_t size = r.u32(at);
            auto cap = std::make_shared<const LineCap>(readLineCap(r.sub(at + 4, size)));
            (which == penCustomStartCap ? pen.customStart : pen.customEnd) = std::move(cap);
            at += 4 + size;
        }
    pen.brush = readBrush(r, at, nullptr);
    return pen;
}

} // namespace picture::metafile::emfplus
