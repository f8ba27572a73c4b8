// The PNGs of scripts/make-metafile-fixtures.sh's references: producers'
// renderings put on white, and LibreOffice's pages cut down to the picture.
#pragma once

#include <QString>

namespace fixtures {

// Puts the PNG at `in` on white as `out`.
bool flattenPng(const QString& in, const QString& out);
// Cuts the natural size of the metafile at `file` out of the middle of the
// page rendering at `page` (LibreOffice puts a picture it converts in the
// middle of A4), on white, as `out`.
bool cutPage(const QString& page, const QString& file, const QString& out);

} // namespace fixtures
