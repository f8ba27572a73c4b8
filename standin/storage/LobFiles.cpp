// LOB value files on POSIX calls: exclusive creation, flock for staging,
// pread for reads (a large one past the page cache, see DirectIo.h). The
// calls that touch the disk go through the fault switch's file calls, so that
// a test can fail each in turn.
#include "standin/storage/LobFiles.h"

#include "standin/common/Errors.h"
#include "standin/hooks/FileCalls.h"
#include "standin/storage/DirectIo.h"
#include "standin/storage/TransferSizes.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace standin::storage {

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

} // namespace

std::shared_ptr<const LobFile> LobFile::open(const std::string& dir, std::int64_t id) {
    const std::string path = lobPathOf(dir, id);
    base::FileDescriptor fd(hooks::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd && errno == ENOENT)
        return nullptr;
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0)
        throw common::OraError(common::errc::ReadError, "IO error reading block from file " + path +
                                                            " (" + reason(errno) + ")");
    return std::shared_ptr<const LobFile>(
        new LobFile(id, std::move(fd), static_cast<std::uint64_t>(st.st_size)));
}

std::uint64_t LobFile::read(std::uint64_t offset, void* buffer, std::uint64_t amount,
                            const std::function<void()>& between) const {
    if (offset >= length_)
        return 0;
    amount = std::min(amount, length_ - offset);
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t direct = directPart(buffer, offset, amount);
    const base::FileDescriptor directFd =
        direct ? openDirectReader(fd_.get()) : base::FileDescriptor();
    if (!directFd)
        direct = 0;
    std::uint64_t done = 0;
    while (done < amount) {
        between();
        const bool directly = done < direct;
        const std::uint64_t want =
            std::min(ReadBetweenLinkChecks, (directly ? direct : amount) - done);
        const ssize_t n = hooks::pread(directly ? directFd.get() : fd_.get(), out + done, want,
                                       off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (directly && n < 0 && errno == EINVAL) { // refused direct: read through the cache
            direct = 0;
            continue;
        }
        if (n <= 0) // the file is immutable: ending early means it was damaged
            throw common::OraError(common::errc::ReadError,
                                   "IO error reading block from file (LOB " + std::to_string(id_) +
                                       "): " + reason(n < 0 ? errno : EIO));
        done += static_cast<std::uint64_t>(n);
        if (directly && std::uint64_t(n) < want)
            direct = 0; // cut short: the rest through the cache
    }
    return done;
}

StagedLob& StagedLob::operator=(StagedLob&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        id_ = other.id_;
        fd_ = std::move(other.fd_);
        size_ = other.size_;
    }
    return *this;
}

StagedLob::~StagedLob() {
    discard();
}

void StagedLob::keep() noexcept {
    fd_ = base::FileDescriptor(); // closing releases the lock
}

void StagedLob::discard() noexcept {
    if (fd_) {
        hooks::unlink(path_.c_str());
        fd_ = base::FileDescriptor();
    }
}

std::string lobFolderOf(const std::string& schemaPath) {
    const std::string_view suffix = ".db";
    if (schemaPath.size() > suffix.size() && schemaPath.ends_with(suffix))
        return schemaPath.substr(0, schemaPath.size() - suffix.size()) + ".lobs";
    return schemaPath + ".lobs";
}

std::string lobPathOf(const std::string& dir, std::int64_t id) {
    return dir + "/" + std::to_string(id);
}

std::int64_t lobIdOfName(const char* name) noexcept {
    const char* end = name + std::strlen(name);
    std::int64_t id = 0;
    const auto [p, ec] = std::from_chars(name, end, id);
    return ec == std::errc() && p == end && id > 0 && name[0] != '0' ? id : 0;
}

void syncLobFolder(const std::string& dir) {
    base::FileDescriptor fd(hooks::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || hooks::fsync(fd.get()) != 0)
        throwWriteError(errno, dir);
}

void ensureLobFolder(const std::string& dir) {
    if (hooks::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throwWriteError(errno, dir);
    // The parent is synced whether the folder is new or not: when the sync after an earlier
    // mkdir failed, the folder's entry may still not be durable, and a power cut would take the
    // values stored in it since. A sync with nothing to write costs tens of microseconds.
    const auto slash = dir.rfind('/');
    syncLobFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash));
}

namespace {

// Hands out the id after the last one recorded in "<dir>/last-id" (at least floor + 1).
std::int64_t nextId(const std::string& dir, std::int64_t floor) {
    const std::string path = dir + "/last-id";
    base::FileDescriptor fd(hooks::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd)
        throwWriteError(errno, path);
    while (hooks::flock(fd.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            throwWriteError(errno, path);
    char text[32] = {};
    // An unreadable counter must not fall back to the floor: that could hand out an
    // id a removed value had, and a file name would no longer mean one value.
    const ssize_t n = hooks::pread(fd.get(), text, sizeof text - 1, 0);
    if (n < 0)
        throw common::OraError(common::errc::ReadError, "IO error reading block from file " + path +
                                                            " (" + reason(errno) + ")");
    std::int64_t last = 0;
    if (n > 0)
        std::from_chars(text, text + n, last);
    const std::int64_t id = std::max(last, floor) + 1;
    const std::string next = std::to_string(id);
    if (hooks::pwrite(fd.get(), next.data(), next.size(), 0) != ssize_t(next.size()) ||
        hooks::ftruncate(fd.get(), off_t(next.size())) != 0)
        throwWriteError(errno, path);
    return id; // closing the descriptor releases the lock
}

} // namespace

StagedLob createLob(const std::string& dir, std::int64_t floor) {
    for (;;) {
        const std::int64_t id = nextId(dir, floor);
        floor = id;
        const std::string path = lobPathOf(dir, id);
        base::FileDescriptor fd(
            hooks::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            throwWriteError(errno, path);
        }
        // An orphan sweep may have taken the new file between open and lock: then it is
        // gone from the folder, and another id is tried.
        while (hooks::flock(fd.get(), LOCK_EX) != 0)
            if (errno != EINTR)
                throwWriteError(errno, path);
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            throwWriteError(errno, path);
        if (st.st_nlink == 0)
            continue;
        return StagedLob(path, id, std::move(fd));
    }
}

void throwWriteError(int error, const std::string& path) {
    if (error == ENOSPC || error == EDQUOT)
        throw common::OraError(common::errc::LobSegmentFull,
                               "unable to extend lob segment " + path + " (" + reason(error) + ")");
    throw common::OraError(common::errc::WriteError,
                           "IO error writing block to file " + path + " (" + reason(error) + ")");
}

bool removeUnlessHeld(const std::string& path, const std::function<bool()>& stillWanted) {
    base::FileDescriptor fd(hooks::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd || hooks::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0 || stillWanted())
        return false;
    return hooks::unlink(path.c_str()) == 0;
}

} // namespace standin::storage
