// Round trips counted per wire and in total; the delays are slept, so a slow
// link shows in wall time exactly as the bench and the window see it.
#include "standin/storage/Wire.h"

#include <cmath>
#include <cstdlib>
#include <thread>

namespace standin::storage {

namespace {
std::atomic<unsigned long> everyWire{0};

void wait(std::chrono::nanoseconds delay) noexcept {
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
}
} // namespace

double LinkSpeed::parse(const char* text) noexcept {
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return *end == '\0' && std::isfinite(value) && value > 0 ? value : 0;
}

const LinkSpeed& LinkSpeed::fromEnvironment() {
    static const LinkSpeed speed{parse(std::getenv("SELVANE_STANDIN_ROUND_TRIP_MS")),
                                 parse(std::getenv("SELVANE_STANDIN_BANDWIDTH_MBIT"))};
    return speed;
}

std::chrono::nanoseconds LinkSpeed::transfer(std::uint64_t bytes) const noexcept {
    if (bandwidthMbit <= 0)
        return {};
    // Megabits a second: 8 / bandwidthMbit microseconds a byte.
    return std::chrono::nanoseconds(std::int64_t(double(bytes) * 8e3 / bandwidthMbit));
}

std::chrono::nanoseconds LinkSpeed::roundTrip(std::uint64_t bytes) const noexcept {
    return std::chrono::nanoseconds(std::int64_t(roundTripMs * 1e6)) + transfer(bytes);
}

void Wire::roundTrip(std::uint64_t bytes) noexcept {
    ++count_;
    ++everyWire;
    wait(LinkSpeed::fromEnvironment().roundTrip(bytes));
}

void Wire::carry(std::uint64_t bytes) noexcept {
    wait(LinkSpeed::fromEnvironment().transfer(bytes));
}

unsigned long Wire::total() noexcept {
    return everyWire.load();
}

} // namespace standin::storage
