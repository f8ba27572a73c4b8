// The files that hold BLOB bytes: one immutable file per LOB value in a
// folder beside the schema file, named by the value's id. Ids are never
// reused, so a file name always means the same bytes; a file is written and
// made durable before any row refers to it, and removed only after no
// committed row does.
#pragma once

#include "base/FileDescriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace standin::storage {

// A LOB value open for reading. Once open it reads the same bytes even when
// the value is deleted meanwhile.
class LobFile {
public:
    // The value `id` in `dir`; null when there is no such file. Any other failure to
    // open it throws ORA-01115: an unreadable value is not a missing one.
    static std::shared_ptr<const LobFile> open(const std::string& dir, std::int64_t id);

    std::int64_t id() const noexcept { return id_; }
    std::uint64_t length() const noexcept { return length_; }
    // Copies up to `amount` bytes from byte `offset` into `buffer`; returns how many
    // (fewer only at the end). `between` runs before each piece (a lost session stops
    // a long read). Throws ORA-01115 on an I/O error.
    std::uint64_t read(std::uint64_t offset, void* buffer, std::uint64_t amount,
                       const std::function<void()>& between) const;

private:
    LobFile(std::int64_t id, base::FileDescriptor fd, std::uint64_t length)
        : id_(id), fd_(std::move(fd)), length_(length) {}
    std::int64_t id_;
    base::FileDescriptor fd_;
    std::uint64_t length_;
};

// A LOB value written but not yet committed: its file is removed when the
// object is destroyed unless keep() was called. It holds a lock on its file
// so that the orphan sweep of another session leaves it alone.
class StagedLob {
public:
    StagedLob(std::string path, std::int64_t id, base::FileDescriptor fd)
        : path_(std::move(path)), id_(id), fd_(std::move(fd)) {}
    StagedLob(StagedLob&&) noexcept = default;
    StagedLob& operator=(StagedLob&&) noexcept;
    StagedLob(const StagedLob&) = delete;
    StagedLob& operator=(const StagedLob&) = delete;
    ~StagedLob();

    std::int64_t id() const noexcept { return id_; }
    // The value's length, once all of it is written.
    std::uint64_t size() const noexcept { return size_; }
    void setSize(std::uint64_t size) noexcept { size_ = size; }
    const std::string& path() const noexcept { return path_; }
    // Open for writing while staged.
    int fd() const noexcept { return fd_.get(); }
    // The row referring to the value is committed: the file stays.
    void keep() noexcept;

private:
    void discard() noexcept;
    std::string path_;
    std::int64_t id_ = 0;
    base::FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

// "<schema file without .db>.lobs", the folder of a schema's LOB files.
std::string lobFolderOf(const std::string& schemaPath);
// The path of value `id` in `dir`.
std::string lobPathOf(const std::string& dir, std::int64_t id);
// The id a file name in the folder stands for, or 0 for any other name.
std::int64_t lobIdOfName(const char* name) noexcept;

// Creates the folder unless present and makes its entry durable; throws ORA-01114 when it cannot.
void ensureLobFolder(const std::string& dir);
// A new value: a never used id above `floor` and its file, created empty and locked. The last id
// handed out is kept in "<dir>/last-id" under a file lock; a file that already has the id (the
// counter fell back after a power cut) makes it try the next one.
StagedLob createLob(const std::string& dir, std::int64_t floor);
// Makes the folder's entries durable (after a file was created in it).
void syncLobFolder(const std::string& dir);

// The error for a failed write: ORA-01691 when the disk is full, else ORA-01114.
[[noreturn]] void throwWriteError(int error, const std::string& path);

// Tries to lock the file for removal: true (and the file removed) when no session
// holds it staged; `stillWanted` decides, with the lock held, whether to keep it.
bool removeUnlessHeld(const std::string& path, const std::function<bool()>& stillWanted);

} // namespace standin::storage
