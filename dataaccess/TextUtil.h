// Trimming of settings and identifiers, shared by the data-access layer and its
// drivers; their case folding is base/Ascii.h's.
#pragma once

#include <string>
#include <string_view>

namespace fd {

// Without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string_view trimmed(std::string_view text) noexcept;

} // namespace fd
