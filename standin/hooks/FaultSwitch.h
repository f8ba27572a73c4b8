// The fault switch: a test hook that makes the N-th client call (or chunk
// written, LOB read, or storage call) answer with a chosen fault, so that a
// test can sweep one fault over every point of a journey. Off unless armed;
// one per copy of the stand-in's code.
#pragma once

#include "ociapi/OciDefs.h"

#include <cstdint>

namespace standin::hooks {

// The answers the switch can give. The numbers are the test hook's.
enum class Fault : int {
    None = 0,
    // The link breaks: the call fails with ORA-03113, later calls on every
    // session with ORA-03114. Counts client calls and chunks written.
    LostSession = 1,
    // The LOB segment cannot grow (ORA-01691). Counts chunks written.
    DiskFull = 2,
    // From the N-th LOB read on, reads answer OCI_NEED_DATA with part of the
    // bytes, the rest coming with OCI_NEXT_PIECE (or a new read). Counts LOB reads.
    ReadInPieces = 3,
    // From the N-th LOB read on, reads succeed with byte_amt below what was
    // asked. Counts LOB reads.
    ReadShort = 4,
    // The call does its work and returns OCI_SUCCESS_WITH_INFO with a warning
    // record instead of OCI_SUCCESS. Counts client calls.
    Warning = 5,
    // The N-th storage call fails and the others succeed. Storage calls are
    // the stand-in's own file calls: SQLite's (open, read, write, sync, lock,
    // through the fault VFS) and the LOB files' (see FileCalls.h).
    StorageFailsOnce = 6,
    // From the N-th storage call on every one fails: a disk that stays bad.
    StorageFailsFromThen = 7,
    // The N-th read of stored bytes (SQLite's or a LOB file's) fails. Counts reads.
    ReadFailsOnce = 8,
    // From the N-th read on every read fails.
    ReadsFailFromThen = 9,
};

// What a storage call does, for the faults that strike only reads.
enum class StorageCall { Open, Read, Write, Sync, Lock, Other };

// Breaks every open session's link; the switch calls it when a lost session
// is due, since sessions live in a layer above it.
using SessionBreaker = void (*)() noexcept;

// Arms `fault` at its `n`-th point (1-based) from now; None or n == 0 disarms.
// Re-arming forgets the previous fault and any read being answered in pieces.
void arm(Fault fault, unsigned long n, SessionBreaker breaker) noexcept;
// Whether the armed fault's point has been reached since it was armed.
bool struck() noexcept;

// At the start of every client call that reports through an error handle:
// throws ORA-03113 when a lost session is due; returns whether a warning is
// due for this call.
bool beforeCall();
// Before each chunk of LOB bytes is written: throws ORA-01691 or ORA-03113 when due.
void beforeChunkWrite();
// Before each storage call: counts it when a storage fault is armed and answers
// whether it fails (the caller then fails it as the disk would). Never throws.
bool storageCallFails(StorageCall call) noexcept;

// How one OCILobRead2 call answers: copy `amount` bytes from byte `offset`
// (0-based), then return OCI_NEED_DATA when `moreToCome`, else OCI_SUCCESS.
struct LobRead {
    std::uint64_t offset;
    std::uint64_t amount;
    bool moreToCome;
};
// Plans a read on `locator`, whose value is `length` bytes long, from the
// call's `piece`, 0-based `offset`, byte amount `asked` (0: as much as the
// buffer holds) and buffer length `bufferLength`. Unarmed, a read is the call's own, in one piece;
// OCI_NEXT_PIECE continues a read answered with OCI_NEED_DATA. Throws
// ORA-24801 for any other piece.
LobRead planLobRead(const void* locator, ub1 piece, std::uint64_t offset, std::uint64_t asked,
                    std::uint64_t bufferLength, std::uint64_t length);

} // namespace standin::hooks
