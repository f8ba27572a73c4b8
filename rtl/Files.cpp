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
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        failOpen(fullPath, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        failOpen(fullPath, errno);
    if (S_ISDIR(info.st_mode))
        failOpen(fullPath, EISDIR);
    if (!S_ISREG(info.st_mode))
        failOpen(fullPath, EINVAL);

    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0)
        return {};
    Bytes data = Bytes::allocate(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.get(), data.data() + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failOpen(fullPath, errno);
        }
        if (n == 0)
            break; // the file shrank while we read it
        done += static_cast<std::size_t>(n);
    }
    data.truncate(done);
    return data;
}

} // namespace rtl
