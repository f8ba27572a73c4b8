// While it lives, the calling thread lacks the given capabilities (they are
// per thread), so that a test run as root meets what other users meet: file
// permissions, or no leases on files of other owners. Given back at the end;
// a no-op for other users.
#pragma once

#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class WithoutCapabilities {
public:
    explicit WithoutCapabilities(std::initializer_list<unsigned> capabilities) {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (const unsigned capability : capabilities)
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutCapabilities() {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutCapabilities(const WithoutCapabilities&) = delete;
    WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

} // namespace testsupport
