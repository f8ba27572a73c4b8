// LOB file calls routed past the fault switch, and noted in the write log
// when they change the disk.
#include "standin/hooks/FileCalls.h"

#include "standin/hooks/FaultSwitch.h"
#include "standin/hooks/WriteLog.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin::hooks {

namespace {

// True (errno set to EIO) when the switch fails this call.
bool failed(StorageCall call) noexcept {
    if (!storageCallFails(call))
        return false;
    errno = EIO;
    return true;
}

} // namespace

int open(const char* path, int flags, mode_t mode) {
    if (failed(StorageCall::Open))
        return -1;
    const bool creates = (flags & O_CREAT) != 0 && recordingWrites() && ::access(path, F_OK) != 0;
    const int fd = ::open(path, flags, mode);
    if (fd >= 0 && creates)
        noteWrite(WriteOp::Create, path);
    return fd;
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
    return failed(StorageCall::Read) ? -1 : ::pread(fd, buffer, size, offset);
}

ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    if (failed(StorageCall::Write))
        return -1;
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n > 0)
        noteWriteOn(WriteOp::Write, fd, std::uint64_t(offset), std::uint64_t(n), data);
    return n;
}

int ftruncate(int fd, off_t size) {
    if (failed(StorageCall::Write) || ::ftruncate(fd, size) != 0)
        return -1;
    noteWriteOn(WriteOp::Truncate, fd, 0, std::uint64_t(size));
    return 0;
}

int fsync(int fd) {
    if (failed(StorageCall::Sync) || ::fsync(fd) != 0)
        return -1;
    noteWriteOn(WriteOp::Sync, fd);
    return 0;
}

int fdatasync(int fd) {
    if (failed(StorageCall::Sync) || ::fdatasync(fd) != 0)
        return -1;
    noteWriteOn(WriteOp::Sync, fd);
    return 0;
}

int mkdir(const char* path, mode_t mode) {
    if (failed(StorageCall::Write) || ::mkdir(path, mode) != 0)
        return -1;
    noteWrite(WriteOp::MakeFolder, path);
    return 0;
}

int unlink(const char* path) {
    if (failed(StorageCall::Write) || ::unlink(path) != 0)
        return -1;
    noteWrite(WriteOp::Remove, path);
    return 0;
}

int flock(int fd, int operation) {
    if ((operation & LOCK_UN) == 0 && failed(StorageCall::Lock))
        return -1;
    return ::flock(fd, operation);
}

} // namespace standin::hooks
