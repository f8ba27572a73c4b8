// The fault switch's state: which fault, at which point, and a read being
// answered in pieces. Calls ask it under one mutex; while nothing is armed a
// call pays one atomic load.
#include "standin/hooks/FaultSwitch.h"

#include "standin/common/Errors.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace standin::hooks {

namespace {

// Pieces of a read answered in pieces: a third of the value, at most 1 MiB,
// so that even a small value comes in several.
constexpr std::uint64_t MaxPiece = 1u << 20;

struct State {
    Fault fault = Fault::None;
    unsigned long due = 0;
    SessionBreaker breaker = nullptr;
    unsigned long seen = 0;
    bool struck = false;
    // A read answered with OCI_NEED_DATA that OCI_NEXT_PIECE continues.
    const void* polled = nullptr;
    std::uint64_t pollAt = 0;
    std::uint64_t pollLeft = 0;
    std::uint64_t piece = 0;

    // Counts one point; true when it is the one the fault is armed at.
    bool reached() {
        if (struck || ++seen != due)
            return false;
        struck = true;
        return true;
    }
};

std::mutex stateMutex;
std::atomic<Fault> armed{Fault::None};

State& state() {
    static State s;
    return s;
}

[[noreturn]] void loseSessions() {
    if (state().breaker)
        state().breaker();
    throw common::OraError(common::errc::EndOfChannel);
}

} // namespace

void arm(Fault fault, unsigned long n, SessionBreaker breaker) noexcept {
    std::lock_guard lock(stateMutex);
    if (n == 0)
        fault = Fault::None;
    state() = State{fault, n, breaker};
    armed.store(fault);
}

bool struck() noexcept {
    std::lock_guard lock(stateMutex);
    return state().struck;
}

bool beforeCall() {
    const Fault fault = armed.load(std::memory_order_relaxed);
    if (fault != Fault::LostSession && fault != Fault::Warning)
        return false;
    std::lock_guard lock(stateMutex);
    if (!state().reached())
        return false;
    if (fault == Fault::Warning)
        return true;
    loseSessions();
}

void beforeChunkWrite() {
    const Fault fault = armed.load(std::memory_order_relaxed);
    if (fault != Fault::LostSession && fault != Fault::DiskFull)
        return;
    std::lock_guard lock(stateMutex);
    if (!state().reached())
        return;
    if (fault == Fault::LostSession)
        loseSessions();
    throw common::OraError(
        common::errc::LobSegmentFull,
        "unable to extend lob segment SYSTEM.SYS_LOB0000073412C00004$$ by 1024 in "
        "tablespace SYSTEM");
}

bool storageCallFails(StorageCall call) noexcept {
    const Fault fault = armed.load(std::memory_order_relaxed);
    const bool anyCall = fault == Fault::StorageFailsOnce || fault == Fault::StorageFailsFromThen;
    const bool readCall = (fault == Fault::ReadFailsOnce || fault == Fault::ReadsFailFromThen) &&
                          call == StorageCall::Read;
    if (!anyCall && !readCall)
        return false;
    std::lock_guard lock(stateMutex);
    State& s = state();
    if (s.struck)
        return fault == Fault::StorageFailsFromThen || fault == Fault::ReadsFailFromThen;
    return s.reached();
}

LobRead planLobRead(const void* locator, ub1 piece, std::uint64_t offset, std::uint64_t asked,
                    std::uint64_t bufferLength, std::uint64_t length) {
    const std::uint64_t wanted = asked == 0 ? bufferLength : std::min(asked, bufferLength);
    std::lock_guard lock(stateMutex);
    State& s = state();
    if (piece == OCI_NEXT_PIECE && s.polled == locator && locator) {
        const std::uint64_t n = std::min({bufferLength, s.piece, s.pollLeft});
        const LobRead read{s.pollAt, n, s.pollLeft > n};
        s.pollAt += n;
        s.pollLeft -= n;
        if (!read.moreToCome)
            s.polled = nullptr;
        return read;
    }
    if (piece != OCI_ONE_PIECE)
        throw common::OraError(common::errc::InvalidLobAmount);
    if (s.polled == locator)
        s.polled = nullptr; // a new read ends the one in pieces
    const LobRead whole{offset, wanted, false};
    if (s.fault != Fault::ReadInPieces && s.fault != Fault::ReadShort)
        return whole;
    if (!s.struck && !s.reached())
        return whole;
    const std::uint64_t available = offset < length ? std::min(wanted, length - offset) : 0;
    if (available <= 1)
        return whole;
    if (s.fault == Fault::ReadShort)
        return {offset, (available + 1) / 2, false};
    const std::uint64_t n = std::min({MaxPiece, (available + 2) / 3, bufferLength});
    s.polled = locator;
    s.piece = n;
    s.pollAt = offset + n;
    s.pollLeft = available - n;
    return {offset, n, true};
}

} // namespace standin::hooks
