#include "RawSqlite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace bench::raw {

namespace {

struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const std::string& path) {
        if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK)
            throw std::runtime_error("open " + path);
    }
    ~Db() { sqlite3_close(handle); }
    void check(int rc, const char* what) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(handle));
    }
};

struct Stmt {
    sqlite3_stmt* handle = nullptr;
    Stmt(const Db& db, const char* sql) {
        db.check(sqlite3_prepare_v2(db.handle, sql, -1, &handle, nullptr), sql);
    }
    ~Stmt() { sqlite3_finalize(handle); }
};

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

void createTable(const std::string& database) {
    Db db(database);
    db.check(sqlite3_exec(db.handle, "CREATE TABLE IF NOT EXISTS t(k INTEGER PRIMARY KEY, b BLOB)",
                          nullptr, nullptr, nullptr),
             "create");
}

void store(const std::string& database, int key, const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        throw std::runtime_error("open " + file);
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    std::unique_ptr<void, FreeDeleter> data(std::malloc(size_t(size) + 1));
    const size_t got = std::fread(data.get(), 1, size_t(size), in);
    std::fclose(in);

    Db db(database);
    Stmt insert(db, "INSERT INTO t(k, b) VALUES(?, ?)");
    sqlite3_bind_int(insert.handle, 1, key);
    sqlite3_bind_blob64(insert.handle, 2, data.get(), got, SQLITE_STATIC);
    db.check(sqlite3_step(insert.handle), "insert");
}

void fetch(const std::string& database, int key, const std::string& output) {
    Db db(database);
    Stmt select(db, "SELECT b FROM t WHERE k = ?");
    sqlite3_bind_int(select.handle, 1, key);
    if (sqlite3_step(select.handle) != SQLITE_ROW)
        throw std::runtime_error("no row");
    const int size = sqlite3_column_bytes(select.handle, 0);
    std::unique_ptr<void, FreeDeleter> copy(std::malloc(size_t(size) + 1));
    std::memcpy(copy.get(), sqlite3_column_blob(select.handle, 0), size_t(size));
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (!out)
        throw std::runtime_error("create " + output);
    std::fwrite(copy.get(), 1, size_t(size), out);
    std::fclose(out);
}

} // namespace bench::raw
