// Allocation of byte buffers: the heap for small ones, an anonymous mapping
// advised for transparent huge pages for large ones.
#include "rtl/Bytes.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace rtl {

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

} // namespace

void detail::BytesRelease::operator()(std::byte* p) const noexcept {
    if (mapped)
        ::munmap(p, mapped);
    else
        delete[] p;
}

Bytes Bytes::allocate(std::size_t size) {
    if (size == 0)
        return {};
    if (size < LargeSize)
        return Bytes(std::unique_ptr<std::byte[], Release>(new std::byte[size]), size);
    // Map one huge page more than needed and trim, so the buffer starts on a huge page.
    const std::size_t length = roundUp(size, HugePage);
    if (length < size || length + HugePage < length)
        throw std::bad_alloc();
    void* raw = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<std::byte*>(raw);
    const std::size_t lead =
        (HugePage - reinterpret_cast<std::uintptr_t>(start) % HugePage) % HugePage;
    if (lead)
        ::munmap(start, lead);
    if (HugePage - lead)
        ::munmap(start + lead + length, HugePage - lead);
    // Advice only: without huge pages the buffer still works, with small pages.
    ::madvise(start + lead, length, MADV_HUGEPAGE);
    return Bytes(std::unique_ptr<std::byte[], Release>(start + lead, Release{length}), size);
}

} // namespace rtl
