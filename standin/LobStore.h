// BLOB contents in the schema file, beside the tables: a BLOB column holds a
// LOB id, the bytes live in chunk rows of selvane_lob_chunk (row id = id * 2^16
// + sequence), so a value may exceed SQLite's own limit of one value. Chunks
// go from and to the caller's buffer directly; nothing is copied whole.
#pragma once

#include "standin/Link.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

class LobStore {
public:
    static constexpr std::uint64_t ChunkSize = 4u << 20;
    static constexpr std::uint64_t MaxLength = 0x7FFFFFFF; // 2^31 - 1, LONG RAW's limit

    // Creates the stand-in's LOB tables in a schema file unless present.
    static void prepareSchema(sqlite3* db);

    // `link` is checked between chunks so that a lost session stops a long transfer.
    LobStore(sqlite3* db, Link& link) : db_(db), link_(link) {}

    // Registers a new LOB of `size` bytes for table `table` and returns its id; its bytes
    // follow with write(). Runs inside the caller's transaction.
    std::int64_t add(std::string_view table, std::uint64_t size);
    // Stores the bytes of LOB `id` (as registered by add()), reading `data` in place.
    void write(std::int64_t id, const void* data, std::uint64_t size);
    // The byte length of LOB `id`; ORA-22922 when there is none.
    std::uint64_t length(std::int64_t id);
    // Copies up to `amount` bytes from byte `offset` (0-based) into `buffer` and returns
    // how many were copied (fewer at the end of the value).
    std::uint64_t read(std::int64_t id, std::uint64_t offset, void* buffer, std::uint64_t amount);
    // Removes every LOB of `table` (used when the table is dropped).
    void dropTable(std::string_view table);
    // Installs triggers that remove a row's LOB when the row is deleted or the
    // column set to another value.
    void installTriggers(std::string_view table, std::string_view column);

private:
    sqlite3* db_;
    Link& link_;
};

} // namespace standin
