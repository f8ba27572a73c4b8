// Text-to-integer conversion of the key boxes.
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

// Converts `text` (UTF-8) to a signed 32-bit integer. Accepted: leading
// U+0020 blanks, an optional sign, then decimal digits within the int32 range,
// or hexadecimal digits after "$", "x", "X", "0x" or "0X" with at most eight
// significant digits whose 32-bit pattern is read as signed ("$FFFFFFFF" is
// -1; a minus sign negates it). Nothing may follow. Anything else, the empty
// text included, raises EConvertError "'<text>' は整数ではありません".
std::int32_t strToInt(const std::string& text);

} // namespace rtl
