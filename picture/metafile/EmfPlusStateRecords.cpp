// EMF+ records that change the graphics state: the world and page
// transforms, the save stack and containers, the clip, where pixels lie,
// and the settings that only tune rendering quality (played as no change).
#include "picture/metafile/EmfPlusMaths.h"
#include "picture/metafile/EmfPlusRecords.h"

#include <algorithm>
#include <cmath>

namespace picture::metafile::emfplus {

namespace {

// Applies `m` before the world transform, or after it when the record asks.
void multiply(Playback& p, std::uint16_t flags, const QTransform& m) {
    QTransform& world = p.state.graphics.world;
    world = (flags & postMultiply) ? world * m : m * world;
}

void save(Playback& p, std::uint32_t index) {
    p.state.saved.emplace_back(index, p.state.graphics);
}

// Brings back the state saved as `index`, dropping it and those saved after
// it; an unknown index changes nothing.
void restore(Playback& p, std::uint32_t index) {
    auto& saved = p.state.saved;
    const auto it = std::find_if(saved.rbegin(), saved.rend(),
                                 [&](const auto& entry) { return entry.first == index; });
    if (it == saved.rend())
        return;
    p.state.graphics = it->second;
    saved.erase(std::prev(it.base()), saved.end());
}

// Combines the clip with `area` (device units; none is the infinite area)
// by the mode in bits 8..11, charging the combination's work first.
void clip(Playback& p, std::uint16_t flags, std::optional<ClipArea> area) {
    enum Mode { Replace, Intersect, Union, Xor, Exclude, Complement };
    std::shared_ptr<const ClipArea>& current = p.state.graphics.clip;
    const std::uint32_t mode = flags >> 8 & 0xF;
    auto set = [&](std::optional<ClipArea> now) {
        if (now)
            p.painter.chargeClip(*now);
        current = now ? std::make_shared<const ClipArea>(std::move(*now)) : nullptr;
    };
    if (mode == Replace || mode > Complement)
        return set(std::move(area));
    if (mode == Intersect && (!current || !area))
        return current ? void() : set(std::move(area));
    if (mode == Union && (!current || !area))
        return set(std::nullopt);
    const ClipArea a = current ? *current : ClipArea::everywhere();
    const ClipArea b = area ? *area : ClipArea::everywhere();
    p.emf.spend(a.combineCost(b));
    switch (mode) {
    case Intersect:
        return set(a.combined(b, ClipOp::And));
    case Union:
        return set(a.combined(b, ClipOp::Or));
    case Xor:
        return set(a.combined(b, ClipOp::Xor));
    case Exclude:
        return set(a.combined(b, ClipOp::Diff));
    default:
        return set(b.combined(a, ClipOp::Diff));
    }
}

void noChange(Playback&, std::uint16_t, const RecordReader&) {}

} // namespace

void addStateHandlers(HandlerTable& t) {
    auto at = [&t](Type type) -> Handler& { return t[type - FirstType]; };
    for (Type type :
         {Header, EndOfFile, Comment, SetRenderingOrigin, SetAntiAliasMode, SetTextRenderingHint,
          SetTextContrast, SetInterpolationMode, SetCompositingMode, SetCompositingQuality,
          SerializableObject, SetTsGraphics, SetTsClip})
        at(type) = noChange;
    at(SetPixelOffsetMode) = [](Playback& p, std::uint16_t f, const RecordReader&) {
        p.state.graphics.pixelOffset = f & 0xFF;
    };
    at(GetDc) = [](Playback& p, std::uint16_t, const RecordReader&) {
        p.state.emfRecordsDraw = true;
    };
    at(SetWorldTransform) = [](Playback& p, std::uint16_t, const RecordReader& r) {
        p.state.graphics.world = readMatrix(r, 0);
    };
    at(ResetWorldTransform) = [](Playback& p, std::uint16_t, const RecordReader&) {
        p.state.graphics.world = QTransform();
    };
    at(MultiplyWorldTransform) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        multiply(p, f, readMatrix(r, 0));
    };
    at(TranslateWorldTransform) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        multiply(p, f, QTransform::fromTranslate(readFloat(r, 0), readFloat(r, 4)));
    };
    at(ScaleWorldTransform) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        multiply(p, f, QTransform::fromScale(readFloat(r, 0), readFloat(r, 4)));
    };
    at(RotateWorldTransform) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        multiply(p, f, QTransform().rotate(readFloat(r, 0)));
    };
    at(SetPageTransform) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        p.state.graphics.pageUnit = Unit(f & 0xFF);
        p.state.graphics.pageScale = readFloat(r, 0);
    };
    at(Save) = [](Playback& p, std::uint16_t, const RecordReader& r) { save(p, r.u32(0)); };
    at(Restore) = [](Playback& p, std::uint16_t, const RecordReader& r) { restore(p, r.u32(0)); };
    at(BeginContainerNoParams) = at(Save);
    at(EndContainer) = at(Restore);
    // A container maps its source rectangle onto the destination rectangle
    // (world units) for what is drawn inside.
    at(BeginContainer) = [](Playback& p, std::uint16_t, const RecordReader& r) {
        const QRectF to = readRect(r, 0, false), from = readRect(r, 16, false);
        save(p, r.u32(32));
        const QTransform m = parallelogram(from, to.topLeft(), to.topRight(), to.bottomLeft());
        if (m.isInvertible())
            p.state.graphics.world = m * p.state.graphics.world;
    };
    at(ResetClip) = [](Playback& p, std::uint16_t, const RecordReader&) {
        p.state.graphics.clip = nullptr;
    };
    // Rectangles stay regions, as in EMF, so that many of them stay cheap.
    at(SetClipRect) = [](Playback& p, std::uint16_t f, const RecordReader& r) {
        clip(p, f, ClipArea::mappedRect(readRect(r, 0, false), p.toDevice()));
    };
    at(SetClipPath) = [](Playback& p, std::uint16_t f, const RecordReader&) {
        clip(p, f, ClipArea(p.toDevice().map(p.object<QPainterPath>(f & 0xFF))));
    };
    at(SetClipRegion) = [](Playback& p, std::uint16_t f, const RecordReader&) {
        const std::optional<QPainterPath>& area = p.object<Region>(f & 0xFF).area;
        clip(p, f, area ? std::optional(ClipArea(p.toDevice().map(*area))) : std::nullopt);
    };
    at(OffsetClip) = [](Playback& p, std::uint16_t, const RecordReader& r) {
        auto& current = p.state.graphics.clip;
        if (!current)
            return;
        const QTransform m = p.toDevice();
        const QPointF shift =
            m.map(QPointF(readFloat(r, 0), readFloat(r, 4))) - m.map(QPointF(0, 0));
        current = std::make_shared<const ClipArea>(current->translated(shift));
    };
}

} // namespace picture::metafile::emfplus
