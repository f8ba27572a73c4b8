// Reading Oracle SQL text just far enough to run it on SQLite: tokens, the
// statement type, placeholders, the columns that binds feed, and the parts
// of CREATE TABLE and DROP TABLE that the catalog needs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::sqltext {

struct Token {
    enum Kind { Word, QuotedId, String, Number, Placeholder, Symbol } kind;
    std::string_view text;
    std::size_t offset;
    // Words upper-cased, quoted identifiers unquoted, placeholders without ':' upper-cased.
    std::string name() const;
    bool is(std::string_view keyword) const; // a Word equal to `keyword`, ignoring case
    bool isSymbol(char c) const { return kind == Symbol && text.size() == 1 && text[0] == c; }
};

// Tokens of `sql` without blanks and comments. Unterminated quotes run to the end.
std::vector<Token> tokenize(std::string_view sql);

// OCI_ATTR_STMT_TYPE from the first keyword: SELECT/WITH 1, UPDATE 2, DELETE 3,
// INSERT 4, CREATE 5, DROP 6, ALTER 7, BEGIN 8, DECLARE 9, CALL 10, MERGE 16,
// ROLLBACK 17, COMMIT 21; 0 for anything else.
unsigned short statementType(std::string_view sql);

// The distinct placeholder names in order of appearance, upper-cased, without ':'.
std::vector<std::string> placeholders(std::string_view sql);

// The placeholder name a bind call gives (":ts_no" or "ts_no"), normalised like placeholders().
std::string placeholderName(std::string_view name);

// For INSERT ... (columns) VALUES (...) and UPDATE ... SET col = :p: the target
// table and each column whose value is exactly one placeholder.
struct ValueTarget {
    std::string column;      // empty with `position` set when the INSERT lists no columns
    int position = -1;       // 0-based position in the table when no column list
    std::string placeholder; // normalised
};
struct DmlTargets {
    std::string table;
    std::vector<ValueTarget> values;
};
std::optional<DmlTargets> dmlTargets(std::string_view sql);

// CREATE TABLE name (column definitions and constraints).
struct Constraint {
    std::string name; // as declared, or empty for a server-named one
    char kind;        // 'P' primary key, 'U' unique
    std::vector<std::string> columns;
};
struct CreateTable {
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::string> blobColumns;
    std::vector<Constraint> constraints;
    std::string sqliteText; // the statement as SQLite should run it
};
// Empty for CREATE statements that are not a plain CREATE TABLE with a column list.
std::optional<CreateTable> createTable(std::string_view sql);

// DROP TABLE name [CASCADE CONSTRAINTS] [PURGE]: the table name.
std::optional<std::string> dropTable(std::string_view sql);

// The text without trailing blanks; a trailing ';' is ORA-00911 as in Oracle (not for PL/SQL).
std::string_view trimmedStatement(std::string_view sql);

} // namespace standin::sqltext
