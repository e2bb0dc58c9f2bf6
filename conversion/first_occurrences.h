#pragma once

#include "large_memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace conversion {

namespace first_occurrences_detail {

// Eight bytes, so that the table of a big command stays small: the low half of the key's
// hash, and the entry's position plus one (0 marks an empty slot).
struct Slot
{
    std::uint32_t hash = 0;
    std::uint32_t position_after = 0;
};

// Positions are kept in 32 bits, and 0 is taken.
inline constexpr std::size_t max_entries = 0xFFFFFFFEU;

// How many entries ahead of the current one the loops ask for memory: about as many
// look-ups as the memory system serves at once.
inline constexpr std::size_t look_ahead = 16;

inline void prefetch(const void* address) noexcept
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}

// A power of two at least twice `entries`, so that the table is at most half full.
inline std::size_t table_size(std::size_t entries) noexcept
{
    std::size_t size = 16;
    while (size < entries * 2) {
        size *= 2;
    }
    return size;
}

} // namespace first_occurrences_detail

// Removes every entry whose key an earlier entry has, so that each key is left once, in
// the place where it came first; the remaining entries keep their order. For every entry
// removed, merge(kept, removed) is called with the entry of the same key that stays.
// key_of(entry) gives an entry's key as a std::string_view.
//
// The whole list is done at once, after it is complete, rather than entry by entry as it
// grows: the hash table is made at its final size, and the memory of the entries a few
// places ahead is asked for while the current one is looked up. The table of a big
// command does not fit in the caches, and one look-up at a time would wait for a cache
// miss each.
//
// Throws std::length_error past 2^32 - 2 entries, which no command that fits in memory
// reaches (each entry takes at least four bytes of the command).
template <typename Entry, typename KeyOf, typename Merge>
void keep_first_occurrences(std::vector<Entry>& entries, KeyOf key_of, Merge merge)
{
    namespace detail = first_occurrences_detail;
    const std::size_t count = entries.size();
    if (count < 2) {
        return;
    }
    if (count > detail::max_entries) {
        throw std::length_error("keep_first_occurrences: too many entries");
    }

    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> hashes(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + detail::look_ahead < count) {
            detail::prefetch(std::string_view(key_of(entries[i + detail::look_ahead])).data());
        }
        hashes[i] = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key_of(entries[i])));
    }

    std::vector<detail::Slot, LargeAllocator<detail::Slot>> slots(detail::table_size(count));
    const std::size_t mask = slots.size() - 1;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + detail::look_ahead < count) {
            detail::prefetch(&slots[hashes[i + detail::look_ahead] & mask]);
        }
        const std::uint32_t hash = hashes[i];
        std::size_t s = hash & mask;
        bool repeated = false;
        for (; slots[s].position_after != 0; s = (s + 1) & mask) {
            Entry& earlier = entries[slots[s].position_after - 1];
            if (slots[s].hash == hash && std::string_view(key_of(earlier)) == std::string_view(key_of(entries[i]))) {
                merge(earlier, std::as_const(entries[i]));
                repeated = true;
                break;
            }
        }
        if (repeated) {
            continue;
        }
        slots[s] = {hash, static_cast<std::uint32_t>(kept + 1)};
        if (kept != i) {
            entries[kept] = std::move(entries[i]);
        }
        ++kept;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

} // namespace conversion
