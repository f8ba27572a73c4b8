// The tokenizer, the statement type and the placeholders of a statement text.
#include "standin/sql/SqlText.h"

#include <md5.h>

#include <cstdint>

#include "ociapi/OciDefs.h"

#include "base/Ascii.h"
#include "standin/common/Errors.h"
#include "standin/common/Service.h"

#include <cctype>
#include <cstring>

namespace standin::sql {

namespace {

// Bytes of multi-byte characters count as letters: Oracle allows them in unquoted names.
bool isWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
}
bool isWordChar(char c) {
    return isWordStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           c == '#';
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c));
}

} // namespace

std::string Token::name() const {
    switch (kind) {
    case QuotedId:
        return std::string(text.substr(1, text.size() >= 2 ? text.size() - 2 : 0));
    case Placeholder:
        return base::upperAscii(text.substr(1));
    default:
        return base::upperAscii(text);
    }
}

bool Token::is(std::string_view keyword) const {
    if (kind != Word || text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (base::upperAscii(text[i]) != keyword[i])
            return false;
    return true;
}

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    // Moves past the closing quote; false when the text ends first.
    auto quoted = [&](char q) {
        for (++i; i < s.size(); ++i)
            if (s[i] == q) {
                if (q == '\'' && i + 1 < s.size() && s[i + 1] == q)
                    ++i;
                else
                    break;
            }
        const bool closed = i < s.size();
        i = std::min(i + 1, s.size());
        return closed;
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
            if (end == std::string_view::npos) {
                out.push_back(Token{Token::Symbol, s.substr(start), start,
                                    common::errc::CommentNotTerminated});
                break;
            }
            i = end + 2;
            continue;
        }
        Token::Kind kind = Token::Symbol;
        int error = 0;
        if (isWordStart(c)) {
            kind = Token::Word;
            while (i < s.size() && isWordChar(s[i]))
                ++i;
        } else if (c == '"') {
            kind = Token::QuotedId;
            if (!quoted('"'))
                error = common::errc::MissingDoubleQuote;
            else if (i - start == 2)
                error = common::errc::ZeroLengthIdentifier;
        } else if (c == '\'') {
            kind = Token::String;
            if (!quoted('\''))
                error = common::errc::StringNotTerminated;
        } else if (c == ':' && i + 1 < s.size() && isWordChar(s[i + 1])) {
            kind = Token::Placeholder;
            for (++i; i < s.size() && isWordChar(s[i]);)
                ++i;
        } else if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            // digits [. digits] [E [+-] digits] [F|D], as Oracle reads a numeric literal
            kind = Token::Number;
            while (i < s.size() && isDigit(s[i]))
                ++i;
            if (i < s.size() && s[i] == '.')
                for (++i; i < s.size() && isDigit(s[i]);)
                    ++i;
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t k = i + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                    ++k;
                if (k < s.size() && isDigit(s[k])) {
                    for (i = k; i < s.size() && isDigit(s[i]);)
                        ++i;
                }
            }
            if (i < s.size() && std::strchr("fFdD", s[i]) &&
                (i + 1 == s.size() || !isWordChar(s[i + 1])))
                ++i;
        } else {
            static const char* const pairs[] = {
                "||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>"};
            ++i;
            for (const char* p : pairs)
                if (c == p[0] && i < s.size() && s[i] == p[1]) {
                    ++i;
                    break;
                }
        }
        out.push_back(Token{kind, s.substr(start, i - start), start, error});
    }
    return out;
}

unsigned short statementType(std::string_view sql) {
    const std::vector<Token> t = tokenize(sql);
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
    return 0;
}

std::vector<std::string> placeholders(std::string_view sql) {
    std::vector<std::string> out;
    for (const Token& t : tokenize(sql))
        if (t.kind == Token::Placeholder) {
            std::string name = t.name();
            bool seen = false;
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
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return std::string(name.substr(1, name.size() - 2));
    return base::upperAscii(name);
}

std::string sqlId(std::string_view sql) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const std::uint8_t*>(sql.data()), sql.size());
    const std::uint8_t nul = 0;
    MD5Update(&context, &nul, 1);
    std::uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);
    const auto word = [&](int at) {
        return std::uint64_t(digest[at]) | std::uint64_t(digest[at + 1]) << 8 |
               std::uint64_t(digest[at + 2]) << 16 | std::uint64_t(digest[at + 3]) << 24;
    };
    std::uint64_t value = word(8) << 32 | word(12);
    static constexpr char alphabet[] = "0123456789abcdfghjkmnpqrstuvwxyz";
    std::string id(13, '0');
    for (int i = 12; i >= 0; --i, value >>= 5)
        id[std::size_t(i)] = alphabet[value & 31];
    return id;
}

} // namespace standin::sql
