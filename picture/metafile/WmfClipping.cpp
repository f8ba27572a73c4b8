// Placeable-metafile records that set the clipping area. The area is kept in
// device units, so a later change of the window leaves it where it was.
#include "picture/metafile/WmfRecords.h"

namespace picture::metafile::wmf {

namespace {

void intersectClipRect(Playback& p, const RecordReader& r) {
    const ClipArea rect = ClipArea::mappedRect(boxBRTL(r, 0), p.toDevice());
    if (!p.dc.state.clip) {
        setClip(p.dc.state, rect);
        return;
    }
    p.spend(p.dc.state.clip->combineCost(rect));
    setClip(p.dc.state, p.dc.state.clip->combined(rect, ClipOp::And));
}

void excludeClipRect(Playback& p, const RecordReader& r) {
    const ClipArea current = p.dc.state.clip ? *p.dc.state.clip : ClipArea::everywhere();
    const ClipArea rect = ClipArea::mappedRect(boxBRTL(r, 0), p.toDevice());
    p.spend(current.combineCost(rect));
    setClip(p.dc.state, current.combined(rect, ClipOp::Diff));
}

// Offsets are logical units, y then x.
void offsetClipRgn(Playback& p, const RecordReader& r) {
    if (!p.dc.state.clip)
        return;
    const QTransform toDevice = p.toDevice();
    const QPointF shift = toDevice.map(pointYX(r, 0)) - toDevice.map(QPointF(0, 0));
    setClip(p.dc.state, p.dc.state.clip->translated(shift));
}

} // namespace

void clipToLogical(Playback& p, const QRegion& area) {
    p.spend(area.rectCount());
    setClip(p.dc.state, ClipArea::mapped(area, p.toDevice()));
}

void addClippingHandlers(HandlerTable& t) {
    t[IntersectClipRect] = intersectClipRect;
    t[ExcludeClipRect] = excludeClipRect;
    t[OffsetClipRgn] = offsetClipRgn;
    // A slot without a region removes the clip.
    t[SelectClipRegion] = [](Playback& p, const RecordReader& r) {
        if (const Region* region = regionAt(p, word(r, 0)))
            clipToLogical(p, region->rects);
        else
            setClip(p.dc.state, std::nullopt);
    };
}

} // namespace picture::metafile::wmf
