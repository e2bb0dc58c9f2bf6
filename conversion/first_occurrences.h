#pragma once

#include "byte_runs.h"
#include "large_memory.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

namespace conversion {

// For a list that keeps the first of equal entries and drops the rest: the Merge of
// FirstOccurrences that leaves the kept entry as it is.
struct KeepFirst
{
    template <typename Entry> void operator()(Entry& /*kept*/, const Entry& /*later*/) const noexcept {}
};

// A list that keeps one entry for each key, in the place where the key came first, and the
// entries in the order they came. For each entry dropped, Merge{}(kept, dropped) is called
// with the entry of the same key that stays, in the order the entries came. KeyOf{}(entry)
// gives an entry's key as a std::string_view.
//
// Made for long lists: the repeats are removed all at once, in take(). Until then a
// repeat of a key among the last few stored is caught as it is added, so that a command
// that gives the same values over and over stores little; other repeats are stored and
// removed at the end. Removing them then, rather than entry by entry, lets the hash table
// be made at its final size and the memory of the entries a few places ahead be asked for
// while the current one is looked up: the table of a big command does not fit in the
// caches, and one look-up at a time would wait for a cache miss each.
template <typename Entry, typename KeyOf, typename Merge = KeepFirst> class FirstOccurrences
{
public:
    // Adds entry; keep(entry) gives the form of it that the list holds, whose texts outlive
    // the caller's. It is asked for only when the entry is stored or merged. Throws
    // std::length_error past 2^32 - 2 stored entries, which no command that fits in memory
    // reaches (each takes at least four bytes of it).
    template <typename Keep> void add(const Entry& entry, Keep keep)
    {
        const std::string_view key = KeyOf{}(entry);
        const std::uint64_t print = fingerprint(key);
        Recent& recent = recent_[print >> recent_shift];
        const auto print_bits = static_cast<std::uint32_t>(print >> 32U);
        if (recent.position_after != 0 && recent.print == print_bits &&
            same_text(KeyOf{}(entries_[recent.position_after - 1]), key)) {
            if constexpr (!std::is_same_v<Merge, KeepFirst>) {
                Merge{}(entries_[recent.position_after - 1], keep(entry));
            }
            return;
        }
        store(entry, keep, recent, print_bits);
    }

    // The entries, one for each key.
    LargeVector<Entry> take() &&
    {
        remove_repeats();
        return std::move(entries_);
    }

private:
    struct Recent;

    // Stores an entry that is not a recent repeat. Kept out of add(), so that add() is
    // small enough to be inlined where it is called for every value.
    template <typename Keep>
    [[gnu::noinline]] void store(const Entry& entry, Keep keep, Recent& recent, std::uint32_t print_bits)
    {
        const std::string_view key = KeyOf{}(entry);
        if (entries_.size() >= max_entries) {
            throw std::length_error("FirstOccurrences: too many entries");
        }
        if (entries_.empty()) {
            // Spares a short list the first few steps of growing one entry at a time.
            entries_.reserve(short_list);
        }
        entries_.push_back(keep(entry));
        if (entries_.size() > short_list) {
            // A short list is searched without hashes; a list that outgrows it has them
            // taken for all its entries from here on, each while its text is still in the
            // caches, and for the first few now.
            if (hashes_.empty()) {
                hashes_.reserve(2 * short_list);
                for (std::size_t i = 0; i < short_list; ++i) {
                    hashes_.push_back(hash_of(KeyOf{}(entries_[i])));
                }
            }
            hashes_.push_back(hash_of(key));
        }
        recent = {print_bits, static_cast<std::uint32_t>(entries_.size())};
    }

    // Eight bytes, so that the table of a big command stays small: the low half of the
    // key's hash, and the entry's position plus one (0 marks an empty slot).
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t position_after = 0;
    };

    // Positions are kept in 32 bits, and 0 is taken.
    static constexpr std::size_t max_entries = 0xFFFFFFFEU;

    // How many entries ahead of the current one the table's memory is asked for: about as
    // many look-ups as the memory system serves at once.
    static constexpr std::size_t look_ahead = 16;

    // Up to this many entries, a search through those kept costs less than making a table.
    static constexpr std::size_t short_list = 16;

