// Text helpers shared by the stand-in's libraries.
#include "standin/common/Text.h"

#include <cctype>

namespace standin::common {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace standin::common
