// The reader: Oracle SQL text into the Statement values of SqlGrammar.h. Each
// function reads one part and returns it; nothing is written as it reads. Where
// Oracle would read on (an expression, a join, another clause) the stand-in
// answers ORA-03001; where Oracle itself stops, its parse error. This file
// holds the words, the checks of the whole text, names and values.
#include "standin/sql/SqlReader.h"

namespace standin::sql {

// Oracle's reserved words: never a name unless quoted.
bool reserved(const Token& t) {
    static constexpr std::string_view words[] = {
        "ACCESS",    "ADD",     "ALL",        "ALTER",      "AND",        "ANY",       "AS",
        "ASC",       "AUDIT",   "BETWEEN",    "BY",         "CHAR",       "CHECK",     "CLUSTER",
        "COLUMN",    "COMMENT", "COMPRESS",   "CONNECT",    "CREATE",     "CURRENT",   "DATE",
        "DECIMAL",   "DEFAULT", "DELETE",     "DESC",       "DISTINCT",   "DROP",      "ELSE",
        "EXCLUSIVE", "EXISTS",  "FILE",       "FLOAT",      "FOR",        "FROM",      "GRANT",
        "GROUP",     "HAVING",  "IDENTIFIED", "IMMEDIATE",  "IN",         "INCREMENT", "INDEX",
        "INITIAL",   "INSERT",  "INTEGER",    "INTERSECT",  "INTO",       "IS",        "LEVEL",
        "LIKE",      "LOCK",    "LONG",       "MAXEXTENTS", "MINUS",      "MLSLABEL",  "MODE",
        "MODIFY",    "NOAUDIT", "NOCOMPRESS", "NOT",        "NOWAIT",     "NULL",      "NUMBER",
        "OF",        "OFFLINE", "ON",         "ONLINE",     "OPTION",     "OR",        "ORDER",
        "PCTFREE",   "PRIOR",   "PUBLIC",     "RAW",        "RENAME",     "RESOURCE",  "REVOKE",
        "ROW",       "ROWID",   "ROWNUM",     "ROWS",       "SELECT",     "SESSION",   "SET",
        "SHARE",     "SIZE",    "SMALLINT",   "START",      "SUCCESSFUL", "SYNONYM",   "SYSDATE",
        "TABLE",     "THEN",    "TO",         "TRIGGER",    "UID",        "UNION",     "UNIQUE",
        "UPDATE",    "USER",    "VALIDATE",   "VALUES",     "VARCHAR",    "VARCHAR2",  "VIEW",
        "WHENEVER",  "WHERE",   "WITH",
    };
    return t.kind == Token::Word &&
           std::find(std::begin(words), std::end(words), t.name()) != std::end(words);
}

// Words that begin an Oracle expression although they are reserved.
bool expressionWord(const Token& t) {
    return t.kind == Token::Word &&
           among(t.name(), {"NULL", "USER", "SYSDATE", "ROWNUM", "LEVEL", "ROWID", "UID", "PRIOR",
                            "NOT", "EXISTS", "CASE", "CAST", "INTERVAL", "DATE", "TIMESTAMP"});
}

// Words after a complete query or DML statement with which Oracle reads on.
bool oracleClause(const Token& t) {
    return t.kind == Token::Word &&
           among(t.name(),
                 {"ORDER",  "GROUP", "HAVING", "UNION",   "INTERSECT", "MINUS",     "CONNECT",
                  "START",  "FOR",   "OFFSET", "FETCH",   "JOIN",      "INNER",     "LEFT",
                  "RIGHT",  "FULL",  "CROSS",  "NATURAL", "OUTER",     "WHERE",     "AND",
                  "OR",     "MODEL", "PIVOT",  "UNPIVOT", "SAMPLE",    "PARTITION", "RETURNING",
                  "RETURN", "LOG",   "AS",     "WINDOW",  "QUALIFY"});
}

bool operatorSymbol(const Token& t) {
    return t.kind == Token::Symbol && among(t.text, {"+", "-", "*", "/", "||", "(", ".", "<", ">",
                                                     "<=", ">=", "<>", "!=", "^=", "~=", "="});
}

void Reader::checkText() const {
    // Faults of the scanner come first, wherever they are in the text.
    int depth = 0;
    for (const Token& k : t_) {
        if (k.error)
            throw ParseError(k.error, k.offset);
        if (k.kind != Token::Symbol)
            continue;
        if (!among(k.text, {"(", ")", ",", ".", "+", "-", "*", "/", "=", "<", ">", "||",
                            "<=", ">=", "<>", "!=", "^=", "~="}))
            throw ParseError(common::errc::InvalidCharacter, k.offset); // ';' and '@' included
        depth += k.isSymbol('(') ? 1 : k.isSymbol(')') ? -1 : 0;
        if (depth > maxDepth)
            throw ParseError(common::errc::ExpressionTooDeep,
                             "expression level is too deep, maximum " + std::to_string(maxDepth),
                             k.offset);
    }
}

std::string Reader::identifier(int code) {
    if (!nameAhead())
        fail(code);
    const Token& t = *peek();
    if (t.text.size() > 130 || t.name().size() > 128)
        fail(common::errc::IdentifierTooLong);
    ++i_;
    return t.name();
}

std::string Reader::table(int code) {
    if (symbol("("))
        fail(common::errc::Unimplemented); // a subquery
    const bool quoted = peek() && peek()->kind == Token::QuotedId;
    const std::size_t at = here();
    const std::string name = identifier(code);
    if (symbol(".") || word("PARTITION"))
        fail(common::errc::Unimplemented); // another schema's table, a link, a partition
    const auto stored = schema_.find(name, quoted);
    if (!stored)
        throw ParseError(common::errc::NoSuchTable, at);
    return *stored;
}

// A table alias is Oracle SQL the stand-in does not run, when Oracle would read one.
void Reader::alias() {
    if (word("AS"))
        fail(common::errc::NotProperlyEnded); // Oracle takes no AS before a table alias
    if (!nameAhead() || oracleClause(*peek()))
        return;
    const std::size_t at = here();
    ++i_;
    if (peek() && !oracleClause(*peek()) && !symbol(",") && !symbol("("))
        fail(common::errc::NotProperlyEnded);
    throw ParseError(common::errc::Unimplemented, at);
}

const ColumnInfo& Reader::column(const std::vector<ColumnInfo>& columns, const std::string& name,
                                 std::size_t at) const {
    const auto c = std::find_if(columns.begin(), columns.end(),
                                [&](const ColumnInfo& k) { return k.name == name; });
    if (c == columns.end())
        throw ParseError(common::errc::InvalidIdentifier, "\"" + name + "\": invalid identifier",
                         at);
    return *c;
}

Value Reader::value(bool allowEmptyBlob) {
    const Token* t = peek();
    if (!t)
        fail(common::errc::MissingExpression);
    Value v;
    if (t->isSymbol('-') && peek(1) && peek(1)->kind == Token::Number) {
        ++i_;
        v.text = "-";
        t = peek();
    }
    switch (t->kind) {
    case Token::Number:
        v.kind = Value::Number;
        v.text += t->text;
        if (std::string_view("fFdD").find(v.text.back()) != std::string_view::npos)
            fail(common::errc::Unimplemented); // BINARY_FLOAT and BINARY_DOUBLE literals
        break;
    case Token::String:
        if (t->text.size() > 2) {
            v.kind = Value::String;
            for (std::size_t k = 1; k + 1 < t->text.size(); ++k) {
                v.text += t->text[k];
                if (t->text[k] == '\'')
                    ++k; // '' inside the literal is one quote
            }
        } // '' is NULL in Oracle
        break;
    case Token::Placeholder:
        v.kind = Value::Placeholder;
        v.text = t->text;
        break;
    case Token::Word:
        if (t->is("NULL"))
            break;
        if (allowEmptyBlob && t->is("EMPTY_BLOB") && symbol("(", 1) && symbol(")", 2)) {
            i_ += 2;
            v.kind = Value::EmptyBlob;
            break;
        }
        fail(reserved(*t) && !expressionWord(*t) ? common::errc::MissingExpression
                                                 : common::errc::Unimplemented);
    case Token::QuotedId:
        fail(common::errc::Unimplemented); // a column or function: Oracle reads an expression
    case Token::Symbol:
        fail(operatorSymbol(*t) && !symbol("=") ? common::errc::Unimplemented
                                                : common::errc::MissingExpression);
    }
    ++i_;
    if (peek() && operatorSymbol(*peek()) && !symbol("="))
        fail(common::errc::Unimplemented); // arithmetic and concatenation
    return v;
}

std::optional<KeyCondition> Reader::where(const std::vector<ColumnInfo>& columns) {
    if (!take("WHERE"))
        return std::nullopt;
    const Token* t = peek();
    if (!t || (t->kind == Token::Word && reserved(*t) && !expressionWord(*t)) ||
        (t->kind == Token::Symbol && !operatorSymbol(*t)))
        fail(common::errc::MissingExpression);
    if (!nameAhead() || expressionWord(*t) || symbol("(", 1) || symbol(".", 1))
        fail(common::errc::Unimplemented); // a condition on an expression
    const std::size_t at = here();
    KeyCondition k;
    k.column = identifier(common::errc::MissingExpression);
    if (!takeSymbol("=")) {
        const Token* op = peek();
        fail(op && (operatorSymbol(*op) ||
                    (op->kind == Token::Word &&
                     among(op->name(), {"IN", "LIKE", "BETWEEN", "IS", "NOT", "MEMBER",
                                        "SUBMULTISET", "LIKEC", "LIKE2", "LIKE4"})))
                 ? common::errc::Unimplemented
                 : common::errc::InvalidRelationalOperator);
    }
    if (column(columns, k.column, at).blob())
        throw ParseError(common::errc::InconsistentTypes,
                         "inconsistent datatypes: expected - got BLOB", at);
    k.value = value(false);
    return k;
}

// ORDER BY is not run; a BLOB key is refused as Oracle refuses it.
void Reader::orderBy(const std::vector<ColumnInfo>& columns) {
    if (!word("ORDER") || !word("BY", 1))
        return;
    i_ += 2;
    const std::size_t at = here();
    if (nameAhead() && !symbol("(", 1) && !symbol(".", 1)) {
        const auto c = std::find_if(columns.begin(), columns.end(),
                                    [&](const ColumnInfo& k) { return k.name == peek()->name(); });
        if (c != columns.end() && c->blob())
            throw ParseError(common::errc::InconsistentTypes,
                             "inconsistent datatypes: expected - got BLOB", at);
    }
    throw ParseError(common::errc::Unimplemented, at);
}

Statement Reader::statement() {
    // NUL first: no caller may run a statement cut at it.
    if (const auto nul = sql_.find('\0'); nul != std::string_view::npos)
        throw ParseError(common::errc::InvalidCharacter, nul);
    const Token* t = peek();
    // Statements Oracle has and the stand-in does not run.
    if (t && t->kind == Token::Word &&
        among(t->name(),
              {"ALTER",     "ANALYZE",     "AUDIT",     "BEGIN",  "CALL",      "COMMENT",
               "DECLARE",   "EXPLAIN",     "FLASHBACK", "GRANT",  "LOCK",      "MERGE",
               "NOAUDIT",   "PURGE",       "RENAME",    "REVOKE", "SAVEPOINT", "SET",
               "TRUNCATE",  "WITH",        "UPDATE",    "UPSERT", "VALUES",    "ADMINISTER",
               "ASSOCIATE", "DISASSOCIATE"}))
        fail(common::errc::Unimplemented);
    checkText();
    if (!t || t->kind != Token::Word)
        fail(common::errc::InvalidSql);
    if (t->is("SELECT"))
        return select();
    if (t->is("INSERT"))
        return insert();
    if (t->is("DELETE"))
        return remove();
    if (t->is("CREATE"))
        return createTable();
    if (t->is("DROP"))
        return dropTable();
    if (t->is("COMMIT") || t->is("ROLLBACK")) {
        const bool commit = t->is("COMMIT");
        ++i_;
        take("WORK");
        if (peek()) // TO SAVEPOINT, WRITE, FORCE, COMMENT: not run
            fail(peek()->kind == Token::Word ? common::errc::Unimplemented
                                             : common::errc::NotProperlyEnded);
        if (commit)
            return Commit{};
        return Rollback{};
    }
    fail(common::errc::InvalidSql);
}

Statement parse(std::string_view sql, const Schema& schema) {
    return Reader(sql, schema).statement();
}

} // namespace standin::sql
