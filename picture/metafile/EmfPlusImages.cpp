// EMF+ images: bitmaps of raw pixels in the GDI+ pixel formats, compressed
// ones (PNG, JPEG, GIF, BMP) through the picture layer's decoders, and
// metafiles played where they are drawn. Bitmap formats are checked when
// the object is read, so a picture whose bitmaps cannot be drawn fails on
// loading; each is decoded once, when stored.
#include "picture/metafile/EmfPlusRecords.h"
#include "picture/metafile/MetafilePainter.h"
#include "picture/metafile/NestedMetafile.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

#include <cstring>
#include <optional>
#include <string_view>

namespace picture::metafile::emfplus {

namespace {

// Pixel formats: bits 8..15 hold the bits per pixel.
enum PixelFormat : std::uint32_t {
    Indexed1 = 0x00030101,
    Indexed4 = 0x00030402,
    Indexed8 = 0x00030803,
    Rgb555 = 0x00021005,
    Rgb565 = 0x00021006,
    Argb1555 = 0x00061007,
    Rgb24 = 0x00021808,
    Rgb32 = 0x00022009,
    Argb32 = 0x0026200A,
    Pargb32 = 0x000E200B,
};

// Metafile images nest at most this deep below the picture shown; a
// deeper one is left out, as real files nest one or two.
constexpr int maxNesting = 3;

// Bitmaps above this many pixels are refused: a few bytes of header could
// otherwise ask for gigabytes.
constexpr long long maxImagePixels = 1LL << 24;
// Work units a decoded pixel costs: decoding it, and the memory it holds
// while the picture plays (the budget then holds at most 25 million
// pixels, 100 MB, at once).
constexpr double pixelUnits = 2;

QImage::Format qtFormat(std::uint32_t format) {
    switch (format) {
    case Indexed1:
        return QImage::Format_Mono;
    case Indexed4:
    case Indexed8:
        return QImage::Format_Indexed8;
    case Rgb555:
        return QImage::Format_RGB555;
    case Rgb565:
        return QImage::Format_RGB16;
    case Argb1555:
        return QImage::Format_ARGB32; // widened by hand
    case Rgb24:
        return QImage::Format_BGR888;
    case Rgb32:
        return QImage::Format_RGB32;
    case Argb32:
        return QImage::Format_ARGB32;
    case Pargb32:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_Invalid;
    }
}

QImage pixels(const Image& image) {
    const QImage::Format format = qtFormat(image.pixelFormat);
    const int bits = image.pixelFormat >> 8 & 0xFF;
    QImage result(image.width, image.height, format);
    if (result.isNull())
        return result;
    const std::size_t rowBytes = (std::size_t(image.width) * std::size_t(bits) + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        const std::byte* row = image.bytes.data() + std::size_t(y) * std::size_t(image.stride);
        uchar* out = result.scanLine(y);
        if (image.pixelFormat == Indexed4) {
            for (int x = 0; x < image.width; ++x) {
                const auto pair = std::to_integer<uchar>(row[x / 2]);
                out[x] = (x % 2) ? (pair & 0x0F) : (pair >> 4);
            }
        } else if (image.pixelFormat == Argb1555) {
            auto* line = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < image.width; ++x) {
                const int v =
                    std::to_integer<int>(row[2 * x]) | std::to_integer<int>(row[2 * x + 1]) << 8;
                line[x] = qRgba((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31,
                                (v & 31) * 255 / 31, (v & 0x8000) ? 255 : 0);
            }
        } else {
            std::memcpy(out, row, rowBytes);
        }
    }
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        QList<QRgb> table(image.palette.begin(), image.palette.end());
        table.resize(1 << std::min(bits, 8), qRgb(0, 0, 0));
        result.setColorTable(table);
    }
    if (format == QImage::Format_RGB32) // the unused byte may hold anything
        for (int y = 0; y < result.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    return result;
}

// Whether `bytes` open as a PNG, JPEG, GIF or BMP file: the kinds the
// raster decoder reads (it tells the rest apart itself).
bool rasterSignature(const std::vector<std::byte>& bytes) {
    auto starts = [&](std::string_view magic) {
        return bytes.size() >= magic.size() &&
               std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
    };
    return starts("\x89PNG") || starts("\xFF\xD8\xFF") || starts("GIF8") || starts("BM");
}

// The pixels `image` decodes to, as its header says; none when its header
// cannot be read without decoding it.
std::optional<long long> pixelCount(const Image& image) {
    if (image.kind == Image::Pixels)
        return (long long)image.width * image.height;
    const QByteArray bytes = QByteArray::fromRawData(
        reinterpret_cast<const char*>(image.bytes.data()), qsizetype(image.bytes.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt;
    return (long long)size.width() * size.height();
}

// A texture's metafile played once into a tile at the natural pixels the
// brush covers, so tiling it costs what a bitmap texture of that size does.
// Its pixels are charged as a decoded bitmap's, its records to the outer
// budget; a damaged one keeps what its records before the damage drew. One
// nested too deep, or with no size of its own, is no texture.
void renderTile(Playback& p, Brush& brush) {
    const Image& image = *brush.image;
    const std::shared_ptr<const NestedMetafile> picture =
        openNested(image.metafileKind, image.bytes, p.emf.decodeBitmap, p.decodeRaster);
    const QRectF frame = picture ? picture->frame() : QRectF();
    if (!picture || p.emf.depth() >= maxNesting || !(frame.width() > 0) || !(frame.height() > 0))
        return;
    const double scale = p.painter.naturalScale(brush.transform * p.toDevice());
    if (!std::isfinite(scale) || !(scale > 0))
        return;
    double width = std::max(1.0, std::ceil(frame.width() * scale)),
           height = std::max(1.0, std::ceil(frame.height() * scale));
    // A quarter of the pixels a bitmap may hold (16 MB), so that a small
    // file's tile stays far inside the memory a picture may take, and no
    // side past what the raster engine draws.
    constexpr double maxTilePixels = maxImagePixels / 4, maxSide = 1 << 14;
    const double shrink = std::min(
        {1.0, std::sqrt(maxTilePixels / (width * height)), maxSide / width, maxSide / height});
    width = std::max(1.0, std::floor(width * shrink));
    height = std::max(1.0, std::floor(height * shrink));
    p.emf.spend(width * height * pixelUnits);
    QImage tile;
    std::optional<MetafilePainter> painter;
    if (p.painter.isDryRun()) {
        painter.emplace();
    } else {
        tile = QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        painter.emplace(tile,
                        QTransform::fromTranslate(-frame.left(), -frame.top()) *
                            QTransform::fromScale(width / frame.width(), height / frame.height()));
    }
    painter->setWorkArea(frame, QSizeF(width, height));
    try {
        picture->playNested(*painter, p.emf, frame);
    } catch (const rtl::EInvalidGraphic&) {
        if (p.emf.overBudget())
            throw;
    }
    painter.reset();
    brush.texture = tile;
    brush.textureSize = frame.size();
}

} // namespace

void checkImage(const Image& image) {
    if (image.kind == Image::Metafile)
        return; // checked when opened
    if (image.kind == Image::Compressed) {
        if (!rasterSignature(image.bytes))
            failMetafile();
        return;
    }
    const int bits = image.pixelFormat >> 8 & 0xFF;
    if (qtFormat(image.pixelFormat) == QImage::Format_Invalid || image.width <= 0 ||
        image.height <= 0 || (long long)image.width * image.height > maxImagePixels ||
        image.stride <= 0 || (long long)image.stride < ((long long)image.width * bits + 7) / 8 ||
        (long long)image.stride * image.height > (long long)image.bytes.size())
        failMetafile();
}

void decodeImages(Playback& p, StoredObject& object) {
    auto decode = [&p](const Image& image) {
        auto decoded = [&] {
            if (image.kind == Image::Pixels)
                return pixels(image);
            try {
                return p.decodeRaster(image.bytes);
            } catch (const rtl::EInvalidGraphic&) {
                return QImage(); // drawn as nothing
            }
        };
        // A dry run charges the size the header gives and decodes nothing,
        // unless only decoding tells the size.
        const std::optional<long long> stated = pixelCount(image);
        QImage result = stated && p.painter.isDryRun() ? QImage() : decoded();
        p.emf.spend(double(stated ? *stated : (long long)result.width() * result.height()) *
                    pixelUnits);
        if (result.isNull())
            return result;
        // Drawn in a format of the raster engine's own, so that no drawing
        // converts the whole image again.
        switch (result.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return result;
        default:
            return result.convertToFormat(result.hasAlphaChannel()
                                              ? QImage::Format_ARGB32_Premultiplied
                                              : QImage::Format_RGB32);
        }
    };
    auto decodeBrush = [&](Brush& brush) {
        if (brush.kind != Brush::Texture || !brush.image)
            return;
        if (brush.image->kind == Image::Metafile)
            renderTile(p, brush);
        else
            brush.texture = decode(*brush.image);
    };
    if (Image* image = std::get_if<Image>(&object)) {
        if (image->kind == Image::Metafile)
            image->picture =
                openNested(image->metafileKind, image->bytes, p.emf.decodeBitmap, p.decodeRaster);
        else
            image->decoded = decode(*image);
        image->bytes = {};
    } else if (Brush* brush = std::get_if<Brush>(&object)) {
        decodeBrush(*brush);
    } else if (Pen* pen = std::get_if<Pen>(&object)) {
        decodeBrush(pen->brush);
    }
}

void drawMetafile(Playback& p, const Image& image, const QRectF& from,
                  const QTransform& fromToWorld) {
    if (!image.picture || p.emf.depth() >= maxNesting)
        return;
    try {
        const MetafilePainter::Nesting nesting(p.painter, fromToWorld * p.toDevice(), from,
                                               p.state.graphics.clip);
        image.picture->playNested(p.painter, p.emf, from);
    } catch (const rtl::EInvalidGraphic&) {
        // A damaged metafile keeps what its records before the damage drew,
        // as a damaged bitmap keeps its rows; work past the budget fails
        // the whole picture.
        if (p.emf.overBudget())
            throw;
    }
}

} // namespace picture::metafile::emfplus

namespace picture::metafile {

std::shared_ptr<const NestedMetafile> openNested(std::uint32_t kind, Content content,
                                                 BitmapDecoder decodeBitmap,
                                                 RasterDecoder decodeRaster) {
    switch (kind) {
    case NestedWmf:
    case NestedWmfPlaceable:
        return openNestedWmf(content, decodeBitmap, kind == NestedWmfPlaceable);
    case NestedEmf:
    case NestedEmfPlusOnly:
    case NestedEmfPlusDual:
        return openNestedEmf(content, decodeBitmap, decodeRaster);
    default:
        return nullptr;
    }
}

} // namespace picture::metafile
