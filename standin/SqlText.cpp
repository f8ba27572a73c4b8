// A small tokenizer and the few statement shapes the stand-in must understand.
#include "standin/SqlText.h"

#include "ociapi/OciDefs.h"
#include "standin/Errors.h"
#include "standin/Service.h"

#include <cctype>

namespace standin::sqltext {

namespace {

// Passing a negative char to the <cctype> functions is undefined, so bytes above 127 go through
// unsigned char first. Digits are left out here, which lets tokenize() start a Number on them.
bool isWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
// Digits, '$' and '#' count once a word has begun. Placeholder names use this test from their
// first character, so ":1" is a placeholder too.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Reads "[owner.]name" at tokens[i]; returns the name and moves i past it.
std::optional<std::string> objectName(const std::vector<Token>& t, std::size_t& i) {
    // The bounds check is part of the test, so callers may probe an index at or past the end of
    // the tokens.
    auto ident = [&](std::size_t k) {
        return k < t.size() && (t[k].kind == Token::Word || t[k].kind == Token::QuotedId);
    };
    if (!ident(i))
        return std::nullopt;
    std::string name = t[i++].name();
    // The owner is read and dropped: for SCOTT.EMP the result is EMP and i moves on by three
    // tokens. When no name stands at i, i is left unchanged.
    if (i + 1 < t.size() && t[i].isSymbol('.') && ident(i + 1)) {
        name = t[i + 1].name();
        i += 2;
    }
    return name;
}

// The index just past the parenthesis that closes the one at tokens[open].
std::size_t closing(const std::vector<Token>& t, std::size_t open) {
    // For "( a ( b ) )" at tokens 0 to 5 the depth goes 1, 2, 1, 0 and the result is 6. If the
    // parenthesis is never closed, the result is the token count, which callers must allow for.
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].isSymbol('('))
            ++depth;
        else if (t[i].isSymbol(')') && --depth == 0)
            return i + 1;
    }
    return t.size();
}

// Identifiers of a "(a, b, c)" list starting at tokens[open].
std::vector<std::string> nameList(const std::vector<Token>& t, std::size_t open) {
    std::vector<std::string> out;
    const std::size_t end = closing(t, open);
    // The bound i + 1 < end keeps the closing parenthesis out. Commas and other tokens that are
    // not names are passed over.
    for (std::size_t i = open + 1; i + 1 < end; ++i)
        if (t[i].kind == Token::Word || t[i].kind == Token::QuotedId)
            out.push_back(t[i].name());
    return out;
}

// Top-level comma-separated items inside the parentheses at tokens[open]: [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> items(const std::vector<Token>& t,
                                                       std::size_t open) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    // Unlike in nameList(), end is here the index of the closing parenthesis itself, and reaching
    // it completes the last item.
    const std::size_t end = closing(t, open) - 1;
    std::size_t begin = open + 1;
    int depth = 0;
    for (std::size_t i = open + 1; i <= end && i < t.size(); ++i) {
        if (t[i].isSymbol('('))
            ++depth;
        else if (t[i].isSymbol(')') && depth > 0)
            --depth;
        else if ((t[i].isSymbol(',') && depth == 0) || i == end) {
            // For "(a, f(b, c))" this yields [1, 2) and [3, 9): the comma inside f() is at depth 1
            // and does not split. "()" yields one empty pair [1, 1), so callers must cope with
            // begin == end.
            out.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    return out;
}

} // namespace

std::string Token::name() const {
    switch (kind) {
    case QuotedId:
        // A quoted identifier keeps its case, unlike a plain word. The size test stops the length
        // from wrapping below zero when the text is a lone quote character.
        return std::string(text.substr(1, text.size() >= 2 ? text.size() - 2 : 0));
    case Placeholder:
        return upper(text.substr(1));
    default:
        return upper(text);
    }
}

bool Token::is(std::string_view keyword) const {
    // A quoted "SELECT" is an identifier and never matches a keyword. Just the token's text is
    // folded to upper case, so callers must pass the keyword in upper case.
    if (kind != Word || text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != keyword[i])
            return false;
    return true;
}

