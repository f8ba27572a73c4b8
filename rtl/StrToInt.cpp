// The key conversion: a hand-written scanner, since no library call has these
// exact rules (blanks only before, "$"/"0x" prefixes, 32-bit hex patterns).
#include "rtl/StrToInt.h"

#include "rtl/Exception.h"

namespace rtl {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t strToInt(const std::string& text) {
    const auto fail = [&text]() -> std::int32_t {
        throw EConvertError("'" + text + "' は整数ではありません");
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size())
        return fail();

    if (hex) {
        std::uint64_t pattern = 0;
        int significant = 0;
        for (; i < text.size(); ++i) {
            const int digit = hexValue(text[i]);
            if (digit < 0)
                return fail();
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return fail();
            pattern = pattern * 16 + static_cast<std::uint64_t>(digit);
        }
        const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
        // Negating INT32_MIN keeps the 32-bit pattern, as a 32-bit negate does.
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
    }

    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return fail();
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL)
            return fail();
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return fail();
    return static_cast<std::int32_t>(value);
}

} // namespace rtl
