// The statements: which kinds the stand-in runs, and the DML and table DDL
// among them, with Oracle's checks on names, types, value counts and lengths.
#include "standin/SqlGrammarImpl.h"

#include <algorithm>
#include <charconv>

namespace standin::sqlgrammar {

namespace {

// Statements Oracle has and the stand-in does not run.
constexpr std::string_view unimplemented[] = {
    "ALTER",   "ANALYZE",   "AUDIT",     "BEGIN", "CALL",     "COMMENT", "DECLARE",
    "EXPLAIN", "FLASHBACK", "GRANT",     "LOCK",  "MERGE",    "NOAUDIT", "PURGE",
    "RENAME",  "REVOKE",    "SAVEPOINT", "SET",   "TRUNCATE", "WITH",
};

std::string literal(std::string_view text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && upper(text.substr(0, prefix.size())) == prefix;
}

} // namespace

Translation Parser::statement() {
    const Token* t = peek();
    if (!t || t->kind != Token::Word)
        fail(t && t->error ? t->error : 900);
    const std::string first = t->name();
    if (std::find(std::begin(unimplemented), std::end(unimplemented), first) !=
        std::end(unimplemented))
        fail(3001); // unimplemented feature
    checkLexical();
    Translation tr;
    if (first == "SELECT") {
        query();
        expectEnd();
        tr.kind = Translation::Query;
        tr.sqlite = std::move(out_);
        return tr;
    }
    if (first == "INSERT")
        return insert();
    if (first == "UPDATE")
        return update();
    if (first == "DELETE")
        return remove();
    if (first == "CREATE")
        return createTable();
    if (first == "DROP")
        return dropTable();
    if (first == "COMMIT" || first == "ROLLBACK") {
        ++i_;
        take("WORK");
        expectEnd();
        tr.kind = first == "COMMIT" ? Translation::Commit : Translation::Rollback;
        return tr;
    }
    fail(900); // invalid SQL statement
}

std::string Parser::columnPath(const std::string& table, const std::string& column) const {
    return quotedName(schema_.user()) + "." + quotedName(table) + "." + quotedName(column);
}

void Parser::columnValue(Translation& tr, const ColumnInfo& c, bool update) {
    const auto endsValue = [&](std::size_t k) {
        return !peek(k) || symbol(",", k) || symbol(")", k) || word("WHERE", k);
    };
    if (c.blob) {
        if (word("EMPTY_BLOB") && symbol("(", 1) && symbol(")", 2) && endsValue(3)) {
            i_ += 3;
            emit(":" + emptyLobParameter(++tr.emptyLobs));
            return;
        }
        if (peek() && peek()->kind == Token::Placeholder && endsValue(1)) {
            tr.lobPlaceholders.push_back(peek()->name());
            emit(peek()->text);
            ++i_;
            return;
        }
        emit("selvane_blob(");
        expression();
        emit(")");
        return;
    }
    emit("selvane_value(");
    expression();
    emit(", " + literal(c.declared) + ", " + (c.notNull ? "1" : "0") + ", " +
         literal(columnPath(tr.table, c.name)) + ", " + (update ? "1" : "0") + ")");
}

Translation Parser::insert() {
    take("INSERT");
    expect("INTO", 925);
    Translation tr;
    tr.kind = Translation::Dml;
    tr.table = tableName(903);
    if (peek() && peek()->kind == Token::Word && !isReserved(*peek()))
        ++i_; // an alias: nothing in an INSERT can use it
    const std::vector<ColumnInfo> columns = schema_.columns(tr.table);
    std::vector<const ColumnInfo*> targets;
    if (takeSymbol("(")) {
        do {
            if (symbol(".", 1))
                i_ += 2; // table.column
            const std::string name = identifier(904);
            const auto c = std::find_if(columns.begin(), columns.end(),
                                        [&](const ColumnInfo& k) { return k.name == name; });
            if (c == columns.end())
                throw OraError(904, "\"" + name + "\": invalid identifier");
            if (std::find(targets.begin(), targets.end(), &*c) != targets.end())
                fail(957); // duplicate column name
            targets.push_back(&*c);
        } while (takeSymbol(","));
        expectSymbol(")", 907);
    } else {
        for (const ColumnInfo& c : columns)
            targets.push_back(&c);
    }
    std::string list;
    for (const ColumnInfo* c : targets)
        list += (list.empty() ? "" : ", ") + quotedName(c->name);
    emit("INSERT INTO " + quotedName(tr.table) + " (" + list + ")");
    if (take("VALUES")) {
        expectSymbol("(", 906);
        emit("VALUES (");
        std::size_t k = 0;
        do {
            if (k == targets.size())
                fail(913); // too many values
            if (k)
                emit(",");
            columnValue(tr, *targets[k++], false);
        } while (takeSymbol(","));
        expectSymbol(")", 907);
        if (k < targets.size())
            fail(947); // not enough values
        emit(")");
    } else if (word("SELECT")) {
        // Rows copied from a query keep their values as they are: no LOB may be among them.
        if (std::any_of(targets.begin(), targets.end(),
                        [](const ColumnInfo* c) { return c->blob; }))
            fail(3001);
        query();
    } else {
        fail(926); // missing VALUES keyword
    }
    expectEnd();
    tr.sqlite = std::move(out_);
    return tr;
}

Translation Parser::update() {
    take("UPDATE");
    Translation tr;
    tr.kind = Translation::Dml;
    tr.table = tableName(903);
    emit("UPDATE " + quotedName(tr.table));
    alias(false);
    expect("SET", 971); // missing SET keyword
    emit("SET");
    const std::vector<ColumnInfo> columns = schema_.columns(tr.table);
    const std::size_t refs = columnRefs_.size();
    bool firstItem = true;
    do {
        if (symbol("("))
            fail(3001);
        if (symbol(".", 1))
            i_ += 2;
        const std::string name = identifier(904);
        const auto c = std::find_if(columns.begin(), columns.end(),
                                    [&](const ColumnInfo& k) { return k.name == name; });
        if (c == columns.end())
            throw OraError(904, "\"" + name + "\": invalid identifier");
        expectSymbol("=", 927); // missing equal sign
        emit((firstItem ? "" : ", ") + quotedName(name) + " =");
        firstItem = false;
        columnValue(tr, *c, true);
    } while (takeSymbol(","));
    if (take("WHERE")) {
        emit("WHERE");
        condition();
    }
    expectEnd();
    checkLobUse({tr.table}, refs);
    tr.sqlite = std::move(out_);
    return tr;
}

Translation Parser::remove() {
    take("DELETE");
    take("FROM");
    Translation tr;
    tr.kind = Translation::Dml;
    tr.table = tableName(903);
    emit("DELETE FROM " + quotedName(tr.table));
    alias(false);
    const std::size_t refs = columnRefs_.size();
    if (take("WHERE")) {
        emit("WHERE");
        condition();
    }
    expectEnd();
    checkLobUse({tr.table}, refs);
    tr.sqlite = std::move(out_);
    return tr;
}

Translation Parser::dropTable() {
    take("DROP");
    if (!take("TABLE"))
        fail(word("INDEX") || word("VIEW") || word("SEQUENCE") || word("SYNONYM") || word("USER") ||
                     word("PROCEDURE") || word("FUNCTION") || word("PACKAGE") || word("TRIGGER") ||
                     word("TYPE")
                 ? 3001
                 : 950); // invalid DROP option
    Translation tr;
    tr.kind = Translation::DropTable;
    tr.table = tableName(903);
    if (take("CASCADE"))
        expect("CONSTRAINTS", 905);
    take("PURGE");
    expectEnd();
    return tr;
}

void Parser::checkLexical() const {
    // Faults of the scanner come first, wherever they are in the text.
    for (const Token& k : t_) {
        if (k.error)
            fail(k.error);
        if (k.kind != Token::Symbol)
            continue;
        static const std::string_view allowed[] = {"(",  ")",  ",",  ".",  "+",  "-",
                                                   "*",  "/",  "=",  "<",  ">",  "||",
                                                   "<=", ">=", "<>", "!=", "^=", "~="};
        if (std::find(std::begin(allowed), std::end(allowed), k.text) == std::end(allowed))
            fail(911); // ';' included: a text holds one statement, without terminator
    }
}

// Reads a column's data type and returns the Oracle spelling kept as its declared type.
std::string Parser::dataType() {
    const auto number = [&](int low, int high, int code) {
        const Token* t = peek();
        int v = 0;
        if (!t || t->kind != Token::Number ||
            std::from_chars(t->text.data(), t->text.data() + t->text.size(), v).ptr !=
                t->text.data() + t->text.size())
            fail(code);
        ++i_;
        if (v < low || v > high)
            fail(code);
        return v;
    };
    const Token* t = peek();
    if (!t || t->kind != Token::Word)
        fail(902); // invalid datatype
    const std::string name = t->name();
    ++i_;
    if (name == "NUMBER" || name == "DECIMAL" || name == "DEC" || name == "NUMERIC") {
        const bool ansi = name != "NUMBER";
        if (!takeSymbol("("))
            return ansi ? "NUMBER(38)" : "NUMBER";
        std::string p = takeSymbol("*") ? "38" : std::to_string(number(1, 38, 1727));
        std::string s;
        if (takeSymbol(",")) {
            const bool negative = takeSymbol("-");
            const int v = number(0, negative ? 84 : 127, 1728);
            s = std::to_string(negative ? -v : v);
        }
        expectSymbol(")", 907);
        return "NUMBER(" + p + (s.empty() || s == "0" ? "" : "," + s) + ")";
    }
    if (name == "INTEGER" || name == "INT" || name == "SMALLINT")
        return "NUMBER(38)";
    if (name == "FLOAT") {
        if (!takeSymbol("("))
            return "FLOAT(126)";
        const int p = number(1, 126, 1724); // float precision is out of range (1 to 126)
        expectSymbol(")", 907);
        return "FLOAT(" + std::to_string(p) + ")";
    }
    if (name == "REAL")
        return "FLOAT(63)";
    if (name == "DOUBLE") {
        expect("PRECISION", 905);
        return "FLOAT(126)";
    }
    if (name == "BINARY_FLOAT" || name == "BINARY_DOUBLE" || name == "DATE" || name == "BLOB")
        return name;
    if (name == "VARCHAR2" || name == "VARCHAR" || name == "NVARCHAR2" || name == "CHAR" ||
        name == "NCHAR" || name == "RAW") {
        const bool fixed = name == "CHAR" || name == "NCHAR";
        const bool national = name[0] == 'N';
        const int limit = fixed || name == "RAW" ? 2000 : 4000;
        if (!symbol("(") && !fixed)
            fail(906); // missing left parenthesis
        int n = 1;
        std::string unit;
        if (takeSymbol("(")) {
            const Token* k = peek();
            if (k && k->kind == Token::Number && k->text == "0")
                fail(1723); // zero-length columns are not allowed
            n = number(1, national ? limit / 2 : limit, 910);
            if (name != "RAW" && !national && (take("CHAR") || take("BYTE")))
                unit = t_[i_ - 1].is("CHAR") ? " CHAR" : "";
            expectSymbol(")", 907);
        }
        const std::string base = name == "VARCHAR"     ? "VARCHAR2"
                                 : name == "NVARCHAR2" ? "NVARCHAR2"
                                                       : name;
        // SQLite's type names take only numbers in parentheses: "VARCHAR2 CHAR(10)".
        return base + unit + "(" + std::to_string(n) + ")";
    }
    if (name == "TIMESTAMP") {
        int n = 6;
        if (takeSymbol("(")) {
            n = number(0, 9, 30088); // datetime/interval precision is out of range
            expectSymbol(")", 907);
        }
        if (word("WITH"))
            fail(3001);
        return "TIMESTAMP(" + std::to_string(n) + ")";
    }
    if (name == "CLOB" || name == "NCLOB" || name == "LONG" || name == "BFILE" || name == "ROWID" ||
        name == "UROWID" || name == "XMLTYPE" || name == "INTERVAL")
        fail(3001);
    fail(902);
}

Translation Parser::createTable() {
    take("CREATE");
    if (!take("TABLE"))
        fail(word("GLOBAL") || word("PRIVATE") || word("INDEX") || word("UNIQUE") || word("VIEW") ||
                     word("OR") || word("SEQUENCE") || word("SYNONYM") || word("USER") ||
                     word("PROCEDURE") || word("FUNCTION") || word("PACKAGE") || word("TRIGGER") ||
                     word("TYPE")
                 ? 3001
                 : 901); // invalid CREATE command
    Translation tr;
    tr.kind = Translation::CreateTable;
    const Token* nameToken = peek();
    std::string table = identifier(903);
    if (takeSymbol(".")) {
        if (table != schema_.user())
            fail(1031); // insufficient privileges: no grant to create in another schema
        nameToken = peek();
        table = identifier(903);
    }
    if (startsWithNoCase(table, "SQLITE_") ||
        (nameToken->kind == Token::QuotedId && table.rfind("selvane_", 0) == 0))
        fail(955); // names the stand-in keeps for its own objects
    tr.table = table;
    if (word("AS"))
        fail(3001);
    expectSymbol("(", 922); // missing or invalid option
    struct ColumnDef {
        std::string name, text;
        bool notNull = false;
    };
    std::vector<ColumnDef> defs;
    std::vector<std::string> extra;
    const auto findColumn = [&](const std::string& name) {
        return std::find_if(defs.begin(), defs.end(),
                            [&](const ColumnDef& d) { return d.name == name; });
    };
    const auto nameList = [&] {
        std::vector<std::string> names;
        expectSymbol("(", 906);
        do {
            names.push_back(identifier(904));
        } while (takeSymbol(","));
        expectSymbol(")", 907);
        return names;
    };
    bool primaryKey = false;
    const auto addConstraint = [&](std::string name, char kind, std::vector<std::string> cols) {
        for (const auto& c : cols)
            if (findColumn(c) == defs.end())
                throw OraError(904, "\"" + c + "\": invalid identifier");
        if (kind == 'P') {
            if (primaryKey)
                fail(2260); // table can have only one primary key
            primaryKey = true;
            for (const auto& c : cols)
                findColumn(c)->notNull = true; // a key is never NULL
        }
        std::string list;
        for (const auto& c : cols)
            list += (list.empty() ? "" : ", ") + quotedName(c);
        extra.push_back((kind == 'P' ? "PRIMARY KEY (" : "UNIQUE (") + list + ")");
        tr.constraints.push_back(Constraint{std::move(name), kind, std::move(cols)});
    };
    do {
        std::string constraintName;
        if (take("CONSTRAINT"))
            constraintName = identifier(904);
        if (take("PRIMARY")) {
            expect("KEY", 905);
            addConstraint(constraintName, 'P', nameList());
            continue;
        }
        if (take("UNIQUE")) {
            addConstraint(constraintName, 'U', nameList());
            continue;
        }
        if (!constraintName.empty() || word("CHECK") || word("FOREIGN"))
            fail(word("CHECK") || word("FOREIGN") ? 3001 : 902);
        ColumnDef d;
        d.name = identifier(904);
        if (findColumn(d.name) != defs.end())
            fail(957); // duplicate column name
        const std::string type = dataType();
        d.text = quotedName(d.name) + " " + type;
        if (type == "BLOB")
            tr.blobColumns.push_back(d.name);
        if (take("DEFAULT")) {
            std::string saved = std::move(out_);
            out_.clear();
            expression();
            d.text += " DEFAULT (" + out_ + ")";
            out_ = std::move(saved);
        }
        defs.push_back(d);
        for (;;) {
            std::string inlineName;
            if (take("CONSTRAINT"))
                inlineName = identifier(904);
            if (take("NOT")) {
                expect("NULL", 905);
                defs.back().notNull = true;
            } else if (take("NULL")) {
            } else if (take("PRIMARY")) {
                expect("KEY", 905);
                addConstraint(inlineName, 'P', {defs.back().name});
            } else if (take("UNIQUE")) {
                addConstraint(inlineName, 'U', {defs.back().name});
            } else if (word("CHECK") || word("REFERENCES")) {
                fail(3001);
            } else if (!inlineName.empty()) {
                fail(902);
            } else {
                break;
            }
        }
    } while (takeSymbol(","));
    if (!takeSymbol(")"))
        fail(peek() ? 907 : 921); // missing right parenthesis; unexpected end of SQL command
    if (peek())
        fail(922); // missing or invalid option: no table properties are run
    std::string body;
    for (const ColumnDef& d : defs)
        body += (body.empty() ? "" : ", ") + d.text + (d.notNull ? " NOT NULL" : "");
    for (const std::string& e : extra)
        body += ", " + e;
    tr.sqlite = "CREATE TABLE " + quotedName(table) + " (" + body + ")";
    return tr;
}

} // namespace standin::sqlgrammar
