// Writing and reading the declared-type spelling of a stored column.
#include "standin/sql/DeclaredType.h"

#include "base/Ascii.h"
#include "standin/common/Service.h"

#include <charconv>

namespace standin::sql {

std::string DeclaredType::spelling() const {
    switch (base) {
    case Number:
        if (precision == 0)
            return "NUMBER";
        return "NUMBER(" + std::to_string(precision) +
               (scale ? "," + std::to_string(scale) : std::string()) + ")";
    case Varchar2:
        return std::string(charUnits ? "VARCHAR2 CHAR(" : "VARCHAR2(") + std::to_string(precision) +
               ")";
    case Blob:
        return "BLOB";
    }
    return {};
}

std::optional<DeclaredType> DeclaredType::parse(std::string_view spelling) {
    const std::string text = base::upperAscii(spelling);
    const auto open = text.find('(');
    const std::string_view name = std::string_view(text).substr(0, open);
    // The numbers in the parentheses: "(14,2)", "(-3)" or "(10)".
    int args[2] = {0, 0};
    int count = 0;
    if (open != std::string::npos) {
        const char* p = text.data() + open + 1;
        const char* end = text.data() + text.size();
        for (;;) {
            if (count == 2)
                return std::nullopt;
            const auto r = std::from_chars(p, end, args[count]);
            if (r.ec != std::errc() || r.ptr == end)
                return std::nullopt;
            ++count;
            p = r.ptr + 1;
            if (*r.ptr == ')' && p == end)
                break;
            if (*r.ptr != ',')
                return std::nullopt;
        }
    }
    DeclaredType t;
    if (name == "NUMBER" && count > 0 && args[0] >= 1 && args[0] <= 38) {
        t.precision = args[0];
        t.scale = count == 2 ? args[1] : 0;
    } else if (name == "NUMBER" && count == 0) {
    } else if ((name == "INTEGER" || name == "INT" || name == "SMALLINT") && count == 0) {
        t.precision = 38;
    } else if ((name == "VARCHAR2" || name == "VARCHAR2 CHAR") && count == 1 && args[0] > 0) {
        t.base = Varchar2;
        t.precision = args[0];
        t.charUnits = name != "VARCHAR2";
    } else if (name == "BLOB" && count == 0) {
        t.base = Blob;
    } else {
        return std::nullopt;
    }
    return t;
}

} // namespace standin::sql
