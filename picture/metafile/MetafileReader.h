// The bounded reader of metafile records, shared by both players: the one
// place that checks lengths. Every read, count and slice is checked against
// the bytes of the record, and a read past them raises the metafile error, so
// handlers read fields by offset without checking anything themselves.
#pragma once

#include "rtl/Exception.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

namespace picture::metafile {

// The message of a damaged metafile of either kind.
inline constexpr const char* badMetafile = "メタファイルが無効です";

[[noreturn]] inline void failMetafile() {
    throw rtl::EInvalidGraphic(badMetafile);
}

class RecordReader {
public:
    explicit RecordReader(std::span<const std::byte> bytes) noexcept : bytes_(bytes) {}

    std::size_t size() const noexcept { return bytes_.size(); }
    std::span<const std::byte> bytes() const noexcept { return bytes_; }

    // Fails unless `n` bytes are there from `at`.
    void need(std::size_t at, std::size_t n) const {
        if (at > bytes_.size() || n > bytes_.size() - at)
            failMetafile();
    }
    // Fails unless `count` elements of `elementSize` bytes fit from `at`;
    // returns `count`, now safe to size a loop or an allocation.
    std::size_t count(std::uint64_t count, std::size_t elementSize, std::size_t at) const {
        if (at > bytes_.size() || count > (bytes_.size() - at) / elementSize)
            failMetafile();
        return std::size_t(count);
    }
    // `n` bytes from `at`.
    std::span<const std::byte> slice(std::size_t at, std::size_t n) const {
        need(at, n);
        return bytes_.subspan(at, n);
    }
    // A reader over `n` bytes from `at`.
    RecordReader sub(std::size_t at, std::size_t n) const { return RecordReader(slice(at, n)); }

    std::uint8_t u8(std::size_t at) const {
        need(at, 1);
        return raw8(at);
    }
    std::uint16_t u16(std::size_t at) const {
        need(at, 2);
        return std::uint16_t(raw8(at) | raw8(at + 1) << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        need(at, 4);
        return std::uint32_t(raw8(at)) | std::uint32_t(raw8(at + 1)) << 8 |
               std::uint32_t(raw8(at + 2)) << 16 | std::uint32_t(raw8(at + 3)) << 24;
    }
    std::int16_t i16(std::size_t at) const { return std::int16_t(u16(at)); }
    std::int32_t i32(std::size_t at) const { return std::int32_t(u32(at)); }
    float f32(std::size_t at) const;

    // A point of two 32-bit or two 16-bit signed coordinates (x first).
    QPointF point32(std::size_t at) const { return QPointF(i32(at), i32(at + 4)); }
    QPointF point16(std::size_t at) const { return QPointF(i16(at), i16(at + 2)); }
    // A rectangle stored left, top, right, bottom in 32-bit values.
    QRectF rect32(std::size_t at) const { return QRectF(point32(at), point32(at + 8)); }
    // `count` points from `at`, 32-bit (wide) or 16-bit coordinates.
    QPolygonF points(std::size_t at, std::uint64_t count, bool wide) const;
    // `chars` UTF-16 code units, or `chars` bytes of 8-bit text in the
    // system's Western code page, from `at`.
    QString utf16(std::size_t at, std::uint64_t chars) const;
    QString latin1(std::size_t at, std::uint64_t chars) const;

private:
    std::uint8_t raw8(std::size_t at) const noexcept {
        return std::to_integer<std::uint8_t>(bytes_[at]);
    }

    std::span<const std::byte> bytes_;
};

} // namespace picture::metafile
