// The record types of EMF+ (GDI+ drawing carried in comment records of an
// enhanced metafile), the playback state the handlers act on, and their
// dispatch table, filled by one file per subject. A handler gets its record's
// flags and a bounded reader over the record's data.
#pragma once

#include "picture/metafile/EmfPlusState.h"
#include "picture/metafile/LoadMetafile.h"
#include "picture/metafile/MetafilePainter.h"
#include "picture/metafile/MetafilePlayback.h"
#include "picture/metafile/MetafileReader.h"

#include <array>
#include <cstdint>
#include <vector>

namespace picture::metafile::emfplus {

enum Type : std::uint16_t {
    Header = 0x4001,
    EndOfFile = 0x4002,
    Comment = 0x4003,
    GetDc = 0x4004,
    Object = 0x4008,
    Clear = 0x4009,
    FillRects = 0x400A,
    DrawRects = 0x400B,
    FillPolygon = 0x400C,
    DrawLines = 0x400D,
    FillEllipse = 0x400E,
    DrawEllipse = 0x400F,
    FillPie = 0x4010,
    DrawPie = 0x4011,
    DrawArc = 0x4012,
    FillRegion = 0x4013,
    FillPath = 0x4014,
    DrawPath = 0x4015,
    FillClosedCurve = 0x4016,
    DrawClosedCurve = 0x4017,
    DrawCurve = 0x4018,
    DrawBeziers = 0x4019,
    DrawImage = 0x401A,
    DrawImagePoints = 0x401B,
    DrawString = 0x401C,
    SetRenderingOrigin = 0x401D,
    SetAntiAliasMode = 0x401E,
    SetTextRenderingHint = 0x401F,
    SetTextContrast = 0x4020,
    SetInterpolationMode = 0x4021,
    SetPixelOffsetMode = 0x4022,
    SetCompositingMode = 0x4023,
    SetCompositingQuality = 0x4024,
    Save = 0x4025,
    Restore = 0x4026,
    BeginContainer = 0x4027,
    BeginContainerNoParams = 0x4028,
    EndContainer = 0x4029,
    SetWorldTransform = 0x402A,
    ResetWorldTransform = 0x402B,
    MultiplyWorldTransform = 0x402C,
    TranslateWorldTransform = 0x402D,
    ScaleWorldTransform = 0x402E,
    RotateWorldTransform = 0x402F,
    SetPageTransform = 0x4030,
    ResetClip = 0x4031,
    SetClipRect = 0x4032,
    SetClipPath = 0x4033,
    SetClipRegion = 0x4034,
    OffsetClip = 0x4035,
    DrawDriverString = 0x4036,
    StrokeFillPath = 0x4037,
    SerializableObject = 0x4038,
    SetTsGraphics = 0x4039,
    SetTsClip = 0x403A,
    FirstType = Header,
    LastType = SetTsClip,
};

// Flags shared by many records.
inline constexpr std::uint16_t colourBrush = 0x8000;  // the brush field is a colour
inline constexpr std::uint16_t compressed = 0x4000;   // 16-bit integer points and rectangles
inline constexpr std::uint16_t relative = 0x0800;     // points relative to the previous one
inline constexpr std::uint16_t postMultiply = 0x2000; // transforms apply after the world's

// The "EMF+" identifier of comment records that carry EMF+ records.
inline constexpr std::uint32_t commentIdentifier = 0x2B464D45;

class Playback {
public:
    // `emf`: the EMF playback of the same picture, whose work budget the
    // EMF+ records spend too.
    Playback(metafile::Playback& emfPlayback, QSizeF dpi, metafile::RasterDecoder rasterDecoder)
        : painter(emfPlayback.painter), emf(emfPlayback), decodeRaster(rasterDecoder) {
        state.dpi = dpi;
    }

    MetafilePainter& painter;
    metafile::Playback& emf;
    const metafile::RasterDecoder decodeRaster;
    State state;

    // World to device units now.
    QTransform toDevice() const;
    Target target() const {
        const std::uint8_t mode = state.graphics.pixelOffset;
        return {toDevice(), state.graphics.clip, mode != 2 && mode != 4};
    }

