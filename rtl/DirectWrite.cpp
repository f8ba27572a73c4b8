#include "rtl/DirectWrite.h"

#include "rtl/LargeValues.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace rtl {

namespace {

constexpr std::size_t Block = 4096; // size and alignment of a direct write

bool setDirect(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

} // namespace

ssize_t writeDirect(int fd, const std::byte* data, std::size_t size, off_t offset) {
    if (size < DirectFrom || reinterpret_cast<std::uintptr_t>(data) % Block != 0 ||
        offset % off_t(Block) != 0 || !setDirect(fd, true))
        return 0;
    const std::size_t whole = size / Block * Block;
    std::size_t done = 0;
    int error = 0;
    while (done < whole) {
        const std::size_t want = std::min(std::size_t(DirectWriteCall), whole - done);
        const ssize_t n = ::pwrite(fd, data + done, want, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EINVAL)
            error = errno;
        if (n > 0)
            done += std::size_t(n);
        if (n <= 0 || std::size_t(n) < want)
            break; // refused or cut short: the rest goes through the cache
    }
    // The rest is written through the cache; a descriptor left direct would refuse it.
    if (!setDirect(fd, false) && error == 0)
        error = errno;
    if (error != 0) {
        errno = error;
        return -1;
    }
    if (::lseek(fd, offset + off_t(done), SEEK_SET) < 0)
        return -1;
    return ssize_t(done);
}

} // namespace rtl
