// Writing a large buffer to a new file past the page cache; why, and from
// which size, is said in rtl/LargeValues.h.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace rtl {

// Writes the leading whole blocks of `data` (`size` bytes) to `fd` from file offset
// `offset` (a multiple of the block size), past the page cache, and returns how many
// bytes it wrote: 0 when the buffer is smaller than DirectFrom or unaligned or the
// file system has no direct writes, fewer than the whole blocks when one was refused
// or cut short. The file position is left after them; the caller writes the rest
// the usual way, from there, and syncs the file: only a sync makes either part
// durable. -1 with errno on a write error.
ssize_t writeDirect(int fd, const std::byte* data, std::size_t size, off_t offset = 0);

} // namespace rtl
