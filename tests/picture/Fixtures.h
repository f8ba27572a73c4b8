// Tiny pictures of every kind, made at test time: through Qt's writers where
// they exist, through libpng and giflib where the case needs a feature Qt does
// not write (interlacing, a GIF transparent index), and by hand for metafiles.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

namespace fixtures {

// Encodes `image` with Qt's writer for `format` ("PNG", "JPG", "BMP", "ICO").
QByteArray encodeWithQt(const QImage& image, const char* format);

// An Adam7-interlaced 8-bit RGB PNG of `image`.
QByteArray interlacedPng(const QImage& image);

// A CMYK JPEG (with the Adobe marker, inks stored inverted) of one colour.
QByteArray cmykJpeg(int width, int height, QRgb colour);

// A width x height GIF whose every pixel is palette index `fill` except the
// top-left one, index `corner`; palette: 0 red, 1 green, 2 blue, 3 white.
// `transparent` (-1 for none) goes in a graphic control block; `background`
// is the screen's background index. The frame may sit inside a larger screen.
struct GifLayout {
    int width = 4, height = 3;
    int fill = 1, corner = 2;
    int transparent = -1, background = 0;
    bool interlaced = false;
    bool stripes = false; // the n-th stored line is all index n % 4 instead
    int screenWidth = 0, screenHeight = 0, left = 0, top = 0; // 0: the frame's size
};
QByteArray gif(const GifLayout& layout);
QRgb gifPaletteColour(int index);

// An enhanced metafile of a 2 cm x 1 cm frame (76 x 38 pixels at 96 dpi) on a
// 1 pixel = 0.1 mm reference device, with one red rectangle over the left half
// and a transparent right half.
QByteArray emfWithRedLeftHalf();
// A placeable metafile of 1000 x 500 units at 1000 units per inch (96 x 48
// pixels), with one green rectangle over the top half.
QByteArray wmfWithGreenTopHalf();

// `bytes` behind an old picture-field header.
QByteArray withFieldHeader(const QByteArray& bytes);

} // namespace fixtures