    void remove_repeats()
    {
        const std::size_t count = entries_.size();
        if (count < 2) {
            return;
        }
        if (count <= short_list) {
            remove_repeats_by_search();
            return;
        }
        std::size_t size = 16; // a power of two, so that the table is at most half full
        while (size < count * 2) {
            size *= 2;
        }
        LargeVector<Slot> slots(size);
        const std::size_t mask = size - 1;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + look_ahead < count) {
                prefetch(&slots[hashes_[i + look_ahead] & mask]);
            }
            const std::uint32_t hash = hashes_[i];
            std::size_t s = hash & mask;
            bool repeated = false;
            for (; slots[s].position_after != 0; s = (s + 1) & mask) {
                Entry& earlier = entries_[slots[s].position_after - 1];
                if (slots[s].hash == hash && same_text(KeyOf{}(earlier), KeyOf{}(entries_[i]))) {
                    Merge{}(earlier, std::as_const(entries_[i]));
                    repeated = true;
                    break;
                }
            }
            if (repeated) {
                continue;
            }
            slots[s] = {hash, static_cast<std::uint32_t>(kept + 1)};
            if (kept != i) {
                entries_[kept] = std::move(entries_[i]);
            }
            ++kept;
        }
        entries_.truncate(kept);
    }

    // A short list, as most commands give, is searched without a table.
    void remove_repeats_by_search()
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t earlier = 0;
            while (earlier < kept && !same_text(KeyOf{}(entries_[earlier]), KeyOf{}(entries_[i]))) {
                ++earlier;
            }
            if (earlier < kept) {
                Merge{}(entries_[earlier], std::as_const(entries_[i]));
                continue;
            }
            if (kept != i) {
                entries_[kept] = std::move(entries_[i]);
            }
            ++kept;
        }
        entries_.truncate(kept);
    }

    // The odd multipliers that mix a key's bytes into its hash and its fingerprint.
    static constexpr std::uint64_t odd_a = 0x9E3779B97F4A7C15U;
    static constexpr std::uint64_t odd_b = 0xC2B2AE3D27D4EB4FU;

    // A hash of the whole key: every eight bytes mixed in by a multiply, then the result
    // folded so that its low bits, which choose the slot, depend on all of them. The keys
    // of a command are short, and this costs a fraction of std::hash for them.
    static std::uint32_t hash_of(std::string_view key) noexcept
    {
        std::uint64_t hash = key.size() * odd_a;
        const char* p = key.data();
        std::size_t left = key.size();
        for (; left > 8; p += 8, left -= 8) {
            hash = std::rotl(hash ^ (load_bytes(p, 8) * odd_b), 31) * odd_a;
        }
        // The last one to eight bytes. A key shorter than eight is whole in its two ends.
        const auto [first, last] = ends_of(key);
        hash ^= (key.size() >= 8 ? last : first ^ (last << 32U)) * odd_b;
        hash ^= hash >> 32U;
        hash *= odd_a;
        hash ^= hash >> 29U;
        return static_cast<std::uint32_t>(hash);
    }

    // A key stored lately, by its fingerprint: eight bytes, as the table is made anew for
    // every conversion.
    struct Recent
    {
        std::uint32_t print = 0;          // the fingerprint's high half, its best-mixed bits
        std::uint32_t position_after = 0; // in entries_; 0 when none
    };

    // Eight of them, chosen by the fingerprint's top three bits: a reader is made for
    // every conversion, and a command that repeats values repeats a few.
    static constexpr int recent_shift = 61;

    // Tells most different keys apart at the cost of a few instructions, far less than the
    // hash of the whole key: their lengths and their first and last eight bytes, mixed.
    // Whether a key is a recent repeat is asked of every key, and most repeats are caught
    // without hashing them at all.
    static std::uint64_t fingerprint(std::string_view key) noexcept
    {
        const auto [first, last] = ends_of(key);
        return ((first * odd_a) ^ last ^ key.size()) * odd_b;
    }

    // A key's first and last eight bytes, or four where it is shorter (overlapping where
    // it is shorter still than twice that); a key of up to three bytes as one number.
    static std::pair<std::uint64_t, std::uint64_t> ends_of(std::string_view key) noexcept
    {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        if (key.size() >= 8) {
            first = load_bytes(key.data(), 8);
            last = load_bytes(key.data() + key.size() - 8, 8);
        } else if (key.size() >= 4) {
            first = load_bytes(key.data(), 4);
            last = load_bytes(key.data() + key.size() - 4, 4);
        } else {
            for (const char c : key) {
                first = first << 8U | static_cast<unsigned char>(c);
            }
        }
        return {first, last};
    }

    LargeVector<Entry> entries_;
    LargeVector<std::uint32_t> hashes_; // of each entry's key, once there are more than short_list
    std::array<Recent, std::size_t{1} << (64 - recent_shift)> recent_{};
};

} // namespace conversion
