// EMF+ fixtures of scripts/make-metafile-fixtures.sh beyond shapes and
// text, each written with its probes into the fixture folder.
#pragma once

#include <QDir>

namespace fixtures {

// Metafiles drawn as images: an enhanced one and a placeable one inside an
// EMF+ picture, and pictures nested to the depth drawn and past it.
bool metafileImageFixtures(const QDir& dir);
// Custom line caps: adjustable arrows filled and outlined at both ends of
// lines, and caps of a fill path and of an outline path.
bool lineCapFixtures(const QDir& dir);

} // namespace fixtures
