// Conversions between the caller's buffers (by OCI external type) and SQLite
// values: binds going in, defines coming out, and the Oracle type a column
// describes as.
#pragma once

#include "standin/client/Statement.h"

#include <sqlite3.h>

#include <string_view>

namespace standin::client {

// True for the external types bind() accepts.
bool bindable(ub2 type) noexcept;
// True for the external types a bind carrying raw bytes uses (LONG RAW, RAW).
bool binary(ub2 type) noexcept;
// True for the external types of numbers (integer, unsigned, floating point, OCINumber).
bool numeric(ub2 type) noexcept;
// True when element `row` of the bind is SQL NULL by its indicator.
bool isNull(const Binding& b, ub4 row) noexcept;
// The Oracle type family of an external type, as ORA-00932 names it ("NUMBER", "CHAR").
const char* typeName(ub2 type) noexcept;

// The bytes of element `row` of a bind: null data for SQL NULL (indicator -1, or an
// empty value, which Oracle treats as NULL). Only for character and binary types.
struct BorrowedBytes {
    const void* data = nullptr;
    std::uint64_t size = 0;
};
BorrowedBytes bytesOf(const Binding& b, ub4 row);

// The bytes of the temporary LOB whose locator is element `row` of a SQLT_BLOB bind;
// null for SQL NULL. ORA-22275 for a pointer that is no live locator; ORA-03001 for a
// locator of a stored value.
const std::string* locatorBytes(const Binding& b, ub4 row);

// The bytes that client text of hexadecimal digits spells (an odd count takes a leading
// 0); ORA-01465 for any other character.
std::string hexToBytes(ub2 charset, std::string_view text);

// Binds element `row` of `b` to parameter `index`; `copy` makes SQLite keep its own copy
// (for cursors stepped after the call returns).
void bindValue(sqlite3_stmt* s, int index, const Binding& b, ub4 row, bool copy);

// Writes column `i` of the current row into element `row` of define `d`. Returns the
// warning number (ORA-01405 NULL without indicator, ORA-01406 truncated) or 0.
int deliver(storage::Session& session, sqlite3_stmt* s, int i, const Column& c, const Definition& d,
            ub4 row);

} // namespace standin::client
