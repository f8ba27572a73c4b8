// What the stand-in knows about a schema's tables beyond SQLite's own
// catalog: server-named constraints (SYS_Cnnnnnnn) and BLOB columns. Also the
// table DDL that keeps both in step, and SQLite failures read as Oracle errors.
#pragma once

#include "standin/common/Errors.h"
#include "standin/sql/SqlGrammar.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace standin::storage {

class Session;

// Runs a checked CREATE TABLE or DROP TABLE as Oracle does: ORA-00955 when the
// name is taken; names constraints and removes a dropped table's LOBs. Runs
// inside the caller's transaction.
void runDdl(Session& session, const sql::Translation& ddl);

// The session's schema as the grammar sees it: SQLite's tables (sqlite_*) and
// the stand-in's own (see OwnNames.h) are not there.
class SessionSchema : public sql::Schema {
public:
    explicit SessionSchema(Session& session) : session_(session) {}
    std::optional<std::string> find(const std::string& name, bool quoted) const override;
    std::vector<sql::ColumnInfo> columns(const std::string& storedName) const override;
    const std::string& user() const override;

private:
    Session& session_;
};

// The Oracle error for the SQLite failure `rc` of the last call on the session's
// connection, for a statement of type `type`.
common::OraError translateFailure(Session& session, int rc, unsigned short type);

} // namespace standin::storage
