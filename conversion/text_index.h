#pragma once

#include "large_memory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace conversion {

// Finds a text among the entries of a list without storing the texts a second time: an
// open-addressing table of positions in the list, each with its text's hash. It holds no
// pointer into the list, so a list and its index can be copied and moved together.
class TextIndex
{
public:
    // The position of the entry whose text equals `text`; when there is none, records
    // `new_position` for it and returns that. `text_at(position)` gives an entry's text.
    // Throws std::length_error past 2^32 - 2 entries, which no command that fits in
    // memory reaches (each entry takes at least four bytes of the command).
    template <typename TextAt> std::size_t find_or_add(std::string_view text, std::size_t new_position, TextAt text_at)
    {
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        for (; slots_[i].position_after != 0; i = (i + 1) & mask) {
            if (slots_[i].hash == hash && text_at(slots_[i].position_after - 1) == text) {
                return slots_[i].position_after - 1;
            }
        }
        if (new_position >= max_entries) {
            throw std::length_error("TextIndex: too many entries");
        }
        slots_[i] = {hash, static_cast<std::uint32_t>(new_position + 1)};
        ++count_;
        return new_position;
    }

private:
    static constexpr std::size_t max_entries = 0xFFFFFFFEU;

    // Eight bytes, so that the table of a big command stays small: the low half of the
    // text's hash, and its position plus one (0 marks an empty slot).
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t position_after = 0;
    };

    void grow();

    std::vector<Slot, LargeAllocator<Slot>> slots_; // a power of two in size, at most half full
    std::size_t count_ = 0;
};

} // namespace conversion
