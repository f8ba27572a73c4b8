// iconv with its failures made errors, and the two UTF-8 forms by hand: iconv
// has no CESU-8 and its UTF-8 decoder lets code points above U+10FFFF pass.
#include "ociapi/TextConverter.h"

#include <cerrno>
#include <iconv.h>
#include <optional>
#include <utility>

namespace oci {

namespace {
const iconv_t noIconv = reinterpret_cast<iconv_t>(-1);

[[noreturn]] void fail(const CharacterSet& set, bool toClient, std::size_t offset) {
    throw ConversionError(toClient ? "text cannot be written in " + std::string(set.name) +
                                         " (at byte " + std::to_string(offset) + ")"
                                   : "text is not valid " + std::string(set.name) + " (at byte " +
                                         std::to_string(offset) + ")",
                          offset);
}

// The code point starting at `pos` in UTF-8 (or CESU-8, which allows the
// surrogate halves and forbids 4-byte forms); nothing when ill-formed.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& pos, bool cesu) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || (cesu && length == 4) || pos + length > s.size())
        return std::nullopt;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (cp < smallest[length] || cp > 0x10FFFF || (surrogate && !cesu))
        return std::nullopt;
    pos += length;
    return cp;
}

void append(std::string& out, char32_t cp) {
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

std::string checkedUtf8(const CharacterSet& set, std::string_view text, bool toClient) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!nextCodePoint(text, pos, false))
            fail(set, toClient, pos);
    return std::string(text);
}

// Characters above U+FFFF become two 3-byte surrogate halves.
std::string utf8ToCesu(const CharacterSet& set, std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const auto cp = nextCodePoint(text, pos, false);
        if (!cp)
            fail(set, true, start);
        if (*cp < 0x10000) {
            out.append(text.substr(start, pos - start));
        } else {
            append(out, 0xD800 + ((*cp - 0x10000) >> 10));
            append(out, 0xDC00 + ((*cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string cesuToUtf8(const CharacterSet& set, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        auto cp = nextCodePoint(text, pos, true);
        if (cp && *cp >= 0xD800 && *cp <= 0xDBFF) {
            const auto low = pos < text.size() ? nextCodePoint(text, pos, true) : std::nullopt;
            cp = low && *low >= 0xDC00 && *low <= 0xDFFF
                     ? std::optional<char32_t>(0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00))
                     : std::nullopt;
        } else if (cp && *cp >= 0xDC00 && *cp <= 0xDFFF) {
            cp.reset();
        }
        if (!cp)
            fail(set, false, start);
        append(out, *cp);
    }
    return out;
}

std::string viaIconv(void* handle, const CharacterSet& set, bool toClient, std::string_view text,
                     std::size_t growth) {
    const iconv_t cd = static_cast<iconv_t>(handle);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr); // initial shift state
    std::string out(text.size() * growth + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t used = 0;
    for (;;) {
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const bool flushing = inLeft == 0; // the final call writes any closing shift
        const std::size_t result = flushing ? ::iconv(cd, nullptr, nullptr, &dst, &outLeft)
                                            : ::iconv(cd, &in, &inLeft, &dst, &outLeft);
        const int error = errno;
        used = out.size() - outLeft;
        if (result == std::size_t(-1)) {
            if (error != E2BIG)
                fail(set, toClient, text.size() - inLeft);
            out.resize(out.size() * 2);
            continue;
        }
        // A count above zero means characters were replaced by look-alikes.
        if (result > 0)
            fail(set, toClient, text.size() - inLeft);
        if (flushing)
            break;
    }
    out.resize(used);
    return out;
}
} // namespace

TextConverter::TextConverter(const CharacterSet& set) : set_(&set) {
    if (set.iconvName.empty() || set.id == OCI_CHARSET_AL32UTF8)
        return;
    const std::string name(set.iconvName);
    const iconv_t to = ::iconv_open(name.c_str(), "UTF-8");
    const iconv_t from = ::iconv_open("UTF-8", name.c_str());
    if (to == noIconv || from == noIconv) {
        if (to != noIconv)
            ::iconv_close(to);
        if (from != noIconv)
            ::iconv_close(from);
        throw ConversionError("iconv cannot convert " + std::string(set.name) + " (" + name + ")",
                              0);
    }
    toClient_ = to;
    fromClient_ = from;
}

TextConverter::~TextConverter() {
    close();
}

TextConverter::TextConverter(TextConverter&& other) noexcept
    : set_(other.set_), toClient_(std::exchange(other.toClient_, nullptr)),
      fromClient_(std::exchange(other.fromClient_, nullptr)) {}

TextConverter& TextConverter::operator=(TextConverter&& other) noexcept {
    if (this != &other) {
        close();
        set_ = other.set_;
        toClient_ = std::exchange(other.toClient_, nullptr);
        fromClient_ = std::exchange(other.fromClient_, nullptr);
    }
    return *this;
}

void TextConverter::close() noexcept {
    if (toClient_)
        ::iconv_close(static_cast<iconv_t>(toClient_));
    if (fromClient_)
        ::iconv_close(static_cast<iconv_t>(fromClient_));
    toClient_ = fromClient_ = nullptr;
}

std::string TextConverter::encode(std::string_view utf8) {
    if (set_->id == OCI_CHARSET_UTF8)
        return utf8ToCesu(*set_, utf8);
    if (!toClient_)
        return checkedUtf8(*set_, utf8, true);
    return viaIconv(toClient_, *set_, true, utf8, set_->maxBytesPerChar);
}

std::string TextConverter::decode(std::string_view client) {
    if (set_->id == OCI_CHARSET_UTF8)
        return cesuToUtf8(*set_, client);
    if (!fromClient_)
        return checkedUtf8(*set_, client, false);
    return viaIconv(fromClient_, *set_, false, client, 4);
}

} // namespace oci
