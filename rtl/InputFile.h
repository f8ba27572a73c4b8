// A regular file open for reading, piece by piece or whole. Opening refuses
// anything but a regular file before it is opened, so naming a FIFO, a socket
// or a device never blocks or acts on it; every failure raises EFOpenError
// "ファイル <full path> は開けません。 <reason> ".
#pragma once

#include "rtl/Bytes.h"
#include "rtl/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace rtl {

class InputFile {
public:
    // `path` is absolute or relative to the current folder.
    explicit InputFile(const std::string& path);

    const std::string& fullPath() const noexcept { return fullPath_; }
    // The size the file had when it was opened (/proc files say 0 and hold more).
    std::uint64_t size() const noexcept { return size_; }

    // Copies up to into.size() bytes from byte `offset`; fewer only where the file ends.
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> into) const;
    // Everything from the start to the end, however the size has changed since the
    // open, in one buffer allocated at the size and not initialised before the read.
    Bytes readAll() const;

private:
    std::string fullPath_;
    FileDescriptor fd_;
    std::uint64_t size_ = 0;
};

} // namespace rtl
