// A single left-to-right pass that skips quoted text and comments.
#include "dataaccess/ParamMarkers.h"

#include "base/Ascii.h"

namespace fd {

namespace {
bool isNameChar(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}
} // namespace

std::vector<std::string> findParamMarkers(std::string_view sql) {
    std::vector<std::string> names;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    auto skipTo = [&](std::string_view end) {
        const auto found = sql.find(end, i);
        i = found == std::string_view::npos ? n : found + end.size();
    };
    while (i < n) {
        const char c = sql[i];
        const char next = i + 1 < n ? sql[i + 1] : '\0';
        if (c == '\'' || c == '"') {
            ++i;
            skipTo(std::string_view(&c, 1));
        } else if (c == '-' && next == '-') {
            i += 2;
            skipTo("\n");
        } else if (c == '/' && next == '*') {
            i += 2;
            skipTo("*/");
        } else if (c == ':' && next == ':') {
            i += 2;
        } else if (c == ':' && isNameChar(next)) {
            const std::size_t start = ++i;
            while (i < n && isNameChar(sql[i]))
                ++i;
            const std::string_view name = sql.substr(start, i - start);
            bool seen = false;
            for (const auto& existing : names)
                seen = seen || base::equalsIgnoringCase(existing, name);
            if (!seen)
                names.emplace_back(name);
        } else {
            ++i;
        }
    }
    return names;
}

} // namespace fd
