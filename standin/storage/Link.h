// The client's link to the server as the test hook can break it: shared by a
// server handle and the sessions begun through it.
#pragma once

#include "standin/storage/Wire.h"

#include <atomic>

namespace standin::storage {

// The client's link to the server. Once lost it stays lost: the first call that
// notices reports ORA-03113, every later one ORA-03114.
class Link {
public:
    bool lost() const noexcept { return state_.load() != Up; }
    void markLost() noexcept;
    // An orderly detach: later calls report ORA-03114.
    void markClosed() noexcept { state_.store(Reported); }
    // Throws ORA-03113 or ORA-03114 when lost; no effect otherwise.
    void check();
    // Its round trips and speed (Wire.h).
    Wire& wire() noexcept { return wire_; }

private:
    enum { Up, Lost, Reported };
    std::atomic<int> state_{Up};
    Wire wire_;
};

} // namespace standin::storage
