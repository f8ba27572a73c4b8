// Owner of a handle from dlopen: closed on destruction unless released.
#pragma once

#include <dlfcn.h>

namespace ora {

class DlHandle {
public:
    DlHandle() = default;
    explicit DlHandle(void* handle) noexcept : handle_(handle) {}
    DlHandle(DlHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    DlHandle& operator=(DlHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    DlHandle(const DlHandle&) = delete;
    DlHandle& operator=(const DlHandle&) = delete;
    ~DlHandle() { reset(); }

    void* get() const noexcept { return handle_; }
    // Gives up ownership: the library stays loaded.
    void* release() noexcept {
        void* h = handle_;
        handle_ = nullptr;
        return h;
    }
    void reset() noexcept {
        if (handle_)
            ::dlclose(handle_);
        handle_ = nullptr;
    }

private:
    void* handle_ = nullptr;
};

} // namespace ora
