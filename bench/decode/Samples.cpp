// Generation and encoding of the benchmark's inputs; see Samples.h.
#include "Samples.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace bench {

Bytes photoRgb(int width, int height) {
    Bytes rgb(std::size_t(width) * std::size_t(height) * 3);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            seed = seed * 1664525u + 1013904223u; // fixed-seed grain
            const int grain = int(seed >> 28) - 8;
            const double blob = std::exp(-((fx - 0.6) * (fx - 0.6) + (fy - 0.4) * (fy - 0.4)) * 12);
            const double wave = std::sin(fx * 40 + std::sin(fy * 9) * 3) * 18;
            auto clamp = [](double v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[3 * x + 0] = clamp(60 + 120 * fy + 90 * blob + wave + grain);
            row[3 * x + 1] = clamp(90 + 80 * fx + 40 * blob - wave / 2 + grain);
            row[3 * x + 2] = clamp(180 - 100 * fy + 20 * blob + grain);
        }
    }
    return rgb;
}

Bytes encodeJpeg(const Bytes& rgb, int width, int height, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors); // exits on error: fine for fixed inputs
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) +
                       std::size_t(cinfo.next_scanline) * std::size_t(width) * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes result(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return result;
}

Bytes encodePng(const Bytes& rgb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    out.resize(size);
    return out;
}

namespace {

int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

Bytes encodeGif(const Bytes& rgb, int width, int height) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {GifByteType((i >> 5) * 255 / 7), GifByteType((i >> 2 & 7) * 255 / 7),
                      GifByteType((i & 3) * 255 / 3)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const unsigned char* p = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x, p += 3)
            line[std::size_t(x)] = GifPixelType((p[0] & 0xE0) | (p[1] >> 3 & 0x1C) | p[2] >> 6);
        EGifPutLine(gif, line.data(), width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes encodeBmp(const Bytes& rgb, int width, int height) {
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    Bytes out(54 + stride * std::size_t(height), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + std::size_t(i)] = (unsigned char)(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, std::uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        unsigned char* row = out.data() + 54 + std::size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x + 0];
        }
    }
    return out;
}

} // namespace bench
