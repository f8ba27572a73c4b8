// The state of an EMF+ picture as plain data: the graphics objects as the
// file describes them, the world and page transforms, the clip and the save
// stack. Values stay in the file's terms (units, styles, flags); only the
// painter turns them into Qt's.
#pragma once

#include "picture/metafile/MetafileClip.h"

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace picture::metafile {
class NestedMetafile;
}

namespace picture::metafile::emfplus {

// Units of lengths (pens, fonts, the page).
enum Unit : std::uint32_t {
    World = 0,
    Display = 1,
    Pixel = 2,
    Point = 3,
    Inch = 4,
    Document = 5,
    Millimeter = 6,
};

// Images as read (their bytes, checked) and then decoded once, when the
// object is stored, so drawing one many times decodes it once. A metafile
// is opened then, and played each time it is drawn.
struct Image {
    enum Kind { Pixels, Compressed, Metafile };
    Kind kind = Pixels;
    std::int32_t width = 0, height = 0, stride = 0;
    std::uint32_t pixelFormat = 0;
    std::vector<QRgb> palette;
    std::vector<std::byte> bytes;   // the rows, or the compressed file; empty once decoded
    QImage decoded;                 // null when its compressed bytes are damaged
    std::uint32_t metafileKind = 0; // a NestedKind
    std::shared_ptr<const NestedMetafile> picture; // none when its header is damaged
};

struct Brush {
    enum Kind : std::uint32_t { Solid = 0, Hatch = 1, Texture = 2, PathGradient = 3, Linear = 4 };
    Kind kind = Solid;
    QColor colour = Qt::black;          // solid, hatch foreground, the gradient's start
    QColor back;                        // hatch background, the gradient's end
    std::uint32_t hatch = 0;            // hatch style, 0 .. 52
    QRectF rect;                        // the linear gradient's start and end, world units
    std::int32_t wrap = 0;              // 0 tile, 1 flip x, 2 flip y, 3 flip both, 4 clamp
    QTransform transform;               // the brush's own, before the world transform
    QGradientStops stops;               // a linear gradient's colours along 0 .. 1
    std::shared_ptr<const Image> image; // texture brushes, as read
    QImage texture;                     // and decoded, when stored
    QSizeF textureSize;                 // the texture's size in brush units; empty: a pixel a unit
};

// A custom line cap: shapes drawn at an end of a line, in cap units (the
// pen's width times widthScale) about the end point, with the y axis along
// the line's direction there, pointing out of the line, and the x axis a
// quarter turn clockwise from it (on a y-down device).
struct LineCap {
    QPainterPath fill;        // filled with the pen's brush, by the winding rule
    QPainterPath line;        // stroked with the pen; when present the fill is not drawn
    std::int32_t baseCap = 0; // the line's own cap where it meets the cap
    double baseInset = 0;     // how far the line stops short of its end, in cap units
    std::int32_t strokeStartCap = 0, strokeEndCap = 0; // of the line path
    std::uint32_t strokeJoin = 0;
    double strokeMiterLimit = 10;
    double widthScale = 1;
};

struct Pen {
    double width = 1;
    Unit unit = World;
    Brush brush;
    std::int32_t startCap = 0,
                 endCap = 0; // GDI+ LineCap: 0 flat .. 3 triangle, 0x10 .. 0x14 anchors
    std::uint32_t join = 0;  // 0 miter, 1 bevel, 2 round, 3 clipped miter
    double miterLimit = 10;
    std::int32_t dashStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 custom
    std::vector<double> dashes; // custom dash lengths, in pen widths
    double dashOffset = 0;
    std::shared_ptr<const LineCap> customStart, customEnd; // none: the caps above
};

struct Font {
    double emSize = 12;
    Unit unit = World;
    std::uint32_t style = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    QString family;
};

struct StringFormat {
    std::uint32_t flags = 0;
    std::uint32_t align = 0;     // 0 near, 1 centre, 2 far, along the line
    std::uint32_t lineAlign = 0; // the same across lines
};

// A region: an area in world units at the time it is used; none is the
// infinite region.
struct Region {
    std::optional<QPainterPath> area;
};

using StoredObject =
    std::variant<std::monostate, Brush, Pen, QPainterPath, Font, StringFormat, Image, Region>;

// What Save and BeginContainer keep and Restore and EndContainer bring back.
struct Graphics {
    QTransform world;
    Unit pageUnit = Display;
    double pageScale = 1;
    // The clipping area in device units; null when nothing is clipped.
    std::shared_ptr<const ClipArea> clip;
    // GDI+ PixelOffsetMode: 2 (high quality) and 4 (half) put pixel n at
    // n .. n + 1, as Qt does; the others centre it on n.
    std::uint8_t pixelOffset = 0;
};

inline constexpr std::size_t objectSlots = 64;

struct State {
    Graphics graphics;
    std::array<StoredObject, objectSlots> objects;
    std::vector<std::pair<std::uint32_t, Graphics>> saved; // by stack index
    QSizeF dpi{96, 96};                                    // of the reference device
    // EMF records draw from GetDc until the next EMF+ record.
    bool emfRecordsDraw = false;
};

// Where EMF+ drawing goes: world to device units, and the clip in device
// units (null: none).
struct Target {
    QTransform toDevice;
    std::shared_ptr<const ClipArea> clip;
    bool centredPixels = true; // pixel n is centred on n: drawing moves half a pixel
};

// A run of text: laid out in a rectangle by a format (DrawString), or one
// character at each baseline origin (DrawDriverString).
struct Text {
    QString text;
    Font font;
    double emWorld = 12; // the em size in world units
    QRectF layout;       // a side of 0 sets no limit on it
    StringFormat format;
    std::vector<QPointF> origins;
    bool glyphIndices = false; // the characters are the font's glyph numbers
    QTransform glyphTransform; // applies to the characters about their origins
};

} // namespace picture::metafile::emfplus
