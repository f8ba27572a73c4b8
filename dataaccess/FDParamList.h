// The connection's parameter list: ordered "Name=value" lines, names matched
// without regard to letter case, with a notification before every change so
// that an open connection can close before it sees new settings.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fd {

class FDParamList {
public:
    FDParamList() = default;
    FDParamList(const FDParamList&) = delete;
    FDParamList& operator=(const FDParamList&) = delete;

    std::size_t count() const noexcept { return lines_.size(); }
    // The line at `index` (0-based, < count()).
    std::string line(std::size_t index) const;
    // The lines joined by "\n" (no line feed after the last).
    std::string text() const;
    // The value of the first line named `name` (any letter case); nullopt
    // when there is none. A line without "=" has no value.
    std::optional<std::string> value(std::string_view name) const;

    // An empty `value` deletes the entry (nothing at all happens when it is
    // absent). Otherwise the line of that name is replaced in its place by
    // "Name=value", or such a line is appended. Every add, replace or delete
    // calls the changing callback first, also when the text stays the same;
    // if the callback throws, the list is left unchanged.
    void setValue(std::string_view name, std::string_view value);

    // Replaces every line without notification (set-up before first use).
    void setLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

    // Called before each change is stored; empty = none.
    void setChangingCallback(std::function<void()> callback) { changing_ = std::move(callback); }

private:
    std::optional<std::size_t> indexOf(std::string_view name) const;

    std::vector<std::string> lines_;
    std::function<void()> changing_;
};

} // namespace fd
