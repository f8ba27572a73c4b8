// Reading a decimal-number field's text as an integer.
#pragma once

#include <cstdint>
#include <string_view>

namespace fd {

// The number written in `text` rounded to the nearest whole number (halves
// away from zero) and cut to its low 32 bits, read as signed: "2.5" → 3,
// "-2.5" → -3, "4294967297" → 1. Accepted: blanks around, a sign, digits
// with "." or "," as decimal character (".5" included), an exponent "E±n".
// The value is computed exactly, so long numbers keep their low bits. Other
// text raises rtl::EConvertError.
std::int32_t decimalTextToInt32(std::string_view text);

} // namespace fd
