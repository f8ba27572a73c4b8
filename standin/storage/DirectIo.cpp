#include "standin/storage/DirectIo.h"

#include <fcntl.h>
#include <string>

namespace standin::storage {

std::uint64_t directPart(const void* buffer, std::uint64_t offset, std::uint64_t size) noexcept {
    if (size < DirectFrom || reinterpret_cast<std::uintptr_t>(buffer) % DirectBlock != 0 ||
        offset % DirectBlock != 0)
        return 0;
    return size / DirectBlock * DirectBlock;
}

bool setDirect(int fd, bool on) noexcept {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

FileDescriptor openDirectReader(int fd) noexcept {
    // Reopening through /proc reaches the same file even when it is unlinked meanwhile.
    // Not a fault point: failing here only means reading through the cache.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return FileDescriptor(::open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
}

} // namespace standin::storage
