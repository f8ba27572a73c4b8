// Chunked LOB storage. Writes bind each chunk of the caller's buffer as a
// static blob; reads use incremental blob I/O straight into the caller's buffer.
#include "standin/LobStore.h"

#include "standin/Sqlite.h"

#include <algorithm>

namespace standin {

namespace {

constexpr std::int64_t ChunkIdShift = 16; // room for 65536 chunks of one LOB

std::int64_t chunkRow(std::int64_t id, std::uint64_t sequence) {
    return (id << ChunkIdShift) + static_cast<std::int64_t>(sequence);
}

} // namespace

void LobStore::prepareSchema(sqlite3* db) {
    sql::exec(db, "CREATE TABLE IF NOT EXISTS selvane_lob(id INTEGER PRIMARY KEY,"
                  " table_name TEXT NOT NULL, length INTEGER NOT NULL);"
                  "CREATE INDEX IF NOT EXISTS selvane_lob_table ON selvane_lob(table_name);"
                  "CREATE TABLE IF NOT EXISTS selvane_lob_chunk(id INTEGER PRIMARY KEY,"
                  " data BLOB NOT NULL);");
}

std::int64_t LobStore::add(std::string_view table, std::uint64_t size) {
    if (size > MaxLength)
        throw OraError(ora::InvalidLobAmount);
    sql::Stmt add = sql::prepare(
        db_, "INSERT INTO selvane_lob(id, table_name, length)"
             " VALUES((SELECT ifnull(max(id), 0) + 1 FROM selvane_lob), ?, ?) RETURNING id");
    sqlite3_bind_text(add.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    sqlite3_bind_int64(add.get(), 2, static_cast<sqlite3_int64>(size));
    if (sqlite3_step(add.get()) != SQLITE_ROW)
        throw sql::failure(db_);
    const std::int64_t id = sqlite3_column_int64(add.get(), 0);
    sql::run(db_, add.get());
    return id;
}

void LobStore::write(std::int64_t id, const void* data, std::uint64_t size) {
    sql::Stmt chunk = sql::prepare(db_, "INSERT INTO selvane_lob_chunk(id, data) VALUES(?, ?)");
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::uint64_t at = 0, seq = 0; at < size; at += ChunkSize, ++seq) {
        link_.check();
        const auto n = static_cast<int>(std::min(ChunkSize, size - at));
        sqlite3_bind_int64(chunk.get(), 1, chunkRow(id, seq));
        sqlite3_bind_blob(chunk.get(), 2, bytes + at, n, SQLITE_STATIC);
        if (sqlite3_step(chunk.get()) != SQLITE_DONE) {
            link_.check();
            throw sql::failure(db_);
        }
        sqlite3_reset(chunk.get());
    }
}

std::uint64_t LobStore::length(std::int64_t id) {
    sql::Stmt s = sql::prepare(db_, "SELECT length FROM selvane_lob WHERE id = ?");
    sqlite3_bind_int64(s.get(), 1, id);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        throw OraError(ora::NonexistentLob);
    return static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 0));
}

std::uint64_t LobStore::read(std::int64_t id, std::uint64_t offset, void* buffer,
                             std::uint64_t amount) {
    const std::uint64_t total = length(id);
    if (offset >= total)
        return 0;
    amount = std::min(amount, total - offset);
    auto* out = static_cast<unsigned char*>(buffer);
    sql::Blob blob;
    std::uint64_t done = 0;
    while (done < amount) {
        link_.check();
        const std::uint64_t at = offset + done;
        const std::uint64_t seq = at / ChunkSize, within = at % ChunkSize;
        const auto n = static_cast<int>(std::min(ChunkSize - within, amount - done));
        sqlite3_blob* raw = blob.get();
        const int rc = raw ? sqlite3_blob_reopen(raw, chunkRow(id, seq))
                           : sqlite3_blob_open(db_, "main", "selvane_lob_chunk", "data",
                                               chunkRow(id, seq), 0, &raw);
        if (!blob)
            blob.reset(raw);
        if (rc != SQLITE_OK ||
            sqlite3_blob_read(raw, out + done, n, static_cast<int>(within)) != SQLITE_OK) {
            link_.check();
            throw OraError(ora::NonexistentLob);
        }
        done += static_cast<std::uint64_t>(n);
    }
    return done;
}

void LobStore::dropTable(std::string_view table) {
    sql::Stmt ids = sql::prepare(db_, "SELECT id FROM selvane_lob WHERE table_name = ?");
    sqlite3_bind_text(ids.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    sql::Stmt chunks = sql::prepare(db_, "DELETE FROM selvane_lob_chunk WHERE id BETWEEN ? AND ?");
    while (sqlite3_step(ids.get()) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(ids.get(), 0);
        sqlite3_bind_int64(chunks.get(), 1, chunkRow(id, 0));
        sqlite3_bind_int64(chunks.get(), 2, chunkRow(id + 1, 0) - 1);
        sql::run(db_, chunks.get());
        sqlite3_reset(chunks.get());
    }
    sql::Stmt lobs = sql::prepare(db_, "DELETE FROM selvane_lob WHERE table_name = ?");
    sqlite3_bind_text(lobs.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    sql::run(db_, lobs.get());
}

void LobStore::installTriggers(std::string_view table, std::string_view column) {
    const std::string t = sql::quoted(table), c = sql::quoted(column);
    const std::string name = std::string(table) + "_" + std::string(column);
    const std::string first = "old." + c + " * " + std::to_string(chunkRow(1, 0));
    const std::string remove = " BEGIN DELETE FROM selvane_lob_chunk WHERE id BETWEEN " + first +
                               " AND " + first + " + " + std::to_string(chunkRow(1, 0) - 1) +
                               "; DELETE FROM selvane_lob WHERE id = old." + c + "; END;";
    const std::string text = "CREATE TRIGGER " + sql::quoted("selvane_lobdel_" + name) +
                             " AFTER DELETE ON " + t + " WHEN old." + c + " IS NOT NULL" + remove +
                             "CREATE TRIGGER " + sql::quoted("selvane_lobupd_" + name) +
                             " AFTER UPDATE OF " + c + " ON " + t + " WHEN old." + c +
                             " IS NOT NULL AND old." + c + " IS NOT new." + c + remove;
    sql::exec(db_, text.c_str());
}

} // namespace standin
