// Whole-file reads and current-folder paths on POSIX calls, so that the read
// fills one buffer of the file's size and the failure reason is errno's text.
#include "rtl/Files.h"

#include "rtl/Exception.h"
#include "rtl/Platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rtl {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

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

// Reads until `size` bytes are in or the file ends; returns how many came.
std::size_t readUpTo(int fd, std::byte* buffer, std::size_t size, const std::string& fullPath) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failOpen(fullPath, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// `head` followed by whatever the file still holds after it.
Bytes readRest(int fd, Bytes head, const std::string& fullPath) {
    std::vector<std::byte> tail(64 * 1024);
    std::size_t tailSize = 0;
    for (;;) {
        tailSize += readUpTo(fd, tail.data() + tailSize, tail.size() - tailSize, fullPath);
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

} // namespace

std::string currentFolder() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        if (errno != ERANGE)
            throw Exception(std::string("現在のフォルダを取得できません。 ") +
                            std::strerror(errno));
        buffer.resize(buffer.size() * 2);
    }
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder + platform::pathSeparator + name;
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == platform::pathSeparator)
        return path;
    return joinPath(currentFolder(), path);
}

Bytes readWholeFile(const std::string& path) {
    const std::string fullPath = absolutePath(path);
    if (path.empty())
        failOpen(fullPath, ENOENT);
    // The kind is checked before opening, so that naming a FIFO, a socket or
    // a device never opens it (an open can block or have side effects there);
    // O_NONBLOCK keeps a swap between the check and the open from blocking,
    // and the second check on the open descriptor refuses what was swapped in.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        failOpen(fullPath, errno);
    requireRegularFile(fullPath, info);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        failOpen(fullPath, errno);
    if (::fstat(fd.get(), &info) != 0)
        failOpen(fullPath, errno);
    requireRegularFile(fullPath, info);

    Bytes data = Bytes::allocate(static_cast<std::size_t>(info.st_size));
    const std::size_t done = readUpTo(fd.get(), data.data(), data.size(), fullPath);
    if (done < data.size()) {
        data.truncate(done); // the file shrank while we read it
        return data;
    }
    // A file may hold more than its size says: /proc files report 0.
    return readRest(fd.get(), std::move(data), fullPath);
}

} // namespace rtl
