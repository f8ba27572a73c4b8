// Small ASCII text helpers shared by the data-access layer and its drivers:
// letter-case-blind comparison and trimming (identifiers and settings are
// ASCII; other bytes compare as they are).
#pragma once

#include <string>
#include <string_view>

namespace fd {

bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept;
std::string toUpperAscii(std::string_view text);
// Without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string_view trimmed(std::string_view text) noexcept;

} // namespace fd
