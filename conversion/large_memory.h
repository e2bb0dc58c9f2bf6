#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace conversion {

// Big inputs make big tables and big texts, and a first touch of each 4 KiB page of fresh
// memory costs a page fault (on virtual machines, many microseconds each). Memory of a few
// megabytes and more is therefore asked to be backed by transparent huge pages, which
// Linux faults in 2 MiB at a time. Elsewhere, or where the kernel declines, this is a no-op.

// Advises the kernel to use huge pages for the whole 2 MiB pages inside [data, data + bytes).
// Call it before the memory is first written.
void advise_huge_pages(void* data, std::size_t bytes) noexcept;

// Reserves capacity in text and advises huge pages for it when it is large.
void reserve_large(std::string& text, std::size_t capacity);

// An allocator for containers that may grow large: std::allocator, plus the advice.
template <typename T> struct LargeAllocator
{
    using value_type = T;

    LargeAllocator() noexcept = default;
    template <typename U> explicit LargeAllocator(const LargeAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t n)
    {
        T* data = std::allocator<T>{}.allocate(n);
        advise_huge_pages(data, n * sizeof(T));
        return data;
    }

    void deallocate(T* data, std::size_t n) noexcept { std::allocator<T>{}.deallocate(data, n); }

    template <typename U> friend bool operator==(const LargeAllocator& /*a*/, const LargeAllocator<U>& /*b*/) noexcept
    {
        return true;
    }
};

// Asks for the cache line at address ahead of its use, where the compiler can; for loops
// that walk memory too big and too scattered for the processor to guess.
inline void prefetch(const void* address) noexcept
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}

// A list that may grow large, such as the ports of a generated command.
template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace conversion
