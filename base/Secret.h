// Wiping passwords from memory once they are no longer needed, so that a
// freed buffer or a core file does not keep them.
#pragma once

#include <string>

namespace base {

// Overwrites every byte of `secret` with zeros, in a way the compiler may not drop
// as a dead store (explicit_bzero). The size is kept; a later assignment reuses it.
void wipe(std::string& secret) noexcept;

// Wipes the string it watches when the scope ends, on every path out of it.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& secret) noexcept : secret_(secret) {}
    ~WipeOnExit() { wipe(secret_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& secret_;
};

} // namespace base
