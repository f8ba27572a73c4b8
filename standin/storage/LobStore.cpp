// LOB bookkeeping in the schema file and the value files beside it. A store
// writes the caller's buffer straight into the value's file, a large one past
// the page cache (DirectIo.h), and syncs it once at the end. (Starting the
// write-back chunk by chunk made every write wait on it: several times slower.)
#include "standin/storage/LobStore.h"

#include "base/DirectIo.h"
#include "standin/common/OwnNames.h"
#include "standin/common/Sqlite.h"
#include "standin/hooks/FaultSwitch.h"
#include "standin/hooks/FileCalls.h"
#include "standin/storage/DirectIo.h"
#include "standin/storage/TransferSizes.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace standin::storage {

namespace {

std::string schemaPathOf(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    return name ? name : "";
}

// Built per call: no static strings, since exit handlers may commit after static destructors.
std::string lobs() {
    return std::string(common::ownLobs.sql);
}
std::string gone() {
    return std::string(common::ownGoneLobs.sql);
}

std::string triggerName(std::string_view prefix, std::string_view table, std::string_view column) {
    std::string name(prefix);
    name.append(table).append(1, common::ownTriggerSeparator).append(column);
    return common::quoted(name);
}

} // namespace

void LobStore::prepareSchema(sqlite3* db) {
    const std::string text = "CREATE TABLE IF NOT EXISTS " + lobs() +
                             "(id INTEGER PRIMARY KEY, table_name TEXT NOT NULL,"
                             " length INTEGER NOT NULL);"
                             "CREATE INDEX IF NOT EXISTS " +
                             std::string(common::ownLobsByTable.sql) + " ON " + lobs() +
                             "(table_name);"
                             "CREATE TABLE IF NOT EXISTS " +
                             gone() + "(id INTEGER PRIMARY KEY);";
    common::exec(db, text.c_str());
}

LobStore::LobStore(sqlite3* db, Link& link)
    : db_(db), link_(link), dir_(lobFolderOf(schemaPathOf(db))) {}

void LobStore::beforeChunkWrite(std::uint64_t, std::uint64_t) {
    hooks::beforeChunkWrite();
    link_.check();
}

StagedLob LobStore::stage(const void* data, std::uint64_t size) {
    return stage([&] { return Piece{data, size, true}; });
}

StagedLob LobStore::stage(const std::function<Piece()>& next) {
    link_.check();
    ensureLobFolder(dir_);
    std::int64_t floor = 0;
    {
        common::Stmt last =
            common::prepare(db_, "SELECT max(ifnull((SELECT max(id) FROM " + lobs() +
                                     "), 0), ifnull((SELECT max(id) FROM " + gone() + "), 0))");
        if (common::nextRow(last.get()))
            floor = sqlite3_column_int64(last.get(), 0);
    }
    StagedLob lob = createLob(dir_, floor);
    std::uint64_t size = 0;
    for (bool last = false; !last;) {
        const Piece piece = next();
        if (piece.size > MaxLength - size)
            throw common::OraError(common::errc::InvalidLobAmount);
        writeAt(lob, piece.data, piece.size, size);
        size += piece.size;
        last = piece.last;
    }
    lob.setSize(size);
    link_.check();
    // One sync makes both the directly written blocks and the cached ones durable.
    if (hooks::fdatasync(lob.fd()) != 0)
        throwWriteError(errno, lob.path());
    syncLobFolder(dir_);
    return lob;
}

void LobStore::writeAt(const StagedLob& lob, const void* data, std::uint64_t size,
                       std::uint64_t offset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    const int fd = lob.fd();
    const std::uint64_t end = offset + size;
    std::uint64_t direct = offset + directPart(data, offset, size);
    if (direct > offset && !base::setDirect(fd, true))
        direct = offset;
    for (std::uint64_t at = offset; at < end;) {
        const std::uint64_t n = std::min(WriteBetweenLinkChecks, (at < direct ? direct : end) - at);
        beforeChunkWrite(at, n);
        const ssize_t w = hooks::pwrite(fd, bytes + (at - offset), n, off_t(at));
        if (w < 0 && errno == EINTR)
            continue;
        if (at < direct && ((w < 0 && errno == EINVAL) || (w >= 0 && std::uint64_t(w) < n))) {
            // Refused or cut short direct: the rest goes through the cache.
            direct = offset;
            if (!base::setDirect(fd, false))
                throwWriteError(errno, lob.path());
            if (w < 0)
                continue;
        }
        if (w <= 0)
            throwWriteError(w < 0 ? errno : ENOSPC, lob.path());
        at += std::uint64_t(w);
        if (at == direct && !base::setDirect(fd, false))
            throwWriteError(errno, lob.path());
    }
}

