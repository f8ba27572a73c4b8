// The client character sets this system knows: Oracle's id and name and the
// name glibc's iconv gives the same encoding. One table serves the driver
// (which converts its text) and the stand-in (which honours the client's set).
#pragma once

#include "ociapi/OciDefs.h"

#include <span>
#include <string_view>

namespace oci {

struct CharacterSet {
    ub2 id;                     // as OCINlsCharSetNameToId returns it
    std::string_view name;      // Oracle's name, upper case
    std::string_view iconvName; // empty when iconv lacks the encoding (UTF8 is CESU-8)
    unsigned maxBytesPerChar;   // widest encoding of one character
};

// Every known set, in no particular order.
std::span<const CharacterSet> characterSets() noexcept;

// The set with `id`, or null when unknown (0 included).
const CharacterSet* characterSetById(ub2 id) noexcept;

// The set named `name` in any letter case, or null when unknown. Blanks are
// not trimmed.
const CharacterSet* characterSetByName(std::string_view name) noexcept;

} // namespace oci
