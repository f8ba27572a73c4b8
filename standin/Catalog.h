// What the stand-in knows about a schema's tables beyond SQLite's own
// catalog: server-named constraints (SYS_Cnnnnnnn) and BLOB columns. Also the
// table DDL that keeps both in step, and SQLite failures read as Oracle errors.
#pragma once

#include "standin/Errors.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace standin {

class Session;

namespace catalog {

// Runs CREATE TABLE or DROP TABLE as Oracle does: ORA-00955 when the name is
// taken, ORA-00942 when there is no such table; names constraints and removes
// a dropped table's LOBs. Other DDL goes to SQLite as written. Runs inside the
// caller's transaction.
void runDdl(Session& session, std::string_view sql, unsigned short type);

struct TableColumn {
    std::string name; // upper case
    bool blob = false;
};
// The columns of `table` in order; empty when there is no such table.
std::vector<TableColumn> columnsOf(sqlite3* db, std::string_view table);

// The Oracle error for the SQLite failure `rc` of the last call on the session's
// connection, for a statement of type `type`.
OraError translate(Session& session, int rc, unsigned short type);

} // namespace catalog
} // namespace standin
