// Line lookup and change rules of the connection's parameter list.
#include "dataaccess/FDParamList.h"

#include "base/Ascii.h"

#include <cassert>

namespace fd {

std::string FDParamList::line(std::size_t index) const {
    assert(index < lines_.size());
    return lines_[index];
}

std::string FDParamList::text() const {
    std::string result;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            result += '\n';
        result += lines_[i];
    }
    return result;
}

std::optional<std::size_t> FDParamList::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view l = lines_[i];
        const auto eq = l.find('=');
        if (base::equalsIgnoringCase(l.substr(0, eq), name))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> FDParamList::value(std::string_view name) const {
    const auto index = indexOf(name);
    if (!index)
        return std::nullopt;
    const std::string& l = lines_[*index];
    const auto eq = l.find('=');
    if (eq == std::string::npos)
        return std::string();
    return l.substr(eq + 1);
}

void FDParamList::setValue(std::string_view name, std::string_view value) {
    const auto index = indexOf(name);
    if (value.empty() && !index)
        return;
    if (changing_)
        changing_();
    if (value.empty()) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
        return;
    }
    std::string newLine;
    newLine.reserve(name.size() + 1 + value.size());
    newLine.append(name).append("=").append(value);
    if (index)
        lines_[*index] = std::move(newLine);
    else
        lines_.push_back(std::move(newLine));
}

} // namespace fd
