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
// A placeable metafile of 1000 x 500 units framing a region of `rects`
// rectangles `count` times.
QByteArray wmfFramingRegion(int rects, int count, int unitsPerInch = 1000);
// A placeable metafile stroking a star polygon of `points` points that
// crosses itself at every edge, with a pen `width` units wide under a window
// that magnifies it.
QByteArray wmfWideStar(int points, int width);
// An enhanced metafile writing text in a font whose escapement is the least
// 32-bit integer.
QByteArray emfFontEscapementLeast();

// Strokes whose length a naive measure takes seconds to find: one Bézier
// under a world scale of 10^20 in EMF, one of coordinates of 10^20 in EMF+.
QByteArray emfBezierUnderHugeScale();
QByteArray emfPlusBeziersAtHugeCoordinates();
// Two zigzag paths of `points` points crossing each other everywhere,
// combined into the clip by exclusive or: in EMF by SelectClipPath, in EMF+
// by SetClipPath; and an EMF+ region object combining them so, filled.
QByteArray emfXoringZigzagClipPaths(int points);
// The zigzag across made the meta region, then the one down copied into
// the clip region: drawing is clipped to their intersection.
QByteArray emfZigzagClipWithinZigzagMetaRegion(int points);
QByteArray emfPlusXoringZigzagClips(int points);
QByteArray emfPlusXoringZigzagRegion(int points);
// An EMF+ picture excluding `count` small rectangles from the clip, with a
// fill after every tenth.
QByteArray emfPlusExcludingClipRects(int count);
// `count` triangles whose tip lies 8 million pixels below a 400x300
// picture, filled without an outline, or in EMF stroked with a pen
// `penWidth` pixels wide.
QByteArray wmfFarTipPolygons(int count);
QByteArray emfFarTipPolygons(int count, int penWidth);
// A 400x300 enhanced metafile of `count` flood fills, each of the whole
// picture.
QByteArray emfFloodFills(int count);
// An EMF+ path of a `points`-point zigzag across the picture, filled
// `count` times.
QByteArray emfPlusZigzagFills(int points, int count);
// An EMF+ path of `figures` two-point figures stroked `count` times with a
// pen 40 wide of a round anchor at each start and an arrow anchor at each end.
QByteArray emfPlusAnchoredFigures(int figures, int count);
// An EMF+ picture drawing one PNG of side x side pixels (one colour, so a
// few kilobytes) `count` times.
QByteArray emfPlusDrawingOneImage(int side, int count);
// EMF+ pictures `depth` deep, each drawing the one inside it as an image
// `times` times, the innermost one fill or (`emptyInnermost`) nothing.
QByteArray emfPlusNestedImagesDrawnOften(int times, int depth, bool emptyInnermost = false);
// An EMF+ picture storing `stores` times a texture brush whose image is an
// EMF+ picture of side x side pixels filled `innerFills` times, each time
// filling the whole picture with it `fills` times.
QByteArray emfPlusMetafileTextureFills(int side, int innerFills, int stores, int fills);
// An EMF+ DrawString in a font whose em size is 10^-38 world units.
QByteArray emfPlusStringOfTinyEm();
// EMF+ text over a 384x288 picture whose world is turned by `angle`
// degrees and scaled by `scale` about its centre, in a font of `em`
// pixels: `count` DrawStrings of `length` characters, laid out in a box
// the picture's size (`wrapped`) or on one line; `count` DrawDriverStrings
// of `glyphs` characters or glyph numbers, each at an origin of its own.
// A 400x300 enhanced metafile of `count` runs of `characters` characters
// `height` pixels high, all drawn on one another (advances of 0).
QByteArray emfStackedText(int count, int characters, int height);
QByteArray emfPlusLongStrings(int count, int length, double em, double angle, double scale,
                              bool wrapped);
QByteArray emfPlusDriverStrings(int count, int glyphs, double em, double angle, double scale,
                                bool glyphIndices);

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
