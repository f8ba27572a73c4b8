// Symbol fonts (Symbol, Wingdings, Webdings) number their glyphs by byte
// codes rather than by Unicode characters, and Debian has none of them; most
// of their glyphs have Unicode equivalents, which other fonts hold. These are
// the tables from the fonts' codes to those characters.
#pragma once

#include "picture/metafile/MetafileState.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace picture::metafile {

enum class SymbolFont { none, symbol, wingdings, wingdings2, wingdings3, webdings };

// The symbol font named `face` (case and surrounding spaces aside), or none.
SymbolFont symbolFontNamed(QStringView face);

// The symbol font whose codes a run in `f` holds: a symbol font's face in
// the symbol character set, or in the default one, which lets the face
// choose (Inkscape writes such). In any other character set GDI maps the
// face to a font of that set, and the bytes are its letters.
SymbolFont symbolFontOf(const LogFont& f);

// The Unicode character that `code` of `font` shows. Codes run from 0x20 to
// 0xFF, or the same at U+F020 to U+F0FF, where the fonts' own character maps
// put them and EMF+ and wide text records carry them. Returns 0 for a code
// whose glyph has no Unicode equivalent (or that has no glyph), and any
// other character unchanged, as `font` none does every character.
char32_t symbolCharacter(SymbolFont font, char32_t code);

// What `code` of `font` draws as: its Unicode equivalent, or for a code
// without one the box fonts draw for a glyph they lack (U+25AF), since a
// wrong letter would pass for the file's content.
QString symbolText(SymbolFont font, char32_t code);
inline constexpr char16_t missingGlyphBox = 0x25AF;

// The faces that draw `font`'s characters, first choice first: Symbola
// (Debian's fonts-symbola) holds every character the tables give; Symbol's
// Greek and mathematics come first from DejaVu Serif, which is closer to
// the Times-like design of that font.
QStringList symbolFaces(SymbolFont font);

} // namespace picture::metafile
