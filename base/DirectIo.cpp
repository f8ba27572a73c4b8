#include "base/DirectIo.h"

#include <fcntl.h>

namespace base {

std::uint64_t wholeDirectBlocks(const void* buffer, std::uint64_t offset,
                                std::uint64_t size) noexcept {
    if (reinterpret_cast<std::uintptr_t>(buffer) % DirectBlock != 0 || offset % DirectBlock != 0)
        return 0;
    return size / DirectBlock * DirectBlock;
}

bool setDirect(int fd, bool on) noexcept {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

} // namespace base