// Tokens hold views into s rather than copies, so the SQL text must outlive them.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    auto quoted = [&](char q) {
        for (++i; i < s.size(); ++i)
            if (s[i] == q) {
                // A doubled quote stands for one quote character inside the literal, so 'it''s'
                // stays a single token.
                if (i + 1 < s.size() && s[i + 1] == q)
                    ++i;
                else
                    break;
            }
        // Steps over the closing quote. When there was none, i is already at the end and the
        // minimum keeps it there.
        i = std::min(i + 1, s.size());
    };
    while (i < s.size()) {
        const std::size_t start = i;
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const auto end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            continue;
        }
        Token::Kind kind = Token::Symbol;
        if (isWordStart(c)) {
            kind = Token::Word;
            while (i < s.size() && isWordChar(s[i]))
                ++i;
        } else if (c == '"') {
            kind = Token::QuotedId;
            quoted('"');
        } else if (c == '\'') {
            kind = Token::String;
            // The literal is consumed whole, so a ':' or "--" within it is never taken for a
            // placeholder or a comment.
            quoted('\'');
        } else if (c == ':' && i + 1 < s.size() && isWordChar(s[i + 1])) {
            // A word character must follow the colon, so ":=" comes out as the two symbols ':' and
            // '='.
            kind = Token::Placeholder;
            for (++i; i < s.size() && isWordChar(s[i]);)
                ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            kind = Token::Number;
            // Letters are accepted so that 1e5 is one token. A signed exponent such as 1e-5
            // becomes three: 1e, - and 5.
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.'))
                ++i;
        } else {
            ++i;
        }
        // The offset lets createTable() replace parts of the original text while leaving blanks
        // and comments as they were.
        out.push_back(Token{kind, s.substr(start, i - start), start});
    }
    return out;
}

unsigned short statementType(std::string_view sql) {
    const std::vector<Token> t = tokenize(sql);
    // Leading comments are already gone here. A statement that opens with a parenthesis has a
    // Symbol first and ends up as unknown.
    if (t.empty() || t[0].kind != Token::Word)
        return OCI_STMT_UNKNOWN;
    static const std::pair<const char*, unsigned short> table[] = {
        {"SELECT", OCI_STMT_SELECT},     {"WITH", OCI_STMT_SELECT},   {"UPDATE", OCI_STMT_UPDATE},
        {"DELETE", OCI_STMT_DELETE},     {"INSERT", OCI_STMT_INSERT}, {"CREATE", OCI_STMT_CREATE},
        {"DROP", OCI_STMT_DROP},         {"ALTER", OCI_STMT_ALTER},   {"BEGIN", OCI_STMT_BEGIN},
        {"DECLARE", OCI_STMT_DECLARE},   {"CALL", OCI_STMT_CALL},     {"MERGE", OCI_STMT_MERGE},
        {"ROLLBACK", OCI_STMT_ROLLBACK}, {"COMMIT", OCI_STMT_COMMIT},
    };
    for (const auto& [keyword, type] : table)
        if (t[0].is(keyword))
            return type;
    // Words outside the table, TRUNCATE for instance, land here. Code that must tell them apart
    // has to look at the tokens itself.
    return 0;
}

std::vector<std::string> placeholders(std::string_view sql) {
    std::vector<std::string> out;
    for (const Token& t : tokenize(sql))
        if (t.kind == Token::Placeholder) {
            std::string name = t.name();
            bool seen = false;
            // A placeholder used twice is listed once, at its first appearance: ":b, :a, :B" gives
            // B, A.
            for (const auto& n : out)
                seen = seen || n == name;
            if (!seen)
                out.push_back(std::move(name));
        }
    return out;
}

std::string placeholderName(std::string_view name) {
    if (!name.empty() && name.front() == ':')
        name.remove_prefix(1);
    // A name in double quotes keeps its case and loses the quotes; other names are folded to upper
    // case. SQLite reports parameter names with their ':', so they can be passed in as they are.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return std::string(name.substr(1, name.size() - 2));
    return upper(name);
}

