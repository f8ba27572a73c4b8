// The numbers both metafile formats share with the drawing interface they
// record: modes, pen style bits, stock objects, hatch styles and raster
// operations, named once so that handlers and painter read the same names.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace picture::metafile::gdi {

// Polygon fill modes.
inline constexpr std::uint32_t alternate = 1, winding = 2;

// Background modes: whether gaps of hatches, dashes and text cells are filled.
inline constexpr std::uint32_t transparent = 1, opaque = 2;

// Stretch modes for bitmaps drawn at another size: only halftone blends
// pixels; the others keep or drop whole rows and columns.
inline constexpr std::uint32_t blackOnWhite = 1, whiteOnBlack = 2, colorOnColor = 3, halftone = 4;

// Pen style: line style in the low bits, then end cap, join and pen type.
inline constexpr std::uint32_t penStyleMask = 0x0000000F;
inline constexpr std::uint32_t penSolid = 0, penDash = 1, penDot = 2, penDashDot = 3,
                               penDashDotDot = 4, penNull = 5, penInsideFrame = 6, penUserStyle = 7,
                               penAlternate = 8;
inline constexpr std::uint32_t penEndCapMask = 0x00000F00;
inline constexpr std::uint32_t penEndCapRound = 0x000, penEndCapSquare = 0x100,
                               penEndCapFlat = 0x200;
inline constexpr std::uint32_t penJoinMask = 0x0000F000;
inline constexpr std::uint32_t penJoinRound = 0x0000, penJoinBevel = 0x1000, penJoinMiter = 0x2000;
inline constexpr std::uint32_t penTypeMask = 0x000F0000;
inline constexpr std::uint32_t penCosmetic = 0x00000, penGeometric = 0x10000;

// Brush styles.
inline constexpr std::uint32_t brushSolid = 0, brushNull = 1, brushHatched = 2, brushPattern = 3,
                               brushDibPattern = 5, brushDibPatternPt = 6;

// Hatch styles: horizontal, vertical, the diagonal falling from left to
// right (\), the one rising from left to right (/), and the two crosses.
inline constexpr std::uint32_t hatchHorizontal = 0, hatchVertical = 1, hatchFDiagonal = 2,
                               hatchBDiagonal = 3, hatchCross = 4, hatchDiagCross = 5;

// Stock objects, selected by index (EMF sets the high bit).
inline constexpr std::uint32_t stockFlag = 0x80000000;
inline constexpr std::uint32_t whiteBrush = 0, lightGreyBrush = 1, greyBrush = 2, darkGreyBrush = 3,
                               blackBrush = 4, nullBrush = 5, whitePen = 6, blackPen = 7,
                               nullPen = 8, dcBrush = 18, dcPen = 19;

// Binary raster operations (SetROP2) the painter treats apart.
inline constexpr std::uint32_t r2Nop = 11, r2CopyPen = 13;

// Flood fill kinds: out to a border colour, or over a surface colour.
inline constexpr std::uint32_t floodFillBorder = 0, floodFillSurface = 1;

// Ternary raster operations.
inline constexpr std::uint32_t blackness = 0x00000042, notSrcCopy = 0x00330008,
                               srcInvert = 0x00660046, srcAnd = 0x008800C6, srcCopy = 0x00CC0020,
                               srcPaint = 0x00EE0086, dstInvert = 0x00550009,
                               patInvert = 0x005A0049, dstCopy = 0x00AA0029, patCopy = 0x00F00021,
                               whiteness = 0x00FF0062;

// A quaternary raster operation (MaskBlt) holds the operation for the mask's
// set pixels in its low three bytes and the index (third byte) of the one
// for its clear pixels in its high byte.
inline constexpr std::uint32_t rop4Foreground(std::uint32_t rop4) {
    return rop4 & 0x00FFFFFF;
}
// The background operation as a whole ternary one: the named one with its
// index, or the bare index for the rest (which draw as SRCCOPY does).
inline constexpr std::uint32_t rop4Background(std::uint32_t rop4) {
    const std::uint32_t index = rop4 >> 24 << 16;
    for (std::uint32_t rop : {blackness, notSrcCopy, srcInvert, srcAnd, srcCopy, srcPaint,
                              dstInvert, patInvert, dstCopy, patCopy, whiteness})
        if ((rop & 0x00FF0000) == index)
            return rop;
    return index;
}

// Whether a ternary raster operation reads the source: its truth table
// (the third byte) differs between source 0 and source 1 somewhere.
inline constexpr bool usesSource(std::uint32_t rop) {
    const std::uint32_t table = (rop >> 16) & 0xFF;
    return ((table >> 2) & 0x33) != (table & 0x33);
}

// Text alignment: horizontal and vertical reference of the text's box,
// and whether text starts at (and moves) the current position.
inline constexpr std::uint32_t taUpdateCp = 1;
inline constexpr std::uint32_t taHorizontalMask = 6, taLeft = 0, taRight = 2, taCenter = 6;
inline constexpr std::uint32_t taVerticalMask = 24, taTop = 0, taBottom = 8, taBaseline = 24;

// Arc direction.
inline constexpr std::uint32_t counterClockwise = 1, clockwise = 2;

// Graphics modes, as text records carry them.
inline constexpr std::uint32_t gmCompatible = 1, gmAdvanced = 2;

// Layout flags: a right-to-left layout mirrors the device horizontally;
// bitmaps keep their orientation when it is preserved.
inline constexpr std::uint32_t layoutRtl = 0x1, layoutBitmapOrientationPreserved = 0x8;

// Character sets: the one that lets the face choose, and that of symbol
// fonts, which map bytes to glyphs themselves.
inline constexpr std::uint8_t defaultCharset = 1, symbolCharset = 2;

} // namespace picture::metafile::gdi
