// Metafiles drawn inside an EMF+ picture as images: kept as their records
// and played on the outer picture's painter, placed and clipped there by
// MetafilePainter::Nesting, against the outer picture's work budget.
#pragma once

#include "picture/metafile/LoadMetafile.h"

#include <QRectF>

#include <cstdint>
#include <memory>

namespace picture::metafile {

class MetafilePainter;
class Playback;

class NestedMetafile {
public:
    virtual ~NestedMetafile() = default;
    // Plays every record on `painter` in the picture's device units,
    // spending `outer`'s budget; `from` is the part drawn, in those units
    // (a placeable file's box units, an enhanced file's reference device
    // pixels), and a metafile without a placeable header maps its window
    // onto it. Fails with the metafile error on a damaged record or work
    // past the budget, after drawing the records before it.
    virtual void playNested(MetafilePainter& painter, Playback& outer,
                            const QRectF& from) const = 0;
    // The whole picture in those units, as a texture tiles it; empty for a
    // metafile without a placeable header, which has no size of its own.
    virtual QRectF frame() const = 0;
};

// The kinds of metafile an EMF+ image holds.
enum NestedKind : std::uint32_t {
    NestedWmf = 1,
    NestedWmfPlaceable = 2,
    NestedEmf = 3,
    NestedEmfPlusOnly = 4,
    NestedEmfPlusDual = 5,
};

// The picture of `kind` in `content`, its header read and nothing played;
// none for a kind not listed above or a damaged header.
std::shared_ptr<const NestedMetafile> openNested(std::uint32_t kind, Content content,
                                                 BitmapDecoder decodeBitmap,
                                                 RasterDecoder decodeRaster);
// The same for each format (`placeable`: the file opens with that header).
std::shared_ptr<const NestedMetafile> openNestedEmf(Content content, BitmapDecoder decodeBitmap,
                                                    RasterDecoder decodeRaster);
std::shared_ptr<const NestedMetafile> openNestedWmf(Content content, BitmapDecoder decodeBitmap,
                                                    bool placeable);

} // namespace picture::metafile
