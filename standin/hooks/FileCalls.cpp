// LOB file calls routed past the fault switch.
#include "standin/hooks/FileCalls.h"

#include "standin/hooks/FaultSwitch.h"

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
    return failed(StorageCall::Open) ? -1 : ::open(path, flags, mode);
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
    return failed(StorageCall::Read) ? -1 : ::pread(fd, buffer, size, offset);
}

ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return failed(StorageCall::Write) ? -1 : ::pwrite(fd, data, size, offset);
}

int ftruncate(int fd, off_t size) {
    return failed(StorageCall::Write) ? -1 : ::ftruncate(fd, size);
}

int fsync(int fd) {
    return failed(StorageCall::Sync) ? -1 : ::fsync(fd);
}

int fdatasync(int fd) {
    return failed(StorageCall::Sync) ? -1 : ::fdatasync(fd);
}

int mkdir(const char* path, mode_t mode) {
    return failed(StorageCall::Write) ? -1 : ::mkdir(path, mode);
}

int unlink(const char* path) {
    return failed(StorageCall::Write) ? -1 : ::unlink(path);
}

int flock(int fd, int operation) {
    if ((operation & LOCK_UN) == 0 && failed(StorageCall::Lock))
        return -1;
    return ::flock(fd, operation);
}

} // namespace standin::hooks
