// Bind conversions: the caller's buffers, by OCI external type, into SQLite values.
// Empty character and binary values go in as NULL, as in Oracle.
#include "standin/client/BindDefine.h"

#include "ociapi/OciNumber.h"
#include "standin/client/ClientCharset.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace standin::client {

namespace {

template <class T> T at(const void* base, orasb8 size, ub4 row) {
    T v;
    std::memcpy(&v, static_cast<const char*>(base) + std::size_t(row) * std::size_t(size),
                sizeof v);
    return v;
}

// Binds a NUMBER given in Oracle's format: a whole number that fits as an integer,
// any other as the nearest double (the stand-in keeps NUMBER as SQLite keeps numbers).
void bindNumber(sqlite3_stmt* s, int index, const OCINumber& n) {
    const std::optional<std::string> text = oci::numberToText(n);
    if (!text)
        throw common::OraError(common::errc::InvalidNumber);
    sqlite3_int64 v = 0;
    const char* end = text->data() + text->size();
    if (const auto r = std::from_chars(text->data(), end, v); r.ec == std::errc() && r.ptr == end)
        sqlite3_bind_int64(s, index, v);
    else
        sqlite3_bind_double(s, index, std::strtod(text->c_str(), nullptr));
}

} // namespace

const std::string* locatorBytes(const Binding& b, ub4 row) {
    if (isNull(b, row))
        return nullptr;
    OCILobLocator* pointer = nullptr;
    if (!b.value || b.size < orasb8(sizeof pointer))
        throw common::OraError(common::errc::InvalidLocator);
    std::memcpy(&pointer,
                static_cast<const char*>(b.value) + std::size_t(row) * std::size_t(b.size),
                sizeof pointer);
    const LobHandle* lob = lookup<LobHandle>(pointer);
    if (!lob)
        throw common::OraError(common::errc::InvalidLocator);
    // Copying a stored value through its locator is not offered: only temporary LOBs.
    if (!lob->temporary)
        throw common::OraError(common::errc::Unimplemented);
    return &*lob->temporary;
}

bool bindable(ub2 type) noexcept {
    switch (type) {
    case SQLT_INT:
    case SQLT_UIN:
    case SQLT_FLT:
    case SQLT_STR:
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_AVC:
    case SQLT_LNG:
    case SQLT_BIN:
    case SQLT_LBI:
    case SQLT_VNU:
    case SQLT_BLOB:
        return true;
    default:
        return false;
    }
}

bool binary(ub2 type) noexcept {
    return type == SQLT_BIN || type == SQLT_LBI;
}

bool numeric(ub2 type) noexcept {
    return type == SQLT_INT || type == SQLT_UIN || type == SQLT_FLT || type == SQLT_VNU;
}

bool isNull(const Binding& b, ub4 row) noexcept {
    return b.indicator && b.indicator[row] == OCI_IND_NULL;
}

const char* typeName(ub2 type) noexcept {
    return numeric(type) ? "NUMBER" : type == SQLT_BLOB ? "BLOB" : binary(type) ? "BINARY" : "CHAR";
}

BorrowedBytes bytesOf(const Binding& b, ub4 row) {
    if (isNull(b, row) || !b.value)
        return {};
    const char* p = static_cast<const char*>(b.value) + std::size_t(row) * std::size_t(b.size);
    std::uint64_t n =
        b.length ? b.length.at(row) : static_cast<std::uint64_t>(std::max<orasb8>(b.size, 0));
    if (b.type == SQLT_STR || b.type == SQLT_AVC)
        n = ::strnlen(p, n);
    return n == 0 ? BorrowedBytes{} : BorrowedBytes{p, n};
}

std::string hexToBytes(ub2 charset, std::string_view text) {
    std::string digits = decodeClient(charset, text);
    if (digits.size() % 2)
        digits.insert(digits.begin(), '0');
    const auto value = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        throw common::OraError(common::errc::InvalidHexNumber, "invalid hex number");
    };
    std::string out(digits.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(value(digits[2 * i]) * 16 + value(digits[2 * i + 1]));
    return out;
}

void bindValue(sqlite3_stmt* s, int index, const Binding& b, ub4 row, bool copy) {
    if (isNull(b, row) || !b.value) {
        sqlite3_bind_null(s, index);
        return;
    }
    const auto keep = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (b.type) {
    case SQLT_INT:
    case SQLT_UIN: {
        const bool isSigned = b.type == SQLT_INT;
        sqlite3_int64 v = 0;
        switch (b.size) {
        case 1:
            v = isSigned ? at<std::int8_t>(b.value, b.size, row)
                         : at<std::uint8_t>(b.value, b.size, row);
            break;
        case 2:
            v = isSigned ? at<std::int16_t>(b.value, b.size, row)
                         : at<std::uint16_t>(b.value, b.size, row);
            break;
        case 4:
            v = isSigned ? at<std::int32_t>(b.value, b.size, row)
                         : at<std::uint32_t>(b.value, b.size, row);
            break;
        case 8:
            v = at<std::int64_t>(b.value, b.size, row);
            break;
        default:
            throw common::OraError(common::errc::UnsupportedType);
        }
        sqlite3_bind_int64(s, index, v);
        return;
    }
    case SQLT_VNU:
        bindNumber(s, index, at<OCINumber>(b.value, b.size, row));
        return;
    case SQLT_BLOB: // a locator for a column that is not a LOB
        throw common::OraError(common::errc::InconsistentTypes,
                               "inconsistent datatypes: expected - got BLOB");
    case SQLT_FLT:
        if (b.size == 4)
            sqlite3_bind_double(s, index, at<float>(b.value, b.size, row));
        else if (b.size == 8)
            sqlite3_bind_double(s, index, at<double>(b.value, b.size, row));
        else
            throw common::OraError(common::errc::UnsupportedType);
        return;
    default:
        break;
    }
    const BorrowedBytes bytes = bytesOf(b, row);
    if (!bytes.data)
        sqlite3_bind_null(s, index);
    else if (binary(b.type))
        sqlite3_bind_blob64(s, index, bytes.data, bytes.size, keep);
    else {
        const std::string text = decodeClient(
            b.charset, std::string_view(static_cast<const char*>(bytes.data), bytes.size));
        sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
}

} // namespace standin::client
