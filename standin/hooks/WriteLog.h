// The write log: a test hook that records, in order, every change the
// stand-in makes to its files on disk (database files through the fault VFS,
// LOB value files through the file calls) and every sync, so that a test can
// build the states a power cut at any point would leave. Off unless on;
// recording costs one atomic load per call while off.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin::hooks {

// What a recorded call did. The numbers are the test hook's.
enum class WriteOp : int {
    Create = 1,     // a new, empty file at `path`
    Write = 2,      // `size` bytes (`data`) at byte `offset` of `path`
    Truncate = 3,   // `path` cut or extended to `size` bytes
    Sync = 4,       // `path`'s bytes made durable (fsync, fdatasync, SQLite's xSync)
    SyncFolder = 5, // the entries of the folder `path` made durable
    Remove = 6,     // the entry `path` removed
    MakeFolder = 7, // a new, empty folder at `path`
};

// One recorded call, as the test reads it: valid until recording starts again.
struct RecordedWrite {
    int op;
    const char* path; // absolute
    std::uint64_t offset;
    std::uint64_t size;
    const unsigned char* data; // Write only
};

// Starts recording afresh (forgetting what was recorded) or stops.
void recordWrites(bool on) noexcept;
bool recordingWrites() noexcept;
std::size_t recordedWriteCount() noexcept;
// The `i`-th call recorded (0-based); null past the end.
const RecordedWrite* recordedWrite(std::size_t i) noexcept;

// Called by the doors after a call succeeded; no-ops while not recording.
void noteWrite(WriteOp op, const char* path, std::uint64_t offset = 0, std::uint64_t size = 0,
               const void* data = nullptr) noexcept;
// The same for a call on a descriptor: its path as the system names it, and
// Sync of a folder's descriptor noted as SyncFolder.
void noteWriteOn(WriteOp op, int fd, std::uint64_t offset = 0, std::uint64_t size = 0,
                 const void* data = nullptr) noexcept;

} // namespace standin::hooks
