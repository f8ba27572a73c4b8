// An owned byte buffer that is allocated once and never zero-filled, so a
// large file or BLOB costs one allocation and one pass over its pages.
#pragma once

#include <cstddef>
#include <memory>

namespace rtl {

// Move-only. data() is null exactly when size() is 0.
class Bytes {
public:
    Bytes() = default;
    // An uninitialised buffer of `size` bytes (none for 0).
    static Bytes allocate(std::size_t size) {
        return size == 0 ? Bytes() : Bytes(std::unique_ptr<std::byte[]>(new std::byte[size]), size);
    }
    Bytes(std::unique_ptr<std::byte[]> data, std::size_t size)
        : data_(size ? std::move(data) : nullptr), size_(data_ ? size : 0) {}
    Bytes(Bytes&& other) noexcept : data_(std::move(other.data_)), size_(other.size_) {
        other.size_ = 0;
    }
    Bytes& operator=(Bytes&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = other.size_;
        other.size_ = 0;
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
    std::unique_ptr<std::byte[]> data_;
    std::size_t size_ = 0;
};

} // namespace rtl
