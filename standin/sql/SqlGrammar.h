// The Oracle SQL the stand-in runs: exactly the statement shapes its callers
// send (CREATE TABLE, DROP TABLE, INSERT, SELECT and DELETE by key, COMMIT,
// ROLLBACK), read into plain values and written for SQLite by a pure function.
// Other Oracle SQL is ORA-03001; text Oracle itself refuses gets its parse error.
#pragma once

#include "standin/common/Errors.h"
#include "standin/sql/DeclaredType.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace standin::sql {

// A refusal of the statement text, with the byte offset (in the UTF-8 text) of the token
// at fault, as OCI_ATTR_PARSE_ERROR_OFFSET reports it.
class ParseError : public common::OraError {
public:
    ParseError(int code, std::size_t offset) : common::OraError(code), offset_(offset) {}
    ParseError(int code, std::string message, std::size_t offset)
        : common::OraError(code, std::move(message)), offset_(offset) {}
    std::size_t offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

// Parentheses nest at most this deep; deeper text is ORA-03095 before it is read.
constexpr int maxDepth = 255;

// A column as the table declares it; no type for a column the stand-in did not create
// (DUAL's DUMMY).
struct ColumnInfo {
    std::string name;
    std::optional<DeclaredType> type;
    bool notNull = false;
    bool blob() const { return type && type->base == DeclaredType::Blob; }
};

// What the grammar needs to know of the session's schema.
class Schema {
public:
    virtual ~Schema() = default;
    // The stored name of the table or view that `name` refers to (`quoted`: exactly as written;
    // otherwise already upper-cased and matched regardless of case), or nullopt when the
    // session sees none. The stand-in's own tables are never seen.
    virtual std::optional<std::string> find(const std::string& name, bool quoted) const = 0;
    virtual std::vector<ColumnInfo> columns(const std::string& storedName) const = 0;
    virtual const std::string& user() const = 0;
};

// ---- the statements, as read ----

struct Value {
    enum Kind { Null, Number, String, Placeholder, EmptyBlob } kind = Null;
    // Number: the literal as written (a leading '-' kept, an F/D suffix dropped); String:
    // the characters between the quotes, '' read as one quote (never empty: '' is NULL);
    // Placeholder: as written, ":ts_no".
    std::string text;
};

// WHERE column = value
struct KeyCondition {
    std::string column;
    Value value;
};

struct SelectItem {
    std::string column; // empty for COUNT(*)
    std::string alias;  // empty for none
};

struct Select {
    std::string table;
    std::vector<SelectItem> items; // empty for *
    std::optional<KeyCondition> where;
};

struct Insert {
    std::string table;
    std::vector<ColumnInfo> targets; // the listed columns, or all in table order
    std::vector<Value> values;       // one per target
};

struct Delete {
    std::string table;
    std::optional<KeyCondition> where;
};

struct Constraint {
    std::string name; // as declared, or empty for a server-named one
    std::vector<std::string> columns;
};

struct ColumnDefinition {
    std::string name;
    DeclaredType type;
    std::optional<Value> defaultValue;
    bool notNull = false;
};

struct CreateTable {
    std::string table;
    std::vector<ColumnDefinition> columns;
    std::optional<Constraint> primaryKey;
};

struct DropTable {
    std::string table;
};

struct Commit {};
struct Rollback {};

using Statement = std::variant<Select, Insert, Delete, CreateTable, DropTable, Commit, Rollback>;

// Reads `sql` against `schema`; throws ParseError with the code Oracle gives for the first
// fault: ORA-00911 for a character outside the grammar (';' and NUL included), ORA-03095 for
// parentheses nested deeper than maxDepth, ORA-00942 for a table the session cannot see,
// ORA-00904 for an unknown column, ORA-03001 for Oracle SQL the stand-in does not run.
Statement parse(std::string_view sql, const Schema& schema);

// ---- the statements, as SQLite runs them ----

struct Translation {
    enum Kind { Query, Dml, CreateTable, DropTable, Commit, Rollback } kind = Query;
    std::string sqlite;                       // the statement for SQLite (not for DROP TABLE)
    std::string table;                        // stored name: DML target, created or dropped table
    std::vector<std::string> lobPlaceholders; // placeholders whose bytes become LOBs of `table`
    int emptyLobs = 0;                        // EMPTY_BLOB() values, bound by emptyLobSlot()
    // CREATE TABLE only:
    std::vector<std::string> blobColumns;
    std::vector<Constraint> constraints; // the primary key, if any
};

// The SQLite text of a statement read for `user`: names quoted as stored, each stored
// value wrapped in selvane_value() with its column's declared type.
Translation write(const Statement& statement, const std::string& user);

// parse() then write().
Translation translate(std::string_view sql, const Schema& schema);

// The EMPTY_BLOB() slot (from 1) that a SQLite parameter name of write()'s text stands
// for, or 0 for a client's placeholder. Slots are spelled "@1", "@2"...: the '@' is
// refused in client text, so no client can name one.
int emptyLobSlot(const char* sqliteParameterName) noexcept;

} // namespace standin::sql