void LobStore::add(const StagedLob& lob, std::string_view table) {
    common::Stmt add =
        common::prepare(db_, "INSERT INTO " + lobs() + "(id, table_name, length) VALUES(?, ?, ?)");
    sqlite3_bind_int64(add.get(), 1, lob.id());
    sqlite3_bind_text(add.get(), 2, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    sqlite3_bind_int64(add.get(), 3, static_cast<sqlite3_int64>(lob.size()));
    common::run(db_, add.get());
}

std::shared_ptr<const LobFile> LobStore::open(std::int64_t id) {
    link_.check();
    std::shared_ptr<const LobFile> file = id > 0 ? LobFile::open(dir_, id) : nullptr;
    if (!file)
        throw common::OraError(common::errc::NonexistentLob);
    return file;
}

std::uint64_t LobStore::length(std::int64_t id) {
    return open(id)->length();
}

std::uint64_t LobStore::read(const LobFile& file, std::uint64_t offset, void* buffer,
                             std::uint64_t amount) {
    return file.read(offset, buffer, amount, [this] { link_.check(); });
}

void LobStore::dropTable(std::string_view table) {
    for (const std::string& text : {"INSERT OR IGNORE INTO " + gone() + "(id) SELECT id FROM " +
                                        lobs() + " WHERE table_name = ?",
                                    "DELETE FROM " + lobs() + " WHERE table_name = ?"}) {
        common::Stmt s = common::prepare(db_, text);
        sqlite3_bind_text(s.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
        common::run(db_, s.get());
    }
}

void LobStore::installDeleteTrigger(sqlite3* db, std::string_view table, std::string_view column) {
    const std::string t = common::quoted(table), c = common::quoted(column);
    const std::string text =
        "CREATE TRIGGER IF NOT EXISTS " + triggerName(common::ownLobDeleteTrigger, table, column) +
        " AFTER DELETE ON " + t + " WHEN old." + c + " IS NOT NULL BEGIN INSERT OR IGNORE INTO " +
        gone() + "(id) SELECT id FROM " + lobs() + " WHERE id = old." + c + "; DELETE FROM " +
        lobs() + " WHERE id = old." + c + "; END;";
    common::exec(db, text.c_str());
}

void LobStore::collect() noexcept {
    try {
        std::vector<std::int64_t> ids;
        {
            common::Stmt s = common::prepare(db_, "SELECT id FROM " + gone());
            while (common::nextRow(s.get()))
                ids.push_back(sqlite3_column_int64(s.get(), 0));
        }
        if (ids.empty())
            return;
        for (std::int64_t id : ids)
            hooks::unlink(lobPathOf(dir_, id).c_str());
        // Forgetting the ids may wait for no other writer: what stays is removed next time.
        sqlite3_busy_timeout(db_, 0);
        common::WriteTransaction transaction(db_);
        common::Stmt forget = common::prepare(db_, "DELETE FROM " + gone() + " WHERE id = ?");
        for (std::int64_t id : ids) {
            sqlite3_bind_int64(forget.get(), 1, id);
            common::run(db_, forget.get());
            sqlite3_reset(forget.get());
        }
        transaction.commit();
    } catch (...) {
        // Left for the next call; the transaction rolled back on the way out.
    }
    sqlite3_busy_timeout(db_, common::BusyTimeoutMs);
}

void LobStore::sweepOrphans() noexcept {
    try {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(dir_.c_str()), ::closedir);
        if (!dir)
            return;
        common::Stmt known = common::prepare(db_, "SELECT 1 FROM " + lobs() + " WHERE id = ?");
        // Whether a committed row names the value; a failed read throws, and the sweep
        // stops keeping every file it has not yet proved unreferenced.
        auto committed = [&](std::int64_t id) {
            sqlite3_reset(known.get());
            sqlite3_bind_int64(known.get(), 1, id);
            return common::nextRow(known.get());
        };
        std::vector<std::int64_t> candidates;
        while (const dirent* entry = ::readdir(dir.get()))
            if (const std::int64_t id = lobIdOfName(entry->d_name); id && !committed(id))
                candidates.push_back(id);
        // Asked again with the file locked: a stager keeps its lock until its commit is done.
        for (std::int64_t id : candidates)
            removeUnlessHeld(lobPathOf(dir_, id), [&] { return committed(id); });
    } catch (...) {
    }
}

} // namespace standin::storage
