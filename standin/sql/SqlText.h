// Oracle SQL text as tokens: what preparing a statement needs (its type and
// placeholders) without a schema; the grammar builds on the same tokens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::sql {

struct Token {
    enum Kind { Word, QuotedId, String, Number, Placeholder, Symbol } kind;
    std::string_view text;
    std::size_t offset;
    int error = 0; // the Oracle error the token is (unterminated quote or comment), else 0
    // Words upper-cased, quoted identifiers unquoted, placeholders without ':' upper-cased.
    std::string name() const;
    bool is(std::string_view keyword) const; // a Word equal to `keyword`, ignoring case
    bool isSymbol(char c) const { return kind == Symbol && text.size() == 1 && text[0] == c; }
};

// Tokens of `sql` without blanks and comments. Unterminated quotes run to the end and
// carry their error; symbols are one character or one of || <= >= <> != ^= ~= := =>.
std::vector<Token> tokenize(std::string_view sql);

// OCI_ATTR_STMT_TYPE from the first keyword: SELECT/WITH 1, UPDATE 2, DELETE 3,
// INSERT 4, CREATE 5, DROP 6, ALTER 7, BEGIN 8, DECLARE 9, CALL 10, MERGE 16,
// ROLLBACK 17, COMMIT 21; 0 for anything else.
unsigned short statementType(std::string_view sql);

// The distinct placeholder names in order of appearance, upper-cased, without ':'.
std::vector<std::string> placeholders(std::string_view sql);

// The placeholder name a bind call gives (":ts_no" or "ts_no"), normalised like placeholders().
std::string placeholderName(std::string_view name);

// The SQL_ID a server gives `sql`: the last 64 bits of the MD5 digest of the text and a
// terminating NUL, read as two little-endian 32-bit words (high word first), written
// as 13 digits of base 32 ("0123456789abcdfghjkmnpqrstuvwxyz").
std::string sqlId(std::string_view sql);

} // namespace standin::sql
