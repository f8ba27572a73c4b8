// A read lease on an open file (fcntl F_SETLEASE, F_RDLCK): Linux's nearest
// to opening a file with no sharing. The kernel grants it only while no one
// has the file open for writing, and breaks it when someone opens it so; a
// broken lease is given up at once, so the other program never waits on us.
#pragma once

namespace rtl {

class ReadLease {
public:
    // What taking the lease found.
    enum class Outcome {
        Held,           // nobody had the file open for writing
        OpenForWriting, // someone has: the kernel refused the lease
        Unavailable,    // no lease here (a file of another owner, a file system
                        // without leases, no way to be told of a break)
    };

    ReadLease() = default;
    // Tries to lease `fd`, a regular file open read-only; the descriptor must
    // outlive the lease.
    explicit ReadLease(int fd) noexcept;
    ReadLease(ReadLease&& other) noexcept;
    ReadLease& operator=(ReadLease&& other) noexcept;
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;
    ~ReadLease() { release(); }

    Outcome outcome() const noexcept { return outcome_; }
    // Whether a lease was held and has since been broken: someone opened the
    // file for writing. Stays true once seen; false after release().
    bool broken() const noexcept;
    // Gives the lease up (a no-op when none is held).
    void release() noexcept;

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::Unavailable;
};

} // namespace rtl
