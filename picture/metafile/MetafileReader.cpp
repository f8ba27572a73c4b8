// Bulk reads of the record reader: points and strings.
#include "picture/metafile/MetafileReader.h"

#include <bit>

namespace picture::metafile {

float RecordReader::f32(std::size_t at) const {
    return std::bit_cast<float>(u32(at));
}

QPolygonF RecordReader::points(std::size_t at, std::uint64_t count, bool wide) const {
    const std::size_t step = wide ? 8 : 4;
    const std::size_t n = this->count(count, step, at);
    QPolygonF result;
    result.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n; ++i, at += step)
        result.append(wide ? point32(at) : point16(at));
    return result;
}

QString RecordReader::utf16(std::size_t at, std::uint64_t chars) const {
    const std::size_t n = count(chars, 2, at);
    QString text(qsizetype(n), Qt::Uninitialized);
    for (std::size_t i = 0; i < n; ++i)
        text[qsizetype(i)] = QChar(char16_t(u16(at + 2 * i)));
    return text;
}

QString RecordReader::latin1(std::size_t at, std::uint64_t chars) const {
    const auto raw = slice(at, count(chars, 1, at));
    // Windows-1252 differs from Latin-1 only in 0x80..0x9F, rare in text.
    return QString::fromLatin1(reinterpret_cast<const char*>(raw.data()), qsizetype(raw.size()));
}

} // namespace picture::metafile
