// Reading table DDL: CREATE TABLE with the column types and constraints the
// stand-in stores, and DROP TABLE.
#include "standin/sql/SqlReader.h"

#include "base/Ascii.h"
#include "standin/common/Service.h"

#include <charconv>

namespace standin::sql {

DropTable Reader::dropTable() {
    take("DROP");
    if (!take("TABLE"))
        fail(peek() && among(peek()->name(),
                             {"INDEX", "VIEW", "SEQUENCE", "SYNONYM", "USER", "PROCEDURE",
                              "FUNCTION", "PACKAGE", "TRIGGER", "TYPE", "MATERIALIZED", "PUBLIC",
                              "ROLE", "TABLESPACE", "DIRECTORY", "DATABASE", "CLUSTER"})
                 ? common::errc::Unimplemented
                 : common::errc::InvalidDropOption);
    DropTable d{table(common::errc::InvalidTableName)};
    if (word("CASCADE") || word("PURGE"))
        fail(common::errc::Unimplemented);
    expectEnd();
    return d;
}

// A column's data type as the stand-in stores it.
DeclaredType Reader::dataType() {
    const auto number = [&](int low, int high, int code) {
        const Token* t = peek();
        int v = 0;
        if (!t || t->kind != Token::Number ||
            std::from_chars(t->text.data(), t->text.data() + t->text.size(), v).ptr !=
                t->text.data() + t->text.size())
            fail(code);
        if (v < low || v > high)
            fail(code);
        ++i_;
        return v;
    };
    const Token* t = peek();
    if (!t || t->kind != Token::Word)
        fail(common::errc::InvalidDatatype);
    DeclaredType type;
    if (take("INTEGER")) {
        type.precision = 38;
    } else if (take("NUMBER")) {
        if (takeSymbol("(")) {
            if (symbol("*"))
                fail(common::errc::Unimplemented);
            type.precision = number(1, 38, common::errc::PrecisionOutOfRange);
            if (takeSymbol(",")) {
                const bool negative = takeSymbol("-");
                type.scale = number(0, negative ? 84 : 127, common::errc::ScaleOutOfRange) *
                             (negative ? -1 : 1);
            }
            expectSymbol(")", common::errc::MissingRightParenthesis);
        }
    } else if (take("VARCHAR2")) {
        type.base = DeclaredType::Varchar2;
        expectSymbol("(", common::errc::MissingLeftParenthesis);
        if (peek() && peek()->kind == Token::Number && peek()->text == "0")
            fail(common::errc::ZeroLengthColumn);
        type.precision = number(1, 4000, common::errc::LengthTooLong);
        if (take("CHAR"))
            type.charUnits = true;
        else
            take("BYTE");
        expectSymbol(")", common::errc::MissingRightParenthesis);
    } else if (take("BLOB")) {
        type.base = DeclaredType::Blob;
    } else {
        // Oracle's other types are not stored here; anything else is no type at all.
        fail(among(t->name(), {"CHAR",  "NCHAR",    "NVARCHAR2",    "VARCHAR",       "RAW",
                               "LONG",  "DATE",     "TIMESTAMP",    "INTERVAL",      "FLOAT",
                               "REAL",  "DOUBLE",   "DECIMAL",      "DEC",           "NUMERIC",
                               "INT",   "SMALLINT", "BINARY_FLOAT", "BINARY_DOUBLE", "CLOB",
                               "NCLOB", "BFILE",    "ROWID",        "UROWID",        "XMLTYPE",
                               "JSON",  "BOOLEAN",  "VECTOR"})
                 ? common::errc::Unimplemented
                 : common::errc::InvalidDatatype);
    }
    return type;
}

CreateTable Reader::createTable() {
    take("CREATE");
    if (!take("TABLE"))
        fail(peek() && among(peek()->name(),
                             {"GLOBAL",    "PRIVATE",  "SHARDED",    "DUPLICATED", "BLOCKCHAIN",
                              "IMMUTABLE", "INDEX",    "UNIQUE",     "BITMAP",     "VIEW",
                              "OR",        "SEQUENCE", "SYNONYM",    "USER",       "PROCEDURE",
                              "FUNCTION",  "PACKAGE",  "TRIGGER",    "TYPE",       "MATERIALIZED",
                              "PUBLIC",    "ROLE",     "TABLESPACE", "DIRECTORY",  "DATABASE",
                              "CLUSTER"})
                 ? common::errc::Unimplemented
                 : common::errc::InvalidCreate);
    CreateTable ct;
    const std::size_t at = here();
    ct.table = identifier(common::errc::InvalidTableName);
    if (symbol("."))
        fail(common::errc::Unimplemented); // another schema's table
    if (base::upperAscii(ct.table).rfind("SQLITE_", 0) == 0)
        throw ParseError(common::errc::NameInUse, at); // names SQLite keeps for its own tables
    if (word("AS") || word("OF") || word("SHARING"))
        fail(common::errc::Unimplemented);
    expectSymbol("(", common::errc::InvalidOption);
    const auto findColumn = [&](const std::string& name) {
        return std::find_if(ct.columns.begin(), ct.columns.end(),
                            [&](const ColumnDefinition& d) { return d.name == name; });
    };
    const auto primaryKey = [&](std::string name, std::vector<std::string> columns,
                                std::size_t keyAt) {
        if (ct.primaryKey)
            throw ParseError(common::errc::OnePrimaryKey, keyAt);
        for (const auto& c : columns)
            findColumn(c)->notNull = true; // a key is never NULL
        ct.primaryKey = Constraint{std::move(name), std::move(columns)};
    };
    do {
        std::string constraintName;
        const std::size_t itemAt = here();
        if (take("CONSTRAINT"))
            constraintName = identifier(common::errc::InvalidIdentifier);
        if (take("PRIMARY")) {
            expect("KEY", common::errc::MissingKeyword);
            expectSymbol("(", common::errc::MissingLeftParenthesis);
            std::vector<std::string> names;
            do {
                const std::size_t nameAt = here();
                names.push_back(identifier(common::errc::InvalidIdentifier));
                if (findColumn(names.back()) == ct.columns.end())
                    throw ParseError(common::errc::InvalidIdentifier,
                                     "\"" + names.back() + "\": invalid identifier", nameAt);
            } while (takeSymbol(","));
            expectSymbol(")", common::errc::MissingRightParenthesis);
            primaryKey(constraintName, std::move(names), itemAt);
            continue;
        }
        if (word("UNIQUE") || word("CHECK") || word("FOREIGN") || word("SUPPLEMENTAL") ||
            word("PERIOD"))
            fail(common::errc::Unimplemented);
        if (!constraintName.empty())
            fail(common::errc::InvalidDatatype);
        ColumnDefinition d;
        const std::size_t nameAt = here();
        d.name = identifier(common::errc::InvalidIdentifier);
        if (findColumn(d.name) != ct.columns.end())
            throw ParseError(common::errc::DuplicateColumn, nameAt);
        d.type = dataType();
        if (take("DEFAULT")) {
            d.defaultValue = value(false);
            if (d.type.base == DeclaredType::Blob && d.defaultValue->kind != Value::Null)
                fail(common::errc::Unimplemented);
            if (d.defaultValue->kind == Value::Placeholder)
                throw ParseError(common::errc::IllegalVariable, here()); // no binds in DDL
        }
        ct.columns.push_back(std::move(d));
        for (;;) {
            std::string inlineName;
            const std::size_t constraintAt = here();
            if (take("CONSTRAINT"))
                inlineName = identifier(common::errc::InvalidIdentifier);
            if (take("NOT")) {
                expect("NULL", common::errc::MissingKeyword);
                ct.columns.back().notNull = true;
            } else if (take("NULL")) {
            } else if (take("PRIMARY")) {
                expect("KEY", common::errc::MissingKeyword);
                primaryKey(inlineName, {ct.columns.back().name}, constraintAt);
            } else if (word("UNIQUE") || word("CHECK") || word("REFERENCES") || word("GENERATED") ||
                       word("COLLATE") || word("ENCRYPT") || word("INVISIBLE") || word("VISIBLE")) {
                fail(common::errc::Unimplemented);
            } else if (!inlineName.empty()) {
                fail(common::errc::InvalidDatatype);
            } else {
                break;
            }
        }
    } while (takeSymbol(","));
    if (!takeSymbol(")"))
        fail(peek() ? common::errc::MissingRightParenthesis : common::errc::UnexpectedEnd);
    // Table properties are not run; anything else there is no option at all.
    if (peek())
        fail(among(peek()->name(), {"TABLESPACE", "STORAGE",         "PCTFREE",   "PCTUSED",
                                    "INITRANS",   "LOGGING",         "NOLOGGING", "COMPRESS",
                                    "NOCOMPRESS", "ORGANIZATION",    "PARTITION", "LOB",
                                    "CACHE",      "NOCACHE",         "PARALLEL",  "NOPARALLEL",
                                    "ENABLE",     "DISABLE",         "SEGMENT",   "ROW",
                                    "AS",         "RESULT_CACHE",    "INMEMORY",  "NO",
                                    "MONITORING", "ROWDEPENDENCIES", "FLASHBACK", "ILM",
                                    "MEMOPTIMIZE"})
                 ? common::errc::Unimplemented
                 : common::errc::InvalidOption);
    return ct;
}

} // namespace standin::sql
