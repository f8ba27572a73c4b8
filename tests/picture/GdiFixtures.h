// The fixtures of EMF and WMF records libEMF cannot write, from our
// builders (scripts/make-metafile-fixtures.sh gdi), each written with its
// probes into the fixture folder.
#pragma once

#include "EmfBuilder.h"

#include <QDir>

namespace fixtures {

// Pictures of 400 x 300 pixels whose logical units are pixels.
inline EmfBuilder emf400x300() {
    return EmfBuilder(QRect(0, 0, 10583, 7938), {960, 960}, {254, 254});
}

// The meta region fixed by SetMetaRgn under later clip regions.
bool metaRegionFixtures(const QDir& dir);
// A right-to-left layout in both formats, with a bitmap mirrored and kept.
bool rightToLeftFixtures(const QDir& dir);
// Flood fills to a border colour and over a surface colour, in both formats.
bool floodFillFixtures(const QDir& dir);

} // namespace fixtures
