// Text helpers shared by the SQL reader, the catalog and the client surface.
#pragma once

#include <string>
#include <string_view>

namespace standin::common {

// `text` upper-cased byte by byte, as std::toupper does.
std::string upper(std::string_view text);

} // namespace standin::common
