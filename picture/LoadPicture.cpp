// Dispatch from the recognised kind to its decoder.
#include "picture/LoadPicture.h"

#include "picture/Decoders.h"
#include "picture/Detect.h"
#include "picture/metafile/LoadMetafile.h"
#include "rtl/Exception.h"

namespace picture {

namespace detail {

void checkSize(long long width, long long height, const char* message) {
    if (width <= 0 || height <= 0 || width > maxPixels || height > maxPixels ||
        width * height > maxPixels)
        throw rtl::EInvalidGraphic(message);
}

namespace {

// Raster files inside metafile records: the raster kinds only, so a
// metafile cannot nest another.
QImage decodeRaster(std::span<const std::byte> content) {
    switch (detectKind(content)) {
    case Kind::Png:
        return decodePng(content);
    case Kind::Jpeg:
        return decodeJpeg(content);
    case Kind::Gif:
        return decodeGif(content).image();
    case Kind::Bitmap:
        return decodeBitmap(content);
    default:
        throw rtl::EInvalidGraphic("サポートされていないストリーム形式です");
    }
}

} // namespace

} // namespace detail

TPicture loadPicture(std::span<const std::byte> field) {
    const auto content = pictureContent(field);
    const Kind kind = detectKind(content);
    switch (kind) {
    case Kind::None:
        throw rtl::EInvalidGraphic("サポートされていないストリーム形式です");
    case Kind::Png:
        return TPicture(kind, detail::decodePng(content));
    case Kind::Gif:
        return detail::decodeGif(content);
    case Kind::Jpeg:
        return TPicture(kind, detail::decodeJpeg(content));
    case Kind::Bitmap:
        return TPicture(kind, content.empty() ? QImage() : detail::decodeBitmap(content));
    case Kind::Icon:
        return TPicture(kind, detail::decodeIcon(content));
    case Kind::Emf:
        return TPicture(kind,
                        metafile::loadEmf(content, detail::decodeBitmap, detail::decodeRaster));
    case Kind::Wmf:
        return TPicture(kind, metafile::loadWmf(content, detail::decodeBitmap));
    }
    Q_UNREACHABLE();
}

} // namespace picture
