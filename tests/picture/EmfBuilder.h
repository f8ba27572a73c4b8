// Enhanced metafiles written record by record for the tests: the header's
// totals (bytes, records, handles) are patched when the bytes are taken, so
// a test states only the records it is about.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <initializer_list>

namespace fixtures {

class EmfBuilder {
public:
    // A picture of `frame` (hundredths of a millimetre) on a reference
    // device of `devicePixels` over `deviceMm` millimetres, with `handles`
    // object slots. By default a 2 cm x 1 cm frame (76 x 38 pixels) on a
    // device of 10 pixels per millimetre.
    explicit EmfBuilder(QRect frame = QRect(0, 0, 2000, 1000), QSize devicePixels = {1000, 1000},
                        QSize deviceMm = {100, 100}, quint16 handles = 16);

    // A record of `type` with `params` after its type and size; the size is
    // padded to a multiple of 4.
    EmfBuilder& record(quint32 type, const QByteArray& params);
    EmfBuilder& record(quint32 type, std::initializer_list<qint64> words) {
        return record(type, EmfBuilder::words(words));
    }
    // Bytes as they stand, for damaged records.
    EmfBuilder& raw(const QByteArray& bytes);

    // The file: the header with its totals, the records and, unless
    // `withEof` is false, an end record.
    QByteArray bytes(bool withEof = true) const;

    // Parameter builders: 32-bit words, 16-bit words, 32-bit floats and
    // UTF-16 text (padded to 4 bytes).
    static QByteArray words(std::initializer_list<qint64> values);
    static QByteArray shorts(std::initializer_list<qint32> values);
    static QByteArray floats(std::initializer_list<float> values);
    static QByteArray utf16(const QString& text);

private:
    QByteArray header_;
    QByteArray records_;
    quint32 count_ = 0;
};

// Record types and stock objects the tests use.
namespace emr {
enum : quint32 {
    Polygon = 3,
    Polyline = 4,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    SetBrushOrgEx = 13,
    Eof = 14,
    SetMapMode = 17,
    SetBkMode = 18,
    SetStretchBltMode = 21,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    OffsetClipRgn = 26,
    MoveToEx = 27,
    SetMetaRgn = 28,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    SelectPalette = 48,
    CreatePalette = 49,
    ExtFloodFill = 53,
    LineTo = 54,
    BeginPath = 59,
    EndPath = 60,
    FillPath = 62,
    SelectClipPath = 67,
    GdiComment = 70,
    FillRgn = 71,
    FrameRgn = 72,
    InvertRgn = 73,
    PaintRgn = 74,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    MaskBlt = 78,
    PlgBlt = 79,
    SetDiBitsToDevice = 80,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    SmallTextOut = 108,
    PolyBezier16 = 85,
    Polygon16 = 86,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
    PolyTextOutW = 97,
    AlphaBlend = 114,
    SetLayout = 115,
    TransparentBlt = 116,
    GradientFill = 118,
};
constexpr quint32 nullPen = 0x80000008, nullBrush = 0x80000005, blackBrush = 0x80000004;
} // namespace emr

} // namespace fixtures
