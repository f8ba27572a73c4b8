// The writer: a Statement read by SqlParse.cpp as the SQLite text that runs
// it. Names are quoted as stored; every value stored into a column passes
// through selvane_value() with the column's declared type (ColumnTypes.h).
#include "standin/sql/SqlGrammar.h"

#include "standin/sql/SqlText.h"

namespace standin::sql {

namespace {

std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string literal(std::string_view text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// A value as SQLite reads it; EMPTY_BLOB() takes the next slot of `t`.
std::string valueText(const Value& v, Translation& t) {
    switch (v.kind) {
    case Value::Null:
        return "NULL";
    case Value::Number:
    case Value::Placeholder:
        return v.text;
    case Value::String:
        return literal(v.text);
    case Value::EmptyBlob:
        return "@" + std::to_string(++t.emptyLobs);
    }
    return "NULL";
}

std::string whereText(const std::optional<KeyCondition>& where, Translation& t) {
    if (!where)
        return {};
    return " WHERE " + quotedName(where->column) + " = " + valueText(where->value, t);
}

Translation write(const Select& s, const std::string&) {
    Translation t;
    t.kind = Translation::Query;
    t.table = s.table;
    std::string items;
    for (const SelectItem& item : s.items) {
        items += items.empty() ? "" : ", ";
        // Oracle names COUNT(*) after its text.
        items += item.column.empty() ? "count(*)" : quotedName(item.column);
        if (!item.alias.empty() || item.column.empty())
            items += " AS " + quotedName(item.alias.empty() ? "COUNT(*)" : item.alias);
    }
    t.sqlite =
        "SELECT " + (items.empty() ? std::string("*") : items) + " FROM " + quotedName(s.table);
    t.sqlite += whereText(s.where, t);
    return t;
}

Translation write(const Insert& ins, const std::string& user) {
    Translation t;
    t.kind = Translation::Dml;
    t.table = ins.table;
    std::string names, values;
    for (std::size_t k = 0; k < ins.targets.size(); ++k) {
        const ColumnInfo& c = ins.targets[k];
        const Value& v = ins.values[k];
        names += (k ? ", " : "") + quotedName(c.name);
        values += k ? ", " : "";
        if (c.blob()) {
            // A LOB's bytes are written aside; the column holds the id bound in their place.
            if (v.kind == Value::Placeholder)
                t.lobPlaceholders.push_back(placeholderName(v.text));
            values += valueText(v, t);
            continue;
        }
        const std::string path =
            quotedName(user) + "." + quotedName(ins.table) + "." + quotedName(c.name);
        values += "selvane_value(" + valueText(v, t) + ", " +
                  literal(c.type ? c.type->spelling() : std::string()) + ", " +
                  (c.notNull ? "1" : "0") + ", " + literal(path) + ")";
    }
    t.sqlite = "INSERT INTO " + quotedName(ins.table) + " (" + names + ") VALUES (" + values + ")";
    return t;
}

Translation write(const Delete& d, const std::string&) {
    Translation t;
    t.kind = Translation::Dml;
    t.table = d.table;
    t.sqlite = "DELETE FROM " + quotedName(d.table);
    t.sqlite += whereText(d.where, t);
    return t;
}

Translation write(const CreateTable& ct, const std::string&) {
    Translation t;
    t.kind = Translation::CreateTable;
    t.table = ct.table;
    std::string body;
    for (const ColumnDefinition& c : ct.columns) {
        body += (body.empty() ? "" : ", ") + quotedName(c.name) + " " + c.type.spelling();
        if (c.defaultValue)
            body += " DEFAULT (" + valueText(*c.defaultValue, t) + ")";
        if (c.notNull)
            body += " NOT NULL";
        if (c.type.base == DeclaredType::Blob)
            t.blobColumns.push_back(c.name);
    }
    if (ct.primaryKey) {
        std::string list;
        for (const std::string& c : ct.primaryKey->columns)
            list += (list.empty() ? "" : ", ") + quotedName(c);
        body += ", PRIMARY KEY (" + list + ")";
        t.constraints.push_back(*ct.primaryKey);
    }
    t.sqlite = "CREATE TABLE " + quotedName(ct.table) + " (" + body + ")";
    return t;
}

Translation write(const DropTable& d, const std::string&) {
    Translation t;
    t.kind = Translation::DropTable;
    t.table = d.table;
    return t;
}

Translation write(const Commit&, const std::string&) {
    Translation t;
    t.kind = Translation::Commit;
    return t;
}

Translation write(const Rollback&, const std::string&) {
    Translation t;
    t.kind = Translation::Rollback;
    return t;
}

} // namespace

Translation write(const Statement& statement, const std::string& user) {
    return std::visit([&](const auto& s) { return write(s, user); }, statement);
}

Translation translate(std::string_view sql, const Schema& schema) {
    return write(parse(sql, schema), schema.user());
}

int emptyLobSlot(const char* name) noexcept {
    if (!name || name[0] != '@')
        return 0;
    int n = 0;
    for (const char* p = name + 1; *p >= '0' && *p <= '9' && n < 1000000; ++p)
        n = n * 10 + (*p - '0');
    return n;
}

} // namespace standin::sql
