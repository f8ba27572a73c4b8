// Exact decimal arithmetic modulo 2^32: the integer digits are folded in one
// by one, so no floating-point rounding can touch the low bits.
#include "dataaccess/DecimalText.h"

#include "dataaccess/TextUtil.h"
#include "rtl/Exception.h"

#include <string>

namespace fd {

namespace {
[[noreturn]] void notAnInteger(std::string_view text) {
    throw rtl::EConvertError("'" + std::string(text) + "' は整数ではありません");
}
bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}
} // namespace

std::int32_t decimalTextToInt32(std::string_view text) {
    const std::string_view t = trimmed(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';

    std::string digits;
    long long pointPos = 0; // digits before the decimal character
    bool sawPoint = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (isDigit(c)) {
            digits += c;
            if (!sawPoint)
                ++pointPos;
        } else if ((c == '.' || c == ',') && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    if (digits.empty())
        notAnInteger(text);

    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            expNegative = t[i++] == '-';
        if (i >= t.size() || !isDigit(t[i]))
            notAnInteger(text);
        long long exponent = 0;
        for (; i < t.size() && isDigit(t[i]); ++i)
            if (exponent < 100000)
                exponent = exponent * 10 + (t[i] - '0');
        pointPos += expNegative ? -exponent : exponent;
    }
    if (i != t.size())
        notAnInteger(text);

    // Whole part modulo 2^32; ten to the 32nd is a multiple of 2^32, so
    // appending more than 32 zeros leaves 0.
    std::uint32_t value = 0;
    const long long length = static_cast<long long>(digits.size());
    for (long long d = 0; d < pointPos && d < length; ++d)
        value = value * 10u + static_cast<std::uint32_t>(digits[std::size_t(d)] - '0');
    for (long long z = length; z < pointPos && z < length + 40; ++z)
        value *= 10u;
    const bool roundUp = pointPos >= 0 && pointPos < length && digits[std::size_t(pointPos)] >= '5';
    if (roundUp)
        value += 1u;
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

} // namespace fd
