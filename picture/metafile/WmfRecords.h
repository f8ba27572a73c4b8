// The record functions of placeable metafiles and the dispatch table of their
// handlers, filled by one file per subject. A handler gets the whole record
// (size and function first, 16-bit parameters from offset 6) through the
// bounded reader; most records store their coordinates y before x.
#pragma once

#include "picture/metafile/MetafilePlayback.h"
#include "picture/metafile/MetafileReader.h"

#include <array>
#include <cstdint>

namespace picture::metafile::wmf {

enum Function : std::uint16_t {
    Eof = 0x0000,
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    ResizePalette = 0x0139,
    DibCreatePatternBrush = 0x0142,
    SetLayout = 0x0149,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetTextJustification = 0x020A,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SetMapperFlags = 0x0231,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FloodFill = 0x0419,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    AnimatePalette = 0x0436,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    ExtFloodFill = 0x0548,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    Escape = 0x0626,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
    LastFunction = 0x0FFF,
};

using Handler = void (*)(Playback& play, const RecordReader& record);
using HandlerTable = std::array<Handler, LastFunction + 1>;

// Parameter `i` of a record: the 16-bit word at 6 + 2i, signed or not.
inline std::int16_t param(const RecordReader& r, std::size_t i) {
    return r.i16(6 + 2 * i);
}
inline std::uint16_t word(const RecordReader& r, std::size_t i) {
    return r.u16(6 + 2 * i);
}
// A point stored y, x from parameter `i`.
inline QPointF pointYX(const RecordReader& r, std::size_t i) {
    return QPointF(param(r, i + 1), param(r, i));
}
// A rectangle stored bottom, right, top, left from parameter `i`.
inline QRectF boxBRTL(const RecordReader& r, std::size_t i) {
    return QRectF(QPointF(param(r, i + 3), param(r, i + 2)), QPointF(param(r, i + 1), param(r, i)));
}

// Puts `object` in the lowest free slot; an object past the header's handle
// count has no slot and is dropped, so later indexes stay bounded.
inline void create(Playback& play, GdiObject object) {
    if (const auto slot = play.dc.freeSlot())
        play.dc.put(*slot, std::move(object));
}

// 8-bit text in the code page of a font's character set.
QString decodeText(std::span<const std::byte> bytes, std::uint8_t charSet);

// Each adds the handlers of its subject to `table`.
void addShapeHandlers(HandlerTable& table);
void addStateHandlers(HandlerTable& table);
void addTextHandlers(HandlerTable& table);
void addBitmapHandlers(HandlerTable& table);
void addClippingHandlers(HandlerTable& table);

// A region object's outline, in the logical units it was created in.
const Region* regionAt(const Playback& play, std::uint32_t index);
// Clips to `area` in logical units (mapped now), replacing the clip; an empty
// area clips everything away.
void clipToLogical(Playback& play, const QRegion& area);

} // namespace picture::metafile::wmf
