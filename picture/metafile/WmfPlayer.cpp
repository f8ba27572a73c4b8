// Placeable metafiles kept as their records and played at the drawn size.
// The placeable header's box, at its units per inch, gives the natural size
// at 96 dots per inch; those units are the device units the records map to,
// and the box is the viewport the window is mapped onto. Loading plays every
// record once without drawing, so a damaged record fails there.
#include "picture/metafile/LoadMetafile.h"

#include "picture/metafile/Metafile.h"
#include "picture/metafile/NestedMetafile.h"
#include "picture/metafile/WmfRecords.h"

#include <cmath>

namespace picture::metafile {

namespace {

constexpr std::size_t placeableSize = 22;
// Natural sides above this many pixels (277 m at 96 dots per inch) are damage.
constexpr double maxSide = 1 << 20;

const wmf::HandlerTable& handlers() {
    static const wmf::HandlerTable table = [] {
        wmf::HandlerTable t{};
        wmf::addShapeHandlers(t);
        wmf::addStateHandlers(t);
        wmf::addTextHandlers(t);
        wmf::addBitmapHandlers(t);
        wmf::addClippingHandlers(t);
        return t;
    }();
    return table;
}

struct Header {
    QRectF box; // device units; none without a placeable header
    bool placeable = true;
    double unitsPerInch = 0;
    std::size_t firstRecord = 0;
    std::uint16_t handles = 0;
    QSize natural;
};

// A metafile without a placeable header, as an EMF+ image holds one: its
// box is where it is drawn, at a pixel a unit.
Header readPlainHeader(const RecordReader& file) {
    Header h;
    h.placeable = false;
    h.unitsPerInch = 96;
    const std::size_t headerWords = file.u16(2);
    if (headerWords < 9)
        failMetafile();
    h.handles = file.u16(10);
    h.firstRecord = 2 * headerWords;
    file.need(0, h.firstRecord);
    h.natural = QSize(1, 1);
    return h;
}

Header readHeader(const RecordReader& file) {
    Header h;
    h.box =
        QRectF(QPointF(file.i16(6), file.i16(8)), QPointF(file.i16(10), file.i16(12))).normalized();
    h.unitsPerInch = file.u16(14);
    const std::size_t headerWords = file.u16(placeableSize + 2);
    if (h.unitsPerInch == 0 || headerWords < 9)
        failMetafile();
    h.handles = file.u16(placeableSize + 10);
    h.firstRecord = placeableSize + 2 * headerWords;
    file.need(placeableSize, 2 * headerWords);
    const double width = std::round(h.box.width() * 96 / h.unitsPerInch);
    const double height = std::round(h.box.height() * 96 / h.unitsPerInch);
    if (!(width >= 1 && height >= 1 && width <= maxSide && height <= maxSide))
        failMetafile();
    h.natural = QSize(int(width), int(height));
    return h;
}

class WmfPicture final : public Metafile, public NestedMetafile {
public:
    using Metafile::setReadsBack;
    WmfPicture(Content content, const Header& header, BitmapDecoder decodeBitmap)
        : Metafile(content, header.natural), header_(header), decodeBitmap_(decodeBitmap) {}

    // Plays every record onto `painter`; fails on a damaged record or a
    // missing end record. `outer`: the playback of the picture this one is
    // nested in; `box` stands for the header's when it has none.
    void playAll(MetafilePainter& painter, Playback* outer = nullptr,
                 const QRectF& nestedBox = {}) const {
        const RecordReader file(records());
        const double perMm = header_.unitsPerInch / 25.4;
        Playback playback(painter, header_.handles, QSizeF(perMm, perMm), decodeBitmap_, outer);
        // As a program placing the picture sets up its device: the window
        // maps onto the box until the records say otherwise.
        const QRectF box = header_.placeable ? header_.box : nestedBox;
        if (!outer)
            painter.setWorkArea(box, QSizeF(size()));
        playback.setSurface(box);
        playback.dc.state.mapping =
            Mapping{MapMode::Anisotropic, box.topLeft(), box.size(), box.topLeft(), box.size()};
        const wmf::HandlerTable& table = handlers();
        for (std::size_t at = header_.firstRecord;;) {
            const std::uint64_t size = 2ull * file.u32(at);
            const std::uint16_t function = file.u16(at + 4);
            if (size < 6 || size > file.size())
                failMetafile();
            const RecordReader record = file.sub(at, std::size_t(size));
            if (function == wmf::Eof)
                return;
            playback.spend(1);
            if (function < table.size() && table[function])
                table[function](playback, record);
            playback.spend(playback.painter.takeWork());
            at += std::size_t(size);
        }
    }

    void playNested(MetafilePainter& painter, Playback& outer, const QRectF& from) const override {
        playAll(painter, &outer, from);
    }
    QRectF frame() const override { return header_.placeable ? header_.box : QRectF(); }

protected:
    void play(QImage& image, const QTransform& naturalToImage) const override {
        const QRectF& box = header_.box;
        const QTransform deviceToNatural =
            QTransform::fromTranslate(-box.left(), -box.top()) *
            QTransform::fromScale(size().width() / box.width(), size().height() / box.height());
        MetafilePainter painter(image, deviceToNatural * naturalToImage);
        playAll(painter);
    }

private:
    Header header_;
    BitmapDecoder decodeBitmap_;
};

} // namespace

std::shared_ptr<const Metafile> loadWmf(Content content, BitmapDecoder decodeBitmap) {
    const Header header = readHeader(RecordReader(content));
    auto picture = std::make_shared<WmfPicture>(content, header, decodeBitmap);
    MetafilePainter dryRun;
    picture->playAll(dryRun);
    picture->setReadsBack(dryRun.readsBack());
    return picture;
}

std::shared_ptr<const NestedMetafile> openNestedWmf(Content content, BitmapDecoder decodeBitmap,
                                                    bool placeable) {
    constexpr std::uint32_t placeableKey = 0x9AC6CDD7;
    try {
        const RecordReader file(content);
        if (placeable && file.u32(0) != placeableKey)
            return nullptr;
        const Header header = placeable ? readHeader(file) : readPlainHeader(file);
        return std::make_shared<const WmfPicture>(content, header, decodeBitmap);
    } catch (const rtl::EInvalidGraphic&) {
        return nullptr;
    }
}

} // namespace picture::metafile
