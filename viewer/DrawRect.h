// Where a viewer draws its picture: a pure rule from the picture's size, the
// viewer's size and the proportional switch, kept apart from the widget so it
// can be checked by itself.
#pragma once

#include <QRect>
#include <QSize>

namespace viewer {

// The rectangle, from the viewer's top-left corner, that the picture is drawn
// into. Without `proportional`, or when the picture fits, it is the picture's
// own size (clipping is the painter's job). With `proportional` and a picture
// wider or taller than the viewer, it is shrunk keeping its aspect ratio
// (sizes truncated towards zero), the longer side first filling the viewer;
// a picture with a zero or negative side is stretched to the whole viewer.
// Never larger than the picture in both directions.
QRect drawRect(QSize picture, QSize viewer, bool proportional);

} // namespace viewer
