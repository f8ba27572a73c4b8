// The picture value a viewer holds: decoded pixels remembered with the kind
// they were decoded from. Copies are independent pictures of the same kind
// (the pixels are shared until either side writes, then detached). A picture
// may cover only part of a larger canvas (a GIF frame on its logical screen):
// the rest is one background colour, painted when drawn, never stored.
#pragma once

#include "picture/Kind.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

class QPainter;
class QRect;

namespace picture {

class TPicture {
public:
    // No picture (Kind::None): what an empty viewer holds.
    TPicture() = default;
    // A picture of `kind` with `pixels`; a null image is an empty picture
    // of that kind (empty content decodes to an empty bitmap).
    TPicture(Kind kind, QImage pixels)
        : kind_(kind), pixels_(std::move(pixels)),
          size_(pixels_.isNull() ? QSize(0, 0) : pixels_.size()) {}
    // A `canvas`-sized opaque picture of `background` with `pixels` drawn at
    // `offset`; `pixels` may be null (nothing over the background) and must
    // lie within the canvas.
    TPicture(Kind kind, QSize canvas, QRgb background, QImage pixels, QPoint offset);

    Kind kind() const noexcept { return kind_; }
    // True for no picture and for a picture of no pixels.
    bool isEmpty() const noexcept { return size_.isEmpty(); }
    // Natural size in pixels (the canvas when there is one); 0x0 when empty.
    QSize size() const noexcept { return size_; }
    int width() const noexcept { return size_.width(); }
    int height() const noexcept { return size_.height(); }
    // Whether painting blends with what lies below (PNG alpha, icons and
    // metafiles); bitmaps, JPEG and GIF are always opaque.
    bool hasAlpha() const noexcept { return pixels_.hasAlphaChannel(); }
    // The stored pixels: the whole picture, or on a canvas only the part
    // drawn over the background, placed at pixelsOffset().
    const QImage& image() const noexcept { return pixels_; }
    QPoint pixelsOffset() const noexcept { return offset_; }
    bool hasCanvas() const noexcept { return canvas_; }

    // Draws the picture stretched to `target` (at natural size when the
    // sizes are equal), within the painter's clip. No-op when empty.
    void paint(QPainter& painter, const QRect& target) const;
    // The picture as one image of `size`, smoothly scaled; a null image when
    // the picture or `size` is empty. At natural size without a canvas this
    // is image() itself, shared.
    QImage render(QSize size) const;

private:
    Kind kind_ = Kind::None;
    QImage pixels_;
    QSize size_{0, 0};
    QPoint offset_;
    QRgb background_ = 0;
    bool canvas_ = false;
};

} // namespace picture
