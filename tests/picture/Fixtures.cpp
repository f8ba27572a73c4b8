// Builders of the test pictures; see Fixtures.h.
#include "Fixtures.h"

#include "EmfBuilder.h"
#include "LittleEndian.h"
#include "WmfBuilder.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <vector>

namespace fixtures {

QByteArray encodeWithQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, format == QByteArray("JPG") ? 95 : -1))
        qFatal("cannot write %s", format);
    return bytes;
}

namespace {

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void pngFlush(png_structp) {}

} // namespace

// Test-only: libpng's default error handling aborts, which is what a broken
// fixture deserves.
QByteArray interlacedPng(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height(); ++y)
        rows.push_back(const_cast<png_bytep>(image.constScanLine(y)));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QByteArray cmykJpeg(int width, int height, QRgb colour) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo); // writes the Adobe marker for CMYK
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Inverted inks of the colour with no black: the stored bytes are R G B 255.
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {(unsigned char)qRed(colour), (unsigned char)qGreen(colour),
                               (unsigned char)qBlue(colour), 255});
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    free(out);
    return bytes;
}

QRgb gifPaletteColour(int index) {
    static constexpr QRgb palette[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                       qRgb(255, 255, 255)};
    return palette[index];
}

namespace {

int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

} // namespace

QByteArray gif(const GifLayout& layout) {
    QByteArray bytes;
    int error = 0;
    GifFileType* file = EGifOpen(&bytes, gifWrite, &error);
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i) {
        const QRgb c = gifPaletteColour(i);
        colours[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(file, true);
    EGifPutScreenDesc(file, layout.screenWidth ? layout.screenWidth : layout.width,
                      layout.screenHeight ? layout.screenHeight : layout.height, 2,
                      layout.background, map);
    if (layout.transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = layout.transparent;
        GifByteType block[4];
        const size_t length = EGifGCBToExtension(&gcb, block);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(length), block);
    }
    EGifPutImageDesc(file, layout.left, layout.top, layout.width, layout.height, layout.interlaced,
                     nullptr);
    // Lines are written in storage order; for interlaced files that is the
    // pass order, which only matters for the corner pixel (row 0 comes first).
    std::vector<GifPixelType> line(std::size_t(layout.width));
    for (int y = 0; y < layout.height; ++y) {
        std::fill(line.begin(), line.end(), GifPixelType(layout.stripes ? y % 4 : layout.fill));
        if (y == 0 && !layout.stripes)
            line[0] = GifPixelType(layout.corner);
        EGifPutLine(file, line.data(), layout.width);
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return bytes;
}

QByteArray emfWithRedLeftHalf() {
    using namespace emr;
    return EmfBuilder()
        .record(CreateBrushIndirect, {1, 0, 0x0000FF, 0})
        .record(SelectObject, {1})
        .record(SelectObject, {nullPen})
        .record(Rectangle, {0, 0, 100, 100}) // the left half of the 200 x 100 device frame
        .bytes();
}

QByteArray wmfWithGreenTopHalf() {
    using namespace meta;
    return WmfBuilder()
        .record(SetWindowOrg, {0, 0})
        .record(SetWindowExt, {500, 1000}) // y first
        .record(CreateBrushIndirect,
                WmfBuilder::words({0}) + WmfBuilder::dword(0x00FF00) + WmfBuilder::words({0}))
        .record(SelectObject, {0})
        .record(CreatePenIndirect, WmfBuilder::words({5, 0, 0}) + WmfBuilder::dword(0))
        .record(SelectObject, {1})
        .record(Rectangle, {250, 1000, 0, 0}) // bottom, right, top, left
        .bytes();
}

QByteArray withFieldHeader(const QByteArray& bytes) {
    QByteArray b;
    put16(b, 1);
    put16(b, 0x0100);
    put32(b, quint32(bytes.size()));
    return b + bytes;
}

} // namespace fixtures
