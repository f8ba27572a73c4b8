// BLOB values of a schema: a BLOB column holds a LOB id; the stand-in's own
// table ownLobs lists the committed values, and each value's bytes live in a file of its own (see
// LobFiles.h). A store writes and syncs the file before the row's transaction
// takes the write lock, so the lock is held only for the short row change, and
// the bulk bytes are written once (never through the write-ahead log).
#pragma once

#include "standin/storage/Link.h"
#include "standin/storage/LobFiles.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace standin::storage {

class LobStore {
public:
    static constexpr std::uint64_t MaxLength = 0x7FFFFFFF; // 2^31 - 1, LONG RAW's limit

    // Creates the stand-in's LOB tables and their index in a schema file unless present.
    static void prepareSchema(sqlite3* db);

    // `link` is checked between chunks so that a lost session stops a long transfer.
    LobStore(sqlite3* db, Link& link);

    const std::string& folder() const noexcept { return dir_; }

    // Writes `size` bytes from `data` (read in place) into a new value's file and makes
    // it durable; no transaction is needed or opened. The value exists for readers only
    // once add() is committed; until then destroying the result removes it.
    // ORA-24801 beyond MaxLength; ORA-01691 when the disk is full, ORA-01114 on another
    // write error; ORA-03113/03114 when the link is lost meanwhile.
    StagedLob stage(const void* data, std::uint64_t size);
    // A value handed over in pieces: each call of the source gives the next one, until
    // the piece marked last (which may be empty). The same errors as above, and
    // whatever the source throws; either way nothing is left of the value.
    struct Piece {
        const void* data = nullptr;
        std::uint64_t size = 0;
        bool last = true;
    };
    StagedLob stage(const std::function<Piece()>& next);
    // Registers a staged value for table `table`, inside the caller's transaction.
    void add(const StagedLob& lob, std::string_view table);

    // The value `id`, open for reading; ORA-22922 when it is gone.
    std::shared_ptr<const LobFile> open(std::int64_t id);
    // The byte length of value `id`; ORA-22922 when it is gone.
    std::uint64_t length(std::int64_t id);
    // Copies up to `amount` bytes from byte `offset` (0-based) of `file` into `buffer` and
    // returns how many were copied (fewer at the end of the value).
    std::uint64_t read(const LobFile& file, std::uint64_t offset, void* buffer,
                       std::uint64_t amount);
    std::uint64_t read(std::int64_t id, std::uint64_t offset, void* buffer, std::uint64_t amount) {
        return read(*open(id), offset, buffer, amount);
    }

    // Forgets every value of `table` (used when the table is dropped), inside the
    // caller's transaction; the files go at the next collect() after the commit.
    void dropTable(std::string_view table);
    // Installs the trigger that forgets a row's value when the row is deleted, inside the
    // caller's transaction; a trigger the column already has stays as it is.
    static void installDeleteTrigger(sqlite3* db, std::string_view table, std::string_view column);

    // After a commit: removes the files of values no committed row refers to any more.
    // Outside a transaction only; failures are left for the next call.
    void collect() noexcept;
    // Removes files that no committed value has and no session is staging (left by a
    // process that died mid-store, or by a commit that failed). A file goes only when
    // the database positively answers that no committed row names it: on a failed
    // read the sweep stops and keeps the rest. Outside a transaction only.
    void sweepOrphans() noexcept;

private:
    // The single place every chunk write passes: a lost link (and an injected
    // failure) stops the store here, before `size` bytes at `offset` are written.
    void beforeChunkWrite(std::uint64_t offset, std::uint64_t size);
    // Writes `size` bytes from `data` at byte `offset` of the value's file.
    void writeAt(const StagedLob& lob, const void* data, std::uint64_t size, std::uint64_t offset);

    sqlite3* db_;
    Link& link_;
    std::string dir_;
};

} // namespace standin::storage
