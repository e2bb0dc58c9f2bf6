#include "large_memory.h"

#include <cstdint>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

// Large lists get a mapping of their own on Linux, except under AddressSanitizer, which
// checks only the memory it hands out itself.
#if defined(__SANITIZE_ADDRESS__)
#define CONVERSION_UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONVERSION_UNDER_ADDRESS_SANITIZER
#endif
#endif
#if defined(__linux__) && !defined(CONVERSION_UNDER_ADDRESS_SANITIZER)
#define CONVERSION_MAPS_HUGE_PAGES
#endif

namespace conversion {

namespace {

#ifdef __linux__
constexpr std::size_t huge_page = std::size_t{2} << 20;

// Below this the advice would cover no whole huge page, or too few to matter.
constexpr std::size_t advice_threshold = std::size_t{4} << 20;

constexpr std::size_t small_page = std::size_t{4} << 10;

// Rounding to a page boundary; page is a power of two.
std::size_t round_down(std::size_t value, std::size_t page) noexcept
{
    return value & ~(page - 1);
}

std::size_t round_up(std::size_t value, std::size_t page) noexcept
{
    return round_down(value + page - 1, page);
}
#endif

// Advises the kernel to use huge pages for the whole 2 MiB pages inside [data, data + bytes),
// and faults in the small pages before them, and those after them when written_to_end, for
// memory that is not yet written and that malloc owns.
void advise_huge_pages(void* data, std::size_t bytes, bool written_to_end) noexcept
{
#ifdef __linux__
    if (bytes < advice_threshold) {
        return;
    }
    // The whole huge pages inside, as offsets from data.
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t first = round_up(address, huge_page) - address;
    const std::size_t last = round_down(address + bytes, huge_page) - address;
    if (first < last) {
        // Advice only: when the kernel declines, the memory works the same in small pages.
        static_cast<void>(madvise(static_cast<char*>(data) + first, last - first, MADV_HUGEPAGE));
    }
#ifdef MADV_POPULATE_WRITE
    // The small pages before and after them, up to 2 MiB at each end, are about to be
    // written: faulting them in with one call each costs half of what a fault at every
    // first write does. Those after them are left alone when the text may end sooner, as
    // the reserve of a size estimated from above mostly does. Only pages wholly inside
    // [data, data + bytes) are asked for, and Linux before 5.14 declines.
    const std::size_t head = round_up(address, small_page) - address;
    const std::size_t tail = round_down(address + bytes, small_page) - address;
    if (head < first) {
        static_cast<void>(madvise(static_cast<char*>(data) + head, first - head, MADV_POPULATE_WRITE));
    }
    if (written_to_end && last < tail) {
        static_cast<void>(madvise(static_cast<char*>(data) + last, tail - last, MADV_POPULATE_WRITE));
    }
#endif
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
    static_cast<void>(written_to_end);
#endif
}

} // namespace

void* allocate_huge_pages(std::size_t bytes)
{
#ifdef CONVERSION_MAPS_HUGE_PAGES
    if (bytes > static_cast<std::size_t>(PTRDIFF_MAX) - 2 * huge_page) {
        throw std::bad_alloc();
    }
    // Maps one huge page more than needed, then hands back the parts before and after the
    // aligned run.
    const std::size_t size = round_up(bytes, huge_page);
    const std::size_t mapped = size + huge_page;
    void* const data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // The aligned run, as an offset from data.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t before = round_up(start, huge_page) - start;
    char* const aligned = static_cast<char*>(data) + before;
    if (before != 0) {
        munmap(data, before);
    }
    if (const std::size_t after = mapped - before - size; after != 0) {
        munmap(aligned + size, after);
    }
    // Advice only: when the kernel declines, the memory works the same in small pages.
    static_cast<void>(madvise(aligned, size, MADV_HUGEPAGE));
    return aligned;
#else
    return ::operator new(bytes);
#endif
}

void deallocate_huge_pages(void* data, std::size_t bytes) noexcept
{
#ifdef CONVERSION_MAPS_HUGE_PAGES
    munmap(data, round_up(bytes, huge_page));
#else
    // Unsized: Clang declares the sized form only with -fsized-deallocation.
    static_cast<void>(bytes);
    ::operator delete(data);
#endif
}

void* reallocate_huge_pages(void* data, std::size_t old_bytes, std::size_t new_bytes)
{
#ifdef CONVERSION_MAPS_HUGE_PAGES
    const std::size_t old_size = round_up(old_bytes, huge_page);
    if (round_up(new_bytes, huge_page) == old_size) {
        return data;
    }
    // A new aligned mapping, whose start the old pages then replace: mremap moves their
    // page table entries, 2 MiB at a time for huge pages, as both ends are aligned.
    void* const moved_to = allocate_huge_pages(new_bytes);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the address is mremap's optional argument
    if (mremap(data, old_size, old_size, MREMAP_MAYMOVE | MREMAP_FIXED, moved_to) == MAP_FAILED) {
        std::memcpy(moved_to, data, old_bytes);
        munmap(data, old_size);
    }
    return moved_to;
#else
    void* const moved_to = ::operator new(new_bytes);
    std::memcpy(moved_to, data, old_bytes);
    ::operator delete(data);
    return moved_to;
#endif
}

void reserve_large(std::string& text, std::size_t capacity, SizeKnown size)
{
    const std::size_t old_capacity = text.capacity();
    text.reserve(capacity);
    if (text.capacity() != old_capacity) {
        // The characters already there have been copied; the rest is not touched yet.
        advise_huge_pages(text.data() + text.size(), text.capacity() - text.size(),
                          size == SizeKnown::Exactly && text.capacity() == capacity);
    }
}

} // namespace conversion
