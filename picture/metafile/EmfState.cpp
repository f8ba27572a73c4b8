// Enhanced-metafile records that change the device context: mapping, world
// transform, modes, colours, save and restore, and the pens, brushes and
// palettes of the object table.
#include "picture/metafile/EmfRecords.h"

#include <cmath>

namespace picture::metafile::emf {

namespace {

// An XFORM from `at`; none when a value is not finite or it is singular.
std::optional<QTransform> xform(const RecordReader& r, std::size_t at) {
    const QTransform x(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                       r.f32(at + 20));
    for (double v : {x.m11(), x.m12(), x.m21(), x.m22(), x.dx(), x.dy()})
        if (!std::isfinite(v))
            return std::nullopt;
    if (x.determinant() == 0)
        return std::nullopt;
    return x;
}

// ModifyWorldTransform modes.
enum : std::uint32_t { identity = 1, leftMultiply = 2, rightMultiply = 3, set = 4 };

void modifyWorld(Playback& p, const RecordReader& r) {
    const std::uint32_t mode = r.u32(32);
    const std::optional<QTransform> x = xform(r, 8);
    QTransform& world = p.dc.state.world;
    if (mode == identity)
        world = QTransform();
    else if (x && mode == leftMultiply)
        world = *x * world;
    else if (x && mode == rightMultiply)
        world = world * *x;
    else if (x && mode == set)
        world = *x;
}

// Numerator and denominator pairs for x and y from 8.
QSizeF scaled(QSizeF extent, const RecordReader& r) {
    const double xn = r.i32(8), xd = r.i32(12), yn = r.i32(16), yd = r.i32(20);
    if (xd == 0 || yd == 0)
        return extent;
    return QSizeF(extent.width() * xn / xd, extent.height() * yn / yd);
}

// ExtCreatePen: slot, bitmap offsets, then the pen: style, width, brush
// style, colour, hatch and the user style's entries. A cosmetic pen is one
// pixel wide whatever its width says; a pen whose brush is null draws nothing.
void extCreatePen(Playback& p, const RecordReader& r) {
    std::uint32_t style = r.u32(28);
    if (r.u32(36) == gdi::brushNull)
        style = (style & ~gdi::penStyleMask) | gdi::penNull;
    const bool cosmetic = (style & gdi::penTypeMask) == gdi::penCosmetic;
    LogPen pen{style, cosmetic ? 0.0 : double(r.u32(32)), fromColorRef(r.u32(40)), {}};
    if ((style & gdi::penStyleMask) == gdi::penUserStyle) {
        const std::size_t n = r.count(r.u32(48), 4, 52);
        pen.dashes.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            pen.dashes.push_back(r.u32(52 + 4 * i));
    }
    p.dc.put(r.u32(8), std::move(pen));
}

void createBrush(Playback& p, const RecordReader& r) {
    std::uint32_t style = r.u32(12);
    if (style != LogBrush::Null && style != LogBrush::Hatched)
        style = LogBrush::Solid;
    p.dc.put(r.u32(8), LogBrush{style, fromColorRef(r.u32(16)), r.u32(20), {}, 0});
}

} // namespace

void addStateHandlers(HandlerTable& t) {
    t[SetWindowExtEx] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.windowExt = QSizeF(r.i32(8), r.i32(12));
    };
    t[SetWindowOrgEx] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.windowOrg = r.point32(8);
    };
    t[SetViewportExtEx] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.viewportExt = QSizeF(r.i32(8), r.i32(12));
    };
    t[SetViewportOrgEx] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.viewportOrg = r.point32(8);
    };
    t[ScaleWindowExtEx] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.windowExt = scaled(p.dc.state.mapping.windowExt, r);
    };
    t[ScaleViewportExtEx] = [](Playback& p, const RecordReader& r) {
        p.dc.state.mapping.viewportExt = scaled(p.dc.state.mapping.viewportExt, r);
    };
    t[SetMapMode] = [](Playback& p, const RecordReader& r) {
        const std::uint32_t mode = r.u32(8);
        if (mode >= 1 && mode <= 8)
            p.dc.state.mapping.mode = MapMode(mode);
    };
    t[SetWorldTransform] = [](Playback& p, const RecordReader& r) {
        if (const auto x = xform(r, 8))
            p.dc.state.world = *x;
    };
    t[ModifyWorldTransform] = modifyWorld;
    t[SetBkMode] = [](Playback& p, const RecordReader& r) { p.dc.state.backgroundMode = r.u32(8); };
    t[SetBrushOrgEx] = [](Playback& p, const RecordReader& r) {
        p.dc.state.brushOrigin = r.point32(8);
    };
    t[SetPolyFillMode] = [](Playback& p, const RecordReader& r) {
        p.dc.state.polyFillMode = r.u32(8);
    };
    t[SetRop2] = [](Playback& p, const RecordReader& r) { p.dc.state.rop2 = r.u32(8); };
    t[SetStretchBltMode] = [](Playback& p, const RecordReader& r) {
        p.dc.state.stretchMode = r.u32(8);
    };
    t[SetTextAlign] = [](Playback& p, const RecordReader& r) { p.dc.state.textAlign = r.u32(8); };
    t[SetTextColor] = [](Playback& p, const RecordReader& r) {
        p.dc.state.textColour = fromColorRef(r.u32(8));
    };
    t[SetBkColor] = [](Playback& p, const RecordReader& r) {
        p.dc.state.backgroundColour = fromColorRef(r.u32(8));
    };
    t[SetArcDirection] = [](Playback& p, const RecordReader& r) {
        p.dc.state.arcClockwise = r.u32(8) == gdi::clockwise;
    };
    t[SetMiterLimit] = [](Playback& p, const RecordReader& r) {
        // Written as an integer by some producers and a float by others.
        const std::uint32_t raw = r.u32(8);
        const double limit = raw < 0x10000 ? double(raw) : double(r.f32(8));
        if (std::isfinite(limit) && limit >= 1)
            p.dc.state.miterLimit = limit;
    };
    t[SetLayout] = [](Playback& p, const RecordReader& r) { setLayout(p.dc.state, r.u32(8)); };
    t[SaveDc] = [](Playback& p, const RecordReader&) { p.dc.save(); };
    t[RestoreDc] = [](Playback& p, const RecordReader& r) { p.dc.restore(r.i32(8)); };
    t[SelectObject] = [](Playback& p, const RecordReader& r) {
        const std::uint32_t index = r.u32(8);
        if (index & gdi::stockFlag)
            p.dc.selectStock(index & ~gdi::stockFlag);
        else
            p.dc.select(index);
    };
    t[DeleteObject] = [](Playback& p, const RecordReader& r) { p.dc.erase(r.u32(8)); };
    t[CreatePen] = [](Playback& p, const RecordReader& r) { // style, width (x, y), colour
        p.dc.put(r.u32(8),
                 LogPen{r.u32(12), std::abs(double(r.i32(16))), fromColorRef(r.u32(24)), {}});
    };
    t[ExtCreatePen] = extCreatePen;
    t[CreateBrushIndirect] = createBrush;
    t[CreatePalette] = [](Playback& p, const RecordReader& r) { p.dc.put(r.u32(8), Palette{}); };
}

} // namespace picture::metafile::emf
