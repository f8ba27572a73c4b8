// Large value transfers that bypass the page cache. On the machines we run on,
// filling the cache with a value costs more than the disk does, and a value is
// written once and read back whole, so a cached copy buys nothing. Only whole
// blocks from a block-aligned buffer can go direct; the caller moves the rest
// through the cache, and falls back to it wherever the file system refuses.
#pragma once

#include "standin/storage/LobFiles.h"
#include "standin/storage/TransferSizes.h"

#include <cstdint>

namespace standin::storage {

// Direct transfers are whole multiples of this, at offsets and addresses aligned to it.
constexpr std::uint64_t DirectBlock = 4096;

// How many of `size` bytes at `buffer`, starting at file offset `offset`, can move
// directly: 0 or a multiple of DirectBlock.
std::uint64_t directPart(const void* buffer, std::uint64_t offset, std::uint64_t size) noexcept;

// Turns direct transfers on or off for `fd`; false where the file system has none.
bool setDirect(int fd, bool on) noexcept;

// A second descriptor on the file open as `fd`, reading directly; none when the file
// system cannot.
FileDescriptor openDirectReader(int fd) noexcept;

} // namespace standin::storage
