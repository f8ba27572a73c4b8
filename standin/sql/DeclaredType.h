// The Oracle column types the stand-in stores, as one parsed value: the
// grammar makes it from CREATE TABLE, writes its spelling as the SQLite
// column's declared type, and every reader parses that spelling back here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin::sql {

struct DeclaredType {
    enum Base { Number, Varchar2, Blob } base = Number;
    // NUMBER: precision 1..38, or 0 for an unconstrained NUMBER; VARCHAR2: the length.
    int precision = 0;
    int scale = 0;          // NUMBER only
    bool charUnits = false; // VARCHAR2(n CHAR): the length counts characters

    // The declared type as SQLite keeps it: "NUMBER", "NUMBER(14,2)", "NUMBER(38)",
    // "VARCHAR2(60)", "VARCHAR2 CHAR(10)" (SQLite takes only numbers in the
    // parentheses), "BLOB".
    std::string spelling() const;

    // Reads spelling() back, in any case, and the "INTEGER" of older schema files;
    // nullopt for anything else (a view's column, a type the stand-in does not store).
    static std::optional<DeclaredType> parse(std::string_view spelling);

    bool operator==(const DeclaredType&) const = default;
};

} // namespace standin::sql
