// The one entry point that turns stored bytes into a picture: the kind comes
// from the content by the fixed table, then that kind's decoder runs.
#pragma once

#include "picture/TPicture.h"

#include <cstddef>
#include <span>

namespace picture {

// Decodes `field` (a stored picture, optionally behind an old picture-field
// header) into a new picture. Empty content gives an empty bitmap. Content of
// no known kind raises rtl::EInvalidGraphic "サポートされていないストリーム形式です";
// damaged content raises rtl::EInvalidGraphic with the decoder's message
// ("ビットマップ画像が無効です" for bitmaps, "アイコン画像が無効です" for icons,
// the library's own text for PNG, JPEG and GIF), as does a picture of more
// than maxPixels pixels. The bytes are only read during the call.
TPicture loadPicture(std::span<const std::byte> field);
inline TPicture loadPicture(const std::byte* data, std::size_t size) {
    return loadPicture(std::span<const std::byte>(data, size));
}

// Pictures larger than this are refused before any pixel memory is taken.
inline constexpr long long maxPixels = 1LL << 28;
// What one decode may hold at once: its pixels plus the decoder library's
// own whole-picture buffers (a progressive JPEG keeps all its coefficients).
inline constexpr long long maxDecodeBytes = maxPixels * 4;

} // namespace picture
