// The log is a plain list guarded by a mutex: it is on only in tests, where
// its cost does not matter; off, each door pays one relaxed atomic load.
#include "standin/hooks/WriteLog.h"

#include "standin/hooks/FaultVfs.h"

#include <atomic>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace standin::hooks {

namespace {

struct Entry {
    WriteOp op;
    std::string path;
    std::uint64_t offset;
    std::uint64_t size;
    std::vector<unsigned char> data;
    RecordedWrite view{};
};

std::atomic<bool> recording{false};
std::mutex logMutex;
// Never destroyed: a client's exit handlers may still write after static destructors.
std::vector<Entry>& entries() {
    static auto* const log = new std::vector<Entry>;
    return *log;
}

} // namespace

void recordWrites(bool on) noexcept {
    std::lock_guard lock(logMutex);
    if (on)
        entries().clear();
    recording.store(on);
    watchSqliteFolderSyncs(on);
}

bool recordingWrites() noexcept {
    return recording.load(std::memory_order_relaxed);
}

std::size_t recordedWriteCount() noexcept {
    std::lock_guard lock(logMutex);
    return entries().size();
}

const RecordedWrite* recordedWrite(std::size_t i) noexcept {
    std::lock_guard lock(logMutex);
    if (i >= entries().size())
        return nullptr;
    Entry& e = entries()[i];
    e.view = {static_cast<int>(e.op), e.path.c_str(), e.offset, e.size,
              e.data.empty() ? nullptr : e.data.data()};
    return &e.view;
}

void noteWrite(WriteOp op, const char* path, std::uint64_t offset, std::uint64_t size,
               const void* data) noexcept {
    if (!recordingWrites() || path == nullptr)
        return;
    try {
        std::lock_guard lock(logMutex);
        const auto* bytes = static_cast<const unsigned char*>(data);
        entries().push_back({op, path, offset, size,
                             bytes ? std::vector<unsigned char>(bytes, bytes + size)
                                   : std::vector<unsigned char>()});
    } catch (...) {
        // Out of memory: the test sees a log that ends early and fails on what it misses.
    }
}

void noteWriteOn(WriteOp op, int fd, std::uint64_t offset, std::uint64_t size,
                 const void* data) noexcept {
    if (!recordingWrites())
        return;
    char path[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = '\0';
    struct stat st {};
    if (op == WriteOp::Sync && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        op = WriteOp::SyncFolder;
    noteWrite(op, path, offset, size, data);
}

} // namespace standin::hooks
