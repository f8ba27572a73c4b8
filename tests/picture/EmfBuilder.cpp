// The test metafile writer; see EmfBuilder.h.
#include "EmfBuilder.h"
#include "LittleEndian.h"

#include <QtEndian>

#include <cstring>

namespace fixtures {

namespace {

void patch32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

} // namespace

EmfBuilder::EmfBuilder(QRect frame, QSize devicePixels, QSize deviceMm, quint16 handles) {
    QByteArray& b = header_;
    put32(b, 1);
    put32(b, 108);
    // Bounds in device units: the frame on the reference device.
    const double sx = double(devicePixels.width()) / deviceMm.width() / 100;
    const double sy = double(devicePixels.height()) / deviceMm.height() / 100;
    for (double v : {frame.left() * sx, frame.top() * sy, (frame.right() + 1) * sx - 1,
                     (frame.bottom() + 1) * sy - 1})
        put32(b, quint32(qint32(v)));
    for (int v : {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1})
        put32(b, quint32(v));
    put32(b, 0x464D4520); // " EMF"
    put32(b, 0x10000);
    put32(b, 0); // total bytes
    put32(b, 0); // records
    put32(b, handles);
    put32(b, 0); // description
    put32(b, 0);
    put32(b, 0); // palette entries
    for (int v : {devicePixels.width(), devicePixels.height(), deviceMm.width(), deviceMm.height()})
        put32(b, quint32(v));
    while (b.size() < 108)
        b.append('\0');
}

EmfBuilder& EmfBuilder::record(quint32 type, const QByteArray& params) {
    QByteArray padded = params;
    while (padded.size() % 4)
        padded.append('\0');
    put32(records_, type);
    put32(records_, quint32(8 + padded.size()));
    records_.append(padded);
    ++count_;
    return *this;
}

EmfBuilder& EmfBuilder::raw(const QByteArray& bytes) {
    records_.append(bytes);
    ++count_;
    return *this;
}

QByteArray EmfBuilder::bytes(bool withEof) const {
    QByteArray b = header_ + records_;
    quint32 count = count_ + 1;
    if (withEof) {
        for (quint32 v : {quint32(emr::Eof), 20u, 0u, 16u, 20u})
            put32(b, v);
        ++count;
    }
    patch32(b, 48, quint32(b.size()));
    patch32(b, 52, count);
    return b;
}

QByteArray EmfBuilder::words(std::initializer_list<qint64> values) {
    QByteArray b;
    for (qint64 v : values)
        put32(b, quint32(v));
    return b;
}

QByteArray EmfBuilder::shorts(std::initializer_list<qint32> values) {
    QByteArray b;
    for (qint32 v : values) {
        char raw[2];
        qToLittleEndian(quint16(v), raw);
        b.append(raw, 2);
    }
    return b;
}

QByteArray EmfBuilder::floats(std::initializer_list<float> values) {
    QByteArray b;
    for (float v : values) {
        quint32 bits;
        std::memcpy(&bits, &v, 4);
        put32(b, bits);
    }
    return b;
}

QByteArray EmfBuilder::utf16(const QString& text) {
    QByteArray b;
    for (QChar c : text) {
        char raw[2];
        qToLittleEndian(c.unicode(), raw);
        b.append(raw, 2);
    }
    while (b.size() % 4)
        b.append('\0');
    return b;
}

} // namespace fixtures
