#include "standin/storage/DirectIo.h"

#include "base/DirectIo.h"

#include <fcntl.h>
#include <string>

namespace standin::storage {

std::uint64_t directPart(const void* buffer, std::uint64_t offset, std::uint64_t size) noexcept {
    return size < DirectFrom ? 0 : base::wholeDirectBlocks(buffer, offset, size);
}

base::FileDescriptor openDirectReader(int fd) noexcept {
    // Reopening through /proc reaches the same file even when it is unlinked meanwhile.
    // Not a fault point: failing here only means reading through the cache.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return base::FileDescriptor(::open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
}

} // namespace standin::storage
