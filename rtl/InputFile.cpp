// Positional reads on one descriptor, so that a file can be read again from
// its start and the failure reason is errno's text.
#include "rtl/InputFile.h"

#include "rtl/Exception.h"
#include "rtl/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rtl {

namespace {

[[noreturn]] void failOpen(const std::string& fullPath, int error) {
    throw EFOpenError("ファイル " + fullPath + " は開けません。 " + std::strerror(error) + " ");
}

// Only regular files are read: a FIFO, a socket or a device has no end to
// read to, and opening one can block or act on the device.
void requireRegularFile(const std::string& fullPath, const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        failOpen(fullPath, EISDIR);
    if (!S_ISREG(info.st_mode))
        failOpen(fullPath, EINVAL);
}

} // namespace

InputFile::InputFile(const std::string& path) : fullPath_(absolutePath(path)) {
    if (path.empty())
        failOpen(fullPath_, ENOENT);
    // The kind is checked before opening; O_NONBLOCK keeps a swap between the check
    // and the open from blocking, and the second check on the open descriptor
    // refuses what was swapped in.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        failOpen(fullPath_, errno);
    requireRegularFile(fullPath_, info);
    fd_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd_.get() < 0)
        failOpen(fullPath_, errno);
    if (::fstat(fd_.get(), &info) != 0)
        failOpen(fullPath_, errno);
    requireRegularFile(fullPath_, info);
    size_ = static_cast<std::uint64_t>(info.st_size);
}

std::size_t InputFile::readAt(std::uint64_t offset, std::span<std::byte> into) const {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n =
            ::pread(fd_.get(), into.data() + done, into.size() - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failOpen(fullPath_, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Bytes InputFile::readAll() const {
    Bytes head = Bytes::allocate(static_cast<std::size_t>(size_));
    const std::size_t done = readAt(0, {head.data(), head.size()});
    if (done < head.size()) {
        head.truncate(done); // the file shrank since it was opened
        return head;
    }
    // A file may hold more than its size says: /proc files report 0.
    std::vector<std::byte> tail(64 * 1024);
    std::size_t tailSize = 0;
    for (;;) {
        tailSize += readAt(size_ + tailSize, std::span(tail).subspan(tailSize));
        if (tailSize < tail.size())
            break;
        tail.resize(tail.size() * 2);
    }
    if (tailSize == 0)
        return head;
    Bytes whole = Bytes::allocate(head.size() + tailSize);
    if (!head.empty())
        std::memcpy(whole.data(), head.data(), head.size());
    std::memcpy(whole.data() + head.size(), tail.data(), tailSize);
    return whole;
}

} // namespace rtl
