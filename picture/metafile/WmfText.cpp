// Placeable-metafile records that draw text: 8-bit strings in the code page
// of the selected font's character set, at a reference point or at the
// current position, with optional per-character advances.
#include "picture/metafile/SymbolFonts.h"
#include "picture/metafile/WmfRecords.h"

#include <QStringDecoder>

namespace picture::metafile::wmf {

namespace {

constexpr std::uint16_t etoOpaque = 0x0002, etoClipped = 0x0004;

const char* codePage(std::uint8_t charSet) {
    switch (charSet) {
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 238:
        return "windows-1250";
    default:
        return "windows-1252";
    }
}

// A run's bytes as characters: a symbol font's codes as they are, for the
// painter to draw as what they stand for, and other text in the code page
// of its font's character set.
QString runText(const Playback& p, std::span<const std::byte> bytes) {
    const LogFont& f = p.dc.state.font;
    return decodeText(bytes, symbolFontOf(f) != SymbolFont::none ? gdi::symbolCharset : f.charSet);
}

// Draws `text` at `origin`, or at the current position in that mode, which
// then moves to the end of the run.
void drawRun(Playback& p, const QString& text, QPointF origin, const std::vector<double>& advances,
             const std::optional<QRectF>& opaque, const std::optional<QRectF>& clip) {
    const bool updateCp = p.dc.state.textAlign & gdi::taUpdateCp;
    const QPointF end = p.painter.drawText(text, updateCp ? p.dc.state.position : origin, advances,
                                           p.dc.state, p.toDevice(), opaque, clip);
    if (updateCp)
        p.dc.state.position = end;
}

// Length, the bytes (padded to a word), then y and x.
void textOut(Playback& p, const RecordReader& r) {
    const std::size_t length = word(r, 0);
    const auto bytes = r.slice(8, length);
    const std::size_t after = 8 + (length + 1) / 2 * 2;
    const QPointF origin(r.i16(after + 2), r.i16(after));
    drawRun(p, runText(p, bytes), origin, {}, std::nullopt, std::nullopt);
}

// y, x, length, options, the rectangle when the options use one, the bytes
// (padded to a word), then the advances when the record holds them.
void extTextOut(Playback& p, const RecordReader& r) {
    const QPointF origin = pointYX(r, 0);
    const std::size_t length = word(r, 2);
    const std::uint16_t options = word(r, 3);
    std::size_t at = 14;
    std::optional<QRectF> rect;
    if (options & (etoOpaque | etoClipped)) {
        rect = QRectF(QPointF(r.i16(at), r.i16(at + 2)), QPointF(r.i16(at + 4), r.i16(at + 6)))
                   .normalized();
        at += 8;
    }
    const auto bytes = r.slice(at, length);
    at += (length + 1) / 2 * 2;
    std::vector<double> advances;
    if (r.size() >= at + 2 * length) {
        advances.reserve(length);
        for (std::size_t i = 0; i < length; ++i)
            advances.push_back(r.i16(at + 2 * i));
    }
    const QString text = runText(p, bytes);
    if (advances.size() != std::size_t(text.size()))
        advances.clear(); // multi-byte text: one advance per byte, not per character
    drawRun(p, text, origin, advances, options & etoOpaque ? rect : std::nullopt,
            options & etoClipped ? rect : std::nullopt);
}

} // namespace

QString decodeText(std::span<const std::byte> bytes, std::uint8_t charSet) {
    const QByteArrayView view(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (charSet == gdi::symbolCharset) // fonts map the bytes themselves
        return QString::fromLatin1(view);
    QStringDecoder decoder(codePage(charSet));
    if (!decoder.isValid())
        return QString::fromLatin1(view);
    return decoder.decode(view);
}

void addTextHandlers(HandlerTable& t) {
    t[TextOut] = textOut;
    t[ExtTextOut] = extTextOut;
}

} // namespace picture::metafile::wmf
