// Reading queries and DML: SELECT and DELETE by key, INSERT of values.
#include "standin/sql/SqlReader.h"

namespace standin::sql {

Select Reader::select() {
    take("SELECT");
    if (word("DISTINCT") || word("UNIQUE") || word("ALL"))
        fail(common::errc::Unimplemented);
    Select s;
    std::vector<std::size_t> offsets; // of each item, for ORA-00904
    if (!takeSymbol("*")) {
        do {
            SelectItem item;
            offsets.push_back(here());
            const Token* t = peek();
            if (word("COUNT") && symbol("(", 1) && symbol("*", 2) && symbol(")", 3))
                i_ += 4;
            else if (nameAhead() && !expressionWord(*t) && !symbol("(", 1) && !symbol(".", 1))
                item.column = identifier(common::errc::MissingExpression);
            else if (!t || (t->kind == Token::Word && reserved(*t) && !expressionWord(*t)) ||
                     (t->kind == Token::Symbol && !operatorSymbol(*t)))
                fail(common::errc::MissingExpression);
            else
                fail(common::errc::Unimplemented); // an expression
            if (peek() && operatorSymbol(*peek()) && !symbol("="))
                fail(common::errc::Unimplemented);
            if (take("AS"))
                item.alias = identifier(common::errc::FromNotFound);
            else if (nameAhead())
                item.alias = identifier(common::errc::FromNotFound);
            s.items.push_back(std::move(item));
        } while (takeSymbol(","));
    }
    expect("FROM", common::errc::FromNotFound);
    s.table = table(common::errc::InvalidTableName);
    const std::vector<ColumnInfo> columns = schema_.columns(s.table);
    for (std::size_t k = 0; k < s.items.size(); ++k)
        if (!s.items[k].column.empty())
            column(columns, s.items[k].column, offsets[k]);
    alias();
    s.where = where(columns);
    orderBy(columns);
    expectEnd();
    return s;
}

Insert Reader::insert() {
    take("INSERT");
    if (word("ALL") || word("FIRST"))
        fail(common::errc::Unimplemented);
    expect("INTO", common::errc::MissingInto);
    Insert ins;
    ins.table = table(common::errc::InvalidTableName);
    const std::vector<ColumnInfo> columns = schema_.columns(ins.table);
    alias();
    if (takeSymbol("(")) {
        do {
            const std::size_t at = here();
            if (symbol(".", 1))
                fail(common::errc::Unimplemented);
            const ColumnInfo& c = column(columns, identifier(common::errc::InvalidIdentifier), at);
            if (std::any_of(ins.targets.begin(), ins.targets.end(),
                            [&](const ColumnInfo& k) { return k.name == c.name; }))
                throw ParseError(common::errc::DuplicateColumn, at);
            ins.targets.push_back(c);
        } while (takeSymbol(","));
        expectSymbol(")", common::errc::MissingRightParenthesis);
    } else {
        ins.targets = columns;
    }
    if (word("SELECT") || word("WITH") || symbol("("))
        fail(common::errc::Unimplemented);
    expect("VALUES", common::errc::MissingValues);
    expectSymbol("(", common::errc::MissingLeftParenthesis);
    do {
        if (ins.values.size() == ins.targets.size())
            fail(common::errc::TooManyValues);
        const std::size_t at = here();
        const ColumnInfo& target = ins.targets[ins.values.size()];
        Value v = value(target.blob());
        if (target.blob() && v.kind == Value::Number)
            throw ParseError(common::errc::InconsistentTypes,
                             "inconsistent datatypes: expected BLOB got NUMBER", at);
        if (target.blob() && v.kind == Value::String)
            throw ParseError(common::errc::Unimplemented, at); // text read as hexadecimal
        ins.values.push_back(std::move(v));
    } while (takeSymbol(","));
    if (!symbol(")"))
        stop(common::errc::MissingRightParenthesis);
    const std::size_t closing = here();
    ++i_;
    if (ins.values.size() < ins.targets.size())
        throw ParseError(common::errc::NotEnoughValues, closing);
    expectEnd();
    return ins;
}

Delete Reader::remove() {
    take("DELETE");
    take("FROM");
    Delete d;
    d.table = table(common::errc::InvalidTableName);
    const std::vector<ColumnInfo> columns = schema_.columns(d.table);
    alias();
    d.where = where(columns);
    expectEnd();
    return d;
}

} // namespace standin::sql
