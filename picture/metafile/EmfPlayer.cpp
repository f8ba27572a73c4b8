// Enhanced metafiles kept as their records and played at the drawn size. The
// header gives the natural size (the frame at 96 dots per inch) and the
// reference device; loading plays every record once without drawing, so a
// damaged record fails there and painting later meets only checked records.
#include "picture/metafile/LoadMetafile.h"

#include "picture/metafile/EmfPlusRecords.h"
#include "picture/metafile/EmfRecords.h"
#include "picture/metafile/Metafile.h"
#include "picture/metafile/NestedMetafile.h"

#include <cmath>
#include <optional>

namespace picture::metafile {

namespace {

// Natural sides above this many pixels (277 m at 96 dots per inch) are damage.
constexpr double maxSide = 1 << 20;

const emf::HandlerTable& handlers() {
    static const emf::HandlerTable table = [] {
        emf::HandlerTable t{};
        emf::addShapeHandlers(t);
        emf::addStateHandlers(t);
        emf::addTextHandlers(t);
        emf::addBitmapHandlers(t);
        emf::addClippingHandlers(t);
        return t;
    }();
    return table;
}

struct Header {
    std::uint32_t size;
    std::uint16_t handles;
    QSizeF pixelsPerMm; // of the reference device
    QRectF deviceFrame; // the picture's area in device units
    QSize natural;
    // Whether the drawing lives in EMF+ records only, and their device's
    // dots per inch.
    bool plusOnly = false;
    QSizeF plusDpi;
};

Header readHeader(const RecordReader& file) {
    Header h{};
    h.size = file.u32(4);
    if (h.size < 88 || h.size % 4 != 0 || h.size > file.size())
        failMetafile();
    const QRectF bounds = file.rect32(8);
    const QRectF frame = file.rect32(24); // hundredths of a millimetre
    h.handles = file.u16(56);
    const double deviceWidth = file.i32(72), deviceHeight = file.i32(76);
    const double mmWidth = file.i32(80), mmHeight = file.i32(84);
    double width = std::round(frame.width() * 96 / 2540);
    double height = std::round(frame.height() * 96 / 2540);
    h.pixelsPerMm = QSizeF(96 / 25.4, 96 / 25.4);
    if (width > 0 && height > 0 && deviceWidth > 0 && deviceHeight > 0 && mmWidth > 0 &&
        mmHeight > 0) {
        h.pixelsPerMm = QSizeF(deviceWidth / mmWidth, deviceHeight / mmHeight);
        const double sx = h.pixelsPerMm.width() / 100, sy = h.pixelsPerMm.height() / 100;
        h.deviceFrame =
            QRectF(frame.left() * sx, frame.top() * sy, frame.width() * sx, frame.height() * sy);
    } else {
        h.deviceFrame = QRectF(bounds.topLeft(), bounds.size() + QSizeF(1, 1));
        width = h.deviceFrame.width();
        height = h.deviceFrame.height();
    }
    if (!(width >= 1 && height >= 1 && width <= maxSide && height <= maxSide) ||
        h.deviceFrame.width() <= 0 || h.deviceFrame.height() <= 0)
        failMetafile();
    h.natural = QSize(int(width), int(height));
    // An EMF+ picture opens with a comment record holding its header.
    if (file.size() - h.size >= 8 && file.u32(h.size) == emf::GdiComment) {
        const std::uint32_t size = file.u32(h.size + 4);
        if (size >= 8 && size <= file.size() - h.size)
            h.plusOnly = emfplus::Player::opensPlusOnly(file.sub(h.size, size), h.plusDpi);
    }
    return h;
}

class EmfPicture final : public Metafile, public NestedMetafile {
public:
    using Metafile::setReadsBack;
    EmfPicture(Content content, const Header& header, BitmapDecoder decodeBitmap,
               RasterDecoder decodeRaster)
        : Metafile(content, header.natural), header_(header), decodeBitmap_(decodeBitmap),
          decodeRaster_(decodeRaster) {}

    // Plays every record onto `painter`; fails on a damaged record or a
    // missing end record. A picture drawn in EMF+ records only plays those,
    // and its EMF records only where the EMF+ records hand over to them.
    // `outer`: the playback of the picture this one is nested in.
    void playAll(MetafilePainter& painter, Playback* outer = nullptr) const {
        const RecordReader file(records());
        Playback playback(painter, header_.handles, header_.pixelsPerMm, decodeBitmap_, outer);
        playback.decodeRaster = decodeRaster_;
        if (!outer)
            painter.setWorkArea(header_.deviceFrame, QSizeF(size()));
        playback.setSurface(header_.deviceFrame);
        std::optional<emfplus::Player> plus;
        if (header_.plusOnly)
            plus.emplace(playback, header_.plusDpi, decodeRaster_);
        const emf::HandlerTable& table = handlers();
        for (std::size_t at = header_.size;;) {
            const std::uint32_t type = file.u32(at), size = file.u32(at + 4);
            if (size < 8 || size % 4 != 0)
                failMetafile();
            const RecordReader record = file.sub(at, size);
            if (type == emf::Eof)
                return;
            playback.spend(1);
            if (plus && type == emf::GdiComment)
                plus->comment(record);
            else if ((!plus || plus->emfRecordsDraw()) && type < table.size() && table[type])
                table[type](playback, record);
            playback.spend(playback.painter.takeWork());
            at += size;
        }
    }

    void playNested(MetafilePainter& painter, Playback& outer, const QRectF&) const override {
        playAll(painter, &outer);
    }
    QRectF frame() const override { return header_.deviceFrame; }

protected:
    void play(QImage& image, const QTransform& naturalToImage) const override {
        const QRectF& frame = header_.deviceFrame;
        const QTransform deviceToNatural =
            QTransform::fromTranslate(-frame.left(), -frame.top()) *
            QTransform::fromScale(size().width() / frame.width(), size().height() / frame.height());
        MetafilePainter painter(image, deviceToNatural * naturalToImage);
        playAll(painter);
    }

private:
    Header header_;
    BitmapDecoder decodeBitmap_;
    RasterDecoder decodeRaster_;
};

} // namespace

std::shared_ptr<const Metafile> loadEmf(Content content, BitmapDecoder decodeBitmap,
                                        RasterDecoder decodeRaster) {
    const Header header = readHeader(RecordReader(content));
    auto picture = std::make_shared<EmfPicture>(content, header, decodeBitmap, decodeRaster);
    MetafilePainter dryRun;
    picture->playAll(dryRun);
    picture->setReadsBack(dryRun.readsBack());
    return picture;
}

std::shared_ptr<const NestedMetafile> openNestedEmf(Content content, BitmapDecoder decodeBitmap,
                                                    RasterDecoder decodeRaster) {
    try {
        const Header header = readHeader(RecordReader(content));
        return std::make_shared<const EmfPicture>(content, header, decodeBitmap, decodeRaster);
    } catch (const rtl::EInvalidGraphic&) {
        return nullptr;
    }
}

} // namespace picture::metafile
