// The wire between client and server as the stand-in plays it: it counts the
// server round trips of one attachment by Oracle's table (docs/oracle-client.md
// §19) and, when the environment asks for a slow link, makes each one take the
// time a real link would.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace standin::storage {

// The link the environment asks for: SELVANE_STANDIN_ROUND_TRIP_MS (each round trip
// takes that many milliseconds more) and SELVANE_STANDIN_BANDWIDTH_MBIT (the bytes a
// round trip carries pass at that many megabits a second). Unset, empty, zero or not a
// number: no delay of that kind.
struct LinkSpeed {
    double roundTripMs = 0;
    double bandwidthMbit = 0;

    // Read once, when first asked for.
    static const LinkSpeed& fromEnvironment();
    // `text` as a non-negative finite number, else 0.
    static double parse(const char* text) noexcept;
    // The time one round trip carrying `bytes` takes on this link, beyond the local work.
    std::chrono::nanoseconds roundTrip(std::uint64_t bytes) const noexcept;
    // The time `bytes` take to pass, without a round trip's latency.
    std::chrono::nanoseconds transfer(std::uint64_t bytes) const noexcept;
};

class Wire {
public:
    // One round trip carrying `bytes` either way: counted, and waited for as the link asks.
    void roundTrip(std::uint64_t bytes = 0) noexcept;
    // Bytes that travel within a round trip already counted (a value streamed to the
    // server during its execution, a row's LOB bytes prefetched with it).
    void carry(std::uint64_t bytes) noexcept;
    unsigned long roundTrips() const noexcept { return count_.load(); }
    // Round trips of every wire since the library was loaded.
    static unsigned long total() noexcept;

private:
    std::atomic<unsigned long> count_{0};
};

} // namespace standin::storage