std::optional<DmlTargets> dmlTargets(std::string_view sql) {
    const std::vector<Token> t = tokenize(sql);
    std::size_t i = 0;
    if (t.size() > 2 && t[0].is("INSERT") && t[1].is("INTO")) {
        i = 2;
        DmlTargets out;
        auto table = objectName(t, i);
        if (!table)
            return std::nullopt;
        out.table = *table;
        // A word here that is not VALUES is taken for an alias. In INSERT INTO t SELECT ... that
        // word is SELECT, and the test for VALUES below then ends the parse.
        if (i < t.size() && t[i].kind == Token::Word && !t[i].is("VALUES"))
            ++i; // table alias
        std::vector<std::string> columns;
        if (i < t.size() && t[i].isSymbol('(')) {
            columns = nameList(t, i);
            i = closing(t, i);
        }
        // Without a VALUES list the table is still reported, with no value targets.
        if (i + 1 >= t.size() || !t[i].is("VALUES") || !t[i + 1].isSymbol('('))
            return out;
        const auto values = items(t, i + 1);
        for (std::size_t k = 0; k < values.size(); ++k) {
            const auto [b, e] = values[k];
            // An item must be exactly one token long. ":a + 1" spans three tokens and is skipped,
            // since the column does not receive the bound value itself.
            if (e != b + 1 || t[b].kind != Token::Placeholder)
                continue;
            ValueTarget v;
            // For (a, b) VALUES (1, :x) the item k = 1 gives column B and placeholder X. Without
            // the column list it gives position 1 instead. Values beyond the listed columns are
            // skipped.
            if (columns.empty())
                v.position = static_cast<int>(k);
            else if (k < columns.size())
                v.column = columns[k];
            else
                continue;
            v.placeholder = t[b].name();
            out.values.push_back(std::move(v));
        }
        return out;
    }
    if (!t.empty() && t[0].is("UPDATE")) {
        i = 1;
        DmlTargets out;
        auto table = objectName(t, i);
        if (!table)
            return std::nullopt;
        out.table = *table;
        // Moves past a table alias, if there is one, to the SET keyword.
        while (i < t.size() && !t[i].is("SET"))
            ++i;
        // col = :p pairs at the top level of the SET list.
        for (++i; i + 2 < t.size() && !t[i].is("WHERE"); ++i) {
            // The token after the placeholder must end the assignment: from "SET a = :x, b = :y +
            // 1" just A is reported. The test for the end of the tokens comes first so that t[i +
            // 3] is not read out of range.
            if ((t[i].kind == Token::Word || t[i].kind == Token::QuotedId) &&
                t[i + 1].isSymbol('=') && t[i + 2].kind == Token::Placeholder &&
                (i + 3 == t.size() || t[i + 3].isSymbol(',') || t[i + 3].is("WHERE")))
                out.values.push_back(ValueTarget{t[i].name(), -1, t[i + 2].name()});
        }
        return out;
    }
    return std::nullopt;
}

