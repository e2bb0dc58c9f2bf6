#include "large_memory.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace conversion {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

// Below this the advice would cover no whole huge page, or too few to matter.
constexpr std::size_t advice_threshold = std::size_t{4} << 20;

} // namespace

void advise_huge_pages(void* data, std::size_t bytes) noexcept
{
#ifdef __linux__
    if (bytes < advice_threshold) {
        return;
    }
    // The whole huge pages inside, as offsets from data.
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t first = ((address + huge_page - 1) & ~(huge_page - 1)) - address;
    const std::size_t last = ((address + bytes) & ~(huge_page - 1)) - address;
    if (first < last) {
        // Advice only: when the kernel declines, the memory works the same in small pages.
        static_cast<void>(madvise(static_cast<char*>(data) + first, last - first, MADV_HUGEPAGE));
    }
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

void reserve_large(std::string& text, std::size_t capacity)
{
    const std::size_t old_capacity = text.capacity();
    text.reserve(capacity);
    if (text.capacity() != old_capacity) {
        // The characters already there have been copied; the rest is not touched yet.
        advise_huge_pages(text.data() + text.size(), text.capacity() - text.size());
    }
}

} // namespace conversion
