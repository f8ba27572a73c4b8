// EMF+ pictures written record by record for the tests and the EMF+
// fixtures: EMF+ records gathered into comment records of an enhanced
// metafile, on a reference device of 96 dots per inch, so one world unit
// is one pixel of the natural size unless a record says otherwise.
#pragma once

#include "EmfBuilder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

namespace fixtures {

namespace emfplus {
enum : quint16 {
    Header = 0x4001,
    EndOfFile = 0x4002,
    GetDc = 0x4004,
    Object = 0x4008,
    Clear = 0x4009,
    FillRects = 0x400A,
    DrawRects = 0x400B,
    FillPolygon = 0x400C,
    DrawLines = 0x400D,
    FillEllipse = 0x400E,
    DrawEllipse = 0x400F,
    FillPie = 0x4010,
    DrawPie = 0x4011,
    DrawArc = 0x4012,
    FillRegion = 0x4013,
    FillPath = 0x4014,
    DrawPath = 0x4015,
    DrawBeziers = 0x4019,
    DrawImage = 0x401A,
    DrawImagePoints = 0x401B,
    DrawString = 0x401C,
    SetAntiAliasMode = 0x401E,
    SetPixelOffsetMode = 0x4022,
    Save = 0x4025,
    Restore = 0x4026,
    SetWorldTransform = 0x402A,
    ResetWorldTransform = 0x402B,
    MultiplyWorldTransform = 0x402C,
    TranslateWorldTransform = 0x402D,
    ScaleWorldTransform = 0x402E,
    RotateWorldTransform = 0x402F,
    SetPageTransform = 0x4030,
    ResetClip = 0x4031,
    SetClipRect = 0x4032,
    SetClipPath = 0x4033,
    DrawDriverString = 0x4036,
    StrokeFillPath = 0x4037,
};
// Object types, in bits 8..14 of an object record's flags.
enum : quint8 {
    BrushObject = 1,
    PenObject = 2,
    PathObject = 3,
    RegionObject = 4,
    ImageObject = 5,
    FontObject = 6,
    StringFormatObject = 7
};
// Record flags.
constexpr quint16 colourBrush = 0x8000, compressed = 0x4000, postMultiply = 0x2000;
} // namespace emfplus

class EmfPlusBuilder {
public:
    // A picture of `size` pixels (sides multiples of 48) whose EMF+ header
    // says the EMF records draw the same (`dual`) or not.
    explicit EmfPlusBuilder(QSize size = {240, 192}, bool dual = false);

    // An EMF+ record; consecutive ones share a comment record.
    EmfPlusBuilder& plus(quint16 type, quint16 flags, const QByteArray& data);
    // An object of `type` in slot `id`, split over `parts` records.
    EmfPlusBuilder& object(quint8 id, quint8 type, const QByteArray& data, int parts = 1);
    // An EMF record (see EmfBuilder::record).
    EmfPlusBuilder& emf(quint32 type, const QByteArray& params);
    EmfPlusBuilder& emf(quint32 type, std::initializer_list<qint64> words) {
        return emf(type, EmfBuilder::words(words));
    }

    // The file, closed by the EMF+ and the EMF end records.
    QByteArray bytes();

    // Objects' bytes.
    static QByteArray solidBrush(QColor colour);
    static QByteArray hatchBrush(quint32 style, QColor fore, QColor back);
    static QByteArray linearBrush(QRectF rect, QColor start, QColor end);
    // A texture brush tiling `image` (an image object's data, such as
    // metafileImage's), placed by `transform` when it is not the identity.
    static QByteArray textureBrush(const QByteArray& image, const QTransform& transform = {});
    // A pen `width` world units wide drawing with a solid colour.
    static QByteArray pen(float width, QColor colour);
    // A pen as pen() with custom caps at the start and end (either may be
    // empty: no cap there).
    static QByteArray cappedPen(float width, QColor colour, const QByteArray& startCap,
                                const QByteArray& endCap);
    // A pen as pen() with GDI+'s standard line caps (LineCap values) at the
    // start and end.
    static QByteArray standardCapPen(float width, QColor colour, quint32 startCap, quint32 endCap);
    // Custom line caps: an adjustable arrow, and one of a fill path and/or
    // an outline path (path() bytes; either may be empty).
    static QByteArray arrowCap(float width, float height, float middleInset, bool filled);
    static QByteArray pathCap(const QByteArray& fillPath, const QByteArray& linePath,
                              float baseInset, float widthScale = 1);
    // A path of points with GDI+ point types (0 start, 1 line, 3 Bézier,
    // 0x80 closes).
    static QByteArray path(const QList<QPointF>& points, const QList<quint8>& types);
    static QByteArray font(float emSize, quint32 unit, quint32 style, const QString& family);
    // A bitmap of 32-bit ARGB pixels, rows from the top.
    static QByteArray argbBitmap(const QImage& image);
    // A bitmap kept as a compressed file (PNG, JPEG ...).
    static QByteArray compressedBitmap(const QByteArray& file);
    // An image holding the metafile `file` of `kind` (1 WMF, 2 placeable
    // WMF, 3 EMF, 4 EMF+ only, 5 EMF+ dual).
    static QByteArray metafileImage(quint32 kind, const QByteArray& file);

    // Record data helpers.
    static QByteArray argb(QColor colour);
    static QByteArray rect(QRectF r);
    static QByteArray points(const QList<QPointF>& points);

private:
    void flush();

    EmfBuilder emf_;
    QByteArray pending_;
};

} // namespace fixtures
