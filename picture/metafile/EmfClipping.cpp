// Enhanced-metafile records of clipping and regions: rectangles, regions and
// the path combined into the clip region, the meta region that bounds it
// (both kept in device units, so SaveDC and RestoreDC bring them back with
// the rest of the state), and regions filled, framed, painted or inverted.
#include "picture/metafile/EmfRecords.h"

namespace picture::metafile::emf {

namespace {

enum RegionMode : std::uint32_t { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// Makes `area` the clip region. Drawing is clipped to the clip region within
// the meta region ([MS-EMF] 2.3.2, 3.1.1.2.1), so under a meta region their
// intersection is worked out here, once, and charged as the clip the
// painter sets; without one, the clip region is that clip.
void setClipRegion(Playback& p, std::optional<ClipArea> area) {
    DcState& s = p.dc.state;
    setClip(s, std::move(area));
    if (!s.metaRegion) {
        if (s.clip)
            p.painter.chargeClip(*s.clip);
        return;
    }
    if (!s.clip) {
        s.metaClip = s.metaRegion;
        return;
    }
    p.spend(s.clip->combineCost(*s.metaRegion));
    auto both = std::make_shared<const ClipArea>(s.clip->combined(*s.metaRegion, ClipOp::And));
    p.painter.chargeClip(*both);
    s.metaClip = std::move(both);
}

// Combines `area` (device units) into the clip region by `mode`; no clip
// region is everything.
void combine(Playback& p, const ClipArea& area, std::uint32_t mode) {
    const DcState& s = p.dc.state;
    static constexpr ClipOp ops[] = {ClipOp::And, ClipOp::Or, ClipOp::Xor, ClipOp::Diff,
                                     ClipOp::Copy};
    if (mode < And || mode > Copy)
        return;
    if (mode == Or && !s.clip)
        return; // everything united with more is everything
    if (mode == Copy) {
        setClipRegion(p, area);
        return;
    }
    const ClipArea current = s.clip ? *s.clip : ClipArea::everywhere();
    p.spend(current.combineCost(area));
    setClipRegion(p, current.combined(area, ops[mode - And]));
}

// SetMetaRgn ([MS-EMF] 2.3.2; SetMetaRgn in the GDI reference): the clip
// region within the meta region becomes the meta region, the clip region
// alone when there was none, and the clip region is reset. Without a clip
// region (everything) the meta region stays as it was. What drawing is
// clipped to is the same area before and after.
void setMetaRgn(Playback& p, const RecordReader&) {
    DcState& s = p.dc.state;
    if (!s.clip)
        return;
    s.metaRegion = s.metaRegion ? s.metaClip : s.clip;
    s.metaClip = s.metaRegion;
    s.clip = nullptr;
}

// RGNDATA of `size` bytes from `at`: a 32-byte header with the rectangle
// count at 8, then the rectangles (right and bottom exclusive).
QRegion region(Playback& p, const RecordReader& r, std::size_t at, std::size_t size) {
    const RecordReader data = r.sub(at, size);
    const std::size_t count = data.count(data.u32(8), 16, 32);
    p.spend(double(count));
    std::vector<QRect> rects;
    rects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t rect = 32 + 16 * i;
        const QRect box = QRect(QPoint(data.i32(rect), data.i32(rect + 4)),
                                QPoint(data.i32(rect + 8), data.i32(rect + 12)))
                              .normalized();
        // Kept within reach, so that framing never overflows a coordinate.
        constexpr int reach = 1 << 28;
        rects.push_back(
            box.intersected(QRect(-reach, -reach, 2 * reach, 2 * reach)).adjusted(0, 0, -1, -1));
    }
    return regionOf(rects);
}

const LogBrush* brushAt(const Playback& p, std::uint32_t index) {
    if (index & gdi::stockFlag)
        return nullptr;
    return std::get_if<LogBrush>(p.dc.object(index));
}

// Bounds, data size at 24, brush at 28, then the region.
void fillRgn(Playback& p, const RecordReader& r) {
    const QPainterPath area = pathOf(region(p, r, 32, r.u32(24)));
    if (const LogBrush* brush = brushAt(p, r.u32(28)))
        p.painter.fillShape(area, *brush, p.dc.state, p.toDevice());
}

// Bounds, data size at 24, brush at 28, frame width and height, region.
void frameRgn(Playback& p, const RecordReader& r) {
    const QRegion area = region(p, r, 40, r.u32(24));
    const LogBrush* brush = brushAt(p, r.u32(28));
    constexpr int widest = 1 << 20;
    const int w = std::clamp(r.i32(32), 1, widest), h = std::clamp(r.i32(36), 1, widest);
    if (brush)
        p.painter.fillShape(pathOf(frameOf(area, w, h)), *brush, p.dc.state, p.toDevice());
}

void extSelectClipRgn(Playback& p, const RecordReader& r) {
    const std::uint32_t size = r.u32(8), mode = r.u32(12);
    if (size == 0) {
        if (mode == Copy) // the default clip: only the meta region clips
            setClipRegion(p, std::nullopt);
        return;
    }
    // Device units, which a right-to-left layout lays out from the right.
    combine(p, ClipArea::mapped(region(p, r, 16, size), p.layoutMirror()), mode);
}

void offsetClipRgn(Playback& p, const RecordReader& r) {
    if (!p.dc.state.clip)
        return;
    const QTransform t = p.toDevice();
    const QPointF shift = t.map(r.point32(8)) - t.map(QPointF(0, 0));
    setClipRegion(p, p.dc.state.clip->translated(shift));
}

} // namespace

void addClippingHandlers(HandlerTable& t) {
    t[IntersectClipRect] = [](Playback& p, const RecordReader& r) {
        combine(p, ClipArea::mappedRect(r.rect32(8), p.toDevice()), And);
    };
    t[ExcludeClipRect] = [](Playback& p, const RecordReader& r) {
        combine(p, ClipArea::mappedRect(r.rect32(8), p.toDevice()), Diff);
    };
    t[ExtSelectClipRgn] = extSelectClipRgn;
    t[OffsetClipRgn] = offsetClipRgn;
    t[SetMetaRgn] = setMetaRgn;
    t[SelectClipPath] = [](Playback& p, const RecordReader& r) {
        const std::uint32_t mode = r.u32(8);
        combine(p, ClipArea(p.takePathInDevice()), mode);
    };
    t[FillRgn] = fillRgn;
    t[FrameRgn] = frameRgn;
    t[PaintRgn] = [](Playback& p, const RecordReader& r) {
        p.painter.fillShape(pathOf(region(p, r, 28, r.u32(24))), p.dc.state.brush, p.dc.state,
                            p.toDevice());
    };
    t[InvertRgn] = [](Playback& p, const RecordReader& r) {
        p.painter.invertShape(pathOf(region(p, r, 28, r.u32(24))), p.dc.state, p.toDevice());
    };
}

} // namespace picture::metafile::emf
