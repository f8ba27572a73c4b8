// An owned byte buffer that is allocated once and never zero-filled, so a
// large file or BLOB costs one allocation and one pass over its pages. A large
// buffer is mapped on its own, aligned and advised for transparent huge
// pages, so touching it costs one fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace rtl {

namespace detail {
// Frees heap memory, or unmaps `mapped` bytes.
struct BytesRelease {
    std::size_t mapped = 0;
    void operator()(std::byte* p) const noexcept;
};
} // namespace detail

// Move-only. data() is null exactly when size() is 0.
class Bytes {
public:
    // Buffers from this size on are mapped for huge pages.
    static constexpr std::size_t LargeSize = std::size_t(2) << 20;

    Bytes() = default;
    // An uninitialised buffer of `size` bytes (none for 0); std::bad_alloc when the
    // memory cannot be had.
    static Bytes allocate(std::size_t size);
    Bytes(Bytes&& other) noexcept
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    Bytes& operator=(Bytes&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    std::byte* data() noexcept { return data_.get(); }
    const std::byte* data() const noexcept { return data_.get(); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    // Keeps the first `size` bytes (size <= size()); used when a read ends early.
    void truncate(std::size_t size) noexcept {
        if (size < size_)
            size_ = size;
        if (size_ == 0)
            data_.reset();
    }

private:
    using Release = detail::BytesRelease;
    Bytes(std::unique_ptr<std::byte[], Release> data, std::size_t size)
        : data_(std::move(data)), size_(size) {}

    std::unique_ptr<std::byte[], Release> data_;
    std::size_t size_ = 0;
};

} // namespace rtl
