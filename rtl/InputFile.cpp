// Positional reads on one descriptor, so that a file can be read again from
// its start and the failure reason is errno's text. Every read is followed by
// a look at the file, so that bytes of two versions never pass for one file.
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

InputFile::ReadObserver& readObserver() {
    static InputFile::ReadObserver observer;
    return observer;
}

[[noreturn]] void failOpen(const std::string& fullPath, const std::string& reason) {
    throw EFOpenError("ファイル " + fullPath + " は開けません。 " + reason + " ");
}

[[noreturn]] void failOpen(const std::string& fullPath, int error) {
    failOpen(fullPath, std::strerror(error));
}

// Only regular files are read: a FIFO, a socket or a device has no end to
// read to, and opening one can block or act on the device.
void requireRegularFile(const std::string& fullPath, const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        failOpen(fullPath, EISDIR);
    if (!S_ISREG(info.st_mode))
        failOpen(fullPath, EINVAL);
}

bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

const char* const openForWriting = "別のプログラムがこのファイルを書き込み用に開いています。";

} // namespace

void InputFile::setReadObserver(ReadObserver observer) {
    readObserver() = std::move(observer);
}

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
    fd_ = base::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    // EWOULDBLOCK: another program holds a write lease (a file server's, say).
    if (fd_.get() < 0)
        failOpen(fullPath_, errno == EWOULDBLOCK
                                ? std::string("別のプログラムがこのファイルを使用しています。")
                                : std::string(std::strerror(errno)));
    if (::fstat(fd_.get(), &info) != 0)
        failOpen(fullPath_, errno);
    requireRegularFile(fullPath_, info);
    // Leased before the stamp is taken: a write before the lease shows in the stamp,
    // one after it breaks the lease.
    lease_ = ReadLease(fd_.get());
    if (lease_.outcome() == ReadLease::Outcome::OpenForWriting)
        failOpen(fullPath_, openForWriting);
    if (::fstat(fd_.get(), &info) != 0)
        failOpen(fullPath_, errno);
    opened_ = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    size_ = static_cast<std::uint64_t>(info.st_size);
}

// The most telling reason first: what the file's stamp shows, then the lease.
void InputFile::requireUnchanged() const {
    // Renamed away, removed or replaced: the path no longer names what was read.
    struct stat named {};
    if (::stat(fullPath_.c_str(), &named) != 0 || named.st_dev != opened_.device ||
        named.st_ino != opened_.inode)
        failOpen(fullPath_, "読み込みの間にファイルが移動、削除または置き換えられました。");
    struct stat now {};
    if (::fstat(fd_.get(), &now) != 0)
        failOpen(fullPath_, errno);
    if (now.st_size != opened_.size)
        failOpen(fullPath_, "読み込みの間にファイルの大きさが " + std::to_string(opened_.size) +
                                " バイトから " + std::to_string(now.st_size) +
                                " バイトに変わりました。");
    if (!(now.st_mtim == opened_.modified) || !(now.st_ctim == opened_.changed))
        failOpen(fullPath_, "読み込みの間にファイルが変更されました。");
    // Opened for writing, perhaps not yet written: what the stamp cannot show.
    if (lease_.broken())
        failOpen(fullPath_, "読み込みの間に別のプログラムがこのファイルを書き込み用に開きました。");
}

std::size_t InputFile::readAt(std::uint64_t offset, std::span<std::byte> into) {
    if (offset == 0)
        requireUnchanged();
    const std::size_t done = readRaw(offset, into);
    if (readObserver())
        readObserver()(fullPath_, offset + done);
    requireUnchanged();
    // What was read is whole and checked: a later change cannot reach it.
    if (done < into.size())
        lease_.release();
    return done;
}

std::size_t InputFile::readRaw(std::uint64_t offset, std::span<std::byte> into) const {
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

Bytes InputFile::readAll() {
    Bytes head = Bytes::allocate(static_cast<std::size_t>(size_));
    const std::size_t done = readAt(0, {head.data(), head.size()});
    if (done < head.size()) {
        head.truncate(done); // the file shrank since it was opened (and failed the check)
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
