// Oracle descriptions of result columns, as OCIParamGet hands them out.
#pragma once

#include "standin/client/Handles.h"

#include <sqlite3.h>

namespace standin::client {

// The description of result column `i` of `s` (Oracle type from the declared type;
// for an expression, from the current row's value when there is one).
Column describeColumn(sqlite3* db, sqlite3_stmt* s, int i, bool hasRow);

} // namespace standin::client
