// A metafile picture kept as its records and played at the size it is drawn,
// so that memory stays near the file's size and a large frame costs only
// what is drawn. The value is immutable: copies of a picture share it.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <span>
#include <vector>

namespace picture {

class Metafile {
public:
    virtual ~Metafile() = default;
    Metafile(const Metafile&) = delete;
    Metafile& operator=(const Metafile&) = delete;

    // The natural size in pixels at 96 dots per inch; both sides above 0.
    QSize size() const noexcept { return size_; }
    // The part `visible` of the picture drawn at `drawn` size (the two in
    // the drawn picture's pixels), on a transparent image of `visible`'s
    // size. An empty `visible` gives a null image.
    QImage render(QSize drawn, QRect visible) const;
    // The whole picture at its natural size.
    QImage render() const { return render(size_, QRect(QPoint(0, 0), size_)); }

protected:
    Metafile(std::span<const std::byte> records, QSize size)
        : records_(records.begin(), records.end()), size_(size) {}

    std::span<const std::byte> records() const noexcept { return records_; }
    // Set once loading finds records that read back what is drawn (flood
    // fills): a part drawn alone could come out otherwise than the same
    // part of the whole.
    void setReadsBack(bool readsBack) noexcept { readsBack_ = readsBack; }
    // Plays the records onto `image` with `naturalToImage` placing the
    // natural-size picture on it.
    virtual void play(QImage& image, const QTransform& naturalToImage) const = 0;

private:
    std::vector<std::byte> records_;
    QSize size_;
    bool readsBack_ = false;
};

} // namespace picture
