// Decimal rounding on the digits themselves (never through a double, so that
// 1.005 rounds to 1.01 as Oracle's decimal NUMBER does), and the SQLite
// functions that apply a column's declared type to each stored value.
#include "standin/sql/ColumnTypes.h"

#include "standin/common/Errors.h"
#include "standin/common/Service.h"
#include "standin/common/Sqlite.h"
#include "standin/sql/DeclaredType.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace standin::sql {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The value as text for a number: integers and doubles in their shortest exact form.
std::string numericText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_value_double(v));
        return std::string(buffer, r.ptr);
    }
    case SQLITE_BLOB:
        throw common::OraError(common::errc::InconsistentTypes,
                               "inconsistent datatypes: expected NUMBER got BINARY");
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                           static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
}

void resultNumber(sqlite3_context* ctx, const std::string& text) {
    if (text.find('.') == std::string::npos) {
        long long v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
            sqlite3_result_int64(ctx, v);
            return;
        }
    }
    sqlite3_result_double(ctx, std::strtod(text.c_str(), nullptr));
}

std::string hexOf(const void* data, int size) {
    static const char digits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string out;
    for (int i = 0; i < size; ++i)
        out += {digits[p[i] >> 4], digits[p[i] & 15]};
    return out;
}

void tooLarge(const std::string& path, std::size_t actual, int maximum) {
    throw common::OraError(common::errc::ValueTooLarge,
                           "value too large for column " + path +
                               " (actual: " + std::to_string(actual) +
                               ", maximum: " + std::to_string(maximum) + ")");
}

void storeValue(sqlite3_context* ctx, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const auto declared = DeclaredType::parse(
        std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                         static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))));
    const bool notNull = sqlite3_value_int(argv[2]) != 0;
    const std::string path = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0)) {
        if (notNull)
            throw common::OraError(common::errc::CannotInsertNull,
                                   "cannot insert NULL into (" + path + ")");
        sqlite3_result_null(ctx);
        return;
    }
    if (!declared) { // a column the stand-in did not create keeps the value as given
        sqlite3_result_value(ctx, v);
        return;
    }
    switch (declared->base) {
    case DeclaredType::Number:
        resultNumber(ctx, roundNumber(numericText(v), declared->precision, declared->scale));
        return;
    case DeclaredType::Varchar2: {
        std::string text;
        if (type == SQLITE_BLOB)
            text = hexOf(sqlite3_value_blob(v), sqlite3_value_bytes(v));
        else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            text = roundNumber(numericText(v), 0, 0);
        else
            text.assign(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                        static_cast<std::size_t>(sqlite3_value_bytes(v)));
        const std::size_t actual = declared->charUnits ? utf8Length(text) : text.size();
        if (actual > static_cast<std::size_t>(declared->precision))
            tooLarge(path, actual, declared->precision);
        sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    case DeclaredType::Blob:
        break;
    }
    // The grammar binds LOB ids to BLOB columns itself; nothing else reaches one.
    throw common::OraError(common::errc::InconsistentTypes,
                           "inconsistent datatypes: expected BLOB got -");
}

void valueFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        storeValue(ctx, argv);
    } catch (const common::OraError& e) {
        std::string text = e.text();
        text.pop_back(); // the line feed
        sqlite3_result_error(ctx, text.c_str(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

} // namespace

void installColumnTypes(sqlite3* db) {
    // A connection without these would store values unchecked: a failure ends the open.
    for (const int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL})
        if (const int rc = sqlite3_db_config(db, option, 0, nullptr); rc != SQLITE_OK)
            throw common::failure(db, rc);
    if (const int rc =
            sqlite3_create_function_v2(db, "selvane_value", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, valueFunction, nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        throw common::failure(db, rc);
}

std::string roundNumber(std::string_view text, int precision, int scale) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;  // all mantissa digits, the point removed
    long long point = 0; // digits before the point
    bool any = false;
    for (; i < text.size() && isDigit(text[i]); ++i, any = true)
        digits += text[i], ++point;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i, any = true)
            digits += text[i];
    if (!any)
        throw common::OraError(common::errc::InvalidNumber);
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        int exponent = 0;
        const char* begin = text.data() + i + (i < text.size() && text[i] == '+' ? 1 : 0);
        const auto r = std::from_chars(begin, text.data() + text.size(), exponent);
        if (r.ec != std::errc() || begin == r.ptr)
            throw common::OraError(common::errc::InvalidNumber);
        i = static_cast<std::size_t>(r.ptr - text.data());
        point += exponent;
    }
    if (i != text.size())
        throw common::OraError(common::errc::InvalidNumber);
    while (!digits.empty() && digits.front() == '0')
        digits.erase(0, 1), --point;
    // Where to cut: `scale` digits after the point, or 38 significant digits unconstrained.
    const long long keep = precision == 0 ? 38 : point + scale;
    if (keep < static_cast<long long>(digits.size())) {
        const bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(std::max(keep, 0LL)));
        if (up) {
            std::size_t k = digits.size();
            while (k > 0 && digits[k - 1] == '9')
                digits[--k] = '0';
            if (k == 0)
                digits.insert(digits.begin(), '1'), ++point;
            else
                ++digits[k - 1];
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty() || point < -130) // below Oracle's smallest number
        return "0";
    if (precision > 0 && point > precision - scale)
        throw common::OraError(common::errc::PrecisionExceeded,
                               "value larger than specified precision allowed for this column");
    if (precision == 0 && point > 126)
        throw common::OraError(common::errc::NumericOverflow, "numeric overflow");
    std::string out = negative ? "-" : "";
    if (point <= 0) {
        out += "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= static_cast<long long>(digits.size())) {
        out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
               digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

} // namespace standin::sql
