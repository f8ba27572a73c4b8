// A regular file open for reading, piece by piece or whole, that is refused
// while another program has it open for writing and fails any read once it
// has changed. Opening refuses anything but a regular file before it is
// opened; every failure raises EFOpenError "ファイル <full path> は開けません。 <reason> ".
#pragma once

#include "base/FileDescriptor.h"
#include "rtl/Bytes.h"
#include "rtl/ReadLease.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <sys/types.h>

namespace rtl {

class InputFile {
public:
    // `path` is absolute or relative to the current folder. Refused when another
    // program has the file open for writing, where the kernel can tell (a read
    // lease, see ReadLease.h); held, the lease keeps any writer from starting
    // unseen until the end has been read.
    explicit InputFile(const std::string& path);

    const std::string& fullPath() const noexcept { return fullPath_; }
    // The size the file had when it was opened (/proc files say 0 and hold more).
    std::uint64_t size() const noexcept { return size_; }

    // Copies up to into.size() bytes from byte `offset`; fewer only where the file
    // ends, and a read that reaches the end gives the lease up. Fails, before a
    // read from the start and after every read, when the file is not as it was
    // opened: opened for writing by another program, another size, modification or
    // change time, or the path naming another file or none.
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> into);
    // Everything from the start to the end, checked as readAt() checks, in one
    // buffer allocated at the size and not initialised before the read.
    Bytes readAll();

    // Test hook: runs after each read from any file, before its check, with the
    // full path and the offset the read reached, so that a test can change the
    // file as another program would. Empty to remove.
    using ReadObserver = std::function<void(const std::string& fullPath, std::uint64_t reached)>;
    static void setReadObserver(ReadObserver observer);

private:
    // What identifies the file's content: it changes with any write.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
    };
    std::size_t readRaw(std::uint64_t offset, std::span<std::byte> into) const;
    // Raises EFOpenError when the file has changed since it was opened.
    void requireUnchanged() const;

    std::string fullPath_;
    base::FileDescriptor fd_;
    ReadLease lease_; // declared after fd_: released before it closes
    Stamp opened_;
    std::uint64_t size_ = 0;
};

} // namespace rtl
