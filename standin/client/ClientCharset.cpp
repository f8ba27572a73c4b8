// Conversions over the shared character-set table and converter of ociapi/.
// A converter is opened per call: environments may be used from several
// threads and iconv keeps state.
#include "standin/client/ClientCharset.h"

#include "ociapi/TextConverter.h"

#include <cstdlib>
#include <cstring>

namespace standin::client {

namespace {

const oci::CharacterSet& setOf(ub2 charset) {
    const oci::CharacterSet* set = oci::characterSetById(charset);
    if (!set)
        throw common::OraError(common::errc::InvalidCharset);
    return *set;
}

// The length of the UTF-8 character at the start of `s` (1 for a stray byte).
std::size_t characterLength(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, s.size());
}

} // namespace

ub2 clientCharset(const Handle* h) noexcept {
    while (h && h->kind != Kind::Env)
        h = h->parent;
    return h ? static_cast<const EnvHandle*>(h)->charset : ub2(OCI_CHARSET_AL32UTF8);
}

std::string decodeClient(ub2 charset, std::string_view text) {
    if (text.empty())
        return {};
    try {
        return oci::TextConverter(setOf(charset)).decode(text);
    } catch (const oci::ConversionError&) {
        throw common::OraError(common::errc::PartialMultibyte, "partial multibyte character");
    }
}

std::string encodeClient(ub2 charset, std::string_view utf8) {
    if (utf8.empty())
        return {};
    oci::TextConverter converter(setOf(charset));
    std::string out;
    while (!utf8.empty()) {
        try {
            out += converter.encode(utf8);
            break;
        } catch (const oci::ConversionError& e) {
            const std::size_t at = std::min(e.offset(), utf8.size() - 1);
            out += converter.encode(utf8.substr(0, at));
            out += '?';
            utf8.remove_prefix(at + characterLength(utf8.substr(at)));
        }
    }
    return out;
}

ub2 resolveClientCharset(ub2 id) {
    if (id != 0) {
        if (!oci::characterSetById(id))
            throw common::OraError(common::errc::InvalidCharset);
        return id;
    }
    const char* lang = std::getenv("NLS_LANG");
    const char* dot = lang ? std::strrchr(lang, '.') : nullptr;
    if (!dot)
        return OCI_CHARSET_US7ASCII;
    const oci::CharacterSet* set = oci::characterSetByName(dot + 1);
    if (!set)
        throw common::OraError(common::errc::BadNlsLang,
                               "Cannot access NLS data files or invalid environment specified");
    return set->id;
}

} // namespace standin::client
