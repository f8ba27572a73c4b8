// The counter table of the service's database; older services made it with their
// accounts, newer ones on first use.
#include "standin/storage/ConstraintNumbers.h"

#include "standin/common/Sqlite.h"
#include "standin/hooks/FaultVfs.h"

namespace standin::storage {

long long nextConstraintNumber(const common::ServiceRef& service) {
    const common::Db db = common::open(service.accountsPath(), false, hooks::faultVfsName());
    common::exec(db.get(), "CREATE TABLE IF NOT EXISTS counter(name TEXT PRIMARY KEY,"
                           " value INTEGER NOT NULL);"
                           "INSERT OR IGNORE INTO counter VALUES('constraint', 10000);");
    common::Stmt s = common::prepare(
        db.get(), "UPDATE counter SET value = value + 1 WHERE name = 'constraint' RETURNING value");
    if (!common::nextRow(s.get()))
        throw common::failure(db.get());
    const long long value = sqlite3_column_int64(s.get(), 0);
    common::run(db.get(), s.get());
    return value;
}

} // namespace standin::storage
