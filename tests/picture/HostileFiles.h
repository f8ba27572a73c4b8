// Small files that claim far more than they hold (a huge GIF screen or a huge
// GIF of one colour, a huge RLE bitmap, huge progressive JPEGs, metafiles with
// huge frames, a huge object index or very many object records) or make a
// player work hard. Made by code, shared by the picture tests (which check
// what each shows or how it fails), the hostile-files benchmark (which times
// them) and the fuzz regressions (which it writes).
#pragma once

#include <QByteArray>

#include <vector>

namespace fixtures {

// A 1x1 frame of palette colour 1 at (0, 0) on a 16384x16384 screen whose
// background is palette colour 3 (see gifPaletteColour).
QByteArray gifWithHugeScreen();
// A one-colour GIF of side x side pixels (long LZW runs: about 47 KB for 8192).
QByteArray gifOfOneColour(int side);
// An RLE8 bitmap claiming width x height whose data is one short run and the
// end-of-bitmap code (68 bytes).
QByteArray rle8BitmapClaiming(int width, int height);
// A progressive JPEG whose frame header claims width x height (4:4:4 colour,
// so its scans need 6 bytes of coefficients a pixel) over the scans of 8x8.
QByteArray progressiveJpegClaiming(int width, int height);
// A placeable metafile with a 16384x16384-pixel bounding box and no drawing.
QByteArray wmfWithHugeBounds();
// An enhanced metafile with a 16384x16384-pixel frame and no drawing.
QByteArray emfWithHugeFrame();
// An enhanced metafile that creates a pen at object index 0x3FFFFFF while
// its header counts 2 handles.
QByteArray emfWithHugeObjectIndex();
// A placeable metafile of about `size` bytes of pen-creating records that
// are never deleted (the header's object count admits them all).
QByteArray wmfWithManyCreates(int size);

// Metafiles that combine clip areas record after record: `count` small
// rectangles excluded from the clip, each followed by a fill.
QByteArray emfExcludingClipRects(int count);
QByteArray wmfExcludingClipRects(int count);
// An enhanced metafile combining `count` regions of 50 rectangles into the
// clip by exclusive or.
QByteArray emfXoringClipRegions(int count);
// A placeable metafile framing a region of `rects` rectangles `count` times.
QByteArray wmfFramingRegion(int rects, int count);
// A placeable metafile stroking a star polygon of `points` points that
// crosses itself at every edge, with a pen `width` units wide under a window
// that magnifies it.
QByteArray wmfWideStar(int points, int width);
// An enhanced metafile writing text in a font whose escapement is the least
// 32-bit integer.
QByteArray emfFontEscapementLeast();

struct HostileFile {
    const char* name;
    QByteArray bytes;
    // Its name among the fuzz regressions (fuzz/regressions/picture), which
    // the sanitizer builds run; none for the one too large to keep.
    const char* reproducer = nullptr;
};
// All of the above, named by what they claim.
std::vector<HostileFile> hostileFiles();

} // namespace fixtures
