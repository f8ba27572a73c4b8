// The device context of a metafile as plain data, shared by both players:
// the graphics objects as the file describes them, the mapping, and the
// state that SaveDC keeps. Values stay in the file's own terms (styles, flags,
// colour references); only the painter turns them into Qt's.
#pragma once

#include "picture/metafile/Gdi.h"
#include "picture/metafile/MetafileClip.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRegion>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace picture::metafile {

// A colour reference: 0x00BBGGRR.
inline QRgb fromColorRef(std::uint32_t ref) noexcept {
    return qRgb(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
}

struct LogPen {
    std::uint32_t style = 0; // line style, end cap, join and type bits
    double width = 0;        // logical units; 0 is one device pixel
    QRgb colour = qRgb(0, 0, 0);
    std::vector<double> dashes; // a user style's dash and gap lengths, logical units
};

struct LogBrush {
    enum Style : std::uint32_t {
        Solid = gdi::brushSolid,
        Null = gdi::brushNull,
        Hatched = gdi::brushHatched,
        Pattern = gdi::brushPattern,
        DibPattern = gdi::brushDibPattern,
    };
    std::uint32_t style = Solid;
    QRgb colour = qRgb(255, 255, 255);
    std::uint32_t hatch = 0;
    QImage pattern; // Pattern and DibPattern brushes
    // A monochrome pattern (monoMask's indexed image) draws its 0 bits in
    // the text colour and its 1 bits in the background colour of the state
    // it fills with, not of the state it was made in. 0 for other brushes;
    // otherwise a number that names this brush's mask, the same in a dry
    // run as in painting.
    std::uint32_t monochrome = 0;
};

struct LogFont {
    std::int32_t height = 0; // < 0: character height, > 0: cell height, 0: default
    std::int32_t width = 0;
    std::int32_t escapement = 0; // tenths of a degree, anticlockwise
    std::int32_t weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    std::uint8_t charSet = 0;
    QString face;
};

// A region in the whole units it was given in, and the frames drawn of it
// (FrameRegion), each worked out once, whatever the records repeat; copies
// share them, as the region never changes.
struct Region {
    struct Frame {
        int width = 0, height = 0;
        QPainterPath area;
    };
    QRegion rects;
    std::shared_ptr<std::vector<Frame>> frames = std::make_shared<std::vector<Frame>>();
};

struct Palette {};

using GdiObject = std::variant<std::monostate, LogPen, LogBrush, LogFont, Region, Palette>;

enum class MapMode : std::uint32_t {
    Text = 1,
    LoMetric = 2,
    HiMetric = 3,
    LoEnglish = 4,
    HiEnglish = 5,
    Twips = 6,
    Isotropic = 7,
    Anisotropic = 8,
};

// Window and viewport: logical units map to device units by these.
struct Mapping {
    MapMode mode = MapMode::Text;
    QPointF windowOrg{0, 0};
    QSizeF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QSizeF viewportExt{1, 1};
};

// Everything SaveDC keeps and RestoreDC brings back.
struct DcState {
    LogPen pen;
    LogBrush brush;
    LogFont font;
    QRgb textColour = qRgb(0, 0, 0);
    QRgb backgroundColour = qRgb(255, 255, 255);
    std::uint32_t backgroundMode = gdi::opaque;
    std::uint32_t polyFillMode = gdi::alternate;
    std::uint32_t rop2 = gdi::r2CopyPen;
    std::uint32_t stretchMode = gdi::blackOnWhite;
    std::uint32_t textAlign = gdi::taLeft | gdi::taTop;
    std::int32_t charExtra = 0; // extra logical units after each character
    bool arcClockwise = false;
    double miterLimit = 10;
    Mapping mapping;
    QTransform world;
    // The clip region in device units, which the clip records combine;
    // null when nothing is clipped.
    std::shared_ptr<const ClipArea> clip;
    // The meta region (SetMetaRgn) in device units; null while none is set.
    // Drawing is clipped to both: `metaClip` is the clip region within it,
    // worked out (and charged) when either changes.
    std::shared_ptr<const ClipArea> metaRegion, metaClip;
    // Right-to-left layout and its flags (gdi::layoutRtl...).
    std::uint32_t layout = 0;
    QPointF position; // the current position, logical units
    // Where hatches and patterns start, in pixels of the device drawn on.
    QPointF brushOrigin;

    // What drawing is clipped to, device units; null when nothing is.
    const std::shared_ptr<const ClipArea>& drawnClip() const noexcept {
        return metaRegion ? metaClip : clip;
    }
};

} // namespace picture::metafile
