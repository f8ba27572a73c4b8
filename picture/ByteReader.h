// Little-endian reads at byte offsets, for the headers of the picture formats.
// Callers check the length first; these never look past what they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace picture::bytes {

inline std::uint8_t u8(std::span<const std::byte> b, std::size_t at) noexcept {
    return std::to_integer<std::uint8_t>(b[at]);
}
inline std::uint16_t u16(std::span<const std::byte> b, std::size_t at) noexcept {
    return std::uint16_t(u8(b, at) | u8(b, at + 1) << 8);
}
inline std::uint32_t u32(std::span<const std::byte> b, std::size_t at) noexcept {
    return std::uint32_t(u16(b, at)) | std::uint32_t(u16(b, at + 2)) << 16;
}
inline std::int16_t i16(std::span<const std::byte> b, std::size_t at) noexcept {
    return std::int16_t(u16(b, at));
}
inline std::int32_t i32(std::span<const std::byte> b, std::size_t at) noexcept {
    return std::int32_t(u32(b, at));
}

} // namespace picture::bytes
