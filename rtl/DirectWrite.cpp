#include "rtl/DirectWrite.h"

#include "base/DirectIo.h"
#include "rtl/LargeValues.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace rtl {

// The stand-in has a loop of its own for its value files: its writes must pass its
// fault hooks, and the program's must not know the stand-in.
ssize_t writeDirect(int fd, const std::byte* data, std::size_t size, off_t offset) {
    const std::size_t whole =
        size < DirectFrom ? 0
                          : std::size_t(base::wholeDirectBlocks(data, std::uint64_t(offset), size));
    if (whole == 0 || !base::setDirect(fd, true))
        return 0;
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
    if (!base::setDirect(fd, false) && error == 0)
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
