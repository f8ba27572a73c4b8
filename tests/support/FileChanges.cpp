#include "tests/support/FileChanges.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

bool writeAt(int fd, off_t offset, std::size_t size) {
    const std::vector<char> block(size, '\x5A');
    return ::pwrite(fd, block.data(), block.size(), offset) == ssize_t(block.size());
}

} // namespace

bool changeFile(const QString& path, FileChange change) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return false;
    const off_t size = info.st_size;
    const std::size_t block = std::size_t(std::clamp<off_t>(size / 4, 1, 64 * 1024));
    switch (change) {
    case FileChange::OpenForWriting: {
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        return fd >= 0 && ::close(fd) == 0;
    }
    case FileChange::Truncate:
        return ::truncate(name.constData(), size / 2) == 0;
    case FileChange::Append: {
        const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const bool ok = fd >= 0 && writeAt(fd, size, block);
        return fd >= 0 && ::close(fd) == 0 && ok;
    }
    case FileChange::RewriteInPlace: {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        const bool ok = fd >= 0 && writeAt(fd, 0, block) && writeAt(fd, size / 2, block);
        return fd >= 0 && ::close(fd) == 0 && ok;
    }
    case FileChange::Replace: {
        const QByteArray other = name + ".new";
        QFile file(QFile::decodeName(other));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'R')) != size)
            return false;
        file.close();
        return ::rename(other.constData(), name.constData()) == 0;
    }
    case FileChange::Remove:
        return ::unlink(name.constData()) == 0;
    }
    return false;
}

bool backdate(const QString& path) {
    struct timespec times[2]{};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 24 * 60 * 60;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace testsupport
