// A positive number 0.d1d2... x 100^e is the exponent byte 0xC0 + e and the digit
// bytes d + 1; a negative one complements both (0x3F - e, 101 - d) and ends with
// 102 when it has fewer than 20 digits; zero is the single byte 0x80.
#include "ociapi/OciNumber.h"

#include <cctype>
#include <charconv>

namespace oci {

namespace {

constexpr int maxDigitBytes = 20;
constexpr ub1 zeroByte = 0x80;
constexpr ub1 positiveBias = 0xC0;
constexpr ub1 negativeBias = 0x3F;
constexpr ub1 negativeEnd = 102;
constexpr int minExponent = -65; // 100^-65 = 1e-130
constexpr int maxExponent = 62;  // below 100^63 = 1e126

} // namespace

std::optional<OCINumber> numberFromText(std::string_view text) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    std::string digits; // significant digits, leading zeros dropped
    long point = 0;     // decimal exponent: value = 0.digits x 10^point
    bool seenPoint = false, seenDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            seenDigit = true;
            if (digits.empty() && c == '0') {
                if (seenPoint)
                    --point;
                continue;
            }
            digits += c;
            if (!seenPoint)
                ++point;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        if (i < text.size() && text[i] == '+')
            ++i;
        long exponent = 0;
        const auto r = std::from_chars(text.data() + i, text.data() + text.size(), exponent);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size() || exponent > 1000 ||
            exponent < -1000)
            return std::nullopt;
        point += exponent;
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    OCINumber n{};
    if (digits.empty()) {
        n.OCINumberPart[0] = 1;
        n.OCINumberPart[1] = zeroByte;
        return n;
    }
    if (point % 2 != 0) { // base-100 digits start on an even decimal position
        digits.insert(digits.begin(), '0');
        ++point;
    }
    if (digits.size() % 2 != 0)
        digits += '0';
    const long exponent = point / 2;
    const int count = static_cast<int>(digits.size() / 2);
    if (count > maxDigitBytes || exponent - 1 < minExponent || exponent - 1 > maxExponent)
        return std::nullopt;
    ub1* out = n.OCINumberPart + 1;
    *out++ = static_cast<ub1>(negative ? negativeBias - exponent : positiveBias + exponent);
    for (int k = 0; k < count; ++k) {
        const int d = (digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0');
        *out++ = static_cast<ub1>(negative ? 101 - d : d + 1);
    }
    if (negative && count < maxDigitBytes)
        *out++ = negativeEnd;
    n.OCINumberPart[0] = static_cast<ub1>(out - (n.OCINumberPart + 1));
    return n;
}

std::optional<std::string> numberToText(const OCINumber& n) {
    const ub1* b = n.OCINumberPart;
    const int length = b[0];
    if (length < 1 || length > OCI_NUMBER_SIZE - 1)
        return std::nullopt;
    if (length == 1)
        return b[1] == zeroByte ? std::optional<std::string>("0") : std::nullopt;
    const bool negative = (b[1] & zeroByte) == 0;
    int count = length - 1;
    if (negative && b[length] == negativeEnd)
        --count;
    if (count < 1 || count > maxDigitBytes)
        return std::nullopt;
    const int exponent = negative ? negativeBias - b[1] : b[1] - positiveBias;
    if (exponent - 1 < minExponent || exponent - 1 > maxExponent)
        return std::nullopt;
    std::string digits;
    for (int k = 0; k < count; ++k) {
        const int d = negative ? 101 - b[2 + k] : b[2 + k] - 1;
        if (d < 0 || d > 99 || (k == 0 && d == 0))
            return std::nullopt;
        digits += static_cast<char>('0' + d / 10);
        digits += static_cast<char>('0' + d % 10);
    }
    // value = 0.digits x 10^(2 * exponent)
    long point = 2L * exponent;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    while (!digits.empty() && digits.front() == '0') {
        digits.erase(digits.begin());
        --point;
    }
    std::string text = negative ? "-" : "";
    if (point <= 0) {
        text += "0." + std::string(std::size_t(-point), '0') + digits;
    } else if (std::size_t(point) >= digits.size()) {
        text += digits + std::string(std::size_t(point) - digits.size(), '0');
    } else {
        text += digits.substr(0, std::size_t(point)) + "." + digits.substr(std::size_t(point));
    }
    return text;
}

} // namespace oci
