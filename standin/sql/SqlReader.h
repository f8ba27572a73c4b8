// The reader behind sql::parse(), shared by its three files: the
// reader's core and statement entry (SqlRead.cpp), queries and DML
// (SqlReadQueries.cpp), table DDL (SqlReadTables.cpp).
#pragma once

#include "standin/sql/SqlGrammar.h"
#include "standin/sql/SqlText.h"

#include <algorithm>
#include <initializer_list>

namespace standin::sql {

// Oracle's reserved words: never a name unless quoted.
bool reserved(const Token& t);
// Words that begin an Oracle expression although they are reserved.
bool expressionWord(const Token& t);
// Words after a complete query or DML statement with which Oracle reads on.
bool oracleClause(const Token& t);
bool operatorSymbol(const Token& t);

inline bool among(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

class Reader {
public:
    Reader(std::string_view sql, const Schema& schema)
        : sql_(sql), t_(tokenize(sql)), schema_(schema) {}

    Statement statement();

private:
    // tokens
    const Token* peek(std::size_t k = 0) const {
        return i_ + k < t_.size() ? &t_[i_ + k] : nullptr;
    }
    bool word(std::string_view keyword, std::size_t k = 0) const {
        const Token* t = peek(k);
        return t && t->is(keyword);
    }
    bool symbol(std::string_view s, std::size_t k = 0) const {
        const Token* t = peek(k);
        return t && t->kind == Token::Symbol && t->text == s;
    }
    bool take(std::string_view keyword) { return word(keyword) && (++i_, true); }
    bool takeSymbol(std::string_view s) { return symbol(s) && (++i_, true); }
    // The offset of the current token, or the end of the text after the last one.
    std::size_t here() const { return peek() ? peek()->offset : sql_.size(); }
    [[noreturn]] void fail(int code) const { throw ParseError(code, here()); }
    [[noreturn]] void fail(int code, std::string message) const {
        throw ParseError(code, std::move(message), here());
    }
    void expect(std::string_view keyword, int code) {
        if (!take(keyword))
            fail(code);
    }
    void expectSymbol(std::string_view s, int code) {
        if (!takeSymbol(s))
            fail(code);
    }
    // Oracle reads on where the stand-in stops: 3001 when the next token continues the
    // statement in Oracle's grammar, otherwise `code`.
    [[noreturn]] void stop(int code) const {
        const Token* t = peek();
        fail(t && (oracleClause(*t) || operatorSymbol(*t) || symbol(","))
                 ? common::errc::Unimplemented
                 : code);
    }
    void expectEnd() {
        if (peek())
            stop(common::errc::NotProperlyEnded);
    }

    void checkText() const;

    // names
    bool nameAhead(std::size_t k = 0) const {
        const Token* t = peek(k);
        return t && (t->kind == Token::QuotedId || (t->kind == Token::Word && !reserved(*t)));
    }
    std::string identifier(int code);
    std::string table(int code);
    void alias();
    const ColumnInfo& column(const std::vector<ColumnInfo>& columns, const std::string& name,
                             std::size_t at) const;

    // parts
    Value value(bool allowEmptyBlob);
    std::optional<KeyCondition> where(const std::vector<ColumnInfo>& columns);
    void orderBy(const std::vector<ColumnInfo>& columns);
    DeclaredType dataType();

    // statements
    Select select();
    Insert insert();
    Delete remove();
    CreateTable createTable();
    DropTable dropTable();

    std::string_view sql_;
    std::vector<Token> t_;
    std::size_t i_ = 0;
    const Schema& schema_;
};

} // namespace standin::sql
