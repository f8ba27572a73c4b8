// ASCII case folding, for the names and keywords that cross the client
// interface: SQL keywords and unquoted identifiers, character set names,
// connect-string words. Only 'a' to 'z' change; every other byte (UTF-8 ones
// included) stays as it is, whatever the process locale.
#pragma once

#include <string>
#include <string_view>

namespace base {

constexpr char upperAscii(char c) noexcept {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string upperAscii(std::string_view text);

// Equal once both are upper-cased; sizes must match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

} // namespace base
