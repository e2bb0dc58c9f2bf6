#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// Big inputs make big tables and big texts, and a first touch of each 4 KiB page of fresh
// memory costs a page fault: on virtual machines many microseconds each, 5.5 ms for 2 MiB
// of them where a whole 2 MiB huge page took 0.12 ms. Large memory is therefore backed by
// transparent huge pages, which Linux faults in 2 MiB at a time. Elsewhere, or where the
// kernel declines, it works the same in small pages.

// From this size on, a list's memory is made of huge pages. A list of 1 MiB then takes a
// whole 2 MiB page, and faults it in for a twentieth of what its own 256 small pages would
// cost. Smaller lists stay with malloc, which serves them from memory it keeps when the
// conversions before were of a like size: a huge page of fresh memory for those made a
// conversion of 10,000 log options half as slow again.
constexpr std::size_t huge_page_threshold = std::size_t{1} << 20;

// On Linux, memory of whole huge pages, mapped for the caller alone: aligned to 2 MiB and
// rounded up to a multiple of it, and advised before anything is written to it. Memory
// from malloc would start after its header, in a page malloc has already written, so its
// first and last 2 MiB would still be faulted in 4 KiB at a time; and as malloc keeps
// freed memory for its next requests or hands it back in pieces, the lists of every
// conversion would lie partly in fresh small pages. Elsewhere, and in builds with
// AddressSanitizer (which checks only the memory it hands out), it is operator new's.
// Throws std::bad_alloc when no memory is left.
void* allocate_huge_pages(std::size_t bytes);
void deallocate_huge_pages(void* data, std::size_t bytes) noexcept;

// Whether a text will take all of the capacity reserved for it, or at most that.
enum class SizeKnown { Exactly, AsUpperBound };

// Reserves capacity in text and, when it is large, advises huge pages for it and faults in
// the small pages at its start, and at its end when the text will reach it.
void reserve_large(std::string& text, std::size_t capacity, SizeKnown size);

// An allocator for containers that may grow large: std::allocator for small lists, whole
// huge pages for large ones.
template <typename T> struct LargeAllocator
{
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "operator new, which serves large lists off Linux, aligns to max_align_t");

    using value_type = T;

    LargeAllocator() noexcept = default;
    template <typename U> explicit LargeAllocator(const LargeAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n < huge_from) {
            return std::allocator<T>{}.allocate(n);
        }
        if (n > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>{})) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(allocate_huge_pages(n * sizeof(T)));
    }

    void deallocate(T* data, std::size_t n) noexcept
    {
        if (n < huge_from) {
            std::allocator<T>{}.deallocate(data, n);
        } else {
            deallocate_huge_pages(data, n * sizeof(T));
        }
    }

    template <typename U> friend bool operator==(const LargeAllocator& /*a*/, const LargeAllocator<U>& /*b*/) noexcept
    {
        return true;
    }

private:
    // The first count of entries that takes huge pages; never 0, which is not memory.
    static constexpr std::size_t huge_from = sizeof(T) < huge_page_threshold ? huge_page_threshold / sizeof(T) : 1;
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

// How far ahead of a pass over a long text its bytes are asked for. The text of a big
// command does not fit in the caches, and on the shared virtual machines measured the
// processor often did not fetch a stream ahead on its own: the pass that removes line
// continuations ran a third as fast over 64 MiB as over 1 MiB until it asked for the text
// 2 KiB ahead, and then as fast.
constexpr std::size_t stream_ahead = 2048;

// For a pass that walks text, at pos (within it): asks for the byte stream_ahead further
// on, or for the end of the text.
inline void prefetch_ahead(std::string_view text, std::size_t pos) noexcept
{
    prefetch(text.data() + (text.size() - pos > stream_ahead ? pos + stream_ahead : text.size()));
}

// A list that may grow large, such as the ports of a generated command.
template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace conversion
