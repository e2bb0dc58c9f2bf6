#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace conversion {

// Big inputs make big tables and big texts, and a first touch of each 4 KiB page of fresh
// memory costs a page fault: on virtual machines many microseconds each, 5.5 ms for 2 MiB
// of them where a whole 2 MiB huge page took 0.12 ms. Large memory is therefore backed by
// transparent huge pages, which Linux faults in 2 MiB at a time. Elsewhere, or where the
// kernel declines, it works the same in small pages.

// From this size on, a list's memory is made of huge pages. A list of 1 MiB then takes a
// whole 2 MiB page, and faults it in for a twentieth of what its own 256 small pages would
// cost. Smaller lists stay with operator new, which serves them from memory malloc keeps
// when the conversions before were of a like size: a huge page of fresh memory for those
// made a conversion of 10,000 log options half as slow again.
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

// Turns memory from allocate_huge_pages(old_bytes) into memory of new_bytes (more) that
// starts with the same old_bytes, and returns it; data must not be used after that. On
// Linux the pages already there move to their new address as they are, without a byte
// copied or faulted in again, where a list that grows by copying into fresh memory would
// fault in and fill twice its final size. Throws std::bad_alloc when no memory is left,
// and data then stays as it was.
void* reallocate_huge_pages(void* data, std::size_t old_bytes, std::size_t new_bytes);

// Whether a text will take all of the capacity reserved for it, or at most that.
enum class SizeKnown { Exactly, AsUpperBound };

// Reserves capacity in text and, when it is large, advises huge pages for it and faults in
// the small pages at its start, and at its end when the text will reach it.
void reserve_large(std::string& text, std::size_t capacity, SizeKnown size);

// A list that may grow large, such as the ports of a generated command: the part of
// std::vector that the conversion uses, for entries that can be moved as their bytes.
// Small lists live in operator new's memory; from huge_page_threshold on, a list lives in
// whole huge pages, and grows without copying its entries (see reallocate_huge_pages).
template <typename T> class LargeVector
{
    // Entries are moved by memcpy and by moving pages, never by their own constructors.
    static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>,
                  "entries must be movable as their bytes");
    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "operator new, which serves small lists, aligns to max_align_t");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    LargeVector() noexcept = default;
    // count value-initialised entries
    explicit LargeVector(std::size_t count) { resize(count, T{}); }
    LargeVector(std::initializer_list<T> entries) { append(entries.begin(), entries.size()); }
    LargeVector(const LargeVector& other) { append(other.data_, other.size_); }
    LargeVector(LargeVector&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {}
    LargeVector& operator=(const LargeVector& other)
    {
        if (this != &other) {
            LargeVector copy(other);
            swap(copy);
        }
        return *this;
    }
    LargeVector& operator=(LargeVector&& other) noexcept
    {
        if (this != &other) {
            release(data_, capacity_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    LargeVector& operator=(std::initializer_list<T> entries)
    {
        LargeVector made(entries);
        swap(made);
        return *this;
    }
    ~LargeVector() { release(data_, capacity_); }

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
    [[nodiscard]] T* data() noexcept { return data_; }
    [[nodiscard]] const T* data() const noexcept { return data_; }
    [[nodiscard]] T* begin() noexcept { return data_; }
    [[nodiscard]] const T* begin() const noexcept { return data_; }
    [[nodiscard]] T* end() noexcept { return data_ + size_; }
    [[nodiscard]] const T* end() const noexcept { return data_ + size_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }

    void reserve(std::size_t capacity)
    {
        if (capacity > capacity_) {
            reallocate(capacity);
        }
    }

    void push_back(const T& entry)
    {
        if (size_ == capacity_) {
            const T copy = entry; // entry may be one of ours, which growing moves
            grow_for(1);
            data_[size_++] = copy;
        } else {
            data_[size_++] = entry;
        }
    }

    // Appends count entries from first, which are not this list's own.
    void append(const T* first, std::size_t count)
    {
        if (count == 0) {
            return;
        }
        if (capacity_ - size_ < count) {
            grow_for(count);
        }
        std::memcpy(static_cast<void*>(data_ + size_), first, count * sizeof(T));
        size_ += count;
    }

    void resize(std::size_t count, const T& value)
    {
        if (count > size_) {
            const T copy = value;
            reserve(count);
            std::uninitialized_fill(data_ + size_, data_ + count, copy);
        }
        size_ = count;
    }

    // Keeps the first count entries, of at least that many.
    void truncate(std::size_t count) noexcept { size_ = count; }

    void swap(LargeVector& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    friend bool operator==(const LargeVector& a, const LargeVector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The first capacity that takes huge pages; never 0, which is no memory.
    static constexpr std::size_t huge_from = sizeof(T) < huge_page_threshold ? huge_page_threshold / sizeof(T) : 1;

    static constexpr std::size_t max_capacity = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T);

    // Makes room for more entries than there is, at least twice the capacity so far.
    void grow_for(std::size_t more)
    {
        if (more > max_capacity - size_) {
            throw std::length_error("LargeVector: too many entries");
        }
        const std::size_t doubled = capacity_ > max_capacity / 2 ? max_capacity : 2 * capacity_;
        reallocate(std::max({size_ + more, doubled, std::size_t{4}}));
    }

    void reallocate(std::size_t capacity)
    {
        if (capacity > max_capacity) {
            throw std::length_error("LargeVector: too many entries");
        }
        void* data = nullptr;
        if (capacity_ >= huge_from) {
            data = reallocate_huge_pages(data_, capacity_ * sizeof(T), capacity * sizeof(T));
        } else {
            data = capacity >= huge_from ? allocate_huge_pages(capacity * sizeof(T))
                                         : ::operator new(capacity * sizeof(T));
            if (size_ != 0) {
                std::memcpy(data, static_cast<const void*>(data_), size_ * sizeof(T));
            }
            release(data_, capacity_);
        }
        data_ = static_cast<T*>(data);
        capacity_ = capacity;
    }

    static void release(T* data, std::size_t capacity) noexcept
    {
        // Lists that never held anything, as most of a short command's do, cost no call.
        if (capacity == 0) {
            return;
        }
        if (capacity >= huge_from) {
            deallocate_huge_pages(data, capacity * sizeof(T));
        } else {
            // Unsized: Clang declares the sized form only with -fsized-deallocation.
            ::operator delete(data);
        }
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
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

} // namespace conversion
