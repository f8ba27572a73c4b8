// Enhanced-metafile records of fonts and text: the font object, and runs of
// text with their reference point, options, rectangle and advances.
#include "picture/metafile/EmfRecords.h"

namespace picture::metafile::emf {

namespace {

constexpr std::uint32_t etoOpaque = 0x2;       // fill the rectangle with the background
constexpr std::uint32_t etoClipped = 0x4;      // clip to the rectangle
constexpr std::uint32_t etoNoRect = 0x100;     // no rectangle in the record
constexpr std::uint32_t etoPdy = 0x2000;       // advances come in x, y pairs
constexpr std::uint32_t etoSmallChars = 0x200; // one byte a character

// The LOGFONTW from 12: height, width, escapement, orientation, weight,
// italic, underline, strike-out, character set, ..., then 32 characters of
// face name.
void createFont(Playback& p, const RecordReader& r) {
    LogFont f;
    f.height = r.i32(12);
    f.width = r.i32(16);
    f.escapement = r.i32(20);
    f.weight = r.i32(28);
    f.italic = r.u8(32) != 0;
    f.underline = r.u8(33) != 0;
    f.strikeOut = r.u8(34) != 0;
    f.charSet = r.u8(35);
    const QString face = r.utf16(40, 32);
    f.face = face.left(face.indexOf(QChar(0)));
    p.dc.put(r.u32(8), std::move(f));
}

// The rectangle at `at` unless the options leave it out; none when empty.
std::optional<QRectF> optionalRect(const RecordReader& r, std::size_t at, std::uint32_t options) {
    if (options & etoNoRect)
        return std::nullopt;
    const QRectF box = r.rect32(at);
    return box.isEmpty() ? std::nullopt : std::optional<QRectF>(box);
}

// Draws a run at `reference`, or at the current position in that mode,
// which then moves to the run's end; `rect` is filled or clipped to as the
// options say; `advanced` is the record's graphics mode.
void draw(Playback& p, const QString& text, QPointF reference, const std::vector<double>& advances,
          std::uint32_t options, const std::optional<QRectF>& rect, bool advanced) {
    DcState& s = p.dc.state;
    const bool fromCurrent = s.textAlign & gdi::taUpdateCp;
    const QPointF end =
        p.painter.drawText(text, fromCurrent ? s.position : reference, advances, s, p.toDevice(),
                           (options & etoOpaque) ? rect : std::nullopt,
                           (options & etoClipped) ? rect : std::nullopt, advanced);
    if (fromCurrent)
        s.position = end;
}

// One EMRTEXT at `at` in `r`: reference point, character count, offset of
// the string, options, rectangle (unless left out) and offset of the
// advances, both offsets from the record's start.
void textRun(Playback& p, const RecordReader& r, std::size_t at, bool wide, bool advanced) {
    const QPointF reference = r.point32(at);
    const std::uint32_t chars = r.u32(at + 8), options = r.u32(at + 16);
    const std::size_t dxAt = at + ((options & etoNoRect) ? 20 : 36);
    const QString text = wide ? r.utf16(r.u32(at + 12), chars) : r.latin1(r.u32(at + 12), chars);
    const std::optional<QRectF> rect = optionalRect(r, at + 20, options);
    std::vector<double> advances;
    const std::uint32_t dxOffset = r.u32(dxAt);
    if (dxOffset != 0 && chars > 0) {
        const std::size_t step = (options & etoPdy) ? 8 : 4;
        const std::size_t n = r.count(chars, step, dxOffset);
        advances.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            advances.push_back(r.i32(dxOffset + i * step));
    }
    draw(p, text, reference, advances, options, rect, advanced);
}

// Bounds, graphics mode and scales, then one EMRTEXT from 36.
void extTextOut(Playback& p, const RecordReader& r, bool wide) {
    textRun(p, r, 36, wide, r.u32(24) == gdi::gmAdvanced);
}

// Bounds, graphics mode, scales, a count at 36, then EMRTEXTs of 40 bytes.
void polyTextOut(Playback& p, const RecordReader& r, bool wide) {
    const std::size_t runs = r.count(r.u32(36), 40, 40);
    for (std::size_t i = 0; i < runs; ++i)
        textRun(p, r, 40 + 40 * i, wide, r.u32(24) == gdi::gmAdvanced);
}

// A run without an EMRTEXT: reference point, character count, options,
// graphics mode and scales, a rectangle unless left out, then the
// characters (bytes with ETO_SMALL_CHARS, UTF-16 otherwise) and no advances.
void smallTextOut(Playback& p, const RecordReader& r) {
    const std::uint32_t chars = r.u32(16), options = r.u32(20);
    const std::size_t textAt = (options & etoNoRect) ? 36 : 52;
    const QString text =
        (options & etoSmallChars) ? r.latin1(textAt, chars) : r.utf16(textAt, chars);
    draw(p, text, r.point32(8), {}, options, optionalRect(r, 36, options),
         r.u32(24) == gdi::gmAdvanced);
}

} // namespace

void addTextHandlers(HandlerTable& t) {
    t[SmallTextOut] = smallTextOut;
    t[ExtCreateFontIndirectW] = createFont;
    t[ExtTextOutW] = [](Playback& p, const RecordReader& r) { extTextOut(p, r, true); };
    t[ExtTextOutA] = [](Playback& p, const RecordReader& r) { extTextOut(p, r, false); };
    t[PolyTextOutW] = [](Playback& p, const RecordReader& r) { polyTextOut(p, r, true); };
    t[PolyTextOutA] = [](Playback& p, const RecordReader& r) { polyTextOut(p, r, false); };
}

} // namespace picture::metafile::emf
