// The EMF+ test writer; see EmfPlusBuilder.h.
#include "EmfPlusBuilder.h"
#include "LittleEndian.h"

#include <QImage>

namespace fixtures {

namespace {

constexpr quint32 plusIdentifier = 0x2B464D45; // "EMF+"
constexpr quint32 graphicsVersion = 0xDBC01002;

} // namespace

// A frame of 26.458 hundredths of a millimetre per pixel on a device of
// 960 pixels over 254 mm: 96 dots per inch.
EmfPlusBuilder::EmfPlusBuilder(QSize size, bool dual)
    : emf_(QRect(0, 0, size.width() * 2540 / 96, size.height() * 2540 / 96), {960, 960}, {254, 254},
           16) {
    plus(emfplus::Header, dual ? 1 : 0, EmfBuilder::words({graphicsVersion, 1, 96, 96}));
    flush();
}

EmfPlusBuilder& EmfPlusBuilder::plus(quint16 type, quint16 flags, const QByteArray& data) {
    QByteArray padded = data;
    while (padded.size() % 4)
        padded.append('\0');
    put16(pending_, type);
    put16(pending_, flags);
    put32(pending_, quint32(12 + padded.size()));
    put32(pending_, quint32(padded.size()));
    pending_.append(padded);
    return *this;
}

EmfPlusBuilder& EmfPlusBuilder::object(quint8 id, quint8 type, const QByteArray& data, int parts) {
    const quint16 flags = quint16(type) << 8 | id;
    // Parts of whole words, as records are.
    const qsizetype step = ((data.size() + parts - 1) / parts + 3) / 4 * 4;
    for (int i = 0; i < parts; ++i) {
        const QByteArray part = data.mid(i * step, step);
        if (i + 1 < parts)
            plus(emfplus::Object, flags | 0x8000, EmfBuilder::words({data.size()}) + part);
        else
            plus(emfplus::Object, flags, part);
    }
    return *this;
}

EmfPlusBuilder& EmfPlusBuilder::emf(quint32 type, const QByteArray& params) {
    flush();
    emf_.record(type, params);
    return *this;
}

void EmfPlusBuilder::flush() {
    if (pending_.isEmpty())
        return;
    emf_.record(emr::GdiComment,
                EmfBuilder::words({4 + pending_.size(), plusIdentifier}) + pending_);
    pending_.clear();
}

QByteArray EmfPlusBuilder::bytes() {
    plus(emfplus::EndOfFile, 0, {});
    flush();
    return emf_.bytes();
}

QByteArray EmfPlusBuilder::argb(QColor colour) {
    return EmfBuilder::words({colour.rgba()});
}

QByteArray EmfPlusBuilder::rect(QRectF r) {
    return EmfBuilder::floats({float(r.x()), float(r.y()), float(r.width()), float(r.height())});
}

QByteArray EmfPlusBuilder::points(const QList<QPointF>& points) {
    QByteArray b;
    for (const QPointF& p : points)
        b += EmfBuilder::floats({float(p.x()), float(p.y())});
    return b;
}

QByteArray EmfPlusBuilder::solidBrush(QColor colour) {
    return EmfBuilder::words({graphicsVersion, 0}) + argb(colour);
}

QByteArray EmfPlusBuilder::hatchBrush(quint32 style, QColor fore, QColor back) {
    return EmfBuilder::words({graphicsVersion, 1, style}) + argb(fore) + argb(back);
}

QByteArray EmfPlusBuilder::textureBrush(const QByteArray& image, const QTransform& t) {
    // Wrap mode 0: tiled.
    if (t.isIdentity())
        return EmfBuilder::words({graphicsVersion, 2, 0, 0}) + image;
    return EmfBuilder::words({graphicsVersion, 2, 0x02, 0}) +
           EmfBuilder::floats({float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()),
                               float(t.dx()), float(t.dy())}) +
           image;
}

QByteArray EmfPlusBuilder::linearBrush(QRectF r, QColor start, QColor end) {
    // No optional data; wrap mode tile.
    return EmfBuilder::words({graphicsVersion, 4, 0, 0}) + rect(r) + argb(start) + argb(end) +
           EmfBuilder::words({0, 0});
}

