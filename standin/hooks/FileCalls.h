// The POSIX calls of the LOB value files, where the fault switch can fail
// them: each behaves as its namesake, or fails with EIO (-1 and errno) when
// the switch says this storage call fails. Calls that only release (closing,
// unlocking) are not here: they never fail by injection. What changes the
// disk is noted in the write log (WriteLog.h).
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace standin::hooks {

int open(const char* path, int flags, mode_t mode = 0);
ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset);
ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset);
int ftruncate(int fd, off_t size);
int fsync(int fd);
int fdatasync(int fd);
int mkdir(const char* path, mode_t mode);
int unlink(const char* path);
// Taking a lock may fail; LOCK_UN always goes through.
int flock(int fd, int operation);

} // namespace standin::hooks
