// The temporary file is unnamed (O_TMPFILE) where the file system offers it,
// so that nothing is left behind after a crash, and is given a name beside the
// target only when it is put in place; elsewhere it is named from the start.
// Either name is the target's with six random characters after a dot, as
// QSaveFile names it.
#include "rtl/OutputFile.h"

#include "rtl/DirectWrite.h"
#include "rtl/Exception.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

[[noreturn]] void failCreate(const std::string& path, const std::string& reason) {
    throw EFCreateError("ファイル \"" + path + "\" を作成できません。" + reason);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with its links followed, at most 127 deep (then `path` itself); a
// link's relative target is taken from the link's folder. The last target
// need not exist.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 127; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (n <= 0 || std::size_t(n) >= sizeof buffer)
            return current;
        const std::string target(buffer, std::size_t(n));
        current = target.front() == '/' ? target : folderOf(current) + "/" + target;
    }
    return path;
}

// `target` and a dot and six random letters or digits.
std::string temporaryName(const std::string& target) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        // No entropy yet (early boot): the clock still tells two attempts apart.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const auto seed = std::uint64_t(now.tv_nsec) ^ (std::uint64_t(::getpid()) << 32);
        for (std::size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 6));
    }
    std::string name = target + ".";
    for (const unsigned char r : random)
        name += letters[r % (sizeof letters - 1)];
    return name;
}

int openNamedTemporary(const std::string& target, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    if (path.empty())
        failCreate(path_, std::strerror(ENOENT));
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        failCreate(path_, "Filename refers to a directory");
    if (exists && ::access(path.c_str(), W_OK) != 0)
        failCreate(path_, std::strerror(errno));
    target_ = followLinks(path);
    // Until the target's own permissions are copied, nobody else may read it.
    const mode_t mode = exists ? 0600 : 0666;
    fd_ = base::FileDescriptor(
        ::open(folderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_.get() < 0)
        fd_ = base::FileDescriptor(openNamedTemporary(target_, mode, temporary_));
    if (fd_.get() < 0 && errno == EACCES) {
        temporary_.clear();
        inPlace_ = true;
        fd_ = base::FileDescriptor(
            ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    }
    if (fd_.get() < 0) {
        temporary_.clear();
        failCreate(path_, std::strerror(errno));
    }
    if (exists && !inPlace_)
        ::fchmod(fd_.get(), existing.st_mode & 0777); // as QSaveFile: a failure is no error
}

OutputFile::~OutputFile() {
    if (!done_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
}

void OutputFile::failWrite(int error) const {
    throw EWriteError("ファイル \"" + path_ + "\" に書き込めません。" + std::strerror(error));
}

void OutputFile::write(std::span<const std::byte> bytes) {
    const ssize_t direct = writeDirect(fd_.get(), bytes.data(), bytes.size(), off_t(written_));
    if (direct < 0)
        failWrite(errno);
    std::size_t done = std::size_t(direct);
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd_.get(), bytes.data() + done, bytes.size() - done, off_t(written_ + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failWrite(n < 0 ? errno : ENOSPC);
        done += std::size_t(n);
    }
    written_ += done;
}

void OutputFile::commit() {
    if (::fdatasync(fd_.get()) != 0)
        failWrite(errno);
    if (!inPlace_ && temporary_.empty()) {
        // Give the unnamed file its name beside the target: through /proc, or by
        // the descriptor itself where /proc is missing (that needs a privilege).
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        int error = 0;
        for (int attempt = 0; attempt < 16 && temporary_.empty(); ++attempt) {
            const std::string name = temporaryName(target_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                (errno == ENOENT &&
                 ::linkat(fd_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0))
                temporary_ = name;
            else if ((error = errno) != EEXIST)
                break;
        }
        if (temporary_.empty())
            failWrite(error);
    }
    if (!inPlace_ && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        failWrite(errno);
    done_ = true;
    fd_ = base::FileDescriptor();
}

} // namespace rtl
