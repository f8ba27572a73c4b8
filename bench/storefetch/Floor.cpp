// The floor of store and fetch: a plain read, write and one fdatasync.
#include "Floor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {

[[noreturn]] void fail(const char* what, const std::string& path) {
    throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(errno));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

void durableCopy(const std::string& from, const std::string& to) {
    const Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        fail("open", from);
    const Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    if (out.fd < 0)
        fail("create", to);
    // No larger than the file and not zero-filled: at 1 MiB, touching an 8 MiB buffer
    // cost more than the copy itself.
    struct stat info {};
    if (::fstat(in.fd, &info) != 0)
        fail("stat", from);
    const std::size_t size =
        std::clamp<std::size_t>(std::size_t(info.st_size), 4096, std::size_t(8) << 20);
    const std::unique_ptr<char[]> buffer(new char[size]);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.get(), size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("read", from);
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.get() + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                fail("write", to);
            done += w;
        }
    }
    if (::fdatasync(out.fd) != 0)
        fail("fdatasync", to);
}

} // namespace bench
