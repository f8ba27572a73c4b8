// Placeable metafiles written record by record for the tests: the placeable
// header's checksum and the metafile header's sizes are computed when the
// bytes are taken, so a test states only the records it is about.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <initializer_list>
#include <vector>

namespace fixtures {

class WmfBuilder {
public:
    // A picture of `box` (logical units; right = left + width) at
    // `unitsPerInch`, with `handles` object slots. By default 1000 x 500
    // units at 1000 per inch: 96 x 48 pixels.
    explicit WmfBuilder(QRect box = QRect(0, 0, 1000, 500), quint16 unitsPerInch = 1000,
                        quint16 handles = 8);

    // A record of `function` with `params` after its size and function,
    // padded to a whole word.
    WmfBuilder& record(quint16 function, const QByteArray& params);
    WmfBuilder& record(quint16 function, std::initializer_list<qint32> words) {
        return record(function, WmfBuilder::words(words));
    }
    // Bytes as they stand, for damaged records.
    WmfBuilder& raw(const QByteArray& bytes);

    // The file: both headers, the records and, unless `withEof` is false, an
    // end record.
    QByteArray bytes(bool withEof = true) const;

    // Parameter builders: 16-bit words, a 32-bit value (colour references,
    // raster operations) and 8-bit text padded to a whole word.
    static QByteArray words(std::initializer_list<qint32> values);
    static QByteArray dword(quint32 value);
    static QByteArray text(const QByteArray& bytes);
    // A bottom-up 24-bit device-independent bitmap of `image`.
    static QByteArray dib(const QImage& image);
    // A region of the rectangles `rects`, each a scan of its own.
    static QByteArray region(const std::vector<QRect>& rects);

private:
    QRect box_;
    quint16 unitsPerInch_, handles_;
    QByteArray records_;
    quint32 largest_ = 3;
};

// Record functions the tests use.
namespace meta {
enum : quint16 {
    SaveDc = 0x001E,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetPolyFillMode = 0x0106,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    SetLayout = 0x0149,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    FloodFill = 0x0419,
    Rectangle = 0x041B,
    FrameRegion = 0x0429,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    ExtFloodFill = 0x0548,
    PatBlt = 0x061D,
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
};
constexpr quint32 srcCopy = 0x00CC0020, srcAnd = 0x008800C6, srcPaint = 0x00EE0086,
                  srcInvert = 0x00660046, blackness = 0x00000042, whiteness = 0x00FF0062,
                  patCopy = 0x00F00021;
} // namespace meta

} // namespace fixtures
