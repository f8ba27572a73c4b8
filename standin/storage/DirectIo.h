// Large value transfers that bypass the page cache. On the machines we run on,
// filling the cache with a value costs more than the disk does, and a value is
// written once and read back whole, so a cached copy buys nothing. What can go
// direct, and the switch, are base/DirectIo.h's; the caller moves the rest
// through the cache, and falls back to it wherever the file system refuses.
#pragma once

#include "base/FileDescriptor.h"
#include "standin/storage/TransferSizes.h"

#include <cstdint>

namespace standin::storage {

// How many of `size` bytes at `buffer`, starting at file offset `offset`, are to move
// directly: 0 below DirectFrom, else the whole blocks (base::wholeDirectBlocks).
std::uint64_t directPart(const void* buffer, std::uint64_t offset, std::uint64_t size) noexcept;

// A second descriptor on the file open as `fd`, reading directly; none when the file
// system cannot.
base::FileDescriptor openDirectReader(int fd) noexcept;

} // namespace standin::storage