    // The object in slot `id` (the low byte of the flags) as `T`; fails
    // with the metafile error when the slot holds no such object.
    template <typename T> const T& object(std::uint32_t id) const {
        const T* found = id < objectSlots ? std::get_if<T>(&state.objects[id]) : nullptr;
        if (!found)
            failMetafile();
        return *found;
    }
    // The brush a record names: a colour when `flags` has colourBrush,
    // else the brush object in slot `value`.
    Brush brush(std::uint16_t flags, std::uint32_t value) const;

    // Keeps one part of an object split over several records; returns the
    // whole object's bytes once its last part is in, else nothing. Fails
    // when the parts outgrow the total they announce; keeps only what has
    // arrived, so a false total costs nothing.
    std::optional<std::vector<std::byte>> assemble(std::uint8_t id, bool more,
                                                   const RecordReader& data);

private:
    std::vector<std::byte> pending_;
    std::uint32_t pendingTotal_ = 0;
    int pendingId_ = -1;
};

using Handler = void (*)(Playback& play, std::uint16_t flags, const RecordReader& data);
using HandlerTable = std::array<Handler, LastType - FirstType + 1>;

// Each adds the handlers of its subject to `table`.
void addStateHandlers(HandlerTable& table);
void addShapeHandlers(HandlerTable& table);
void addTextAndImageHandlers(HandlerTable& table);

// Objects read from their bytes; each fails with the metafile error on
// damage or a kind it does not know. Combining the areas of a region
// spends `work`'s budget first.
StoredObject readObject(std::uint32_t type, const RecordReader& bytes, metafile::Playback& work);
// The objects a pen is made of: a brush from `at`, its end into `end`
// (when not null); a path from `at`, its end rounded up to a whole word into
// `end`; the pen, with its custom caps.
Brush readBrush(const RecordReader& r, std::size_t at, std::size_t* end);
QPainterPath readPath(const RecordReader& r, std::size_t at, std::size_t* end);
Pen readPen(const RecordReader& r);

// Fails with the metafile error unless `image` is a kind and size that can
// be drawn; checks only, decodes nothing.
void checkImage(const Image& image);
// Decodes the images of an object about to be stored (an image, a texture
// brush, a pen of one), in a dry run as in painting, and spends a unit of
// the budget for each pixel decoded; a damaged compressed image decodes to
// nothing and is drawn as nothing, as a damaged bitmap in a record is.
void decodeImages(Playback& p, StoredObject& object);
// Plays the metafile `image` holds, its part `from` where `fromToWorld`
// puts it, clipped to that part and to the clip. A damaged metafile draws
// what its records before the damage drew; one nested too deep, or whose
// header is damaged, draws nothing; work past the budget fails.
void drawMetafile(Playback& p, const Image& image, const QRectF& from,
                  const QTransform& fromToWorld);

// Points and rectangles of drawing records from `at`: 16-bit integers when
// `flags` has `compressed`, relative steps when it has `relative`, else
// 32-bit floats. `end` receives the offset after them.
QPolygonF readPoints(const RecordReader& r, std::size_t at, std::uint32_t count,
                     std::uint16_t flags, std::size_t* end = nullptr);
QRectF readRect(const RecordReader& r, std::size_t at, bool isCompressed);
// An EmfPlusARGB colour.
inline QColor argb(std::uint32_t value) {
    return QColor::fromRgba(value);
}
// A float, and a matrix of six (m11, m12, m21, m22, dx, dy); both fail on a
// value that is not finite.
float readFloat(const RecordReader& r, std::size_t at);
QTransform readMatrix(const RecordReader& r, std::size_t at);

// The EMF+ player inside an enhanced metafile.
class Player {
public:
    // Whether the comment record `record` opens an EMF+ picture that does
    // not repeat its drawing in EMF records; the reference device's
    // resolution into `dpi` when so.
    static bool opensPlusOnly(const RecordReader& record, QSizeF& dpi);

    Player(metafile::Playback& emf, QSizeF dpi, metafile::RasterDecoder decodeRaster)
        : playback_(emf, dpi, decodeRaster) {}

    // Plays the EMF+ records of a comment record, each spending one unit
    // of the work budget; other comments are skipped. Fails with the
    // metafile error on damage, a record it does not play or work past
    // the budget.
    void comment(const RecordReader& record);
    // Whether EMF records draw now: only between GetDc and the next EMF+
    // record.
    bool emfRecordsDraw() const noexcept { return playback_.state.emfRecordsDraw; }

private:
    Playback playback_;
};

} // namespace picture::metafile::emfplus
