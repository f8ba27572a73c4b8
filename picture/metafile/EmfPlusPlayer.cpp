// The EMF+ player: finds the EMF+ records in comment records, assembles
// objects split over several records, and dispatches each record to its
// handler. A record type it does not play fails the picture, so a drawing
// held only in EMF+ records never shows as an empty picture.
#include "picture/metafile/EmfPlusMaths.h"
#include "picture/metafile/EmfPlusRecords.h"

namespace picture::metafile::emfplus {

namespace {

constexpr std::uint16_t dualFlag = 0x0001;      // the header's: EMF records draw the same
constexpr std::uint16_t continuesFlag = 0x8000; // an object record: more parts follow
constexpr std::size_t recordHeader = 12;        // type, flags, size, data size

void object(Playback& p, std::uint16_t flags, const RecordReader& data) {
    const std::uint8_t id = flags & 0xFF;
    const std::uint32_t type = flags >> 8 & 0x7F;
    const std::optional<std::vector<std::byte>> bytes = p.assemble(id, flags & continuesFlag, data);
    if (!bytes)
        return;
    StoredObject read = readObject(type, RecordReader(*bytes), p.emf);
    if (id >= objectSlots)
        return;
    decodeImages(p, read);
    p.state.objects[id] = std::move(read);
}

const HandlerTable& handlers() {
    static const HandlerTable table = [] {
        HandlerTable t{};
        t[Object - FirstType] = object;
        addStateHandlers(t);
        addShapeHandlers(t);
        addTextAndImageHandlers(t);
        return t;
    }();
    return table;
}

} // namespace

QTransform Playback::toDevice() const {
    return emfplus::toDevice(state.graphics, state.dpi);
}

Brush Playback::brush(std::uint16_t flags, std::uint32_t value) const {
    if (flags & colourBrush) {
        Brush b;
        b.colour = argb(value);
        return b;
    }
    return object<Brush>(value);
}

std::optional<std::vector<std::byte>> Playback::assemble(std::uint8_t id, bool more,
                                                         const RecordReader& data) {
    if (!more && pendingId_ != id) {
        const auto all = data.bytes();
        return std::vector<std::byte>(all.begin(), all.end());
    }
    std::span<const std::byte> part = data.bytes();
    if (more) {
        const std::uint32_t total = data.u32(0);
        part = data.slice(4, data.size() - 4);
        if (pendingId_ != id) {
            pending_.clear();
            pendingId_ = id;
            pendingTotal_ = total;
        }
    }
    // Only what arrives is kept, so a false total costs nothing.
    if (part.size() > pendingTotal_ - std::min<std::size_t>(pendingTotal_, pending_.size()))
        failMetafile();
    pending_.insert(pending_.end(), part.begin(), part.end());
    if (more && pending_.size() < pendingTotal_)
        return std::nullopt;
    pendingId_ = -1;
    return std::exchange(pending_, {});
}

bool Player::opensPlusOnly(const RecordReader& record, QSizeF& dpi) {
    if (record.size() < 16 + recordHeader + 16 || record.u32(12) != commentIdentifier ||
        record.u16(16) != Header)
        return false;
    if (record.u16(18) & dualFlag)
        return false;
    const double x = record.u32(16 + recordHeader + 8), y = record.u32(16 + recordHeader + 12);
    dpi = QSizeF(x > 0 && x < 1e5 ? x : 96, y > 0 && y < 1e5 ? y : 96);
    return true;
}

void Player::comment(const RecordReader& record) {
    if (record.size() < 16 || record.u32(12) != commentIdentifier)
        return;
    // The data size counts the identifier and the EMF+ records after it.
    const RecordReader data = record.sub(12, record.u32(8));
    const HandlerTable& table = handlers();
    for (std::size_t at = 4; data.size() - at >= recordHeader;) {
        const std::uint16_t type = data.u16(at), flags = data.u16(at + 2);
        const std::uint32_t size = data.u32(at + 4), dataSize = data.u32(at + 8);
        if (size < recordHeader || size % 4 != 0 || dataSize > size - recordHeader)
            failMetafile();
        data.need(at, size);
        const RecordReader body = data.sub(at + recordHeader, dataSize);
        playback_.emf.spend(1);
        playback_.state.emfRecordsDraw = false;
        if (type < FirstType || type > LastType || !table[type - FirstType])
            failMetafile();
        table[type - FirstType](playback_, flags, body);
        playback_.emf.spend(playback_.painter.takeWork());
        at += size;
    }
}

} // namespace picture::metafile::emfplus
