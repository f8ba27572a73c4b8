// The EMF+ fixtures of scripts/make-metafile-fixtures.sh (emfplus), each
// written with its probes into the fixture folder.
#pragma once

#include <QDir>

namespace fixtures {

// Shapes, transforms, the save stack, clipping and brushes in EMF+ records
// only, and a dual picture whose EMF records draw the same.
bool shapeFixtures(const QDir& dir);
// Strings laid out by their formats, glyphs at origins, a turned title;
// text in symbol fonts.
bool textFixtures(const QDir& dir);
// Metafiles drawn as images: an enhanced one and a placeable one inside an
// EMF+ picture, and pictures nested to the depth drawn and past it.
bool metafileImageFixtures(const QDir& dir);
// Custom line caps: adjustable arrows filled and outlined at both ends of
// lines, and caps of a fill path and of an outline path.
bool lineCapFixtures(const QDir& dir);

} // namespace fixtures
