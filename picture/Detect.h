// Recognising a picture's kind from its bytes alone: a fixed table of content
// tests tried in order, after dropping the header that old picture fields put
// in front of the picture.
#pragma once

#include "picture/Kind.h"

#include <cstddef>
#include <span>

namespace picture {

// The picture inside a stored field: `field` without its first 8 bytes when
// they are an old picture-field header (16-bit 1, 16-bit 0x0100, then the
// 32-bit length of the bytes that follow, little-endian); `field` unchanged
// otherwise, shorter fields included.
std::span<const std::byte> pictureContent(std::span<const std::byte> field) noexcept;

// The first kind whose test accepts `content`, in this order: PNG, GIF, JPEG,
// bitmap (empty content included), icon, enhanced metafile, placeable
// metafile. Kind::None when none accepts. Never reads past the end.
Kind detectKind(std::span<const std::byte> content) noexcept;

} // namespace picture
