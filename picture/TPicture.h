// The picture value a viewer holds: decoded pixels remembered with the kind
// they were decoded from. Copies are independent pictures of the same kind
// (the pixels are shared until either side writes, then detached).
#pragma once

#include "picture/Kind.h"

#include <QImage>
#include <QSize>

namespace picture {

class TPicture {
public:
    // No picture (Kind::None): what an empty viewer holds.
    TPicture() = default;
    // A picture of `kind` with `pixels`; a null image is an empty picture
    // of that kind (empty content decodes to an empty bitmap).
    TPicture(Kind kind, QImage pixels) : kind_(kind), pixels_(std::move(pixels)) {}

    Kind kind() const noexcept { return kind_; }
    // True for no picture and for a picture without pixels.
    bool isEmpty() const noexcept { return pixels_.isNull(); }
    // Natural size in pixels; 0x0 when empty.
    QSize size() const noexcept { return pixels_.isNull() ? QSize(0, 0) : pixels_.size(); }
    int width() const noexcept { return size().width(); }
    int height() const noexcept { return size().height(); }
    // Whether painting blends with what lies below (PNG alpha, icons and
    // metafiles); bitmaps, JPEG and GIF are always opaque.
    bool hasAlpha() const noexcept { return pixels_.hasAlphaChannel(); }
    const QImage& image() const noexcept { return pixels_; }

private:
    Kind kind_ = Kind::None;
    QImage pixels_;
};

} // namespace picture
