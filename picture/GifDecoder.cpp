// GIF through giflib, first frame only, drawn opaque: pixels outside the frame
// and transparent pixels take the background colour. Lines are expanded one at
// a time (GifLzw) and their indexes kept in an 8-bit palette image, which holds
// only the frame's part of the screen: the rest is painted when drawn, and
// colours are looked up only for what is drawn.
#include "picture/Decoders.h"
#include "picture/GifLzw.h"
#include "picture/PixelBuffer.h"

#include "rtl/Exception.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace picture::detail {

namespace {

struct GifSource {
    const std::byte* data;
    std::size_t size;
    std::size_t pos;
};

int gifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(length), source->size - source->pos);
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return int(n);
}

[[noreturn]] void gifFail(int error) {
    const char* text = GifErrorString(error);
    throw rtl::EInvalidGraphic(text ? text : "GIF error");
}

// Owns the giflib decoder; DGifCloseFile frees everything it allocated.
class GifReader {
public:
    explicit GifReader(GifSource* source) {
        int error = 0;
        gif_ = DGifOpen(source, gifRead, &error);
        if (!gif_)
            gifFail(error);
    }
    ~GifReader() {
        int error = 0;
        DGifCloseFile(gif_, &error);
    }
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

    GifFileType* operator->() const noexcept { return gif_; }
    GifFileType* get() const noexcept { return gif_; }
    void check(int status) const {
        if (status == GIF_ERROR)
            gifFail(gif_->Error);
    }

private:
    GifFileType* gif_ = nullptr;
};

QRgb colourAt(const ColorMapObject* map, int index) {
    if (!map || index < 0 || index >= map->ColorCount)
        return qRgb(0, 0, 0);
    const GifColorType c = map->Colors[index];
    return qRgb(c.Red, c.Green, c.Blue);
}

// Reads records up to the first image descriptor, keeping the transparent
// index of the graphic control block that precedes it (-1 when none).
int readUpToFirstImage(const GifReader& gif) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        gif.check(DGifGetRecordType(gif.get(), &type));
        if (type == IMAGE_DESC_RECORD_TYPE) {
            gif.check(DGifGetImageDesc(gif.get()));
            return transparent;
        }
        if (type == TERMINATE_RECORD_TYPE)
            gifFail(D_GIF_ERR_NO_IMAG_DSCR);
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* block = nullptr;
        gif.check(DGifGetExtension(gif.get(), &code, &block));
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                transparent = gcb.TransparentColor;
        }
        while (block)
            gif.check(DGifGetExtensionNext(gif.get(), &block));
    }
}

// The row of the frame that the n-th decoded line belongs to.
int frameRow(int line, int height, bool interlaced) {
    if (!interlaced)
        return line;
    static constexpr int start[] = {0, 4, 2, 1};
    static constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int count =
            height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
        if (line < count)
            return start[pass] + line * step[pass];
        line -= count;
    }
    return -1;
}

} // namespace

TPicture decodeGif(Content content) {
    GifSource source{content.data(), content.size(), 0};
    GifReader gif(&source);
    const int transparent = readUpToFirstImage(gif);
    const GifImageDesc& frame = gif->Image;
    // A zero-sized logical screen falls back to the frame's own extent.
    const long long width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const long long height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    checkSize(width, height, "GIF image has an invalid size");
    checkSize(frame.Width, frame.Height, "GIF frame has an invalid size");

    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    const QRgb background = colourAt(gif->SColorMap ? gif->SColorMap : map, gif->SBackGroundColor);
    QList<QRgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = i == transparent ? background : colourAt(map, i);

    // Only the part of the frame on the screen is stored; the rest of the
    // screen is the background, painted when the picture is drawn.
    const QSize screen{int(width), int(height)};
    const QRect part = QRect(frame.Left, frame.Top, frame.Width, frame.Height)
                           .intersected(QRect(QPoint(), screen));
    QImage image;
    if (!part.isEmpty()) {
        image = newPixelBuffer(part.width(), part.height(), QImage::Format_Indexed8);
        if (image.isNull())
            throw rtl::EInvalidGraphic("Out of memory");
        image.setColorTable(palette);
    }
    // Every line is decoded, so damage anywhere in the frame is found. A
    // line that is stored whole is decoded in place; others pass through
    // `line`, which keeps only their part on the screen.
    GifLzw lzw(gif.get());
    const bool wholeLines =
        !part.isEmpty() && part.left() == frame.Left && part.width() == frame.Width;
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    for (int n = 0; n < frame.Height; ++n) {
        const int y = frame.Top + frameRow(n, frame.Height, frame.Interlace);
        const bool shown = !part.isEmpty() && y >= part.top() && y <= part.bottom();
        GifPixelType* out = shown && wholeLines ? image.scanLine(y - part.top()) : line.data();
        if (lzw.getLine(out, frame.Width) == GIF_ERROR)
            gifFail(lzw.error());
        if (shown && !wholeLines)
            std::memcpy(image.scanLine(y - part.top()), line.data() + (part.left() - frame.Left),
                        std::size_t(part.width()));
    }
    if (lzw.finish() == GIF_ERROR)
        gifFail(lzw.error());
    if (part == QRect(QPoint(), screen))
        return TPicture(Kind::Gif, std::move(image));
    return TPicture(Kind::Gif, screen, background, std::move(image), part.topLeft());
}

} // namespace picture::detail