QByteArray EmfPlusBuilder::pen(float width, QColor colour) {
    return EmfBuilder::words({graphicsVersion, 0, 0, 0}) + EmfBuilder::floats({width}) +
           solidBrush(colour);
}

QByteArray EmfPlusBuilder::cappedPen(float width, QColor colour, const QByteArray& startCap,
                                     const QByteArray& endCap) {
    // As GDI+ writes such a pen: the end's cap is LineCapCustom, with the
    // custom cap after the other optional fields.
    const quint32 flags = (startCap.isEmpty() ? 0 : 0x802) | (endCap.isEmpty() ? 0 : 0x1004);
    QByteArray b = EmfBuilder::words({graphicsVersion, 0, flags, 0}) + EmfBuilder::floats({width});
    for (const QByteArray& cap : {startCap, endCap})
        if (!cap.isEmpty())
            b += EmfBuilder::words({0xFF});
    for (const QByteArray& cap : {startCap, endCap})
        if (!cap.isEmpty())
            b += EmfBuilder::words({cap.size()}) + cap;
    return b + solidBrush(colour);
}

QByteArray EmfPlusBuilder::standardCapPen(float width, QColor colour, quint32 startCap,
                                          quint32 endCap) {
    return EmfBuilder::words({graphicsVersion, 0, 0x06, 0}) + EmfBuilder::floats({width}) +
           EmfBuilder::words({startCap, endCap}) + solidBrush(colour);
}

QByteArray EmfPlusBuilder::arrowCap(float width, float height, float middleInset, bool filled) {
    // No caps or join of its own on the sides; miter limit 10, width scale 1;
    // the hot spots are 0.
    return EmfBuilder::words({graphicsVersion, 1}) +
           EmfBuilder::floats({width, height, middleInset}) +
           EmfBuilder::words({filled ? 1 : 0, 0, 0, 0}) + EmfBuilder::floats({10, 1, 0, 0, 0, 0});
}

QByteArray EmfPlusBuilder::pathCap(const QByteArray& fillPath, const QByteArray& linePath,
                                   float baseInset, float widthScale) {
    const quint32 flags = (fillPath.isEmpty() ? 0 : 1) | (linePath.isEmpty() ? 0 : 2);
    QByteArray b = EmfBuilder::words({graphicsVersion, 0, flags, 0}) +
                   EmfBuilder::floats({baseInset}) + EmfBuilder::words({0, 0, 0}) +
                   EmfBuilder::floats({10, widthScale, 0, 0, 0, 0});
    for (const QByteArray& path : {fillPath, linePath})
        if (!path.isEmpty())
            b += EmfBuilder::words({path.size()}) + path;
    return b;
}

QByteArray EmfPlusBuilder::path(const QList<QPointF>& pts, const QList<quint8>& types) {
    QByteArray b = EmfBuilder::words({graphicsVersion, pts.size(), 0}) + points(pts);
    for (quint8 t : types)
        b.append(char(t));
    while (b.size() % 4)
        b.append('\0');
    return b;
}

QByteArray EmfPlusBuilder::font(float emSize, quint32 unit, quint32 style, const QString& family) {
    QByteArray b = EmfBuilder::words({graphicsVersion}) + EmfBuilder::floats({emSize}) +
                   EmfBuilder::words({unit, style, 0, family.size()});
    return b + EmfBuilder::utf16(family);
}

QByteArray EmfPlusBuilder::argbBitmap(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray b = EmfBuilder::words(
        {graphicsVersion, 1, argb.width(), argb.height(), argb.width() * 4, 0x0026200A, 0});
    for (int y = 0; y < argb.height(); ++y)
        b.append(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4);
    return b;
}

QByteArray EmfPlusBuilder::compressedBitmap(const QByteArray& file) {
    return EmfBuilder::words({graphicsVersion, 1, 0, 0, 0, 0, 1}) + file;
}

QByteArray EmfPlusBuilder::metafileImage(quint32 kind, const QByteArray& file) {
    return EmfBuilder::words({graphicsVersion, 2, kind, file.size()}) + file;
}

} // namespace fixtures
