// The table of known character sets. JA16SJIS maps 0x8160 to WAVE DASH and
// 0x5C to REVERSE SOLIDUS, which is IBM943 in glibc (its SHIFT_JIS turns 0x5C
// into YEN SIGN); JA16SJISTILDE and JA16EUCTILDE map 0x8160 / 0xA1C1 to
// FULLWIDTH TILDE as Microsoft's code page 932 does.
#include "ociapi/CharacterSets.h"

#include "base/Ascii.h"

#include <array>

namespace oci {

namespace {
constexpr std::array<CharacterSet, 11> table = {{
    {OCI_CHARSET_US7ASCII, "US7ASCII", "ASCII", 1},
    {OCI_CHARSET_WE8ISO8859P1, "WE8ISO8859P1", "ISO-8859-1", 1},
    {OCI_CHARSET_WE8MSWIN1252, "WE8MSWIN1252", "CP1252", 1},
    {OCI_CHARSET_JA16EUC, "JA16EUC", "EUC-JP", 3},
    {OCI_CHARSET_JA16EUCTILDE, "JA16EUCTILDE", "EUC-JP-MS", 3},
    {OCI_CHARSET_JA16SJIS, "JA16SJIS", "IBM943", 2},
    {OCI_CHARSET_JA16SJISTILDE, "JA16SJISTILDE", "CP932", 2},
    {OCI_CHARSET_ZHS16GBK, "ZHS16GBK", "GBK", 2},
    {OCI_CHARSET_UTF8, "UTF8", "", 3},
    {OCI_CHARSET_AL32UTF8, "AL32UTF8", "UTF-8", 4},
    {OCI_CHARSET_AL16UTF16, "AL16UTF16", "UTF-16BE", 4},
}};

} // namespace

std::span<const CharacterSet> characterSets() noexcept {
    return table;
}

const CharacterSet* characterSetById(ub2 id) noexcept {
    for (const CharacterSet& set : table)
        if (set.id == id)
            return &set;
    return nullptr;
}

const CharacterSet* characterSetByName(std::string_view name) noexcept {
    for (const CharacterSet& set : table)
        if (base::equalsIgnoringCase(set.name, name))
            return &set;
    return nullptr;
}

} // namespace oci
