// Oracle descriptions of result columns, read from the declared column type
// (DeclaredType) or, for a column of no type the stand-in stores (DUAL's, an
// expression's), from the value in the first row.
#include "standin/client/Describe.h"

#include "base/Ascii.h"
#include "standin/common/Service.h"
#include "standin/sql/DeclaredType.h"

#include <string>

namespace standin::client {

namespace {

Column fromDeclared(const sql::DeclaredType& type) {
    Column c;
    switch (type.base) {
    case sql::DeclaredType::Number:
        c.dataType = SQLT_NUM;
        c.dataSize = 22;
        c.precision = static_cast<sb2>(type.precision);
        c.scale = static_cast<sb1>(type.precision == 0 ? -127 : type.scale);
        break;
    case sql::DeclaredType::Varchar2:
        c.dataType = SQLT_CHR;
        c.dataSize = static_cast<ub2>(type.precision);
        break;
    case sql::DeclaredType::Blob:
        c.dataType = SQLT_BLOB;
        c.dataSize = 4000;
        break;
    }
    return c;
}

Column fromValue(sqlite3_stmt* s, int i, bool hasRow) {
    Column c;
    const int type = hasRow ? sqlite3_column_type(s, i) : SQLITE_TEXT;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        c.dataType = SQLT_NUM;
        c.dataSize = 22;
        c.scale = -127;
    } else if (type == SQLITE_BLOB) {
        c.dataType = SQLT_BIN;
        c.dataSize = 2000;
    } else {
        c.dataType = SQLT_CHR;
        c.dataSize = 4000;
    }
    return c;
}

} // namespace

Column describeColumn(sqlite3* db, sqlite3_stmt* s, int i, bool hasRow) {
    const char* declared = sqlite3_column_decltype(s, i);
    const auto type = sql::DeclaredType::parse(declared ? declared : "");
    Column c = type ? fromDeclared(*type) : fromValue(s, i, hasRow);
    c.name = base::upperAscii(sqlite3_column_name(s, i));
    const char* table = sqlite3_column_table_name(s, i);
    const char* origin = sqlite3_column_origin_name(s, i);
    int notNull = 0, primaryKey = 0;
    if (table && origin &&
        sqlite3_table_column_metadata(db, sqlite3_column_database_name(s, i), table, origin,
                                      nullptr, nullptr, &notNull, &primaryKey,
                                      nullptr) == SQLITE_OK)
        c.nullable = (notNull || primaryKey) ? 0 : 1;
    return c;
}

} // namespace standin::client
