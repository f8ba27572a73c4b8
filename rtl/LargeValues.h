// The sizes at which the program moves a large value differently, each named
// once for this side of the client boundary: when a file stops being read
// whole, how much of a value is held at a time, and how writes go to disk.
#pragma once

#include <cstdint>

namespace rtl {

// From this size a value's whole blocks are written past the page cache: on the
// machines we run on, filling the cache costs more than the disk does, and a
// file we write whole is not read back by us. Below it the cache is cheap.
inline constexpr std::uint64_t DirectFrom = std::uint64_t(8) << 20;

// From this size a file is not read whole but streamed to the client in pieces
// while the statement runs. It starts where direct writes start because below
// that a value costs little memory and is written through the cache in one
// write either way, so reading it whole is cheapest; from there a value is
// written past the cache, which takes whole blocks from aligned buffers, and
// the pieces are exactly that, so streaming keeps memory at one piece without
// losing the direct write.
inline constexpr std::uint64_t StreamFrom = DirectFrom;

// One piece of a streamed value held in memory: the buffer a file is read into
// for the client, and the one a BLOB goes through on its way to a file. Large
// enough to be written past the cache, small enough that a large value costs
// no more memory than this.
inline constexpr std::uint64_t StreamPiece = std::uint64_t(16) << 20;

// The most one direct write call is given.
inline constexpr std::uint64_t DirectWriteCall = std::uint64_t(64) << 20;

} // namespace rtl
