// The window's fonts. Where the named Windows fonts are missing, families
// with Japanese glyphs of the same pixel height stand in for them.
#pragma once

#include <QFont>

namespace widgets::fonts {

// "Tahoma" -11 (bold when asked), with close substitutes.
QFont tahoma(bool bold = false);
// "メイリオ" -11.
QFont meiryo();
// "ＭＳ Ｐゴシック" -13.
QFont msPGothic();

} // namespace widgets::fonts