std::optional<CreateTable> createTable(std::string_view sql) {
    const std::vector<Token> t = tokenize(sql);
    std::size_t i = 0;
    if (t.size() < 4 || !t[0].is("CREATE"))
        return std::nullopt;
    i = 1;
    if (t[i].is("GLOBAL") || t[i].is("PRIVATE"))
        return std::nullopt;
    if (!t[i++].is("TABLE"))
        return std::nullopt;
    CreateTable out;
    auto name = objectName(t, i);
    // The parenthesis is required, so CREATE TABLE ... AS SELECT without a column list gives an
    // empty result.
    if (!name || i >= t.size() || !t[i].isSymbol('('))
        return std::nullopt;
    out.table = *name;
    std::string text(sql.substr(0, t[i].offset));
    // Marks how far the source has been carried into text. Whatever is not replaced below gets
    // copied verbatim from this point.
    std::size_t copied = t[i].offset;
    for (const auto& [b, e] : items(t, i)) {
        // An empty pair of parentheses yields an item without tokens, and t[b] would then be the
        // closing parenthesis.
        if (b >= e)
            continue;
        std::size_t k = b;
        std::string constraintName;
        if (t[k].is("CONSTRAINT") && k + 1 < e) {
            constraintName = t[k + 1].name();
            k += 2;
        }
        if (k + 1 < e && ((t[k].is("PRIMARY") && t[k + 1].is("KEY")) || t[k].is("UNIQUE"))) {
            const char kind = t[k].is("PRIMARY") ? 'P' : 'U';
            // The column list follows two keywords for PRIMARY KEY but one for UNIQUE. CONSTRAINT
            // pk PRIMARY KEY (a, b) is recorded as PK, 'P', {A, B}.
            const std::size_t open = kind == 'P' ? k + 2 : k + 1;
            if (open < e && t[open].isSymbol('('))
                out.constraints.push_back(Constraint{constraintName, kind, nameList(t, open)});
            continue;
        }
        // Other table constraints add no column and are not recorded. They still reach SQLite,
        // because their text is copied along with the rest.
        if (!constraintName.empty() || t[k].is("CHECK") || t[k].is("FOREIGN"))
            continue;
        // A column: name, type, then column constraints.
        const std::string column = t[k].name();
        out.columns.push_back(column);
        if (k + 1 < e && t[k + 1].is("BLOB"))
            out.blobColumns.push_back(column);
        // INTEGER would make SQLite's row-id alias, which fills in NULL keys; Oracle's
        // INTEGER is NUMBER(38) anyway.
        if (k + 1 < e &&
            (t[k + 1].is("INTEGER") || t[k + 1].is("INT") || t[k + 1].is("SMALLINT"))) {
            // For "CREATE TABLE t (id INT)" text already holds "CREATE TABLE t "; this adds "(id
            // ", then the new type, and copied moves past INT. The final ")" is added after the
            // loop.
            text += sql.substr(copied, t[k + 1].offset - copied);
            text += "NUMBER(38)";
            copied = t[k + 1].offset + t[k + 1].text.size();
        }
        for (std::size_t c = k + 2; c < e; ++c) {
            // Declared inside the loop so that a constraint name applies just to the keyword
            // directly after it. The step of two lands on that keyword within the same pass.
            std::string inlineName;
            if (t[c].is("CONSTRAINT") && c + 2 < e) {
                inlineName = t[c + 1].name();
                c += 2;
            }
            if (t[c].is("PRIMARY") && c + 1 < e && t[c + 1].is("KEY"))
                out.constraints.push_back(Constraint{inlineName, 'P', {column}});
            else if (t[c].is("UNIQUE"))
                out.constraints.push_back(Constraint{inlineName, 'U', {column}});
        }
    }
    out.sqliteText = text + std::string(sql.substr(copied));
    return out;
}

std::optional<std::string> dropTable(std::string_view sql) {
    const std::vector<Token> t = tokenize(sql);
    if (t.size() < 3 || !t[0].is("DROP") || !t[1].is("TABLE"))
        return std::nullopt;
    std::size_t i = 2;
    auto name = objectName(t, i);
    // From here on the statement is known to be DROP TABLE, so malformed text raises an error
    // rather than giving an empty result.
    if (!name)
        throw OraError(ora::InvalidSql);
    if (i < t.size() && t[i].is("CASCADE") && i + 1 < t.size() && t[i + 1].is("CONSTRAINTS"))
        i += 2;
    // PURGE is accepted after CASCADE CONSTRAINTS but not before it. In the reverse order tokens
    // are left over and the next check throws.
    if (i < t.size() && t[i].is("PURGE"))
        ++i;
    if (i != t.size())
        throw OraError(ora::NotProperlyEnded);
    return name;
}

std::string_view trimmedStatement(std::string_view sql) {
    while (!sql.empty() && std::isspace(static_cast<unsigned char>(sql.back())))
        sql.remove_suffix(1);
    const unsigned short type = statementType(sql);
    // PL/SQL blocks end in a semicolon of their own, so BEGIN and DECLARE keep theirs. The
    // returned view points into the caller's text.
    if (!sql.empty() && sql.back() == ';' && type != OCI_STMT_BEGIN && type != OCI_STMT_DECLARE)
        throw OraError(ora::InvalidCharacter);
    return sql;
}

} // namespace standin::sqltext
