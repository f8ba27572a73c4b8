// A page-aligned byte buffer, as the program's own large buffers are, so that a
// test takes the client library's direct transfer paths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <span>

class AlignedBytes {
public:
    static constexpr std::align_val_t Alignment{4096};

    explicit AlignedBytes(std::size_t size)
        : size_(size), data_(static_cast<unsigned char*>(::operator new(size, Alignment))) {}
    // A copy of `bytes` in aligned memory.
    static AlignedBytes copyOf(std::span<const unsigned char> bytes) {
        AlignedBytes copy(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.data());
        return copy;
    }

    unsigned char* data() noexcept { return data_.get(); }
    const unsigned char* data() const noexcept { return data_.get(); }
    std::size_t size() const noexcept { return size_; }
    std::span<unsigned char> span() noexcept { return {data(), size_}; }
    std::span<const unsigned char> span() const noexcept { return {data(), size_}; }

private:
    struct Free {
        void operator()(unsigned char* p) const noexcept { ::operator delete(p, Alignment); }
    };
    std::size_t size_;
    std::unique_ptr<unsigned char, Free> data_;
};
