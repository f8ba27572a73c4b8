// Little-endian writers shared by the test files that pack picture records.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace fixtures {

inline void put16(QByteArray& b, quint16 v) {
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

inline void put32(QByteArray& b, quint32 v) {
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

} // namespace fixtures
