// Map modes as scale factors.
#include "picture/metafile/MetafileMapping.h"

#include <algorithm>
#include <cmath>

namespace picture::metafile {

namespace {

// Millimetres per logical unit of the fixed modes.
double unitMm(MapMode mode) noexcept {
    switch (mode) {
    case MapMode::LoMetric:
        return 0.1;
    case MapMode::HiMetric:
        return 0.01;
    case MapMode::LoEnglish:
        return 0.254;
    case MapMode::HiEnglish:
        return 0.0254;
    case MapMode::Twips:
        return 25.4 / 1440;
    default:
        return 0;
    }
}

double ratio(double viewport, double window) noexcept {
    return window == 0 || viewport == 0 ? 1 : viewport / window;
}

} // namespace

QTransform logicalToDevice(const Mapping& m, QSizeF pixelsPerMm) noexcept {
    double sx = 1, sy = 1;
    switch (m.mode) {
    case MapMode::Isotropic:
    case MapMode::Anisotropic:
        sx = ratio(m.viewportExt.width(), m.windowExt.width());
        sy = ratio(m.viewportExt.height(), m.windowExt.height());
        if (m.mode == MapMode::Isotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        break;
    case MapMode::LoMetric:
    case MapMode::HiMetric:
    case MapMode::LoEnglish:
    case MapMode::HiEnglish:
    case MapMode::Twips:
        sx = unitMm(m.mode) * pixelsPerMm.width();
        sy = -unitMm(m.mode) * pixelsPerMm.height();
        break;
    case MapMode::Text:
        break;
    }
    return QTransform(sx, 0, 0, sy, m.viewportOrg.x() - m.windowOrg.x() * sx,
                      m.viewportOrg.y() - m.windowOrg.y() * sy);
}

} // namespace picture::metafile
