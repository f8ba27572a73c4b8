// Placeable-metafile records that change the device context: the window,
// modes, colours, save and restore, and the pens, brushes, fonts, palettes
// and regions of the object table. The viewport is the placeable header's
// box and stays so: viewport records address the device the file was
// recorded on and would move the picture off its box.
#include "picture/metafile/WmfRecords.h"

#include <cmath>

namespace picture::metafile::wmf {

namespace {

void setWindowExt(Playback& p, QSizeF extent) {
    p.dc.state.mapping.windowExt = extent;
}

// Scale numerators and denominators: y denominator, y numerator, x
// denominator, x numerator.
void scaleWindowExt(Playback& p, const RecordReader& r) {
    const double yd = param(r, 0), yn = param(r, 1), xd = param(r, 2), xn = param(r, 3);
    if (xd == 0 || yd == 0)
        return;
    const QSizeF ext = p.dc.state.mapping.windowExt;
    setWindowExt(p, QSizeF(ext.width() * xn / xd, ext.height() * yn / yd));
}

void createFont(Playback& p, const RecordReader& r) {
    LogFont f;
    f.height = param(r, 0);
    f.width = param(r, 1);
    f.escapement = param(r, 2);
    f.weight = param(r, 4);
    f.italic = r.u8(16) != 0;
    f.underline = r.u8(17) != 0;
    f.strikeOut = r.u8(18) != 0;
    f.charSet = r.u8(19);
    // The face name: up to 32 bytes, ended by a zero or by the record.
    const std::size_t faceAt = 24;
    const std::size_t room = r.size() > faceAt ? std::min<std::size_t>(r.size() - faceAt, 32) : 0;
    const auto face = r.slice(faceAt, room);
    std::size_t length = 0;
    while (length < face.size() && face[length] != std::byte{0})
        ++length;
    f.face = decodeText(face.first(length), f.charSet);
    create(p, std::move(f));
}

// A region object: its header, then scans of a top, a bottom and pairs of
// left and right edges.
void createRegion(Playback& p, const RecordReader& r) {
    const std::size_t scans = r.u16(16);
    std::vector<QRect> rects;
    std::size_t at = 28;
    for (std::size_t i = 0; i < scans; ++i) {
        const std::size_t edges = r.count(r.u16(at), 2, at + 6);
        const int top = r.i16(at + 2), bottom = r.i16(at + 4);
        for (std::size_t e = 0; e + 1 < edges; e += 2) {
            const int left = r.i16(at + 6 + 2 * e), right = r.i16(at + 8 + 2 * e);
            // Right and bottom edges are exclusive.
            rects.push_back(QRect(QPoint(left, top), QPoint(right, bottom))
                                .normalized()
                                .adjusted(0, 0, -1, -1));
        }
        at += 6 + 2 * edges + 2;
        r.need(at - 2, 2);
    }
    create(p, Region{regionOf(rects)});
}

// Selecting a region clips to it; other objects become current.
void selectObject(Playback& p, const RecordReader& r) {
    const std::uint16_t index = word(r, 0);
    if (const Region* region = regionAt(p, index))
        clipToLogical(p, region->rects);
    else
        p.dc.select(index);
}

} // namespace

const Region* regionAt(const Playback& p, std::uint32_t index) {
    const GdiObject* object = p.dc.object(index);
    return object ? std::get_if<Region>(object) : nullptr;
}

void addStateHandlers(HandlerTable& t) {
    t[SetWindowOrg] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.windowOrg = pointYX(r, 0);
    };
    t[SetWindowExt] = [](Playback& p, const RecordReader& r) {
        setWindowExt(p, QSizeF(param(r, 1), param(r, 0)));
    };
    t[OffsetWindowOrg] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.windowOrg += pointYX(r, 0);
    };
    t[ScaleWindowExt] = scaleWindowExt;
    t[SetMapMode] = [](Playback& p, const RecordReader& r) {
        const std::uint16_t mode = word(r, 0);
        if (mode >= 1 && mode <= 8)
            p.dc.state.mapping.mode = MapMode(mode);
    };
    t[SetBkMode] = [](Playback& p, const RecordReader& r) {
        p.dc.state.backgroundMode = word(r, 0);
    };
    t[SetPolyFillMode] = [](Playback& p, const RecordReader& r) {
        p.dc.state.polyFillMode = word(r, 0);
    };
    t[SetRop2] = [](Playback& p, const RecordReader& r) { p.dc.state.rop2 = word(r, 0); };
    t[SetStretchBltMode] = [](Playback& p, const RecordReader& r) {
        p.dc.state.stretchMode = word(r, 0);
    };
    t[SetTextAlign] = [](Playback& p, const RecordReader& r) { p.dc.state.textAlign = word(r, 0); };
    t[SetTextCharExtra] = [](Playback& p, const RecordReader& r) {
        p.dc.state.charExtra = param(r, 0);
    };
    t[SetTextColor] = [](Playback& p, const RecordReader& r) {
        p.dc.state.textColour = fromColorRef(r.u32(6));
    };
    t[SetBkColor] = [](Playback& p, const RecordReader& r) {
        p.dc.state.backgroundColour = fromColorRef(r.u32(6));
    };
    t[SetLayout] = [](Playback& p, const RecordReader& r) { setLayout(p.dc.state, word(r, 0)); };
    t[SaveDc] = [](Playback& p, const RecordReader&) { p.dc.save(); };
    t[RestoreDc] = [](Playback& p, const RecordReader& r) { p.dc.restore(param(r, 0)); };
    t[SelectObject] = selectObject;
    t[DeleteObject] = [](Playback& p, const RecordReader& r) { p.dc.erase(word(r, 0)); };
    t[CreatePenIndirect] = [](Playback& p, const RecordReader& r) { // style, width (x, y), colour
        create(p, LogPen{word(r, 0), std::abs(double(param(r, 1))), fromColorRef(r.u32(12)), {}});
    };
    t[CreateBrushIndirect] = [](Playback& p, const RecordReader& r) { // style, colour, hatch
        std::uint32_t style = word(r, 0);
        if (style != LogBrush::Null && style != LogBrush::Hatched)
            style = LogBrush::Solid;
        create(p, LogBrush{style, fromColorRef(r.u32(8)), word(r, 3), {}, 0});
    };
    t[CreateFontIndirect] = createFont;
    t[CreatePalette] = [](Playback& p, const RecordReader&) { create(p, Palette{}); };
    t[CreateRegion] = createRegion;
}

} // namespace picture::metafile::wmf
