// UTF-8 and CESU-8 read by the ranges of Unicode's table of well-formed UTF-8
// byte sequences: the lead byte fixes the length and the range of the second
// byte, which is what rules out overlong forms, surrogates and code points
// above U+10FFFF without any arithmetic check afterwards.
#include "ociapi/UnicodeForms.h"

namespace oci {

namespace {
struct Lead {
    unsigned char length;    // bytes in the sequence, 0 when the lead is ill-formed
    unsigned char secondLow; // range of the byte after the lead
    unsigned char secondHigh;
};

// `surrogates` widens ED's second byte to A0..BF, which CESU-8 needs.
Lead leadOf(unsigned char b, bool surrogates) {
    if (b < 0x80)
        return {1, 0, 0};
    if (b < 0xC2)
        return {0, 0, 0};
    if (b < 0xE0)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, static_cast<unsigned char>(surrogates ? 0xBF : 0x9F)};
    if (b < 0xF0)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b < 0xF4)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// One sequence of the table (surrogate halves allowed for CESU-8, 4-byte forms
// refused there).
std::optional<char32_t> oneSequence(std::string_view s, std::size_t pos, bool cesu,
                                    std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const Lead lead = leadOf(byte(pos), cesu);
    if (lead.length == 0 || (cesu && lead.length == 4) || s.size() - pos < lead.length)
        return std::nullopt;
    if (lead.length == 1) {
        length = 1;
        return byte(pos);
    }
    const unsigned char second = byte(pos + 1);
    if (second < lead.secondLow || second > lead.secondHigh)
        return std::nullopt;
    char32_t cp = byte(pos) & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    length = lead.length;
    return cp;
}

bool isHigh(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDBFF;
}
bool isLow(char32_t cp) {
    return cp >= 0xDC00 && cp <= 0xDFFF;
}
} // namespace

std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& pos, UnicodeForm form) {
    const bool cesu = form == UnicodeForm::Cesu8;
    std::size_t length = 0;
    const auto cp = oneSequence(s, pos, cesu, length);
    if (!cp || isLow(*cp))
        return std::nullopt;
    if (!isHigh(*cp)) {
        pos += length;
        return cp;
    }
    std::size_t lowLength = 0;
    const auto low =
        pos + length < s.size() ? oneSequence(s, pos + length, true, lowLength) : std::nullopt;
    if (!low || !isLow(*low))
        return std::nullopt;
    pos += length + lowLength;
    return 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
}

std::optional<std::size_t> firstIllFormed(std::string_view s, UnicodeForm form) {
    for (std::size_t pos = 0; pos < s.size();)
        if (!nextCodePoint(s, pos, form))
            return pos;
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace oci
