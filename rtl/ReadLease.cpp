// The kernel tells a lease holder of a break with a signal, SIGIO unless
// F_SETSIG names another, whose default action ends the process. One handler
// gives up the broken lease on the spot (the breaker waits until then) and
// nothing else: that the lease is gone is how the holder learns of the break.
#include "rtl/ReadLease.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <utility>

namespace rtl {

namespace {

// The descriptors holding a lease, plus one (0 is a free slot): the handler
// releases only these, never a descriptor that was closed and reused.
constinit std::array<std::atomic<int>, 32> leased{};

void onBreak(int, siginfo_t* info, void*) {
    // Only the kernel's notices carry a descriptor (a kill() from a program has no si_fd).
    if (info == nullptr || info->si_code <= 0)
        return;
    const int saved = errno;
    for (const std::atomic<int>& slot : leased)
        if (slot.load(std::memory_order_acquire) == info->si_fd + 1) {
            ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
            break;
        }
    errno = saved;
}

// Installs onBreak for SIGIO once, unless another part of the process handles
// SIGIO itself: a lease we could not give up at once would make a writer wait
// for the kernel's lease-break time.
bool breaksAreHandled() {
    static const bool handled = [] {
        struct sigaction old {};
        if (::sigaction(SIGIO, nullptr, &old) != 0)
            return false;
        if ((old.sa_flags & SA_SIGINFO) != 0 ||
            (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN))
            return false;
        struct sigaction action {};
        action.sa_sigaction = &onBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGIO, &action, nullptr) == 0;
    }();
    return handled;
}

std::atomic<int>* claimSlot(int fd) noexcept {
    for (std::atomic<int>& slot : leased) {
        int free = 0;
        if (slot.compare_exchange_strong(free, fd + 1, std::memory_order_acq_rel))
            return &slot;
    }
    return nullptr;
}

void freeSlot(int fd) noexcept {
    for (std::atomic<int>& slot : leased) {
        int taken = fd + 1;
        if (slot.compare_exchange_strong(taken, 0, std::memory_order_acq_rel))
            return;
    }
}

} // namespace

ReadLease::ReadLease(int fd) noexcept {
    if (fd < 0 || !breaksAreHandled())
        return;
    // Registered before the lease exists, so that no break finds it unknown.
    if (claimSlot(fd) == nullptr)
        return;
    // A named signal (even SIGIO itself) makes the kernel say which descriptor.
    if (::fcntl(fd, F_SETSIG, SIGIO) == 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        fd_ = fd;
        outcome_ = Outcome::Held;
        return;
    }
    if (errno == EAGAIN)
        outcome_ = Outcome::OpenForWriting;
    freeSlot(fd);
}

ReadLease::ReadLease(ReadLease&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), outcome_(other.outcome_) {}

ReadLease& ReadLease::operator=(ReadLease&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        outcome_ = other.outcome_;
    }
    return *this;
}

bool ReadLease::broken() const noexcept {
    if (fd_ < 0)
        return false;
    const int lease = ::fcntl(fd_, F_GETLEASE);
    if (lease == F_RDLCK)
        return false;
    // A break pending (its signal merged with another's) is given up here too.
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    return true;
}

void ReadLease::release() noexcept {
    if (fd_ < 0)
        return;
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    freeSlot(fd_);
    fd_ = -1;
}

} // namespace rtl
