// Move-only owners for SQLite connections and statements, the one checked way
// to read rows, and SQLite failures read as the server errors of the same
// class: busy, I/O, full disk, damaged file, memory. A failure of no such
// class surfaces as ORA-00600 carrying SQLite's text.
#pragma once

#include "standin/common/Errors.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace standin::common {

struct DbCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
struct BlobCloser {
    void operator()(sqlite3_blob* b) const noexcept { sqlite3_blob_close(b); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
using Blob = std::unique_ptr<sqlite3_blob, BlobCloser>;

constexpr int BusyTimeoutMs = 10000;

// Opens (creating when `create`) the database file with the stand-in's
// settings: WAL journal with synchronous FULL and a 64 MiB size limit, a 10 s
// busy timeout, foreign keys. `vfs` names the SQLite VFS for its file calls
// (null: the default one); the stand-in passes the fault switch's.
// Throws the server error of the failure's class when the file cannot be opened.
Db open(const std::string& path, bool create, const char* vfs);

// Prepares one statement; throws failure(db).
Stmt prepare(sqlite3* db, std::string_view text);

// Runs statements without results; throws failure(db).
void exec(sqlite3* db, const char* text);

// One write transaction for the length of a scope, for work that begins and ends
// in one call: BEGIN IMMEDIATE when made (the write lock; throws failure(db)), COMMIT
// by commit() (throws failure(db)), and ROLLBACK when the scope ends without a
// commit that succeeded. A session's own transaction spans client calls and is not
// one of these (see Session).
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit();

private:
    sqlite3* db_;
    bool committed_ = false;
};

// Steps `s` to its next row. A read has three outcomes: true with a row, false
// when there is none (left), or a thrown error; an error is never read as "no
// row". `translate(rc)` makes the error from SQLite's extended result code.
template <class Translate> bool nextRow(sqlite3_stmt* s, Translate&& translate) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw translate(sqlite3_extended_errcode(sqlite3_db_handle(s)));
}
// As above, throwing failure() of the statement's connection.
bool nextRow(sqlite3_stmt* s);

// Steps a statement that yields no row (or whose rows are ignored) to its end.
void run(sqlite3* db, sqlite3_stmt* s);

// The server error number for SQLite's extended result code `rc`, by class:
// ORA-00054 busy or locked, ORA-01114 a failed write or sync, ORA-01115 any
// other I/O failure (a read, an open), ORA-01653 a full disk, ORA-01578 a
// damaged file, ORA-04030 out of memory; 0 for a code of no such class.
int serverCodeOf(int rc) noexcept;

// The last failure on `db` as the server error of its class, naming the file
// and SQLite's reason; ORA-00600 with SQLite's text for a failure of no class.
OraError failure(sqlite3* db);
// The same for the result code `rc` of a call that leaves no error on `db`
// (sqlite3_db_config, for one).
OraError failure(sqlite3* db, int rc);

// "\"NAME\"" with inner quotes doubled, for identifiers built into SQL text.
std::string quoted(std::string_view name);

} // namespace standin::common
