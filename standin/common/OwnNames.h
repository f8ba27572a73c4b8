// The names of the stand-in's own objects in a user's schema file, which sit
// beside the client's tables. Each holds a double quote: Oracle's lexer ends a
// quoted identifier at the first one and never lets one into an unquoted name,
// so no client text can name, take or reach one of these objects.
#pragma once

#include <string_view>

namespace standin::common {

// A name as SQLite stores it, and as SQL text spells it (quoted, inner quotes doubled).
struct OwnName {
    std::string_view stored;
    std::string_view sql;
};

// Whether `sql` is `stored` written as a quoted SQL identifier.
constexpr bool spells(const OwnName& name) {
    std::string_view sql = name.sql;
    if (sql.size() < 2 || sql.front() != '"' || sql.back() != '"')
        return false;
    sql = sql.substr(1, sql.size() - 2);
    std::size_t at = 0;
    for (const char c : name.stored) {
        if (at >= sql.size() || sql[at] != c || (c == '"' && (++at >= sql.size() || sql[at] != c)))
            return false;
        ++at;
    }
    return at == sql.size();
}

// LOB id -> table_name, length: the committed values.
inline constexpr OwnName ownLobs{"selvane\"lob", "\"selvane\"\"lob\""};
// The index of lobs by table_name.
inline constexpr OwnName ownLobsByTable{"selvane\"lob\"table", "\"selvane\"\"lob\"\"table\""};
// Ids of values no committed row names any more, whose files are still to go.
inline constexpr OwnName ownGoneLobs{"selvane\"lob\"gone", "\"selvane\"\"lob\"\"gone\""};
// Constraint names by table.
inline constexpr OwnName ownConstraints{"selvane\"constraint", "\"selvane\"\"constraint\""};
// The savepoint around one statement's execution.
inline constexpr OwnName ownStatementSavepoint{"selvane\"statement", "\"selvane\"\"statement\""};

static_assert(spells(ownLobs) && spells(ownLobsByTable) && spells(ownGoneLobs) &&
              spells(ownConstraints) && spells(ownStatementSavepoint));

// The trigger that forgets a BLOB column's values when their rows are deleted is named
// prefix + table + '"' + column (as stored); the quote keeps table "A_B" column "C" apart
// from table "A" column "B_C".
inline constexpr std::string_view ownLobDeleteTrigger = "selvane\"lobdel\"";
inline constexpr char ownTriggerSeparator = '"';

} // namespace standin::common
