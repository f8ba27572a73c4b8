// The mapping from a metafile's logical units to its device units, a pure
// function of the map mode, window and viewport and the device's resolution,
// so both players share it and a table of cases checks every mode.
#pragma once

#include "picture/metafile/MetafileState.h"

#include <QSizeF>
#include <QTransform>

namespace picture::metafile {

// Logical to device units. Text maps one unit to one device unit; the metric
// and English modes use fixed unit sizes on a device of `pixelsPerMm` with y
// growing upwards; Anisotropic scales each axis by viewport over window
// extent; Isotropic does the same with the smaller of the two scales on both
// axes, each keeping its own sign. A zero extent leaves its axis unscaled.
// The window origin maps to the viewport origin in every mode.
QTransform logicalToDevice(const Mapping& mapping, QSizeF pixelsPerMm) noexcept;

} // namespace picture::metafile
