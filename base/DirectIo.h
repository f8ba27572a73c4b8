// Transfers past the page cache (O_DIRECT). Only whole blocks from a
// block-aligned buffer at a block-aligned offset can go direct; the callers
// move the rest through the cache, and fall back to it wherever the file
// system refuses. When a transfer is worth it is each caller's own choice.
#pragma once

#include <cstdint>

namespace base {

// Direct transfers are whole multiples of this, at offsets and addresses aligned to it.
inline constexpr std::uint64_t DirectBlock = 4096;

// How many of `size` bytes at `buffer`, from file offset `offset`, can move directly:
// the whole blocks when buffer and offset are aligned, else 0.
std::uint64_t wholeDirectBlocks(const void* buffer, std::uint64_t offset,
                                std::uint64_t size) noexcept;

// Turns direct transfers on or off for `fd`; false (errno set) where the file system
// has none or the descriptor refuses.
bool setDirect(int fd, bool on) noexcept;

} // namespace base
