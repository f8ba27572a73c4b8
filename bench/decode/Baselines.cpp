// The plain decoders of Baselines.h. Inputs are the benchmark's own, so
// library errors simply end the program.
#include "Baselines.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace bench {

namespace {

Rgba allocate(int width, int height) {
    return {std::unique_ptr<unsigned char[]>(
                new unsigned char[std::size_t(width) * std::size_t(height) * 4]),
            width, height};
}

} // namespace

Rgba plainJpeg(const Bytes& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    Rgba out = allocate(int(cinfo.output_width), int(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            out.pixels.get() + std::size_t(cinfo.output_scanline) * std::size_t(out.width) * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

Rgba plainPng(const Bytes& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_RGBA;
    Rgba out = allocate(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, out.pixels.get(), 0, nullptr))
        throw std::runtime_error(image.message);
    return out;
}

namespace {

struct Reader {
    const Bytes* file;
    std::size_t pos;
};

int gifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(length), r->file->size() - r->pos);
    std::memcpy(out, r->file->data() + r->pos, n);
    r->pos += n;
    return int(n);
}

} // namespace

Rgba plainGif(const Bytes& file) {
    Reader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, gifRead, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1)
        throw std::runtime_error("GIF");
    const SavedImage& frame = gif->SavedImages[0];
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    Rgba out = allocate(frame.ImageDesc.Width, frame.ImageDesc.Height);
    const std::size_t count = std::size_t(out.width) * std::size_t(out.height);
    for (std::size_t i = 0; i < count; ++i) {
        const GifColorType c = map->Colors[frame.RasterBits[i]];
        unsigned char* p = out.pixels.get() + 4 * i;
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
    }
    DGifCloseFile(gif, &error);
    return out;
}

// Uncompressed 24-bit, bottom-up: the only kind the benchmark writes.
Rgba plainBmp(const Bytes& file) {
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 |
               std::uint32_t(file[at + 2]) << 16 | std::uint32_t(file[at + 3]) << 24;
    };
    const int width = int(u32(18)), height = int(u32(22));
    const std::size_t offset = u32(10);
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    if (file[28] != 24 || offset + stride * std::size_t(height) > file.size())
        throw std::runtime_error("BMP");
    Rgba out = allocate(width, height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = file.data() + offset + std::size_t(height - 1 - y) * stride;
        unsigned char* p = out.pixels.get() + std::size_t(y) * std::size_t(width) * 4;
        for (int x = 0; x < width; ++x, in += 3, p += 4) {
            p[0] = in[2];
            p[1] = in[1];
            p[2] = in[0];
            p[3] = 255;
        }
    }
    return out;
}

} // namespace bench
