// Save stack and object table of the device context.
#include "picture/metafile/MetafileContext.h"

namespace picture::metafile {

void DeviceContext::restore(std::int64_t relative) {
    const std::int64_t depth = std::int64_t(saved_.size());
    const std::int64_t target = relative < 0 ? depth + relative : relative - 1;
    if (relative == 0 || target < 0 || target >= depth)
        return;
    state = std::move(saved_[std::size_t(target)]);
    saved_.resize(std::size_t(target));
}

void DeviceContext::put(std::uint32_t index, GdiObject object) {
    if (index >= handles_)
        return;
    if (objects_.size() <= index)
        objects_.resize(std::size_t(index) + 1);
    objects_[index] = std::move(object);
}

std::optional<std::uint32_t> DeviceContext::freeSlot() {
    while (!freed_.empty()) {
        const std::uint32_t index = freed_.top();
        freed_.pop();
        if (index < objects_.size() && std::holds_alternative<std::monostate>(objects_[index]))
            return index;
    }
    if (objects_.size() < handles_)
        return std::uint32_t(objects_.size());
    return std::nullopt;
}

const GdiObject* DeviceContext::object(std::uint32_t index) const {
    return index < objects_.size() ? &objects_[index] : nullptr;
}

void DeviceContext::select(std::uint32_t index) {
    const GdiObject* object = this->object(index);
    if (!object)
        return;
    if (const auto* pen = std::get_if<LogPen>(object))
        state.pen = *pen;
    else if (const auto* brush = std::get_if<LogBrush>(object))
        state.brush = *brush;
    else if (const auto* font = std::get_if<LogFont>(object))
        state.font = *font;
    else if (const auto* region = std::get_if<Region>(object))
        setClip(state, ClipArea(region->rects));
}

void DeviceContext::selectStock(std::uint32_t stock) {
    auto solid = [](int grey) {
        return LogBrush{LogBrush::Solid, qRgb(grey, grey, grey), 0, {}, 0};
    };
    switch (stock) {
    case gdi::whiteBrush:
    case gdi::dcBrush: // white until set
        state.brush = solid(255);
        break;
    case gdi::lightGreyBrush:
        state.brush = solid(192);
        break;
    case gdi::greyBrush:
        state.brush = solid(128);
        break;
    case gdi::darkGreyBrush:
        state.brush = solid(64);
        break;
    case gdi::blackBrush:
        state.brush = solid(0);
        break;
    case gdi::nullBrush:
        state.brush = LogBrush{LogBrush::Null, 0, 0, {}, 0};
        break;
    case gdi::whitePen:
        state.pen = LogPen{gdi::penSolid, 0, qRgb(255, 255, 255), {}};
        break;
    case gdi::blackPen:
    case gdi::dcPen: // black until set
        state.pen = LogPen{gdi::penSolid, 0, qRgb(0, 0, 0), {}};
        break;
    case gdi::nullPen:
        state.pen = LogPen{gdi::penNull, 0, 0, {}};
        break;
    default:
        break; // fonts and the palette
    }
}

void DeviceContext::erase(std::uint32_t index) {
    if (index >= objects_.size() || std::holds_alternative<std::monostate>(objects_[index]))
        return;
    objects_[index] = std::monostate();
    freed_.push(index);
}

void setClip(DcState& state, std::optional<ClipArea> area) {
    state.clip = area ? std::make_shared<const ClipArea>(std::move(*area)) : nullptr;
}

void setLayout(DcState& state, std::uint32_t layout) {
    state.layout = layout & (gdi::layoutRtl | gdi::layoutBitmapOrientationPreserved);
    // Switching to right to left turns MM_TEXT into MM_ISOTROPIC ([MS-WMF]
    // 2.1.1.13; CDC::SetLayout's remarks), with MM_TEXT's one-to-one extents,
    // so that extents set later count. The docs name only MM_TEXT; the
    // other modes are kept, as changing an anisotropic mapping would
    // distort what the producer drew.
    if ((state.layout & gdi::layoutRtl) && state.mapping.mode == MapMode::Text) {
        state.mapping.mode = MapMode::Isotropic;
        state.mapping.windowExt = state.mapping.viewportExt = QSizeF(1, 1);
    }
}

} // namespace picture::metafile
