// The sizes at which the stand-in moves a large value differently, each named
// once for this side of the client boundary: when transfers go past the page
// cache, and how much moves between two checks of the session's link.
#pragma once

#include <cstdint>

namespace standin::storage {

// From this size a transfer goes past the page cache (DirectIo.h); smaller ones
// go through it, where it is cheap. The program streams a file from the same
// size, so what arrives in pieces is written past the cache (why the two
// start together is said in rtl/LargeValues.h).
inline constexpr std::uint64_t DirectFrom = std::uint64_t(8) << 20;

// The most written to a value file between two link checks, so a lost session
// stops a long store soon.
inline constexpr std::uint64_t WriteBetweenLinkChecks = std::uint64_t(32) << 20;

// The most read from a value file between two link checks.
inline constexpr std::uint64_t ReadBetweenLinkChecks = std::uint64_t(64) << 20;

} // namespace standin::storage
