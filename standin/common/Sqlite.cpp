// SQLite helpers shared by the account store, sessions and the LOB store.
#include "standin/common/Sqlite.h"

namespace standin::common {

namespace {

std::string fileOf(sqlite3* db) {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name && *name ? name : "(temporary)";
}

OraError failureOf(int rc, const std::string& file, const std::string& reason) {
    const int code = serverCodeOf(rc);
    const char* what = nullptr;
    switch (code) {
    case 0:
        return OraError(errc::InternalError,
                        "internal error code, arguments: [sqlite], [" + reason + "]");
    case errc::ResourceBusy:
    case errc::OutOfMemory:
        return OraError(code);
    case errc::WriteError:
        what = "IO error writing block to file ";
        break;
    case errc::ReadError:
        what = "IO error reading block from file ";
        break;
    case errc::TableSegmentFull:
        what = "unable to extend table in file ";
        break;
    default:
        what = "ORACLE data block corrupted in file ";
        break;
    }
    return OraError(code, what + file + " (" + reason + ")");
}

} // namespace

Db open(const std::string& path, bool create, const char* vfs) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, vfs);
    Db db(raw);
    if (rc != SQLITE_OK)
        throw failureOf(raw ? sqlite3_extended_errcode(raw) : SQLITE_NOMEM, path,
                        raw ? sqlite3_errmsg(raw) : "out of memory");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    // WAL: readers never block the one writer; FULL: a commit is synced to the WAL before
    // it reports success, so it survives a power cut. Commits are small (BLOB bytes live
    // in files of their own), so the sync is cheap.
    exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"
              "PRAGMA journal_size_limit=67108864;");
    return db;
}

Stmt prepare(sqlite3* db, std::string_view text) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &raw, nullptr) !=
        SQLITE_OK)
        throw failure(db);
    return Stmt(raw);
}

void exec(sqlite3* db, const char* text) {
    if (sqlite3_exec(db, text, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failure(db);
}

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db) {
    exec(db_, "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (!committed_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
    exec(db_, "COMMIT");
    committed_ = true;
}

bool nextRow(sqlite3_stmt* s) {
    return nextRow(s, [s](int) { return failure(sqlite3_db_handle(s)); });
}

void run(sqlite3*, sqlite3_stmt* s) {
    while (nextRow(s)) {
    }
}

int serverCodeOf(int rc) noexcept {
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return errc::ResourceBusy;
    case SQLITE_FULL:
        return errc::TableSegmentFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return errc::BlockCorrupted;
    case SQLITE_NOMEM:
        return errc::OutOfMemory;
    case SQLITE_READONLY:
        return errc::WriteError;
    case SQLITE_CANTOPEN:
        return errc::ReadError;
    case SQLITE_IOERR:
        switch (rc) {
        case SQLITE_IOERR_WRITE:
        case SQLITE_IOERR_FSYNC:
        case SQLITE_IOERR_DIR_FSYNC:
        case SQLITE_IOERR_TRUNCATE:
        case SQLITE_IOERR_DELETE:
        case SQLITE_IOERR_DIR_CLOSE:
            return errc::WriteError;
        case SQLITE_IOERR_NOMEM:
            return errc::OutOfMemory;
        default:
            return errc::ReadError;
        }
    default:
        return 0;
    }
}

OraError failure(sqlite3* db) {
    return failureOf(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM, fileOf(db),
                     db ? sqlite3_errmsg(db) : "out of memory");
}

OraError failure(sqlite3* db, int rc) {
    return failureOf(rc, fileOf(db), sqlite3_errstr(rc));
}

std::string quoted(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

} // namespace standin::common
