// PNG through libpng, rows decoded straight into the QImage. libpng reports
// errors by longjmp, so each setjmp sits in a tiny function that holds no C++
// object with a destructor; the owner of the libpng structs lives outside it.
#include "picture/Decoders.h"
#include "picture/PixelBuffer.h"

#include "rtl/Exception.h"

#include <png.h>

#include <bit>
#include <cstring>
#include <string>

namespace picture::detail {

namespace {

// What the libpng callbacks share: the bytes being read and the last error.
struct PngSource {
    const std::byte* data;
    std::size_t size;
    std::size_t pos;
    char message[256];
};

void pngError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::strncpy(source->message, message, sizeof source->message - 1);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->pos)
        png_error(png, "Read Error: truncated data");
    std::memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

// Owns the read and info structs; png_destroy_read_struct accepts nulls.
class PngReader {
public:
    explicit PngReader(PngSource* source)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, source, pngError, pngWarning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {}
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp png() const noexcept { return png_; }
    png_infop info() const noexcept { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    bool alpha;
    int passes;
};

// Reads the header and sets up 8-bit four-channel output whose byte order is
// QImage's 32-bit pixel in memory. False on error (message in the source).
bool readPngHeader(png_structp png, png_infop info, PngSource* source, PngHeader* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, pngRead);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    header->alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
    }
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Decodes every pass of every row into `bits`; interlaced passes refine the
// same rows in place, so no second image is needed.
bool readPngRows(png_structp png, unsigned char* bits, std::ptrdiff_t stride, png_uint_32 height,
                 int passes) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, bits + std::ptrdiff_t(y) * stride, nullptr);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

QImage decodePng(Content content) {
    PngSource source{content.data(), content.size(), 0, {}};
    PngReader reader(&source);
    if (!reader.png() || !reader.info())
        throw rtl::EInvalidGraphic("Out of memory");
    PngHeader header{};
    if (!readPngHeader(reader.png(), reader.info(), &source, &header))
        throw rtl::EInvalidGraphic(source.message);
    checkSize(header.width, header.height, "PNG image is too large");
    QImage image = newPixelBuffer(int(header.width), int(header.height),
                                  header.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throw rtl::EInvalidGraphic("Out of memory");
    if (!readPngRows(reader.png(), image.bits(), image.bytesPerLine(), header.height,
                     header.passes))
        throw rtl::EInvalidGraphic(source.message);
    return image;
}

} // namespace picture::detail
