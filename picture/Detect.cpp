// The content tests of the picture kinds, one small predicate per kind.
#include "picture/Detect.h"

#include "picture/ByteReader.h"

#include <array>
#include <cctype>

namespace picture {

using bytes::u16;
using bytes::u32;
using bytes::u8;
using Content = std::span<const std::byte>;

const char* kindName(Kind kind) noexcept {
    switch (kind) {
    case Kind::None:
        return "none";
    case Kind::Png:
        return "PNG";
    case Kind::Gif:
        return "GIF";
    case Kind::Jpeg:
        return "JPEG";
    case Kind::Bitmap:
        return "bitmap";
    case Kind::Icon:
        return "icon";
    case Kind::Emf:
        return "enhanced metafile";
    case Kind::Wmf:
        return "placeable metafile";
    }
    return "?";
}

std::span<const std::byte> pictureContent(Content field) noexcept {
    if (field.size() >= 8 && u16(field, 0) == 1 && u16(field, 2) == 0x0100 &&
        u32(field, 4) == field.size() - 8)
        return field.subspan(8);
    return field;
}

namespace {

bool isPng(Content c) {
    static constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P',  'N',  'G',
                                                              0x0D, 0x0A, 0x1A, 0x0A};
    if (c.size() < signature.size())
        return false;
    for (std::size_t i = 0; i < signature.size(); ++i)
        if (u8(c, i) != signature[i])
            return false;
    return true;
}

bool isGif(Content c) {
    return c.size() >= 6 && std::toupper(u8(c, 0)) == 'G' && std::toupper(u8(c, 1)) == 'I' &&
           std::toupper(u8(c, 2)) == 'F';
}

// FF D8 FF DB (a bare quantisation table first) is deliberately refused.
bool isJpeg(Content c) {
    return c.size() >= 4 && u8(c, 0) == 0xFF && u8(c, 1) == 0xD8 && u8(c, 2) == 0xFF &&
           u8(c, 3) >= 0xE0;
}

bool isBitmap(Content c) {
    return c.empty() || (c.size() >= 14 && u8(c, 0) == 'B' && u8(c, 1) == 'M');
}

bool isIcon(Content c) {
    return c.size() >= 6 && u16(c, 0) == 0 && (u16(c, 2) == 0 || u16(c, 2) == 1);
}

// The header record: type EMR_HEADER (1), signature " EMF" at offset 40.
bool isEmf(Content c) {
    return c.size() > 108 && u32(c, 0) == 1 && u32(c, 40) == 0x464D4520;
}

// The placeable header carries a checksum: XOR of its first ten words.
bool isWmf(Content c) {
    if (c.size() < 22 || u32(c, 0) != 0x9AC6CDD7)
        return false;
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= u16(c, i);
    return sum == u16(c, 20);
}

} // namespace

Kind detectKind(Content content) noexcept {
    if (isPng(content))
        return Kind::Png;
    if (isGif(content))
        return Kind::Gif;
    if (isJpeg(content))
        return Kind::Jpeg;
    if (isBitmap(content))
        return Kind::Bitmap;
    if (isIcon(content))
        return Kind::Icon;
    if (isEmf(content))
        return Kind::Emf;
    if (isWmf(content))
        return Kind::Wmf;
    return Kind::None;
}

} // namespace picture
